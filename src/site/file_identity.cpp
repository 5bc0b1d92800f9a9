#include "site/file_identity.h"

#include <cstring>
#include <unordered_map>

#include "system/name_look.h"

namespace {

// The folders looked at in this build, by their names as written.
std::unordered_map<std::string, FolderLook>& Folders() {
  static std::unordered_map<std::string, FolderLook> folders;
  return folders;
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Where `name` would land: its folder and its name in it.
void Place(const std::string& name, FileIdentity& identity) {
  std::size_t leaf = name.size();
  while (leaf > 0 && !IsSeparator(name[leaf - 1]))
    --leaf;
  std::string last = name.substr(leaf);
  // A name that ends in a folder, or in "." or "..", is no file that a page could make.
  if (last.empty() || last == "." || last == "..")
    return;
  std::string folder = name.substr(0, leaf);
  auto known = Folders().find(folder);
  if (known == Folders().end()) {
    FolderLook look;
    if (!LookAtFolder(folder.c_str(), look))
      look.Identified = false;
    known = Folders().emplace(folder, look).first;
  }
  const FolderLook& look = known->second;
  if (!look.Identified)
    return;
  if (look.FoldsCase || NamesFoldCaseByDefault) {
    // Only the letters A to Z are folded: the system's own folding of other letters depends
    // on tables this program does not carry.
    for (char& c : last)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
  }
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
  if (a.Exists && b.Exists && a.Status.Identified && b.Status.Identified &&
      a.Status.Device == b.Status.Device && a.Status.Inode == b.Status.Inode)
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

void ForgetFolders() {
  Folders().clear();
}
