#include "console/located_tap.h"

#include <string_view>

namespace {

constexpr std::string_view HintHead = "  hint: ";

// The number that `digits` spell, or 0 when they spell none that a line or column could be.
long long NumberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 18)
    return 0;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Splits "FILE:LINE:COLUMN" into its parts; a place without both numbers is a file alone.
void ReadWhere(std::string_view where, LocatedLine& located) {
  std::size_t second = where.rfind(':');
  std::size_t first = second == std::string_view::npos || second == 0
                          ? std::string_view::npos
                          : where.rfind(':', second - 1);
  if (first != std::string_view::npos) {
    long long line = NumberOf(where.substr(first + 1, second - first - 1));
    long long column = NumberOf(where.substr(second + 1));
    if (line > 0 && column > 0) {
      located.File.assign(where.substr(0, first));
      located.Line = line;
      located.Column = column;
      return;
    }
  }
  located.File.assign(where);
}

// Reads "WHERE: KIND: MESSAGE"; false for a line of no such form. The first kind met ends the
// place, as editors read it.
bool ReadLine(std::string_view line, LocatedLine& located) {
  static constexpr std::string_view kinds[] = {": error: ", ": warning: "};
  std::size_t at = std::string_view::npos;
  std::string_view kind;
  for (std::string_view each : kinds) {
    std::size_t found = line.find(each);
    if (found < at) {
      at = found;
      kind = each;
    }
  }
  if (at == std::string_view::npos || at == 0)
    return false;
  ReadWhere(line.substr(0, at), located);
  located.Kind.assign(kind.substr(2, kind.size() - 4));
  located.Message.assign(line.substr(at + kind.size()));
  return true;
}

}  // namespace

void AddLocatedLines(const std::string& lines, std::vector<LocatedLine>& into) {
  // A hint belongs to the located line just before it, in the same lines.
  bool open = false;
  std::string_view rest(lines);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.compare(0, HintHead.size(), HintHead) == 0) {
      if (open) {
        std::string& hint = into.back().Hint;
        hint.append(hint.empty() ? "" : "\n").append(line.substr(HintHead.size()));
      }
      continue;
    }
    LocatedLine located;
    open = ReadLine(line, located);
    if (!open)
      continue;
    // Read now, while the file is as the build read it; a file that changed size since it
    // was counted shows no line rather than another.
    if (located.Line > 0 &&
        !ExcerptOfLine(located.File, located.Line, located.Column, located.Source))
      located.Source = LineExcerpt();
    into.push_back(std::move(located));
  }
}
