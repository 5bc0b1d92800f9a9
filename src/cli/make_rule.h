#pragma once

#include <string>
#include <vector>

// A make rule of files, written so that GNU make reads back each name as it stands, as a
// compiler's dependency file is: a blank as "\ ", "$" as "$$", "#" as "\#", and the few other
// characters that make reads as more than part of a name escaped likewise. Ninja's reader of
// such files takes the same escapes of blanks, "$", "#" and ":".

// A rule and why there is none.
struct MakeRule {
  // The rule's text, each line ended by a line feed; empty when a name cannot be held.
  std::string Text;
  // The first name that a rule cannot hold; empty when each can.
  std::string Unheld;
};

// Whether make reads `name`, not empty, back from a rule as it stands. It cannot hold a line
// end, a tab, ";" or "=", a name that begins with "~" or ends in a blank or a backslash, one
// with a "%" and a wildcard ("*", "?" or "["), one of the form "a(b)", which make takes for a
// member of an archive, one that is empty once make drops a leading "./" (such as "./"), nor
// one that make takes for a target of its own whatever its spelling, as it drops that "./":
// a special target ("." and capital letters or "_" alone, such as ".PHONY" or ".IGNORE"), or
// a suffix rule it has built in (one or two of its suffixes, such as ".c", ".sh" or ".c.o").
bool MakeRuleCanHold(const std::string& name);

// `name` written where make reads a target, before the colon.
std::string MakeTarget(const std::string& name);
// `name` written where make reads a prerequisite, after the colon.
std::string MakePrerequisite(const std::string& name);

// One rule with `targets` as its targets and `prerequisites` as theirs, then an empty rule for
// each prerequisite, so that make copes with one that is removed; no text, and the first name
// it cannot hold, when there is one. Names that make reads as one (with and without a leading
// "./") are listed once, as first met; a prerequisite that is also a target is left out, as
// make would drop it as circular, and so is an empty name, which no file has; without a
// target, the empty rules alone.
MakeRule ComposeMakeRule(const std::vector<std::string>& targets,
                         const std::vector<std::string>& prerequisites);
