#include "cli/make_rule.h"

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

}  // namespace

bool MakeRuleCanHold(const std::string& name) {
  if (name.empty())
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
  std::unordered_set<std::string> isTarget;
  std::vector<const std::string*> heads;
  for (const std::string& target : targets) {
    if (target.empty() || !isTarget.insert(target).second)
      continue;
    if (!MakeRuleCanHold(target)) {
      rule.Unheld = target;
      return rule;
    }
    heads.push_back(&target);
  }
  std::unordered_set<std::string> seen;
  std::vector<const std::string*> needs;
  for (const std::string& prerequisite : prerequisites) {
    if (prerequisite.empty() || isTarget.count(prerequisite) > 0 ||
        !seen.insert(prerequisite).second)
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
