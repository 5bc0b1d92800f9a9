// Files as the standard library tells them, on systems that are neither POSIX nor Windows: it
// knows a file's canonical path and size, but not which file it is, nor its times, which a
// look leaves 0 (with no identity, no two looks tell the same anyway).
#include "system/access_time.h"
#include "system/file_key.h"
#include "system/file_status.h"

#include <chrono>
#include <filesystem>
#include <system_error>

const bool FileKeysJoinHardLinks = false;

std::string FileKey(const char* path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::string() : canonical.string();
}

bool LookAtFile(const char* path, FileStatus& status) {
  std::error_code error;
  std::filesystem::file_status kind = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(kind))
    return false;
  status = FileStatus();
  status.Regular = std::filesystem::is_regular_file(kind);
  if (status.Regular) {
    std::uintmax_t size = std::filesystem::file_size(path, error);
    status.Size = error ? 0 : static_cast<std::uint64_t>(size);
  }
  return true;
}

bool LookAtOpenFile(std::FILE*, FileStatus&) {
  return false;
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::FILE* OpenLeavingAccessTime(const char* path) {
  // The standard library has no way to ask it.
  return std::fopen(path, "rb");
}
