#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Inputs too large to keep as files are made when a case runs, from the lines of its
// `generate` file, each a generator name and its numbers:
//   deep-nesting N          page.xml with N nested nodes between two pages
//   long-value BYTES        a page pasting an attribute value of BYTES bytes, escapes included
//   many-attributes N       a page entry with N attributes, a0 to a(N-1)
//   many-words N            an entry with N words of text before a page
//   many-entries PAGES N    PAGES pages of N entries each
//   unreadable PATH         makes an input file unreadable (skips the case where that fails)
//   dangling-link PATH      a symbolic link at PATH to a file that does not exist
// A generator writes into the site and may add expected files, by path under the site.
struct GeneratedSite {
  std::map<std::filesystem::path, std::string> ExpectedFiles;
  // Files made unreadable, to be made readable again after the run.
  std::vector<std::filesystem::path> Unreadable;
  // Why the case cannot run here, when it cannot.
  std::string SkipReason;
};

// Runs one line of a `generate` file; false, with `error` set, for a line it cannot run.
bool Generate(const std::string& line, const std::filesystem::path& site, GeneratedSite& result,
              std::string& error);
