#pragma once

#include <functional>
#include <string>
#include <vector>

// What the command line asks of the program. With no arguments it builds the site in the
// folder it was started in and always ends with status 0; the options are additions.
struct Options {
  // Print the usage text, or the version, and do nothing else.
  bool Help = false;
  bool Version = false;
  // End with status 1 when the build told of anything other than its progress.
  bool Strict = false;
  // Leave alone a page file that already holds exactly the page's bytes (--keep-unchanged).
  bool KeepUnchanged = false;
  // Print only the lines that tell of something other than progress (-q, --quiet).
  bool Quiet = false;
  // Tell on standard error, too, where each problem lies (--explain).
  bool Explain = false;
  // Where to write a make rule of the pages and the files the build read (--depfile FILE);
  // empty for none.
  std::string Depfile;
  // The rule's target in that file, instead of the pages (--depfile-target NAME).
  std::string DepfileTarget;
  // Build, then build again whenever a file the build read changes (--watch).
  bool Watch = false;
  // Remove the pages that an earlier build wrote and this one did not begin (--prune).
  bool Prune = false;
  // How many threads write the pages (-j N); 0 for the default.
  int Jobs = 0;
  // The folders to enter before building, in order, each from the one before (-C DIR).
  std::vector<std::string> Directories;
  // Why the command line cannot be followed, as one line naming the argument; empty when it
  // can. Nothing is read or written then.
  std::string Error;
};

// One option as the usage text, the README and the manual page list it.
struct OptionHelp {
  // Its forms, as the user types them: "-C DIR, --directory=DIR".
  const char* Forms;
  const char* Meaning;
};

// The options, in the order in which the usage text lists them.
const std::vector<OptionHelp>& OptionList();

// Tells whether a word names a folder that exists.
using FolderTest = std::function<bool(const char* word)>;

// The most threads -j may ask for: pages are written no faster by more.
constexpr int MaxJobs = 64;

// Reads the arguments after the program's name. A stray word that `isFolder` says names a
// folder is told with the -C that would enter it; without `isFolder`, with none. That test is
// the one look at anything outside the arguments.
Options ParseOptions(int argc, const char* const* argv, const FolderTest& isFolder = {});

// The text that --help prints.
std::string UsageText();

// The first line that --version prints: "pagebuilder" and the version.
std::string VersionText();

// Statuses the program ends with, besides 0.
// --strict, when the build told of anything other than its progress.
constexpr int ExitProblemsTold = 1;
// A command line that cannot be followed, or a folder that cannot be entered.
constexpr int ExitUsage = 2;
// Memory ran out: the build stopped where it was, after saying so, and must never pass for
// a finished one.
constexpr int ExitOutOfMemory = 3;
