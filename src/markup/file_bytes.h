#pragma once

#include <ios>
#include <memory>

// Reads and writes of a stream are made in pieces no larger than this: some C libraries count
// the bytes of one call in an int, and fail a call of 2 GiB or more.
constexpr std::streamsize LargestStreamCall = std::streamsize(1) << 30;

// A file's bytes as read whole, followed by a null character so that they read as text.
struct FileBytes {
  std::unique_ptr<char[]> Bytes;
  // Number of bytes read.
  std::streamsize Size = 0;
  // Whether all the bytes the file held when it was opened were read.
  bool Whole = false;
};

// Reads the file at `path` whole, byte for byte, with no translation of line ends; false when
// it cannot be opened (a folder cannot be, on any system). Never creates the file.
bool ReadFileBytes(const char* path, FileBytes& file);
