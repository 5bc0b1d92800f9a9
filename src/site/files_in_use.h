#pragma once

// The files the walk is using, outermost first: the page files being read and the pages being
// written. A `more` of a file being read would never end, and a page written into a file that
// a page around it is still writing would be overwritten by it, so both are caught.
enum class FileUse { Read, Written };

// Marks a file as in use for as long as it lives. Instances nest like the walk itself.
class FileInUse {
 public:
  FileInUse(FileUse use, const char* path);
  FileInUse(const FileInUse&) = delete;
  FileInUse& operator=(const FileInUse&) = delete;
  ~FileInUse();

 private:
  FileUse Use;
};

// True when `path` names the same file as one in use for `use`, at any depth, however either
// reaches it (./a.xml and a.xml, symbolic and hard links, a folder bound onto another; see
// FileKey); a path that names no file is not in use.
bool IsInUse(FileUse use, const char* path);
