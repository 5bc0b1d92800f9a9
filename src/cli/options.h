#pragma once

#include <functional>
#include <string>
#include <vector>

// The two programs that share this front end: pagebuilder, which builds (and watches), and
// pagebuilder-serve, which builds, serves the folder over HTTP and watches. Each takes its own
// list of options, and names itself in its help and its faults.
enum class Program { Builder, Server };

// The program's name, as it names itself: "pagebuilder" or "pagebuilder-serve".
const char* ProgramName(Program program);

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
  // pagebuilder-serve: the port to listen on (--port=N), or -1 for the default, which moves
  // on to the next free port when taken.
  int Port = -1;
  // pagebuilder-serve: the address to listen on (--bind=ADDRESS); empty for the default.
  std::string Bind;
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

// The options of `program`, in the order in which its usage text lists them.
const std::vector<OptionHelp>& OptionList(Program program = Program::Builder);

// Tells whether a word names a folder that exists.
using FolderTest = std::function<bool(const char* word)>;

// The most threads -j may ask for: pages are written no faster by more.
constexpr int MaxJobs = 64;

// Reads the arguments after the program's name. A stray word that `isFolder` says names a
// folder is told with the -C that would enter it; without `isFolder`, with none. That test is
// the one look at anything outside the arguments.
// Reads them as `program` takes them.
Options ParseOptions(int argc, const char* const* argv, const FolderTest& isFolder = {},
                     Program program = Program::Builder);

// A fault of the command line as the program tells it, in one line: its name, `why`, and
// where its help is.
std::string UsageFault(Program program, const std::string& why);

// The text that --help prints.
std::string UsageText(Program program = Program::Builder);

// The first line that --version prints: the program's name and the version.
std::string VersionText(Program program = Program::Builder);

// Statuses the program ends with, besides 0.
// --strict, when the build told of anything other than its progress.
constexpr int ExitProblemsTold = 1;
// A command line that cannot be followed, or a folder that cannot be entered.
constexpr int ExitUsage = 2;
// Memory ran out: the build stopped where it was, after saying so, and must never pass for
// a finished one.
constexpr int ExitOutOfMemory = 3;
