#include "site/site_bounds.h"

#include <filesystem>
#include <system_error>

#include "system/name_look.h"

namespace fs = std::filesystem;

namespace {

// Only the letters A to Z are folded, as file_identity.cpp folds them.
char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
  if (!NamesFoldCaseByDefault)
    return a == b;
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i != a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i]))
      return false;
  return true;
}

// Whether the resolved folder `folder` is `root` or below it, a whole name at a time: the
// folder "/site-old" is not below "/site".
bool IsWithin(const fs::path& root, const fs::path& folder) {
  auto inside = folder.begin();
  for (const fs::path& part : root) {
    if (part.empty())
      continue;
    while (inside != folder.end() && inside->empty())
      ++inside;
    if (inside == folder.end() || !SameName(part.string(), inside->string()))
      return false;
    ++inside;
  }
  return true;
}

}  // namespace

SiteBounds BoundsOfWorkingFolder() {
  SiteBounds bounds;
  std::error_code error;
  fs::path root = fs::canonical(fs::current_path(error), error);
  if (!error) {
    bounds.Resolved = true;
    bounds.Root = root.string();
  }
  return bounds;
}

Placement PlaceOf(SiteBounds& bounds, const std::string& name) {
  fs::path path(name);
  if (name.empty() || !bounds.Resolved || path.has_root_name() || path.has_root_directory())
    return Placement::Outside;
  fs::path normal = path.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..")
    return Placement::Outside;
  std::string folder = path.parent_path().string();
  auto known = bounds.Folders.find(folder);
  if (known != bounds.Folders.end())
    return known->second;
  std::error_code error;
  fs::path resolved = fs::canonical(folder.empty() ? fs::path(".") : fs::path(folder), error);
  Placement placement;
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
    placement = Placement::NoFolder;
  else if (error)
    placement = Placement::Unknown;
  else if (!fs::is_directory(resolved, error) || error)
    placement = Placement::NoFolder;
  else
    placement = IsWithin(fs::path(bounds.Root), resolved) ? Placement::Inside : Placement::Outside;
  bounds.Folders.emplace(std::move(folder), placement);
  return placement;
}
