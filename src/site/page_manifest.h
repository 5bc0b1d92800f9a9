#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The list of the page files that a pruned build wrote, each with what it held, kept in the
// folder the build runs in, so that the next build can tell which of them it no longer writes
// and whether each still holds what was written.
//
// It is plain text, a line each, every line ending in a line feed (CR LF is read too):
//   pagebuilder-pages 1
//   SIZE<TAB>DIGEST<TAB>NAME
// SIZE is the count of bytes in decimal, DIGEST the file's 64-bit FNV-1a in 16 lowercase hex
// digits (page_digest.h), NAME the page's name as the markup gives it, with a backslash, a tab,
// a line feed and a carriage return written \\, \t, \n and \r. Anything else is no such list.

// The name of the list in the folder the build runs in.
constexpr const char* ManifestName = ".pagebuilder-pages";

// One page file of the list.
struct ManifestEntry {
  std::string Name;
  std::uint64_t Size = 0;
  std::uint64_t Digest = 0;
};

// The text of a list of `entries`, in their order.
std::string ManifestText(const std::vector<ManifestEntry>& entries);

// Reads the text of a list into `entries`; false, with `badLine` the number of the first line
// that cannot be read as its part (counted from 1), when the text is no such list.
bool ReadManifestText(const std::string& text, std::vector<ManifestEntry>& entries,
                      long long& badLine);

// What reading the list's file found.
enum class ManifestState {
  // Read: its entries are the pages of the last pruned build.
  Read,
  // No file by that name: no build has pruned here yet.
  Missing,
  // A file that cannot be opened or read (a folder, say): BadLine is 0.
  Unreadable,
  // A file that is no such list: BadLine tells where.
  Malformed,
};
// The list as its file was found: its state, where it fails, and its entries when read.
struct ManifestFile {
  ManifestState State = ManifestState::Missing;
  long long BadLine = 0;
  std::vector<ManifestEntry> Entries;
};

// Reads the list's file at `path`.
ManifestFile LoadManifest(const char* path);

// Writes the list's file at `path` whole, through a new file beside it and a rename
// (whole_file.h), so that it is never seen half written; false, leaving `path` as it was,
// when it cannot.
bool SaveManifest(const char* path, const std::vector<ManifestEntry>& entries);
