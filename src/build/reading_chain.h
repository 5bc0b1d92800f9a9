#pragma once

#include <filesystem>

// Marks a page file as being walked for as long as it lives, so that a `more` entry that
// would bring that file in again, directly or through other files, can be caught.
// Instances nest like the walk itself.
class ReadingFile {
 public:
  explicit ReadingFile(const char* path);
  ReadingFile(const ReadingFile&) = delete;
  ReadingFile& operator=(const ReadingFile&) = delete;
  ~ReadingFile();

 private:
  bool Marked;
};

// True when the file at `path` is one of the page files being walked; a path that names
// no file is not.
bool IsBeingRead(const char* path);
