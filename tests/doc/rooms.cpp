/*
 * Reads the table of rooms out of Markdown and holds the quoted includes of a source text against
 * it. ReadRoomTable goes line by line, with Cells and CodeSpans taking each row apart;
 * RoomsIncluded collects the rooms a text draws on, and IncludesAgainstTable compares the two. The
 * functions work on text alone and keep nothing between calls. Callers should look at Error before
 * using a table.
 */
#include "doc/rooms.h"

#include <cstddef>
#include <sstream>

namespace {

// The cells of a table row, "| a | b |", trimmed; none for a line that is no row.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  if (line.empty() || line[0] != '|')
    return cells;
  std::string cell;
  // A cell is stored only when the bar after it is met, so "| a | b |" gives "a" and "b", and text
  // after the last bar is dropped.
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] != '|') {
      cell += line[i];
      continue;
    }
    std::size_t begin = cell.find_first_not_of(' ');
    std::size_t end = cell.find_last_not_of(' ');
    cells.push_back(begin == std::string::npos ? "" : cell.substr(begin, end - begin + 1));
    cell.clear();
  }
  return cells;
}

// The code spans of a cell, in order.
std::vector<std::string> CodeSpans(const std::string& cell) {
  std::vector<std::string> spans;
  std::size_t at = 0;
  for (;;) {
    std::size_t open = cell.find('`', at);
    if (open == std::string::npos)
      return spans;
    std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos)
      return spans;
    spans.push_back(cell.substr(open + 1, close - open - 1));
    at = close + 1;
  }
}

bool IsHeading(const std::string& line, const std::string& title) {
  // For "## Layout" this is 2, the place of the blank. It is 0 for a line without a hash and npos
  // for one of hashes alone; neither is a heading.
  std::size_t hashes = line.find_first_not_of('#');
  return hashes != 0 && hashes != std::string::npos && line.compare(hashes, 1, " ") == 0 &&
         line.substr(hashes + 1) == title;
}

}  // namespace

RoomTable ReadRoomTable(const std::string& text, const std::string& title) {
  RoomTable table;
  std::istringstream lines(text);
  std::string line;
  bool under = false;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!under) {
      under = IsHeading(line, title);
      continue;
    }
    // A heading of any level ends the section, so a table further down is not taken for this one.
    if (!line.empty() && line[0] == '#')
      break;
    std::vector<std::string> cells = Cells(line);
    if (cells.empty()) {
      // Before the table such lines are prose or blank and are skipped; after its first row they
      // end it.
      if (inTable)
        break;
      continue;
    }
    inTable = true;
    std::vector<std::string> names = CodeSpans(cells[0]);
    // The heading row and the rule under it name no room.
    if (cells.size() < 3 || names.size() != 1 || names[0].compare(0, 4, "src/") != 0)
      continue;
    // Taking the reference creates the entry even when the last cell has no code span, so a room
    // that may use nothing is still listed, with an empty set.
    std::set<std::string>& uses = table.MayUse[names[0].substr(4)];
    for (const std::string& used : CodeSpans(cells.back()))
      uses.insert(used);
  }
  if (!under)
    table.Error = "no heading '" + title + "'";
  else if (table.MayUse.empty())
    table.Error = "no table of rooms under '" + title + "'";
  return table;
}

std::set<std::string> RoomsIncluded(const std::string& text) {
  std::set<std::string> rooms;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0)
      continue;
    std::size_t open = line.find('"', at);
    if (open == std::string::npos)
      continue;
    std::size_t slash = line.find('/', open);
    std::size_t close = line.find('"', open + 1);
    // The slash must come before the closing quote: "local.h" names no room, even with a //
    // comment after it.
    if (slash != std::string::npos && close != std::string::npos && slash < close)
      rooms.insert(line.substr(open + 1, slash - open - 1));
  }
  return rooms;
}

std::vector<std::string> IncludesAgainstTable(const RoomTable& table, const std::string& room,
                                              const std::string& file, const std::string& text) {
  std::vector<std::string> faults;
  auto own = table.MayUse.find(room);
  for (const std::string& used : RoomsIncluded(text)) {
    if (used == room)
      continue;
    if (own == table.MayUse.end()) {
      faults.push_back(file + " is in the room '" + room + "', which the table does not list");
      // The sentence is about the file's own room, so it would only repeat itself for each further
      // room included.
      break;
    }
    if (own->second.count(used) == 0)
      faults.push_back(file + " includes from '" + used + "', which the room '" + room +
                       "' may not use");
  }
  return faults;
}
