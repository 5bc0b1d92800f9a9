#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "watch/watch_hooks.h"

// What the server keeps of a build that ended, made on the watch's thread once from what the
// watch told, then only read: the event that tells the tabs of it, the pages it wrote, and
// the sources that are never sent.
struct BuildNews {
  // The build's number as the server tells it: never the same after a restart.
  long long Id = 0;
  // The event's data: {"build":Id,"changed":[paths],"gone":[paths],"problems":[{"page":
  // name,"line":line}],"located":[located]}, the paths of pages as requests spell them
  // (UrlPathOf); each located line as LocatedJson gives it.
  std::string Json;
  // The paths of the pages the build wrote, for a page of "not found" that lists them.
  std::vector<std::string> PagePaths;
  std::set<std::string> PageSet;
  // The markup files the build read, as their canonical paths: never sent.
  std::set<std::filesystem::path> MarkupFiles;
};

// The news of `end`, told as build `id`, of the site in the folder `root` (canonical).
BuildNews NewsOf(const BuildEnd& end, long long id, const std::filesystem::path& root);

// The page a line of the build tells of: the last page begun on it ("Building page 'x'..."),
// or "" for a line of no page.
std::string ProblemPage(std::string_view line);

// A located line as JSON: {"file":file,"line":n,"column":n,"kind":"error"|"warning",
// "message":text,"hint":text,"source":source}, where source is null when the line of the file
// was not read, and otherwise {"before":text,"at":text,"after":text,"cutBefore":bool,
// "cutAfter":bool}: the line parted around the character at the column ("at" empty when the
// column stands past the line's end), and whether the line goes on beyond either end.
std::string LocatedJson(const LocatedLine& located);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// A server-sent event of kind `kind`, with the id `id` when it is not negative, and `data`,
// one line of JSON.
std::string EventText(const char* kind, long long id, const std::string& data);

// The path of a page (a name as the markup gives it) as a request spells it, "" when the
// name does not stand inside the folder.
std::string PagePath(const std::string& name);
