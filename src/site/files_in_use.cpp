#include "site/files_in_use.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The names as written, outermost first. They belong to the walk alone and are kept here
// because the walk's functions take nothing but an entry.
std::vector<std::string>& InUse(FileUse use) {
  static std::vector<std::string> read;
  static std::vector<std::string> written;
  return use == FileUse::Read ? read : written;
}

bool CanonicalPath(const std::string& path, std::filesystem::path& canonical) {
  std::error_code error;
  canonical = std::filesystem::canonical(path, error);
  return !error;
}

}  // namespace

FileInUse::FileInUse(FileUse use, const char* path) : Use(use) {
  InUse(use).push_back(path);
}

FileInUse::~FileInUse() {
  InUse(Use).pop_back();
}

bool IsInUse(FileUse use, const char* path) {
  // Only asked of a more entry, or of a page inside a page, so the names are made canonical
  // here rather than each time a file is marked.
  std::filesystem::path canonical;
  if (InUse(use).empty() || !CanonicalPath(path, canonical))
    return false;
  for (const std::string& name : InUse(use)) {
    std::filesystem::path other;
    if (CanonicalPath(name, other) && other == canonical)
      return true;
  }
  return false;
}
