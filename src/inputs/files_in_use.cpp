#include "inputs/files_in_use.h"

#include <string>
#include <unordered_map>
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
  // Looked at: which files they are, each with the names read that reached it, and where they
  // stand (see ExistingKey and PlaceKey, which never give one text for both).
  std::unordered_map<std::string, std::vector<std::string>> Files;
  std::unordered_set<std::string> Places;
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
    std::string file = ExistingKey(read);
    if (!file.empty())
      markup.Files[file].push_back(name);
    std::string place = PlaceKey(read);
    if (!place.empty())
      markup.Places.insert(std::move(place));
  }
  markup.Unlooked.clear();
  std::string place = PlaceKey(identity);
  if (!place.empty() && markup.Places.count(place) > 0)
    return true;
  std::string file = ExistingKey(identity);
  auto found = file.empty() ? markup.Files.end() : markup.Files.find(file);
  if (found == markup.Files.end())
    return false;
  // A markup file that a page replaced since it was read is gone, and another file may come to
  // bear its id: the id tells only while a name read still reaches it.
  for (const std::string& name : found->second)
    if (ExistingKey(IdentifyFile(name.c_str())) == file)
      return true;
  markup.Files.erase(found);
  return false;
}

void ForgetMarkupFilesRead() {
  Markup().Unlooked.clear();
  Markup().Files.clear();
  Markup().Places.clear();
}

namespace {

// A file the build keeps of its own: the list of pages, the record of the builds.
struct OwnFile {
  // Its name, empty when the build keeps none; looked at once, when a page is first checked.
  std::string Name;
  bool Looked = false;
  FileIdentity Identity;
};

OwnFile& ThePageList() {
  static OwnFile list;
  return list;
}

OwnFile& TheRecordFile() {
  static OwnFile record;
  return record;
}

void Note(OwnFile& list, const char* path) {
  list.Name = path != nullptr ? path : "";
  list.Looked = false;
  list.Identity = FileIdentity();
}

bool Is(OwnFile& list, const FileIdentity& identity) {
  if (list.Name.empty())
    return false;
  if (!list.Looked) {
    list.Identity = IdentifyFile(list.Name.c_str());
    list.Looked = true;
  }
  return SameFile(list.Identity, identity);
}

}  // namespace

void NotePageList(const char* path) {
  Note(ThePageList(), path);
}

bool IsPageList(const FileIdentity& identity) {
  return Is(ThePageList(), identity);
}

void NoteRecordFile(const char* path) {
  Note(TheRecordFile(), path);
}

bool IsRecordFile(const FileIdentity& identity) {
  return Is(TheRecordFile(), identity);
}
