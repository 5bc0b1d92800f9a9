/*
 * Checks that IsInUse finds a file while a FileInUse object marks it, and no longer once that
 * object is gone. The block scopes set how long each mark lasts. Marks nest, are held apart for
 * each FileUse, and match the file itself, not the spelling of its path.
 */
#include "site/files_in_use.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

TEST(FilesInUse, MatchesAFileHoweverItsNameIsWritten) {
  fs::path folder = fs::temp_directory_path() / "pagebuilder-files-in-use";
  // Clears what a run that stopped early may have left behind.
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.xml") << "<a />";
  std::ofstream(folder / "b.xml") << "<b />";
  const std::string a = (folder / "a.xml").string();
  // Leads back to a.xml by way of sub, which has to exist where the system resolves each component
  // in turn.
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
    // Ending the inner mark takes away b alone; a stays marked until the outer block ends.
    EXPECT_FALSE(IsInUse(FileUse::Read, b.c_str()));
  }
  EXPECT_FALSE(IsInUse(FileUse::Read, a.c_str()));
  fs::remove_all(folder);
}

// A hard link is the file it links to, whichever name was marked, in either use.
TEST(FilesInUse, MatchesAFileThroughAHardLink) {
  fs::path folder = fs::temp_directory_path() / "pagebuilder-files-in-use-linked";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Both files are empty, so nothing in their contents or size could tell a from b.
  std::ofstream(folder / "a.html") << "";
  std::ofstream(folder / "b.html") << "";
  std::error_code failed;
  fs::create_hard_link(folder / "a.html", folder / "link.html", failed);
  if (failed) {
    fs::remove_all(folder);
    GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  }
  const std::string a = (folder / "a.html").string();
  const std::string link = (folder / "link.html").string();
  const std::string b = (folder / "b.html").string();
  for (FileUse use : {FileUse::Read, FileUse::Written}) {
    SCOPED_TRACE(use == FileUse::Read ? "read" : "written");
    {
      // The linked file is marked first and b after it, so the link has to be matched against an
      // older mark, not just the newest.
      FileInUse outer(use, a.c_str());
      FileInUse inner(use, b.c_str());
      EXPECT_TRUE(IsInUse(use, link.c_str()));
    }
    {
      FileInUse marked(use, link.c_str());
      EXPECT_TRUE(IsInUse(use, a.c_str()));
      EXPECT_FALSE(IsInUse(use, b.c_str()));
    }
    EXPECT_FALSE(IsInUse(use, link.c_str()));
  }
  fs::remove_all(folder);
}

}  // namespace
