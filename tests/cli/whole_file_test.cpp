#include "cli/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "text_stream.h"

namespace {

class WholeFile : public TempFolderTest {
 protected:
  // The names of the entries of the folder, in order.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(WholeFile, WritesANewFileAndLeavesNoTemporaryOne) {
  std::string path = (folder / "site.d").string();
  ASSERT_TRUE(WriteFileWhole(path, "a: \\\n b\n\nb:\n"));
  EXPECT_EQ(ReadAll(path), AsTextStream("a: \\\n b\n\nb:\n"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"site.d"});
}

TEST_F(WholeFile, ReplacesAFileThatIsThere) {
  std::string path = Write("site.d", "an older rule, longer than the new one\n");
  ASSERT_TRUE(WriteFileWhole(path, "a:\n"));
  EXPECT_EQ(ReadAll(path), AsTextStream("a:\n"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"site.d"});
}

// A new file takes the old one's place, rather than the old one being written over: another
// name of the old file (a hard link here; on Windows, a reader that has it open) still finds
// all of what it held.
TEST_F(WholeFile, PutsANewFileInTheOldOnesPlace) {
  std::string path = Write("site.d", "older\n");
  std::error_code linked;
  std::filesystem::create_hard_link(path, folder / "other name", linked);
  if (linked)
    GTEST_SKIP() << "no hard link here: " << linked.message();
  ASSERT_TRUE(WriteFileWhole(path, "a:\n"));
  EXPECT_EQ(ReadAll(path), AsTextStream("a:\n"));
  EXPECT_EQ(ReadAll(folder / "other name"), "older\n");
}

TEST_F(WholeFile, WritesAnEmptyText) {
  std::string path = Write("site.d", "older\n");
  ASSERT_TRUE(WriteFileWhole(path, ""));
  EXPECT_EQ(ReadAll(path), "");
}

TEST_F(WholeFile, FailsInAFolderThatIsMissing) {
  EXPECT_FALSE(WriteFileWhole((folder / "missing" / "site.d").string(), "a:\n"));
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(WholeFile, FailsWhereAFolderStandsAndLeavesIt) {
  // The temporary file is made, but cannot take the folder's place.
  std::filesystem::create_directory(folder / "site.d");
  Write("site.d/kept", "kept");
  EXPECT_FALSE(WriteFileWhole((folder / "site.d").string(), "a:\n"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"site.d"});
  EXPECT_EQ(ReadAll(folder / "site.d" / "kept"), "kept");
}

}  // namespace
