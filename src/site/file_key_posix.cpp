/*
 * Keys a file by the raw bytes of its device and inode numbers, which its hard links share; empty
 * when stat fails.
 */
#include "site/file_key.h"

#include <sys/stat.h>

#include <cstring>

const bool FileKeysJoinHardLinks = true;

std::string FileKey(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0)
    return std::string();
  std::string key(sizeof info.st_dev + sizeof info.st_ino, '\0');
  std::memcpy(&key[0], &info.st_dev, sizeof info.st_dev);
  std::memcpy(&key[sizeof info.st_dev], &info.st_ino, sizeof info.st_ino);
  return key;
}
