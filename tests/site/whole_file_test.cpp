#include "site/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "file_size_limit.h"
#include "temp_folder.h"
#include "text_stream.h"

namespace {

namespace fs = std::filesystem;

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

// Links put beside the file, at names its temporary file might once have had, lead the write
// nowhere: the file one leads to stays as it was, none is made where another leads, and both
// links stay.
TEST_F(WholeFile, LeavesWhatStandsBesideItAlone) {
  std::string path = (folder / "site.d").string();
  std::string victim = Write("victim", "precious");
  std::error_code linked;
  fs::create_symlink("victim", folder / "site.d.tmp", linked);
  if (linked)
    GTEST_SKIP() << "symbolic links cannot be made here: " << linked.message();
  fs::create_symlink("made through a link", folder / "site.d.new");
  ASSERT_TRUE(WriteFileWhole(path, "a:\n"));
  EXPECT_EQ(ReadAll(path), AsTextStream("a:\n"));
  EXPECT_EQ(ReadAll(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "site.d.tmp")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "site.d.new")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"site.d", "site.d.new", "site.d.tmp", "victim"}));
}

// A link at the file's own name gives way to the new file, and what it led to stays.
TEST_F(WholeFile, ReplacesALinkAtItsOwnName) {
  std::string victim = Write("victim", "precious");
  std::error_code linked;
  fs::create_symlink("victim", folder / "site.d", linked);
  if (linked)
    GTEST_SKIP() << "symbolic links cannot be made here: " << linked.message();
  ASSERT_TRUE(WriteFileWhole((folder / "site.d").string(), "a:\n"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "site.d")));
  EXPECT_EQ(ReadAll(folder / "site.d"), AsTextStream("a:\n"));
  EXPECT_EQ(ReadAll(victim), "precious");
}

TEST_F(WholeFile, LeavesTheFileAsItWasWhenAWriteFails) {
  std::string path = Write("site.d", "older\n");
  FileSizeLimit limit(4);
  if (!limit.Held())
    GTEST_SKIP() << "no limit on the size of a file can be set here";
  EXPECT_FALSE(WriteFileWhole(path, "a: longer than the limit\n"));
  EXPECT_EQ(ReadAll(path), "older\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"site.d"});
}

}  // namespace
