#pragma once

// The rooms of the source tree (the folders under src/), as the README's Layout section lists
// them with the rooms each may use, and the includes that run against that list.

#include <map>
#include <set>
#include <string>
#include <vector>

// Each room that the table names, with the rooms that its files may include from (besides its
// own); `Error` says why the table could not be read, when it could not.
struct RoomTable {
  std::map<std::string, std::set<std::string>> MayUse;
  std::string Error;
};

// Reads the first table under the heading `title` of the Markdown `text` whose rows are
// "| `src/room` | what it does | `a`, `b` |": the last cell lists the rooms it may use, as
// code spans, or none.
RoomTable ReadRoomTable(const std::string& text, const std::string& title);

// The rooms that the source `text` includes from: the first folder of each quoted include
// that has one ("output/page_output.h" is of "output"), each once.
std::set<std::string> RoomsIncluded(const std::string& text);

// What runs against the table in one file of `room`, the file named `file` holding `text`:
// one sentence for each room it includes from that the table does not let it use.
std::vector<std::string> IncludesAgainstTable(const RoomTable& table, const std::string& room,
                                              const std::string& file, const std::string& text);
