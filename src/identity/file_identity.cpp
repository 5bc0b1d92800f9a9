#include "identity/file_identity.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "system/name_look.h"

namespace {

// A folder looked at in this build, and, once a few pages' names were found missing in it,
// the names it held then: a build writes pages into folders that do not hold them yet, mostly,
// and a look at a name that is not there waits for the folder's lock while other threads
// make files in it. A name made since by the build itself is a page's, known by its place;
// a name made since by anyone else is not seen, as with any look taken before a change.
struct KnownFolder {
  FolderLook Look;
  bool Listed = false;
  // Pages' names found missing here before it was listed.
  int Missed = 0;
  std::unordered_set<std::string> Names;
};

// A folder is listed once this many pages' names were found missing in it: listing it costs a
// few calls, which a folder that takes a page or two does not repay.
constexpr int MissesBeforeListing = 4;

// A folder holding more names than this is not listed: the list would cost more memory than
// the looks it saves.
constexpr std::size_t MostNamesListed = 100000;

// The folders looked at in this build, by their names as written.
std::unordered_map<std::string, KnownFolder>& Folders() {
  static std::unordered_map<std::string, KnownFolder> folders;
  return folders;
}


// Only the letters A to Z are folded: the system's own folding of other letters depends on
// tables this program does not carry.
void FoldCase(std::string& name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
}

// The folder of `name`, and its name in it: false for a name that ends in a folder, or in "."
// or "..", which is no file that a page could make.
bool Split(const std::string& name, std::string& folder, std::string& leaf) {
  std::size_t at = name.size();
  while (at > 0 && !IsPathSeparator(name[at - 1]))
    --at;
  leaf = name.substr(at);
  if (leaf.empty() || leaf == "." || leaf == "..")
    return false;
  folder = name.substr(0, at);
  return true;
}

KnownFolder& FolderNamed(const std::string& folder) {
  auto known = Folders().find(folder);
  if (known == Folders().end()) {
    KnownFolder added;
    if (!LookAtFolder(folder.c_str(), added.Look))
      added.Look.Identified = false;
    known = Folders().emplace(folder, std::move(added)).first;
  }
  return known->second;
}

bool Folds(const KnownFolder& folder) {
  return folder.Look.FoldsCase || NamesFoldCaseByDefault;
}

// Where `name` would land: its folder and its name in it.
void Place(const std::string& name, FileIdentity& identity) {
  std::string folder;
  std::string last;
  if (!Split(name, folder, last))
    return;
  const FolderLook& look = FolderNamed(folder).Look;
  if (!look.Identified)
    return;
  if (Folds(FolderNamed(folder)))
    FoldCase(last);
  identity.Placed = true;
  identity.FolderDevice = look.Device;
  identity.FolderInode = look.Inode;
  identity.Leaf = std::move(last);
}

template <typename Number>
void Append(std::string& key, Number number) {
  char bytes[sizeof number];
  std::memcpy(bytes, &number, sizeof number);
  key.append(bytes, sizeof number);
}

}  // namespace

FileIdentity IdentifyFile(const char* path) {
  FileIdentity identity;
  NameLook look;
  if (!LookAtName(path, look))
    return identity;
  identity.Exists = look.Exists;
  identity.Status = look.Status;
  Place(look.Resolved.empty() ? std::string(path) : look.Resolved, identity);
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.Exists && b.Exists && SameFileLooked(a.Status, b.Status))
    return true;
  return a.Placed && b.Placed && a.FolderDevice == b.FolderDevice &&
         a.FolderInode == b.FolderInode && a.Leaf == b.Leaf;
}

std::string ExistingKey(const FileIdentity& identity) {
  std::string key;
  if (identity.Exists && identity.Status.Identified) {
    Append(key, identity.Status.Device);
    Append(key, identity.Status.Inode);
  }
  return key;
}

std::string PlaceKey(const FileIdentity& identity) {
  std::string key;
  if (identity.Placed) {
    Append(key, identity.FolderDevice);
    Append(key, identity.FolderInode);
    key += identity.Leaf;
  }
  return key;
}

FileIdentity IdentifyPageFile(const char* path) {
  std::string folder;
  std::string leaf;
  if (Split(path, folder, leaf)) {
    KnownFolder& known = FolderNamed(folder);
    if (known.Look.Identified && Folds(known))
      FoldCase(leaf);
    if (known.Listed && known.Names.count(leaf) == 0) {
      FileIdentity identity;
      identity.Placed = true;
      identity.FolderDevice = known.Look.Device;
      identity.FolderInode = known.Look.Inode;
      identity.Leaf = std::move(leaf);
      return identity;
    }
    FileIdentity identity = IdentifyFile(path);
    if (!identity.Exists && known.Look.Identified && known.Missed < MissesBeforeListing &&
        ++known.Missed == MissesBeforeListing) {
      // Pages are being made here: the folder's names tell the next ones.
      std::vector<std::string> names;
      if (ListFolder(folder.c_str(), names, MostNamesListed)) {
        for (std::string& name : names) {
          if (Folds(known))
            FoldCase(name);
          known.Names.insert(std::move(name));
        }
        known.Listed = true;
      }
    }
    return identity;
  }
  return IdentifyFile(path);
}

void ForgetFolders() {
  Folders().clear();
}
