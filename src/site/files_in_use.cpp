#include "site/files_in_use.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A file in use, by its name as written and, once someone has asked, by its canonical path.
struct MarkedFile {
  std::string Name;
  bool Looked = false;
  // Empty when the name named no file at the time it was looked at.
  std::filesystem::path::string_type Canonical;
};

// The files of one use, outermost first, and the canonical paths made so far. A canonical
// path costs system calls, so it is made once a file, and only when some lookup needs it:
// a run without pages inside pages or `more` entries makes none. Made on demand, the paths
// that lack one are always the innermost ones, those marked since the last lookup.
struct FilesOfUse {
  std::vector<MarkedFile> Marked;
  std::unordered_map<std::filesystem::path::string_type, int> Count;
};

// They belong to the walk alone and are kept here because its functions take nothing but
// an entry.
FilesOfUse& Files(FileUse use) {
  static FilesOfUse read;
  static FilesOfUse written;
  return use == FileUse::Read ? read : written;
}

std::filesystem::path::string_type CanonicalPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::filesystem::path::string_type() : canonical.native();
}

}  // namespace

FileInUse::FileInUse(FileUse use, const char* path) : Use(use) {
  MarkedFile file;
  file.Name = path;
  Files(use).Marked.push_back(std::move(file));
}

FileInUse::~FileInUse() {
  FilesOfUse& files = Files(Use);
  const MarkedFile& last = files.Marked.back();
  if (!last.Canonical.empty()) {
    auto counted = files.Count.find(last.Canonical);
    if (--counted->second == 0)
      files.Count.erase(counted);
  }
  files.Marked.pop_back();
}

bool IsInUse(FileUse use, const char* path) {
  FilesOfUse& files = Files(use);
  if (files.Marked.empty())
    return false;
  std::filesystem::path::string_type canonical = CanonicalPath(path);
  if (canonical.empty())
    return false;
  for (auto file = files.Marked.rbegin(); file != files.Marked.rend() && !file->Looked; ++file) {
    file->Looked = true;
    file->Canonical = CanonicalPath(file->Name);
    if (!file->Canonical.empty())
      ++files.Count[file->Canonical];
  }
  return files.Count.count(canonical) > 0;
}
