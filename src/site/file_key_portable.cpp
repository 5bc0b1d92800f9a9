/*
 * Keys an existing file by its canonical path, so hard links to it get different keys.
 */
#include "site/file_key.h"

#include <filesystem>
#include <system_error>

const bool FileKeysJoinHardLinks = false;

std::string FileKey(const char* path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::string() : canonical.string();
}
