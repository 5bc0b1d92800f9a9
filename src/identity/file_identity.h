#pragma once

#include <cstdint>
#include <string>

#include "system/file_status.h"

// Which file a name of the build reaches, or will reach once a page makes it. Two names are of
// one file when both reach one existing file (./a.html and a.html, a link, a hard link, a
// folder bound onto another), or when both would land under one name in one folder: a page's
// file often does not exist until the page is written, and must still be known under each of
// its names.
struct FileIdentity {
  // Whether the name reaches a file now; Status is the look at it, which tells which file it
  // is where the system says (Status.Identified).
  bool Exists = false;
  FileStatus Status;
  // Whether the name's folder is known, and so where a file made under it lands: that folder
  // and the name in it, after symbolic links, in one case where the folder folds case.
  bool Placed = false;
  std::uint64_t FolderDevice = 0;
  std::uint64_t FolderInode = 0;
  std::string Leaf;
};

// Looks at the name `path`. The folders on the way are looked at once a build and then
// taken to stay where they are.
FileIdentity IdentifyFile(const char* path);

// The same for the name of a page's file, which most often does not exist yet: where a few
// pages were found missing in their folder, the folder's names, listed then, tell whether a
// name is there, without a look at each. A name the build made since is told as missing, and known by
// its place all the same.
FileIdentity IdentifyPageFile(const char* path);

// Whether the two names are of one file, as far as the looks tell.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// A text for each way a name is known, for looking it up: empty when not known that way.
std::string ExistingKey(const FileIdentity& identity);
std::string PlaceKey(const FileIdentity& identity);

// Drops what is known of folders, at the start of a build.
void ForgetFolders();
