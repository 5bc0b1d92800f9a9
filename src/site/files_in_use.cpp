#include "site/files_in_use.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// A file being read, by its name as written and, once someone has asked, by what file it is.
struct MarkedFile {
  std::string Name;
  bool Looked = false;
  FileIdentity Identity;
};

// A look costs a system call, so a file is looked at once, and only when some lookup needs
// it: a run without `more` entries looks at none. They belong to the walk alone and are kept
// here because its functions take nothing but an entry.
std::vector<MarkedFile>& Marked() {
  static std::vector<MarkedFile> marked;
  return marked;
}

}  // namespace

FileBeingRead::FileBeingRead(const char* path) {
  MarkedFile file;
  file.Name = path;
  Marked().push_back(std::move(file));
}

FileBeingRead::~FileBeingRead() {
  Marked().pop_back();
}

bool IsBeingRead(const char* path) {
  if (Marked().empty())
    return false;
  FileIdentity identity = IdentifyFile(path);
  for (MarkedFile& file : Marked()) {
    if (!file.Looked) {
      file.Looked = true;
      file.Identity = IdentifyFile(file.Name.c_str());
    }
    if (SameFile(file.Identity, identity))
      return true;
  }
  return false;
}
