#include "site/files_in_use.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "system/file_key.h"

namespace {

// A file in use, by its name as written and, once someone has asked, by what file it is.
struct MarkedFile {
  std::string Name;
  bool Looked = false;
  // Empty when the name reached no file at the time it was looked at.
  std::string Key;
};

// The files of one use, outermost first, and how many of them each key stands for. A key
// costs a system call, so it is made once a file, and only when some lookup needs it: a run
// without pages inside pages or `more` entries makes none. Made on demand, the keys that are
// missing are always the innermost ones, those marked since the last lookup.
struct FilesOfUse {
  std::vector<MarkedFile> Marked;
  std::unordered_map<std::string, int> Count;
};

// They belong to the walk alone and are kept here because its functions take nothing but
// an entry.
FilesOfUse& Files(FileUse use) {
  static FilesOfUse read;
  static FilesOfUse written;
  return use == FileUse::Read ? read : written;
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
  if (!last.Key.empty()) {
    auto counted = files.Count.find(last.Key);
    if (--counted->second == 0)
      files.Count.erase(counted);
  }
  files.Marked.pop_back();
}

bool IsInUse(FileUse use, const char* path) {
  FilesOfUse& files = Files(use);
  if (files.Marked.empty())
    return false;
  std::string key = FileKey(path);
  if (key.empty())
    return false;
  for (auto file = files.Marked.rbegin(); file != files.Marked.rend() && !file->Looked; ++file) {
    file->Looked = true;
    file->Key = FileKey(file->Name.c_str());
    if (!file->Key.empty())
      ++files.Count[file->Key];
  }
  return files.Count.count(key) > 0;
}
