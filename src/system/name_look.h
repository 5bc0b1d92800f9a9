#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "system/file_status.h"

// Which file a name reaches now, and where a file made under it would land: a page's file is
// often made by the page itself, so two names of one page must be told to be one before the
// file exists. The file a name reaches is told by its identity (device and inode, volume and
// file index); where it would land, by the folder it would stand in and its name there.

// One look at a name: the file it reaches, following symbolic links.
struct NameLook {
  // Whether the name reaches a file now; Status is what a look at it gives when it does.
  bool Exists = false;
  FileStatus Status;
  // The name a file made under this one would get, once symbolic links in its last part are
  // followed; empty when that is the name itself. A link that loops, or leads on for ever,
  // leaves it at the last link followed.
  std::string Resolved;
};

// Whether `c` parts the folders of a path from each other and from its last name, as this
// system reads paths: '/' everywhere, and '\\' and a drive's ':' on Windows.
inline bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Looks at `path` as a file would be opened by that name. False when the system cannot look
// at it at all (a folder on the way that cannot be searched); a name that reaches nothing is
// a look too, with Exists false.
bool LookAtName(const char* path, NameLook& look);

// What a folder tells of the files in it.
struct FolderLook {
  // Whether Device and Inode say which folder it is.
  bool Identified = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  // Whether its file system takes names that differ only in the case of their letters for one
  // name (Windows, and folders marked so on Linux), as far as the system tells.
  bool FoldsCase = false;
};

// Looks at the folder `folder` ("" for the working folder). False when it is no folder that
// can be looked at.
bool LookAtFolder(const char* folder, FolderLook& look);

// Whether names of this system are folded to one case when compared, wherever the folder
// does not tell otherwise.
extern const bool NamesFoldCaseByDefault;

// The names of the entries of the folder `folder` ("" for the working folder), but "." and
// "..", at most `most` of them; false when it cannot be read, or holds more.
bool ListFolder(const char* folder, std::vector<std::string>& names, std::size_t most);
