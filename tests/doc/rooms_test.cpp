/*
 * Tests the table reader, the include finder and the comparison on inline texts, then runs all
 * three over the project's own README.md and src/ folder. That last test turns the README's table
 * into a rule: a new folder, or an include from a further room, fails until the table allows it.
 */
#include "doc/rooms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Rooms, ReadsTheTableOfRooms) {
  // Only the last cell counts, so `XNode` in the middle one is not taken for a room. The blank
  // line ends the table, which leaves `src/later` out.
  const std::string text =
      "# pagebuilder\n\n## Layout\n\nThe rooms:\n\n"
      "| room | does | may use |\n|---|---|---|\n"
      "| `src/system` | the system calls | nothing but the standard library |\n"
      "| `src/markup` | the tree, with `XNode` | `strings`, `system` |\n"
      "| `src/build` | the walk | `markup` |\n\n"
      "| `src/later` | another table | `x` |\n"
      "## Licence\n";
  RoomTable table = ReadRoomTable(text, "Layout");
  EXPECT_EQ(table.Error, "");
  std::map<std::string, std::set<std::string>> expected{
      {"system", {}}, {"markup", {"strings", "system"}}, {"build", {"markup"}}};
  EXPECT_EQ(table.MayUse, expected);
}

// In the second case the table stands under the next heading, so it does not count for Layout.
TEST(Rooms, TellsATableItCannotRead) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"## Other\n| `src/a` | b | `c` |\n", "no heading 'Layout'"},
      {"## Layout\nNo table.\n## Next\n| `src/a` | b | `c` |\n", "no table of rooms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(ReadRoomTable(c.text, "Layout").Error.find(c.error), std::string::npos);
  }
}

TEST(Rooms, FindsTheRoomsAFileIncludesFrom) {
  const std::string text =
      "#include \"output/page_output.h\"\n"
      "  #include \"system/page_file.h\"  // spaced\n"
      "#include <vector>\n"
      "#include \"local.h\"\n"
      "// #include \"commented/out.h\" is no include\n"
      "#include \"output/page_bytes.h\"\n";
  // "local.h" has no folder, the commented line does not begin with #include, and the two includes
  // from output count once.
  EXPECT_EQ(RoomsIncluded(text), (std::set<std::string>{"output", "system"}));
}

TEST(Rooms, TellsEachIncludeThatRunsUp) {
  RoomTable table;
  table.MayUse = {{"output", {"console"}}, {"console", {}}, {"build", {"output", "console"}}};
  const std::string text = "#include \"output/a.h\"\n#include \"build/build.h\"\n"
                           "#include \"console/console.h\"\n#include \"watch/watch.h\"\n";
  std::vector<std::string> expected{
      "src/output/a.cpp includes from 'build', which the room 'output' may not use",
      "src/output/a.cpp includes from 'watch', which the room 'output' may not use"};
  EXPECT_EQ(IncludesAgainstTable(table, "output", "src/output/a.cpp", text), expected);
  // For build, its own header is passed over and output and console are allowed, which leaves the
  // one sentence about watch.
  EXPECT_TRUE(IncludesAgainstTable(table, "build", "src/build/b.cpp", text).size() == 1);
  // The text includes from four rooms, yet an unlisted room gets a single sentence.
  EXPECT_EQ(IncludesAgainstTable(table, "nowhere", "src/nowhere/c.cpp", text),
            (std::vector<std::string>{
                "src/nowhere/c.cpp is in the room 'nowhere', which the table does not list"}));
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The tree as it stands: every room under src/ is in the README's table, every room of the
// table is under src/, and no file includes from a room that its own may not use.
TEST(Rooms, NoFileIncludesFromARoomItMayNotUse) {
  const std::filesystem::path source(PAGEBUILDER_SOURCE_DIR);
  RoomTable table = ReadRoomTable(ReadWhole(source / "README.md"), "Layout");
  // Stops on an unreadable table, which would otherwise make the checks below report rooms as
  // unlisted one after another.
  ASSERT_EQ(table.Error, "");
  std::set<std::string> folders;
  for (const auto& room : std::filesystem::directory_iterator(source / "src")) {
    // Files directly under src/ belong to no room and are not checked.
    if (!room.is_directory())
      continue;
    std::string name = room.path().filename().string();
    folders.insert(name);
    // Files in deeper folders count towards the top folder, as `name` stays the same for all of
    // them.
    for (const auto& file : std::filesystem::recursive_directory_iterator(room.path())) {
      std::string extension = file.path().extension().string();
      if (!file.is_regular_file() || (extension != ".h" && extension != ".cpp"))
        continue;
      // generic_string writes forward slashes on every platform, so the messages look the same
      // everywhere.
      std::string shown = "src/" + name + "/" +
                          file.path().lexically_relative(room.path()).generic_string();
      for (const std::string& fault :
           IncludesAgainstTable(table, name, shown, ReadWhole(file.path())))
        ADD_FAILURE() << fault;
    }
  }
  // These two loops compare the names in both directions, since the walk above reports nothing for
  // a listed room without a folder, nor for an unlisted one whose files include from no other
  // room.
  for (const auto& room : table.MayUse)
    EXPECT_EQ(folders.count(room.first), 1u) << "the table lists src/" << room.first
                                             << ", which is no folder";
  for (const std::string& folder : folders)
    EXPECT_EQ(table.MayUse.count(folder), 1u) << "src/" << folder << " is not in the table";
}

}  // namespace
