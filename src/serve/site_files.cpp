/*
 * Turns the path of a request into a file of the folder, or into nothing. FindSiteFile joins the
 * segments to the root, asks the file system what stands there, and passes its candidate to
 * Checked, which resolves links and lets through only a plain file inside the root. WouldReach
 * names the candidates by the same rules without looking at the disk, so the two must change
 * together.
 */
#include "serve/site_files.h"

#include <system_error>

namespace {

// Segments "docs" and "a" give "docs/a", with "/" on any platform; no segments give an empty name,
// which stands for the root.
std::string Joined(const RequestPath& request) {
  std::string name;
  for (const std::string& segment : request.Segments)
    name += (name.empty() ? "" : "/") + segment;
  return name;
}

bool IsPlainFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The file at `path`, when it is a plain file inside `root` and no markup file.
SiteFile Checked(const std::filesystem::path& root, const std::filesystem::path& path,
                 const std::string& name, const std::set<std::filesystem::path>& markupFiles) {
  SiteFile file;
  std::error_code error;
  // This resolves links, and fails when nothing stands at `path`, so a file that isn't there
  // leaves as Missing, the value `file` starts with.
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error || !Inside(root, canonical) || markupFiles.count(canonical) > 0 ||
      !IsPlainFile(canonical))
    return file;
  // A link may lead to a name that a request could never spell, such as .git's files.
  for (const std::filesystem::path& part : canonical.lexically_relative(root))
    if (part.native().empty() || part.native().front() == '.')
      return file;
  file.Found = SiteFile::Kind::File;
  file.Path = canonical;
  // The URL keeps the name asked for, while Path is where the links led.
  file.UrlPath = UrlPathOf(name);
  return file;
}

}  // namespace

bool Inside(const std::filesystem::path& root, const std::filesystem::path& path) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    // A root that ends in a separator gives an empty last component.
    if (r->empty())
      continue;
    // Whole components are compared, so /site-old/a is not inside /site, though its text begins
    // the same.
    if (p == path.end() || *r != *p)
      return false;
  }
  return true;
}

SiteFile FindSiteFile(const std::filesystem::path& root, const RequestPath& request,
                      const std::set<std::filesystem::path>& markupFiles) {
  SiteFile missing;
  if (request.Refused)
    return missing;
  const std::string name = Joined(request);
  std::filesystem::path path = root;
  for (const std::string& segment : request.Segments)
    path /= std::filesystem::u8path(segment);
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) {
    // The status follows links, so this folder may stand outside the root; that is ruled out
    // before the request is sent on.
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    if (error || !Inside(root, canonical))
      return missing;
    if (!request.Folder) {
      SiteFile folder;
      folder.Found = SiteFile::Kind::Folder;
      folder.UrlPath = UrlPathOf(name) + (name.empty() ? "" : "/");
      return folder;
    }
    return Checked(root, path / "index.html", name.empty() ? "index.html" : name + "/index.html",
                   markupFiles);
  }
  // "about/" asks for a folder, so it reaches neither a file "about" nor about.html.
  if (request.Folder)
    return missing;
  if (std::filesystem::exists(status))
    return Checked(root, path, name, markupFiles);
  // Pretty links: /about for about.html.
  if (!request.Segments.empty())
    return Checked(root, path.concat(".html"), name + ".html", markupFiles);
  return missing;
}

std::vector<std::string> WouldReach(const RequestPath& request) {
  std::vector<std::string> paths;
  if (request.Refused)
    return paths;
  const std::string name = Joined(request);
  if (request.Folder || name.empty()) {
    paths.push_back(UrlPathOf(name.empty() ? "index.html" : name + "/index.html"));
    return paths;
  }
  // For "about" these are the file itself and about.html, the two that FindSiteFile tries.
  paths.push_back(UrlPathOf(name));
  paths.push_back(UrlPathOf(name + ".html"));
  return paths;
}
