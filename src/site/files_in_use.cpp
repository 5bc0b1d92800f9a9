#include "site/files_in_use.h"

#include <string>
#include <unordered_set>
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

namespace {

struct MarkupFiles {
  // Read, and not looked at yet.
  std::vector<std::string> Unlooked;
  // Looked at: which files they are, and where they stand (see ExistingKey and PlaceKey, which
  // never give one text for both).
  std::unordered_set<std::string> Keys;
};

MarkupFiles& Markup() {
  static MarkupFiles markup;
  return markup;
}

}  // namespace

void NoteMarkupFileRead(const char* path) {
  Markup().Unlooked.push_back(path);
}

bool IsMarkupFileRead(const FileIdentity& identity) {
  MarkupFiles& markup = Markup();
  // Each is looked at once, when a page is first checked after it was read: it was read, so
  // it exists, and it is known by which file it is and where it stands.
  for (const std::string& name : markup.Unlooked) {
    FileIdentity read = IdentifyFile(name.c_str());
    for (std::string key : {ExistingKey(read), PlaceKey(read)})
      if (!key.empty())
        markup.Keys.insert(std::move(key));
  }
  markup.Unlooked.clear();
  for (const std::string& key : {ExistingKey(identity), PlaceKey(identity)})
    if (!key.empty() && markup.Keys.count(key) > 0)
      return true;
  return false;
}

void ForgetMarkupFilesRead() {
  Markup().Unlooked.clear();
  Markup().Keys.clear();
}

namespace {

struct PageList {
  // Its name, empty when the build keeps none; looked at once, when a page is first checked.
  std::string Name;
  bool Looked = false;
  FileIdentity Identity;
};

PageList& ThePageList() {
  static PageList list;
  return list;
}

}  // namespace

void NotePageList(const char* path) {
  PageList& list = ThePageList();
  list.Name = path != nullptr ? path : "";
  list.Looked = false;
  list.Identity = FileIdentity();
}

bool IsPageList(const FileIdentity& identity) {
  PageList& list = ThePageList();
  if (list.Name.empty())
    return false;
  if (!list.Looked) {
    list.Identity = IdentifyFile(list.Name.c_str());
    list.Looked = true;
  }
  return SameFile(list.Identity, identity);
}
