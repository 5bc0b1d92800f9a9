#include "cli/options.h"

#include <cstring>

#include "cli/option_hints.h"

#ifndef PAGEBUILDER_VERSION
#error "the build names the version in PAGEBUILDER_VERSION"
#endif

namespace {

const char* const SeeHelp = "; see 'pagebuilder --help'";

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

void Fail(Options& options, const std::string& why) {
  if (options.Error.empty())
    options.Error = "pagebuilder: " + why + SeeHelp;
}

// Whether `argument` is `name` or `name=VALUE`; `value` holds what follows the "=", if any.
bool IsLong(const char* argument, const char* name, const char*& value) {
  std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0)
    return false;
  if (argument[length] == '\0') {
    value = nullptr;
    return true;
  }
  if (argument[length] != '=')
    return false;
  value = argument + length + 1;
  return true;
}

// An unknown option, with the one it is a slip of, when there is one.
std::string UnknownOption(const char* argument) {
  std::string why = "unknown option " + Quoted(argument);
  std::string meant = ClosestOption(argument, OptionNames());
  if (!meant.empty())
    why += " (did you mean " + Quoted(meant) + "?)";
  return why;
}

// A word where none belongs: a folder meant for -C, when it names one.
std::string UnexpectedArgument(const char* argument, const FolderTest& isFolder) {
  std::string why = "unexpected argument " + Quoted(argument);
  if (isFolder && isFolder(argument))
    why += std::string(" (to build in a folder, use -C ") + argument + ")";
  return why;
}

}  // namespace

const std::vector<OptionHelp>& OptionList() {
  static const std::vector<OptionHelp> list = {
      {"-C DIR, --directory=DIR", "work in DIR, as if started there"},
      {"--strict", "end with status 1 when the build told of anything but its progress"},
      {"--keep-unchanged", "leave alone a page file that holds the page already, its time kept"},
      {"-h, --help", "print this help and exit"},
      {"--version", "print the version and exit"},
  };
  return list;
}

Options ParseOptions(int argc, const char* const* argv, const FolderTest& isFolder) {
  Options options;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const char* argument = argv[i];
    const char* value = nullptr;
    if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
      // Only the first fault is told, so the folder is looked for only then.
      if (options.Error.empty())
        Fail(options, UnexpectedArgument(argument, isFolder));
    } else if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
      options.Help = true;
    } else if (std::strcmp(argument, "--version") == 0) {
      options.Version = true;
    } else if (std::strcmp(argument, "--strict") == 0) {
      options.Strict = true;
    } else if (std::strcmp(argument, "--keep-unchanged") == 0) {
      options.KeepUnchanged = true;
    } else if (std::strncmp(argument, "-C", 2) == 0) {
      // -C DIR, or -CDIR as make takes it.
      const char* folder = argument[2] != '\0' ? argument + 2 : i + 1 < argc ? argv[++i] : nullptr;
      if (folder == nullptr || *folder == '\0')
        Fail(options, "option '-C' needs a folder");
      else
        options.Directories.push_back(folder);
    } else if (IsLong(argument, "--directory", value)) {
      const char* folder = value != nullptr ? value : i + 1 < argc ? argv[++i] : nullptr;
      if (folder == nullptr || *folder == '\0')
        Fail(options, "option '--directory' needs a folder");
      else
        options.Directories.push_back(folder);
    } else if (IsLong(argument, "--help", value) || IsLong(argument, "--version", value) ||
               IsLong(argument, "--strict", value) ||
               IsLong(argument, "--keep-unchanged", value)) {
      std::string name(argument, static_cast<std::size_t>(value - 1 - argument));
      Fail(options, "option " + Quoted(name) + " takes no value");
    } else {
      Fail(options, UnknownOption(argument));
    }
  }
  return options;
}

std::string UsageText() {
  std::string text =
      "Usage: pagebuilder [OPTION]...\n"
      "Builds the pages that page.xml lists, laid out by the templates of template.xml, both\n"
      "read from the current folder, and tells the progress on standard output, a line a page.\n"
      "\n"
      "Options:\n";
  const std::size_t column = 27;
  for (const OptionHelp& option : OptionList()) {
    std::string line = std::string("  ") + option.Forms;
    line.append(line.size() < column ? column - line.size() : 1, ' ');
    text += line + option.Meaning + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 when the build ran to its end, 1 with --strict when it told of a\n"
      "problem, 2 for a command line it cannot follow or a folder it cannot enter, 3 when\n"
      "memory ran out and the build stopped.\n"
      "\n"
      "The manual page (man pagebuilder) has the rest: the markup, the directives and every\n"
      "message.\n";
  return text;
}

std::string VersionText() {
  return "pagebuilder " PAGEBUILDER_VERSION;
}
