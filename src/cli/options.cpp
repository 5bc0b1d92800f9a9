/*
 * Turns the arguments of either program into an Options value, and composes the help, version and
 * fault texts that go with them. One table of options for each program feeds the help text, the
 * hints for mistyped names and the completing of shortened long names, while the chain of tests in
 * ParseOptions decides what each option does. An argument is first completed, then matched against
 * that chain, and an option's value is drawn from the same word or from the next one. Faults do
 * not stop the reading: the first is kept in Options::Error for the caller to look at, and nothing
 * is printed here.
 */
#include "cli/options.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/option_hints.h"

#ifndef PAGEBUILDER_VERSION
#error "the build names the version in PAGEBUILDER_VERSION"
#endif

namespace {

// Puts the text between single quotes as it stands; a quote inside it is not escaped, as the
// result is for reading only.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// Only the first fault is told.
void Fail(Options& options, Program program, const std::string& why) {
  // UsageFault begins with the program's name and so is never empty, which lets an empty Error
  // stand for "no fault yet". Callers may therefore call Fail again without losing the first
  // reason.
  if (options.Error.empty())
    options.Error = UsageFault(program, why);
}

// Whether `argument` is `name` or `name=VALUE`; `value` holds what follows the "=", if any.
bool IsLong(const char* argument, const char* name, const char*& value) {
  // The match must end where the name ends: "--depfile-target" begins with "--depfile", but the
  // character after that is "-", neither the end nor "=", so it is not taken for "--depfile". When
  // the answer is false, `value` is left as it was.
  std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0)
    return false;
  if (argument[length] == '\0') {
    value = nullptr;
    return true;
  }
  if (argument[length] != '=')
    return false;
  // "--depfile=" gives an empty text here, not null, so that ValueOf does not go on to take the
  // next argument for the value.
  value = argument + length + 1;
  return true;
}

// The value of an option that takes one: what follows "=" or the option's letter, or the next
// argument; null when there is none.
const char* ValueOf(const char* attached, int argc, const char* const* argv, int& i) {
  // Taking the next argument moves the caller's `i` on, so the loop in ParseOptions does not read
  // the value again as an option or a stray word. The next argument is taken whatever it begins
  // with, even "-".
  if (attached != nullptr)
    return attached;
  return i + 1 < argc ? argv[++i] : nullptr;
}

// A port, 0 to 65535; -1 when `text` is not one.
int PortOf(const char* text) {
  int port = 0;
  if (*text == '\0')
    return -1;
  // The limit is tested after each digit, so the number never grows past 655359 before the return
  // and cannot overflow, however long the text. "65536" reaches 6553, then 65536, and gives -1; a
  // sign or a blank gives -1 too.
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return -1;
    port = port * 10 + (*text - '0');
    if (port > 65535)
      return -1;
  }
  return port;
}

// A count of threads, 1 to MaxJobs; 0 when `text` is not one.
int JobsOf(const char* text) {
  int jobs = 0;
  if (*text == '\0')
    return 0;
  // Built digit by digit as in PortOf: "64" passes, "65" gives 0. A text of "0" also gives 0, and
  // so is refused like one that is no number.
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return 0;
    jobs = jobs * 10 + (*text - '0');
    if (jobs > MaxJobs)
      return 0;
  }
  return jobs;
}

// Options that make no sense together, told as the first fault when nothing else was.
void CheckTogether(Options& options, Program program) {
  // Tested after all arguments are read, so the two options may come in either order. An empty
  // string stands for "not given" here, which holds because ParseOptions refuses empty values for
  // both.
  if (!options.DepfileTarget.empty() && options.Depfile.empty())
    Fail(options, program, "option '--depfile-target' names the target of a depfile: give --depfile too");
  if (options.Watch && options.Strict)
    Fail(options, program,
         "options '--watch' and '--strict' cannot be taken together: a watch ends only when "
         "interrupted, and its status tells nothing of a build");
}

// The long option that `argument` ("--name" or "--name=VALUE") names, written out whole with
// its "=VALUE", as getopt_long reads it: the option of that very name, or else the one option
// whose name it begins. When it begins several, they are put into `candidates` and the
// argument is returned as it stands, as it is when it begins none.
std::string WrittenOut(const char* argument, const std::vector<std::string>& longNames,
                       std::vector<std::string>& candidates) {
  candidates.clear();
  const char* end = std::strchr(argument, '=');
  // Only the part before "=" is compared with the names; without an "=" it is the whole argument.
  std::size_t length =
      end != nullptr ? static_cast<std::size_t>(end - argument) : std::strlen(argument);
  // A bare "--", or "--=x", would begin every long name, so neither is completed.
  if (length <= 2)
    return argument;
  for (const std::string& name : longNames) {
    // An exact name wins over longer ones that it begins: "--depfile" is itself, though
    // "--depfile-target" begins with it. Candidates gathered before the exact name was met are
    // dropped, so the order of the list does not matter.
    if (name.size() == length && name.compare(0, length, argument, length) == 0) {
      candidates.clear();
      return argument;
    }
    if (name.size() > length && name.compare(0, length, argument, length) == 0)
      candidates.push_back(name);
  }
  if (candidates.size() != 1)
    return argument;
  // What follows the typed name is put back: "--dir=site" has the one candidate "--directory" and
  // becomes "--directory=site". Clearing the candidates tells the caller that nothing is
  // ambiguous.
  std::string whole = candidates.front() + (argument + length);
  candidates.clear();
  return whole;
}

// An option that begins the names of several, with each of them.
std::string AmbiguousOption(const char* argument, const std::vector<std::string>& candidates) {
  std::string why = "option " + Quoted(argument) + " is ambiguous (could be ";
  // Three candidates read "'a', 'b' or 'c'": " or " goes before the last and ", " before the
  // others in between.
  for (std::size_t i = 0; i != candidates.size(); ++i) {
    if (i > 0)
      why += i + 1 == candidates.size() ? " or " : ", ";
    why += Quoted(candidates[i]);
  }
  return why + ")";
}

// An unknown option, with the one it is a slip of, when there is one.
std::string UnknownOption(const char* argument, Program program) {
  std::string why = "unknown option " + Quoted(argument);
  // The hint comes from the program's own list, so it does not offer an option that only the other
  // program takes.
  std::string meant = ClosestOption(argument, OptionNames(program));
  if (!meant.empty())
    why += " (did you mean " + Quoted(meant) + "?)";
  return why;
}

// A word where none belongs: a folder meant for -C, when it names one.
std::string UnexpectedArgument(const char* argument, const FolderTest& isFolder) {
  std::string why = "unexpected argument " + Quoted(argument);
  // An empty std::function throws when called, so it is tested first; without one the message has
  // no hint.
  if (isFolder && isFolder(argument))
    why += std::string(" (to build in a folder, use -C ") + argument + ")";
  return why;
}

}  // namespace

const char* ProgramName(Program program) {
  return program == Program::Server ? "pagebuilder-serve" : "pagebuilder";
}

// With the reason "option '-C' needs a folder", the builder's line is "pagebuilder: option '-C'
// needs a folder; see 'pagebuilder --help'".
std::string UsageFault(Program program, const std::string& why) {
  return std::string(ProgramName(program)) + ": " + why + "; see '" + ProgramName(program) +
         " --help'";
}

// Each list is built on the first call that needs it and lives to the end of the program, so the
// reference stays good. OptionNames cuts Forms at ", " and each form at a blank, "=" or "[", so a
// new entry must keep to that spelling. An entry here brings an option into the help, the hints
// and the completing of names, but it is accepted only once ParseOptions has a branch for it.
const std::vector<OptionHelp>& OptionList(Program program) {
  // The server always watches, and ends only when interrupted: --watch and --strict are not
  // its options, and it leaves unchanged pages alone as a watch does.
  static const std::vector<OptionHelp> serverList = {
      {"-C DIR, --directory=DIR", "serve and build the site in DIR, as if started there"},
      {"--port=N", "listen on port N (else 8000, or one of the ten after)"},
      {"--bind=ADDRESS", "listen on ADDRESS (default 127.0.0.1; ::1 for IPv6)"},
      {"-q, --quiet", "print only problems, and the line of where it serves"},
      {"--explain", "tell on standard error where each problem lies (always, here)"},
      {"--depfile=FILE", "write a make rule of each build's pages into FILE"},
      {"--depfile-target=NAME", "name NAME as that rule's target, not the pages"},
      {"--prune", "remove the pages of the last build that this one no longer has"},
      {"-j N, --jobs=N", "write the pages on N threads (-j 1: each as it is built)"},
      {"-h, --help", "print this help and exit"},
      {"--version", "print the version and exit"},
  };
  if (program == Program::Server)
    return serverList;
  static const std::vector<OptionHelp> list = {
      {"-C DIR, --directory=DIR", "work in DIR, as if started there"},
      {"--strict", "end with status 1 when the build told of anything but its progress"},
      {"--keep-unchanged", "leave alone a page file that holds the page already, its time kept"},
      {"-q, --quiet", "print only the lines that tell of a problem"},
      {"--explain", "tell on standard error where each problem lies (FILE:LINE:COLUMN)"},
      {"--depfile=FILE", "write into FILE a make rule of the pages and their inputs"},
      {"--depfile-target=NAME", "name NAME as that rule's target, not the pages"},
      {"--watch", "build again whenever an input changes, keeping unchanged pages"},
      {"--prune", "remove the pages of the last build that this one no longer has"},
      {"-j N, --jobs=N", "write the pages on N threads (-j 1: each as it is built)"},
      {"-h, --help", "print this help and exit"},
      {"--version", "print the version and exit"},
  };
  return list;
}

// Takes the arguments without the program's name. Of a repeated option with a value the last one
// holds, except that folders are gathered in order. The order of the branches matters: exact names
// are tested before the branch that refuses a value, and a lone "-" or an empty word counts as a
// stray word.
Options ParseOptions(int argc, const char* const* argv, const FolderTest& isFolder,
                     Program program) {
  const bool server = program == Program::Server;
  Options options;
  std::vector<std::string> longNames;
  // Short names are left out, as only long ones may be shortened.
  for (std::string& name : OptionNames(program)) {
    if (name.compare(0, 2, "--") == 0)
      longNames.push_back(std::move(name));
  }
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    std::vector<std::string> candidates;
    std::string writtenOut;
    const char* argument = argv[i];
    const char* value = nullptr;
    if (!optionsEnded && std::strncmp(argument, "--", 2) == 0) {
      // `argument`, and any `value` found in it, may point into `writtenOut`, which lasts for this
      // turn of the loop only; the options keep strings of their own, not these pointers.
      writtenOut = WrittenOut(argument, longNames, candidates);
      argument = writtenOut.c_str();
    }
    // For the builder "--dep" begins both "--depfile" and "--depfile-target" and ends here; the
    // argument is then still as typed, and is told so.
    if (!candidates.empty()) {
      Fail(options, program, AmbiguousOption(argument, candidates));
    } else if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
      // Only the first fault is told, so the folder is looked for only then.
      if (options.Error.empty())
        Fail(options, program, UnexpectedArgument(argument, isFolder));
    } else if (std::strcmp(argument, "--") == 0) {
      // After this even "-q" is an unexpected argument, and long names are no longer completed.
      optionsEnded = true;
    } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
      options.Help = true;
    } else if (std::strcmp(argument, "--version") == 0) {
      options.Version = true;
    } else if (server && (std::strcmp(argument, "--strict") == 0 ||
                          std::strcmp(argument, "--watch") == 0 ||
                          std::strcmp(argument, "--keep-unchanged") == 0)) {
      // Only the whole names come here: they are not in the server's list, so "--wat" is not
      // completed to "--watch" and is told as unknown.
      Fail(options, program,
           "option " + Quoted(argument) +
               " is not for pagebuilder-serve, which always watches, leaves unchanged pages "
               "alone and ends only when interrupted");
    } else if (std::strcmp(argument, "--strict") == 0) {
      options.Strict = true;
    } else if (std::strcmp(argument, "--keep-unchanged") == 0) {
      options.KeepUnchanged = true;
    } else if (std::strcmp(argument, "-q") == 0 || std::strcmp(argument, "--quiet") == 0) {
      options.Quiet = true;
    } else if (std::strcmp(argument, "--explain") == 0) {
      options.Explain = true;
    } else if (std::strcmp(argument, "--watch") == 0) {
      options.Watch = true;
    } else if (std::strcmp(argument, "--prune") == 0) {
      options.Prune = true;
    } else if (IsLong(argument, "--depfile", value)) {
      const char* file = ValueOf(value, argc, argv, i);
      // Refuses both "--depfile=" and a missing or empty next argument, since an empty Depfile
      // means that none is wanted.
      if (file == nullptr || *file == '\0')
        Fail(options, program, "option '--depfile' needs a file");
      else
        options.Depfile = file;
    } else if (IsLong(argument, "--depfile-target", value)) {
      const char* target = ValueOf(value, argc, argv, i);
      if (target == nullptr || *target == '\0')
        Fail(options, program, "option '--depfile-target' needs a name");
      else
        options.DepfileTarget = target;
    } else if (server && IsLong(argument, "--port", value)) {
      const char* port = ValueOf(value, argc, argv, i);
      // A refused port leaves Port at -1, which is also its default, so only Error tells the two
      // apart.
      if (port == nullptr || *port == '\0')
        Fail(options, program, "option '--port' needs a port");
      else if ((options.Port = PortOf(port)) < 0)
        Fail(options, program, "option '--port' takes a port from 0 to 65535, not " + Quoted(port));
    } else if (server && IsLong(argument, "--bind", value)) {
      const char* address = ValueOf(value, argc, argv, i);
      if (address == nullptr || *address == '\0')
        Fail(options, program, "option '--bind' needs an address");
      else
        options.Bind = address;
    } else if (std::strncmp(argument, "-j", 2) == 0 || IsLong(argument, "--jobs", value)) {
      // -j N, -jN, --jobs=N or --jobs N.
      const char* name = argument[1] == 'j' ? "-j" : "--jobs";
      // "-j4" has "4" attached, while a bare "-j" has null and takes the next argument. `value` is
      // set only for the long form, as the test for "-j" comes first and skips IsLong.
      const char* attached = argument[1] == 'j' ? (argument[2] != '\0' ? argument + 2 : nullptr) : value;
      const char* count = ValueOf(attached, argc, argv, i);
      // JobsOf gives 0 for a bad count, the same as the default in Jobs, so here too the fault
      // shows in Error alone.
      if (count == nullptr || *count == '\0')
        Fail(options, program, "option " + Quoted(name) + " needs a count of threads");
      else if ((options.Jobs = JobsOf(count)) == 0)
        Fail(options, program, "option " + Quoted(name) + " takes a count of threads from 1 to " +
                          std::to_string(MaxJobs) + ", not " + Quoted(count));
    } else if (std::strncmp(argument, "-C", 2) == 0) {
      // -C DIR, or -CDIR as make takes it.
      const char* folder = argument[2] != '\0' ? argument + 2 : i + 1 < argc ? argv[++i] : nullptr;
      if (folder == nullptr || *folder == '\0')
        Fail(options, program, "option '-C' needs a folder");
      else
        options.Directories.push_back(folder);
    } else if (IsLong(argument, "--directory", value)) {
      const char* folder = value != nullptr ? value : i + 1 < argc ? argv[++i] : nullptr;
      if (folder == nullptr || *folder == '\0')
        Fail(options, program, "option '--directory' needs a folder");
      else
        options.Directories.push_back(folder);
    } else if (IsLong(argument, "--help", value) || IsLong(argument, "--version", value) ||
               IsLong(argument, "--strict", value) ||
               IsLong(argument, "--keep-unchanged", value) || IsLong(argument, "--quiet", value) ||
               IsLong(argument, "--explain", value) ||
               IsLong(argument, "--watch", value) || IsLong(argument, "--prune", value)) {
      // `value` is not null here: the same names without "=" were taken by the branches above. It
      // points just after the "=", so the name ends at value - 1, and "--quiet=1" is told as
      // '--quiet'.
      std::string name(argument, static_cast<std::size_t>(value - 1 - argument));
      Fail(options, program, "option " + Quoted(name) + " takes no value");
    } else {
      // Short options cannot be joined: "-qh" matches no branch and ends here.
      Fail(options, program, UnknownOption(argument, program));
    }
  }
  // Comes after the loop so that a fault in a single argument is told rather than one of a
  // combination. The server's parsing sets neither Watch nor Strict, so their clash concerns the
  // builder alone.
  CheckTogether(options, program);
  return options;
}

std::string UsageText(Program program) {
  const bool server = program == Program::Server;
  std::string text =
      server ? "Usage: pagebuilder-serve [OPTION]...\n"
               "Builds the site as pagebuilder does, serves the folder it builds in over HTTP\n"
               "(on 127.0.0.1:8000 unless told otherwise), and builds again whenever an input\n"
               "changes: the open pages reload by themselves, and show the build's problems.\n"
               "\n"
               "Options:\n"
             : "Usage: pagebuilder [OPTION]...\n"
               "Builds the pages that page.xml lists, laid out by the templates of template.xml, "
               "both\n"
               "read from the current folder, and tells the progress on standard output, a line a "
               "page.\n"
               "\n"
               "Options:\n";
  // Meanings begin after 27 characters: "  -q, --quiet" has 13 and gets 14 blanks. Forms that
  // reach the column get one blank instead, as the unsigned subtraction would otherwise wrap round
  // to a huge count.
  const std::size_t column = 27;
  for (const OptionHelp& option : OptionList(program)) {
    std::string line = std::string("  ") + option.Forms;
    line.append(line.size() < column ? column - line.size() : 1, ' ');
    text += line + option.Meaning + "\n";
  }
  // The server returns here, as the text below tells of --strict, --keep-unchanged and --watch,
  // which it does not take.
  if (server)
    return text +
           "\n"
           "Exit status: 0 once interrupted (Ctrl-C), 2 for a command line it cannot follow, a\n"
           "folder it cannot enter or an address it cannot listen on, 3 when memory ran out.\n"
           "\n"
           "The manual page (man pagebuilder-serve) has the rest: what it serves, and how the\n"
           "pages reload.\n";
  text +=
      "\n"
      "With --keep-unchanged or --watch, what each entry rests on is remembered in\n"
      ".pagebuilder-record, and the next build builds only the entries whose inputs changed,\n"
      "to the same pages and lines; remove the file to start afresh, and leave it out of\n"
      "version control.\n"
      "\n"
      "Exit status: 0 when the build ran to its end (or a watch was interrupted), 1 with\n"
      "--strict when it told of a problem, 2 for a command line it cannot follow or a folder\n"
      "it cannot enter, 3 when memory ran out and the build stopped.\n"
      "\n"
      "The manual page (man pagebuilder) has the rest: the markup, the directives and every\n"
      "message.\n";
  return text;
}

// PAGEBUILDER_VERSION must be a quoted string literal, as it is joined to the blank before it by
// standing next to it. No line end is added.
std::string VersionText(Program program) {
  return std::string(ProgramName(program)) + " " PAGEBUILDER_VERSION;
}
