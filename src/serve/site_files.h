#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "serve/request_path.h"

// Which file of the folder a request reaches, if any: the folder's own files alone, never
// through a link that leads outside it, and never the build's markup files.
struct SiteFile {
  enum class Kind {
    // A file to send, at Path; UrlPath is its path as a request spells it.
    File,
    // A folder asked for without its "/": sent on to the path with it.
    Folder,
    // Nothing to send: a page of "not found".
    Missing,
  };
  Kind Found = Kind::Missing;
  std::filesystem::path Path;
  std::string UrlPath;
};

// Finds what `request` reaches in `root` (a canonical folder): a file; a folder's
// index.html for a path that ends in "/"; "name.html" for "name" when there is no "name".
// Anything whose canonical path is not inside `root` (compared by whole components), or is
// one of `markupFiles` (canonical), is missing.
SiteFile FindSiteFile(const std::filesystem::path& root, const RequestPath& request,
                      const std::set<std::filesystem::path>& markupFiles);

// The paths, as requests spell them, of the files that `request` would have reached: for a
// page of "not found", which appears once one of them is made.
std::vector<std::string> WouldReach(const RequestPath& request);

// Whether the canonical `path` stands inside the canonical `root`, or is it.
bool Inside(const std::filesystem::path& root, const std::filesystem::path& path);
