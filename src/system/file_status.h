#pragma once

#include <cstdint>
#include <cstdio>

// What one status look at a file tells: whether it is a plain file, which file it is, how
// large it is and when it and its status last changed. Enough to tell whether a file still
// holds the bytes read from it before, without opening it.
struct FileStatus {
  bool Regular = false;
  // Whether Device and Inode say which file it is; a system that tells no such identity
  // leaves it false, and the rest of the look cannot tell one file from another.
  bool Identified = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  // The time it was last written, or that was set as such, in nanoseconds since 1970-01-01
  // 00:00 UTC.
  std::int64_t ModifiedNs = 0;
  // The time its status last changed, in the same count. Writing the file, or setting
  // ModifiedNs, moves it to the system's now, and no call sets it: a file rewritten with its
  // time put back, or made anew on the inode of a deleted one, is still told apart. 0 where
  // the system tells none (the fallback in standard C++).
  std::int64_t ChangedNs = 0;
};

// Looks at the file at `path`, following links; false when there is nothing to look at.
bool LookAtFile(const char* path, FileStatus& status);

// Looks at the file that `stream` reads; false when it cannot be looked at.
bool LookAtOpenFile(std::FILE* stream, FileStatus& status);

// Now, on the clock that file times are given by, in nanoseconds since 1970-01-01 00:00 UTC.
std::int64_t NowNs();

// Two looks that saw one file, whatever they tell of it. Looks that do not say which file they
// saw never did.
inline bool SameFileLooked(const FileStatus& a, const FileStatus& b) {
  return a.Identified && b.Identified && a.Device == b.Device && a.Inode == b.Inode;
}

// Two looks at one file that tell the same: same file, kind, size and times.
inline bool SameLook(const FileStatus& a, const FileStatus& b) {
  return SameFileLooked(a, b) && a.Size == b.Size && a.ModifiedNs == b.ModifiedNs &&
         a.ChangedNs == b.ChangedNs && a.Regular == b.Regular;
}
