#include "site/files_in_use.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FilesInUse, MatchesAFileHoweverItsNameIsWritten) {
  fs::path folder = fs::temp_directory_path() / "pagebuilder-files-in-use";
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.xml") << "<a />";
  std::ofstream(folder / "b.xml") << "<b />";
  const std::string a = (folder / "a.xml").string();
  const std::string aAgain = (folder / "sub" / ".." / "." / "a.xml").string();
  const std::string b = (folder / "b.xml").string();
  const std::string missing = (folder / "missing.xml").string();

  EXPECT_FALSE(IsInUse(FileUse::Read, a.c_str()));
  {
    FileInUse reading(FileUse::Read, a.c_str());
    EXPECT_TRUE(IsInUse(FileUse::Read, a.c_str()));
    EXPECT_TRUE(IsInUse(FileUse::Read, aAgain.c_str()));
    EXPECT_FALSE(IsInUse(FileUse::Read, b.c_str()));
    EXPECT_FALSE(IsInUse(FileUse::Written, a.c_str()));  // the two uses are kept apart
    EXPECT_FALSE(IsInUse(FileUse::Read, missing.c_str()));
    {
      FileInUse nested(FileUse::Read, b.c_str());
      EXPECT_TRUE(IsInUse(FileUse::Read, b.c_str()));
      EXPECT_TRUE(IsInUse(FileUse::Read, a.c_str()));
    }
    EXPECT_FALSE(IsInUse(FileUse::Read, b.c_str()));
  }
  EXPECT_FALSE(IsInUse(FileUse::Read, a.c_str()));
  fs::remove_all(folder);
}

}  // namespace
