#pragma once

#include <cstdint>
#include <cstdio>

// What one status look at a file tells: whether it is a plain file, which file it is, how
// large it is and when it last changed. Enough to tell whether a file still holds the bytes
// read from it before, without opening it.
struct FileStatus {
  bool Regular = false;
  // Whether Device and Inode say which file it is; a system that tells no such identity
  // leaves it false, and the rest of the look cannot tell one file from another.
  bool Identified = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  // The time of its last change, in nanoseconds since 1970-01-01 00:00 UTC.
  std::int64_t ModifiedNs = 0;
};

// Looks at the file at `path`, following links; false when there is nothing to look at.
bool LookAtFile(const char* path, FileStatus& status);

// Looks at the file that `stream` reads; false when it cannot be looked at.
bool LookAtOpenFile(std::FILE* stream, FileStatus& status);

// Now, on the clock that file times are given by, in nanoseconds since 1970-01-01 00:00 UTC.
std::int64_t NowNs();

// Two looks at one file that tell the same: same file, kind, size and time. Looks that do not
// say which file they saw never do.
inline bool SameLook(const FileStatus& a, const FileStatus& b) {
  return a.Identified && b.Identified && a.Device == b.Device && a.Inode == b.Inode &&
         a.Size == b.Size && a.ModifiedNs == b.ModifiedNs && a.Regular == b.Regular;
}
