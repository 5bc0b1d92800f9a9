#pragma once

#include <string>

// Which file a name reaches, as a text: the same for every name of one file, however it is
// reached (./a.xml and a.xml, a symbolic link, a hard link, a folder bound onto another), and
// different for different files. Empty when the name reaches no file, or the file cannot be
// looked at. On POSIX systems the key is the file's device and inode, on Windows its volume
// and file index; on other systems it falls back to the file's canonical path, which takes
// two hard links to one file for two files.
// (std::filesystem::equivalent compares the same things, but only two names at a time, each
// looked at anew.)
std::string FileKey(const char* path);

// Whether the names of one file through hard links give one key: everywhere but the fallback.
extern const bool FileKeysJoinHardLinks;
