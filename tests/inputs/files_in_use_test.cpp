/*
 * Checks that a file counts as being read exactly while a FileBeingRead made for it is alive,
 * under whatever path it is asked for. Marks are set by construction and lifted at the end of a
 * scope, so the blocks in each test fix when an answer must change.
 */
#include "inputs/files_in_use.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using FilesBeingReadTest = TempFolderTest;

TEST_F(FilesBeingReadTest, MatchesAFileHoweverItsNameIsWritten) {
  fs::create_directories(folder / "sub");
  const std::string a = Write("a.xml", "<a />");
  const std::string b = Write("b.xml", "<b />");
  // The folder "sub" has to exist, as a system may walk through it to resolve "sub/..".
  const std::string aAgain = (folder / "sub" / ".." / "." / "a.xml").string();
  const std::string missing = (folder / "missing.xml").string();

  EXPECT_FALSE(IsBeingRead(a.c_str()));
  {
    FileBeingRead reading(a.c_str());
    EXPECT_TRUE(IsBeingRead(a.c_str()));
    EXPECT_TRUE(IsBeingRead(aAgain.c_str()));
    EXPECT_FALSE(IsBeingRead(b.c_str()));
    EXPECT_FALSE(IsBeingRead(missing.c_str()));
    {
      // A second mark adds to the first: both files match until this scope ends, then a alone.
      FileBeingRead nested(b.c_str());
      EXPECT_TRUE(IsBeingRead(b.c_str()));
      EXPECT_TRUE(IsBeingRead(a.c_str()));
    }
    EXPECT_FALSE(IsBeingRead(b.c_str()));
  }
  EXPECT_FALSE(IsBeingRead(a.c_str()));
}

// A hard link is the file it links to, whichever name was marked.
TEST_F(FilesBeingReadTest, MatchesAFileThroughAHardLink) {
  const std::string a = Write("a.xml", "");
  const std::string b = Write("b.xml", "");
  std::error_code failed;
  fs::create_hard_link(a, folder / "link.xml", failed);
  if (failed)
    GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  const std::string link = (folder / "link.xml").string();
  {
    FileBeingRead outer(a.c_str());
    // The link must match a's mark even though b was marked later.
    FileBeingRead inner(b.c_str());
    EXPECT_TRUE(IsBeingRead(link.c_str()));
  }
  {
    FileBeingRead marked(link.c_str());
    EXPECT_TRUE(IsBeingRead(a.c_str()));
    EXPECT_FALSE(IsBeingRead(b.c_str()));
  }
  EXPECT_FALSE(IsBeingRead(link.c_str()));
}

}  // namespace
