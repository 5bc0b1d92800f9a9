#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/located_tap.h"
#include "record/build_record.h"

// What a watch tells of its builds to whoever follows them (a server of the site), and all
// that such a follower knows of the build: when one begins, and what it left when it ended.

// What a build left, once it ended.
struct BuildEnd {
  // The build's number in this watch: 1 for the first.
  long long Number = 0;
  // The page files whose bytes changed in this build, new ones too, by the names the markup
  // gives them, in the order the build wrote them. After the first build, all its pages.
  std::vector<std::string> Changed;
  // The page files that the build before wrote, that this one did not, and that are gone.
  std::vector<std::string> Gone;
  // Every page file that holds its page at the end of the build.
  std::vector<std::string> Pages;
  // The lines other than progress that the build printed, each exactly as printed.
  std::vector<std::string> Problems;
  // The located lines the build told on standard error (its errors and warnings, each with its
  // hint and the line of its file that it points at), in the order told.
  std::vector<LocatedLine> Located;
  // The markup files the build read: template.xml, page.xml and each more file.
  std::vector<std::string> MarkupFiles;
};

// What the watch calls: just before each build begins, and once it ended (not when it was
// stopped). Either may be empty.
struct WatchHooks {
  std::function<void()> BuildBegins;
  std::function<void(const BuildEnd&)> BuildEnded;
};

// The pages of `after` whose size or digest differs from `before`'s, or that `before` lacks.
std::vector<std::string> ChangedPages(const std::vector<BuildRecord::WrittenPage>& before,
                                      const std::vector<BuildRecord::WrittenPage>& after);

// The pages of `before` that `after` lacks and whose files are gone.
std::vector<std::string> GonePages(const std::vector<BuildRecord::WrittenPage>& before,
                                   const std::vector<BuildRecord::WrittenPage>& after);
