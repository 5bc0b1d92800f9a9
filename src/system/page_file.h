#pragma once

#include <cstddef>
#include <cstdint>

// A page's file, opened for writing as text and written straight through: no buffer of its
// own, no memory taken, so that it can be written on any thread, and when memory has run out.
// On Windows, as a text stream, each line feed written is stored as CR LF.
struct PageFile {
  // The system's handle of the open file; Closed when none.
  static constexpr std::intptr_t Closed = -1;
  std::intptr_t Handle = Closed;
  // A write failed, or the file could not be opened: what it holds is not the page.
  bool Failed = false;
};

// Opens `path` for writing, creating it or emptying it; false, and `file` failed, when it
// cannot be opened.
bool OpenPageFile(const char* path, PageFile& file);

// Writes `length` bytes at the end of what was written; false, and `file` failed, when they
// do not all reach it (a full disk, say).
bool WritePageFile(PageFile& file, const char* bytes, std::size_t length);

// Closes the file; false when it failed at any point, closing included.
bool ClosePageFile(PageFile& file);
