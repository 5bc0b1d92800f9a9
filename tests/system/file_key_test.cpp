/*
 * Checks that FileKey gives one non-empty string for the names that reach a file, different
 * strings for different files and folders, and an empty one when the name reaches nothing. Each
 * test starts from a fresh folder with two files of equal bytes and a subfolder, and compares
 * other keys with the key of a.xml.
 */
#include "system/file_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FileKeyTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "a.xml") << "<a />";
    // The same bytes, in a file of its own.
    std::ofstream(folder / "b.xml") << "<a />";
  }

  std::string Key(const fs::path& path) { return FileKey(path.string().c_str()); }
};

TEST_F(FileKeyTest, IsTheSameForEveryNameOfOneFile) {
  const std::string a = Key(folder / "a.xml");
  // An empty key stands for failure, and empty keys would match each other in the loop below, so
  // the reference must hold something first.
  ASSERT_FALSE(a.empty());
  const fs::path names[] = {folder / "a.xml", folder / "." / "a.xml",
                            folder / "sub" / ".." / "a.xml"};
  for (const fs::path& name : names) {
    SCOPED_TRACE(name.string());
    EXPECT_EQ(Key(name), a);
  }
  std::error_code failed;
  fs::create_symlink(folder / "a.xml", folder / "symbolic.xml", failed);
  if (!failed) {
    EXPECT_EQ(Key(folder / "symbolic.xml"), a);
  }
}

TEST_F(FileKeyTest, JoinsHardLinksWhereTheSystemTellsThem) {
  std::error_code failed;
  fs::create_hard_link(folder / "a.xml", folder / "hard.xml", failed);
  if (failed)
    GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  const std::string a = Key(folder / "a.xml");
  const std::string hard = Key(folder / "hard.xml");
  // Where FileKeysJoinHardLinks is false the keys must differ, and an empty key would pass for a
  // different one.
  ASSERT_FALSE(hard.empty());
  EXPECT_EQ(hard == a, FileKeysJoinHardLinks);
}

TEST_F(FileKeyTest, TellsOtherFilesApart) {
  const std::string a = Key(folder / "a.xml");
  EXPECT_NE(Key(folder / "b.xml"), a);
  EXPECT_NE(Key(folder / "sub"), a);
  EXPECT_FALSE(Key(folder / "sub").empty());
  EXPECT_NE(Key(folder / "sub"), Key(folder));
  EXPECT_TRUE(Key(folder / "missing.xml").empty());
  EXPECT_TRUE(Key(folder / "missing" / "a.xml").empty());
  EXPECT_TRUE(FileKey("").empty());
}

}  // namespace
