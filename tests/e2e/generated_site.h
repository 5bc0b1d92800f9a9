#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

// Inputs too large to keep as files are made when a case runs, from the lines of its
// `generate` file, each a generator name and its numbers:
//   deep-nesting N          page.xml with N nested nodes between two pages
//   long-value BYTES        a page pasting an attribute value of BYTES bytes, escapes included
//   many-attributes N       a page entry with N attributes, a0 to a(N-1)
//   many-words N            an entry with N words of text before a page
//   many-entries PAGES N    PAGES pages of N entries each
//   more-chain N            page.xml brings in more1.xml, which brings in more2.xml, and so on
//                           to moreN.xml, which builds deepest.html; after.html follows
//   deep-expansions M K     M entries within one another, each laid out by a template that
//                           holds K if blocks within one another: 1 + M * (K + 1) expansions
//   all-limits              every depth the program bounds, each at its bound, in one run
//   huge-blanks BYTES       page.xml with BYTES blanks between its two pages
//   huge-value BYTES        a page pasting a quoted value of BYTES bytes, cut where too long
//   unreadable PATH         makes an input file unreadable (skips the case where that fails)
//   dangling-link PATH      a symbolic link at PATH to a file that does not exist
//   link PATH TARGET        a symbolic link at PATH to TARGET (skips where none can be made);
//                           the run must leave it there, as a link
//   fifo PATH               a named pipe at PATH, with no writer (skips where there are none)
//   hard-link PATH NEW      a second name NEW for the file at PATH (skips where there is none)
//   bind-mount PATH ONTO    the folder PATH bound onto the folder ONTO, made when missing, so
//                           that its files are reached through both (skips where that fails,
//                           as it does but for root)
//   sparse-file PATH BYTES  a file of BYTES NUL bytes that takes no room on disk (skips where
//                           the file system cannot make one)
//   old-time PATH SECONDS   sets the time the file at PATH was last written to SECONDS ago
//   restored PATH           puts a copy of the file at PATH in its place, with its time of last
//                           writing, as a backup restores it: the same bytes, another file
//   expect-nul-bytes PATH BYTES  the run leaves at PATH a file of BYTES NUL bytes (as pages of
//                           sparse files hold), checked by its size and digest
//   repeated PATH C COUNT   a file of COUNT copies of the character C
//   pages-of-includes PAGES COUNT PATH
//                           page.xml with PAGES pages, page1.html to pagePAGES.html, each of
//                           COUNT includes of the file at PATH (made before, by a line above or
//                           in input/); each page must hold COUNT copies of that file
//   expect-repeated PATH C COUNT
//                           the run must leave at PATH COUNT copies of the character C, checked
//                           by size and digest
//   listed PATH [TEXT]      a line for PATH in the list of the pages written, .pagebuilder-pages
//                           (made, with its first line, by the first such line): the size and
//                           digest of the file at PATH as it is, or, with TEXT (the rest of the
//                           line), of TEXT, as if PATH held it when it was written, and which
//                           file stands at PATH now and when its status last changed (zeros
//                           where none stands), as a build that wrote it would have looked
//   wait SECONDS            waits that long, so that the files made so far changed at least
//                           SECONDS ago by every time of theirs: old-time sets the time of last
//                           writing, but setting it changes the status change time to now, and
//                           nothing sets that back
// A generator writes into the site and may add expected files, by path under the site.
struct GeneratedSite {
  std::map<std::filesystem::path, std::string> ExpectedFiles;
  // Expected files too large to hold, by their size and digest (see Digest).
  std::map<std::filesystem::path, std::pair<std::uintmax_t, std::uint64_t>> ExpectedDigests;
  // Inputs too large to read back: checked by size alone, and always removed after the run,
  // whatever its outcome, so that a failing case leaves no gigabytes behind.
  std::vector<std::filesystem::path> Large;
  // Files made unreadable, to be made readable again after the run.
  std::vector<std::filesystem::path> Unreadable;
  // Symbolic links made, which the run must leave as they are.
  std::vector<std::filesystem::path> Links;
  // Folders bound onto, to be unbound after the run, before anything is removed.
  std::vector<std::filesystem::path> Mounts;
  // Why the case cannot run here, when it cannot.
  std::string SkipReason;
};

// A 64-bit FNV-1a digest, continued from `digest` over `size` bytes.
std::uint64_t Digest(std::uint64_t digest, const char* bytes, std::size_t size);
// The digest of no bytes, to start from.
constexpr std::uint64_t EmptyDigest = 14695981039346656037ULL;

// Runs one line of a `generate` file; false, with `error` set, for a line it cannot run.
bool Generate(const std::string& line, const std::filesystem::path& site, GeneratedSite& result,
              std::string& error);

// Numbers drawn from a seed, the same on every system and with every standard library: the
// engine's numbers are fixed by the standard, where those of its distributions are not.
class SeededDraw {
 public:
  explicit SeededDraw(std::uint64_t seed) : engine_(seed) {}
  // A number from 0 to `count` - 1; `count` is not 0.
  std::size_t Below(std::size_t count) { return static_cast<std::size_t>(engine_() % count); }
  // True `percent` times in a hundred.
  bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
  // One of `items`, which is not empty.
  const std::string& Among(const std::vector<std::string>& items) {
    return items[Below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// A small site drawn at random, for tests that edit it and build it again and again: the names
// its markup gives, by kind, each once, so that edits can pick among them. Every name is
// relative to the site and stays inside it, and none climbs out of it however its markup is
// edited byte by byte, as long as no '.' or '/' is written into it.
struct RandomSite {
  // template.xml, page.xml and the more files that entries name, those not made too.
  std::vector<std::string> Markup;
  // The files that include entries name, those not made too.
  std::vector<std::string> Includes;
  // The page files that page entries name, those whose folder is missing too.
  std::vector<std::string> Pages;
  // Every value an attribute of the markup holds, and other names of the site: what an edit
  // may put in place of an attribute's value.
  std::vector<std::string> Values;
  // What each file made holds, by name, as it was made.
  std::map<std::string, std::string> Made;
};

// Makes the site that `seed` draws into `site`, an empty folder: templates that paste, test
// attributes, lay out sub-entries and write the date, some within other nodes; pages that
// include files (some missing, some other pages' files, some their own), that hold pages and
// more files, in a folder and in a missing one; more files within more files, a cycle among
// them at times, and one missing; entries with unknown templates or missing attributes; now
// and then a slip in the markup. The draw depends on the seed alone, the same everywhere.
RandomSite MakeRandomSite(std::uint64_t seed, const std::filesystem::path& site);
