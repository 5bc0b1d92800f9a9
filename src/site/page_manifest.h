#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The list of the page files that a pruned build wrote, each with what it held and which file
// it was, kept in the folder the build runs in, so that the next build can tell which of them
// it no longer writes and whether each is still the very file written, holding what was
// written: bytes alone anyone can copy or forge, but not the file itself.
//
// It is plain text, a line each, every line ending in a line feed (CR LF is read too):
//   pagebuilder-pages 2
//   SIZE<TAB>DIGEST<TAB>DEVICE<TAB>INODE<TAB>CHANGED<TAB>NAME
// SIZE is the count of bytes in decimal, DIGEST the file's 64-bit FNV-1a in 16 lowercase hex
// digits (page_digest.h), DEVICE and INODE the file's identity (on Windows, the volume's serial
// number and the file's index) and CHANGED the time its status last changed, in nanoseconds
// since 1970 (a minus sign before it when earlier), each in decimal, as a look at the file
// told once it held its page (file_status.h), and NAME the page's name as the markup gives it,
// with a backslash, a tab, a line feed and a carriage return written \\, \t, \n and \r.
// The list of earlier versions, "pagebuilder-pages 1" with lines of SIZE, DIGEST and NAME
// alone, is read only to be told as such. Anything else is no such list.

// The name of the list in the folder the build runs in.
constexpr const char* ManifestName = ".pagebuilder-pages";

// One page file of the list.
struct ManifestEntry {
  std::string Name;
  std::uint64_t Size = 0;
  std::uint64_t Digest = 0;
  // Which file it was, and when its status last changed, once it held its page.
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t ChangedNs = 0;
};

// The text of a list of `entries`, in their order.
std::string ManifestText(const std::vector<ManifestEntry>& entries);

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
  // A list of the earlier version, whole, which tells no file's identity: none of its files
  // can be told to be the very one written, so its entries are not kept.
  Outdated,
};
// The list as its file was found: its state, where it fails, and its entries when read.
struct ManifestFile {
  ManifestState State = ManifestState::Missing;
  long long BadLine = 0;
  std::vector<ManifestEntry> Entries;
};

// Reads the text of a list: Read with its entries, Outdated, or Malformed with BadLine the
// number of the first line that cannot be read as its part (counted from 1).
ManifestFile ReadManifestText(const std::string& text);

// Reads the list's file at `path`.
ManifestFile LoadManifest(const char* path);

// Writes the list's file at `path` whole, through a new file beside it and a rename
// (whole_file.h), so that it is never seen half written; false, leaving `path` as it was,
// when it cannot.
bool SaveManifest(const char* path, const std::vector<ManifestEntry>& entries);
