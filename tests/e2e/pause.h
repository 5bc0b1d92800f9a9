#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A case's `during` file makes the run wait at one point, changes the site while it waits,
// and lets it go on: a change that another program makes in the middle of a build, at a
// moment the case chooses rather than one it races for. Its first line names the pause:
//   pipe PATH        the run waits writing a page into the named pipe PATH (made by a `fifo`
//                    line of `generate`): opening it waits for a reader, and a page larger
//                    than the pipe holds (64 KiB on Linux) waits in its write until the reader
//                    takes the rest. The runner opens it before the run starts, waits for the
//                    first bytes, makes the changes and reads the pipe to its end; what it
//                    reads is checked, by size and digest, against what the case expects of
//                    PATH (an expect-repeated line of `generate`, or expected/PATH).
//   open PATH        the run waits opening the plain file PATH of the site, until the changes
//                    are made: the runner holds a lease on it (Linux), which holds up any other
//                    opening of it until it is given up. Where no lease can be taken, the case
//                    is skipped.
// Each line after it is a change:
//   rewrite PATH TEXT  writes TEXT (the rest of the line) over the file PATH, the same file
//                      cut to TEXT's length, and puts its time of last writing back, as
//                      `touch -r` would
//   cut PATH BYTES     cuts the file PATH to its first BYTES bytes
// The runner waits at most a minute for the run to reach the pause, and fails the case when it
// ends first or takes longer; a pipe the run never opened is removed, so that a late opening
// makes a plain file rather than waiting for ever. POSIX systems only.
struct Pause {
  // "pipe" or "open".
  std::string Kind;
  // The path it waits at, under the site.
  std::filesystem::path Path;
  // The lines of the changes.
  std::vector<std::string> Changes;
  // The descriptor held at the pause, while it is held.
  int Descriptor = -1;
  // What the run wrote into the pipe: its size and digest (see Digest in generated_site.h).
  std::uintmax_t WrittenSize = 0;
  std::uint64_t WrittenDigest = 0;
};

// Reads a `during` file; false, with `error` set, for one it cannot follow.
bool ReadPause(const std::filesystem::path& file, Pause& pause, std::string& error);

// Takes hold of the pause's path under `site` before the run starts; false, with `error` set,
// when it cannot, and `unsupported` set too when this system cannot hold such a pause at all.
bool HoldPause(Pause& pause, const std::filesystem::path& site, std::string& error,
               bool& unsupported);

// While the run goes on, till `ended` is set: waits for it to reach the pause, makes the
// changes, lets it go on and, at a pipe, reads what it writes to its end. False, with `error`
// set, when a step fails; the run is let go on whatever happens.
bool RunPause(Pause& pause, const std::filesystem::path& site, const std::atomic<bool>& ended,
              std::string& error);
