// Files as the standard library tells them, on systems that are neither POSIX nor Windows: it
// knows a file's canonical path, size and time of last writing, and follows links, but not
// which file it is, nor the time its status last changed, which a look leaves 0 (with no
// identity, no two looks tell the same anyway; the watch compares what they tell).
#include "system/access_time.h"
#include "system/file_status.h"
#include "system/name_look.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>

const bool NamesFoldCaseByDefault = false;

namespace {

// A time of the file clock in nanoseconds since 1970, as NowNs gives them. C++17 tells no
// epoch of that clock: the two clocks' distance is taken once, so that two looks at one time
// always give one count.
std::int64_t FileTimeNs(std::filesystem::file_time_type time) {
  using std::chrono::nanoseconds;
  static const nanoseconds distance =
      std::chrono::duration_cast<nanoseconds>(
          std::filesystem::file_time_type::clock::now().time_since_epoch()) -
      std::chrono::duration_cast<nanoseconds>(
          std::chrono::system_clock::now().time_since_epoch());
  return (std::chrono::duration_cast<nanoseconds>(time.time_since_epoch()) - distance).count();
}

}  // namespace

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
  std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
  if (!error)
    status.ModifiedNs = FileTimeNs(written);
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

bool LookAtName(const char* path, NameLook& look) {
  look = NameLook();
  std::error_code error;
  std::filesystem::path name = path;
  for (int followed = 0; followed < 40; ++followed) {
    std::filesystem::file_status link = std::filesystem::symlink_status(name, error);
    if (error || !std::filesystem::is_symlink(link))
      break;
    std::filesystem::path target = std::filesystem::read_symlink(name, error);
    if (error)
      break;
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  look.Exists = LookAtFile(name.string().c_str(), look.Status);
  // A link whose target is no name (the system's own links) is still followed by the system.
  if (!look.Exists && name != path)
    look.Exists = LookAtFile(path, look.Status);
  if (name != path)
    look.Resolved = name.string();
  return true;
}

bool LookAtFolder(const char* folder, FolderLook& look) {
  look = FolderLook();
  std::error_code error;
  std::filesystem::path canonical =
      std::filesystem::canonical(*folder != '\0' ? folder : ".", error);
  if (error || !std::filesystem::is_directory(canonical, error))
    return false;
  // No identity to be had: the canonical path stands in for one, by its hash.
  look.Identified = true;
  look.Inode = std::hash<std::string>()(canonical.string());
  return true;
}

bool ListFolder(const char* folder, std::vector<std::string>& names, std::size_t most) {
  names.clear();
  std::error_code error;
  std::filesystem::directory_iterator entries(*folder != '\0' ? folder : ".", error);
  if (error)
    return false;
  for (const std::filesystem::directory_entry& entry : entries) {
    if (names.size() == most)
      return false;
    names.push_back(entry.path().filename().string());
  }
  return true;
}
