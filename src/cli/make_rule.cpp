#include "cli/make_rule.h"

#include <string_view>
#include <unordered_set>

namespace {

// Where a name stands in a rule: make reads a few characters apart on either side of the
// colon.
enum class Side { Target, Prerequisite };

// Whether make reads `c`, on that side, as more than part of a name unless a backslash stands
// before it. A "%" makes a target a pattern, but is plain in a prerequisite, where a "\%"
// would stay as it is; a "|" begins the order-only prerequisites, but is plain in a target,
// where a "\|" would stay. "*", "?" and "[" are wildcards on both sides.
bool NeedsBackslash(char c, Side side) {
  switch (c) {
    case ' ':
    case '#':
    case ':':
    case '*':
    case '?':
    case '[':
      return true;
    case '%':
      return side == Side::Target;
    case '|':
      return side == Side::Prerequisite;
    default:
      return false;
  }
}

std::string Written(const std::string& name, Side side) {
  std::string text;
  // First among a rule's targets, or among its prerequisites, these two would begin a
  // definition of a variable; make reads "./x" as the same file as "x".
  if (name == "define" || name == "undefine")
    text = "./";
  std::size_t backslashes = 0;
  for (char c : name) {
    if (c == '\\') {
      ++backslashes;
      text += c;
      continue;
    }
    if (NeedsBackslash(c, side)) {
      // make halves a run of backslashes before a character it unescapes, and nowhere else:
      // such a run is doubled, then the escape follows.
      text.append(backslashes + 1, '\\');
    }
    backslashes = 0;
    if (c == '$')
      text += "$$";
    else
      text += c;
  }
  return text;
}

// `name` as make keeps it: a leading "./", and the slashes after it, dropped, again and again.
std::string_view AsMakeKeepsIt(std::string_view name) {
  while (name.size() >= 2 && name[0] == '.' && name[1] == '/') {
    name.remove_prefix(2);
    while (!name.empty() && name.front() == '/')
      name.remove_prefix(1);
  }
  return name;
}

// The suffixes of the rules that GNU make has built in, its .SUFFIXES before a Makefile's own.
bool IsBuiltInSuffix(std::string_view text) {
  static constexpr std::string_view suffixes[] = {
      ".out",  ".a",      ".ln",  ".o",   ".c",   ".cc",   ".C",   ".cpp", ".p",
      ".f",    ".F",      ".m",   ".r",   ".y",   ".l",    ".ym",  ".yl",  ".s",
      ".S",    ".mod",    ".sym", ".def", ".h",   ".info", ".dvi", ".tex", ".texinfo",
      ".texi", ".txinfo", ".w",   ".ch",  ".web", ".sh",   ".elc", ".el"};
  for (std::string_view suffix : suffixes) {
    if (text == suffix)
      return true;
  }
  return false;
}

// Whether make takes `kept`, a name as it keeps it, for a target of its own: a special target,
// whose rule changes how it reads the whole Makefile or the files it names, and which it brings
// up to date as a prerequisite (the phony targets, for .PHONY); or a suffix rule that it has
// built in, whose recipe it runs for the file when it is missing.
bool IsMakesOwnTarget(std::string_view kept) {
  if (kept.size() < 2 || kept[0] != '.')
    return false;
  if (kept.substr(1).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string_view::npos)
    return true;
  if (IsBuiltInSuffix(kept))
    return true;
  for (std::size_t dot = kept.find('.', 1); dot != std::string_view::npos;
       dot = kept.find('.', dot + 1)) {
    if (IsBuiltInSuffix(kept.substr(0, dot)) && IsBuiltInSuffix(kept.substr(dot)))
      return true;
  }
  return false;
}

}  // namespace

bool MakeRuleCanHold(const std::string& name) {
  std::string_view kept = AsMakeKeepsIt(name);
  if (kept.empty() || IsMakesOwnTarget(kept))
    return false;
  if (name.find_first_of("\n\r\t;=") != std::string::npos)
    return false;
  // make strips the blanks that end a line, escaped or not, and takes a backslash there for
  // one that joins the next line; a "~" that begins a name names a home folder.
  if (name.front() == '~' || name.back() == ' ' || name.back() == '\\')
    return false;
  // Once a wildcard has found the file, make looks again for a "%" in what it found, and no
  // longer sees the backslash before it.
  if (name.find('%') != std::string::npos && name.find_first_of("*?[") != std::string::npos)
    return false;
  std::size_t open = name.find('(');
  bool archiveMember =
      open != std::string::npos && open > 0 && name.back() == ')' && open + 2 < name.size();
  return !archiveMember;
}

std::string MakeTarget(const std::string& name) {
  return Written(name, Side::Target);
}

std::string MakePrerequisite(const std::string& name) {
  return Written(name, Side::Prerequisite);
}

MakeRule ComposeMakeRule(const std::vector<std::string>& targets,
                         const std::vector<std::string>& prerequisites) {
  MakeRule rule;
  // Each name as make keeps it, so that two that it reads as one are met once.
  std::unordered_set<std::string_view> isTarget;
  std::vector<const std::string*> heads;
  for (const std::string& target : targets) {
    if (target.empty() || !isTarget.insert(AsMakeKeepsIt(target)).second)
      continue;
    if (!MakeRuleCanHold(target)) {
      rule.Unheld = target;
      return rule;
    }
    heads.push_back(&target);
  }
  std::unordered_set<std::string_view> seen;
  std::vector<const std::string*> needs;
  for (const std::string& prerequisite : prerequisites) {
    std::string_view kept = AsMakeKeepsIt(prerequisite);
    if (prerequisite.empty() || isTarget.count(kept) > 0 || !seen.insert(kept).second)
      continue;
    if (!MakeRuleCanHold(prerequisite)) {
      rule.Unheld = prerequisite;
      return rule;
    }
    needs.push_back(&prerequisite);
  }
  std::string& text = rule.Text;
  if (!heads.empty()) {
    for (std::size_t i = 0; i != heads.size(); ++i) {
      if (i > 0)
        text += ' ';
      text += MakeTarget(*heads[i]);
    }
    text += ':';
    // A prerequisite a line, so that the file reads, and compares, a name at a time.
    for (const std::string* need : needs)
      text += " \\\n " + MakePrerequisite(*need);
    text += '\n';
    if (!needs.empty())
      text += '\n';
  }
  for (const std::string* need : needs)
    text += MakeTarget(*need) + ":\n";
  return rule;
}
