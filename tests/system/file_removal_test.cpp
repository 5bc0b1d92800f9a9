#include "system/file_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FileRemovalTest : public TempFolderTest {
 protected:
  // What the open file holds, read a few bytes at a time so that reads are pieced together.
  static std::string ReadRest(RemovableFile& file) {
    std::string bytes;
    char piece[3];
    long long got;
    while ((got = ReadRemovable(file, piece, sizeof piece)) > 0)
      bytes.append(piece, static_cast<std::size_t>(got));
    EXPECT_EQ(got, 0);
    return bytes;
  }

  RemovableOpen Open(const fs::path& path, RemovableFile& file) {
    return OpenRemovable(path.string().c_str(), file);
  }
};

TEST_F(FileRemovalTest, ReadsAndRemovesAPlainFile) {
  const std::string bytes("page\nbytes\r\n\0end", 16);
  std::string path = Write("old.html", bytes);
  RemovableFile file;
  ASSERT_EQ(Open(path, file), RemovableOpen::Opened);
  EXPECT_EQ(file.Size, bytes.size());
  EXPECT_EQ(ReadRest(file), bytes);
  EXPECT_TRUE(RemoveRemovable(path.c_str(), file));
  EXPECT_EQ(file.Handle, RemovableFile::Closed);
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST_F(FileRemovalTest, ClosingLeavesTheFile) {
  std::string path = Write("kept.html", "kept");
  RemovableFile file;
  ASSERT_EQ(Open(path, file), RemovableOpen::Opened);
  CloseRemovable(file);
  EXPECT_EQ(file.Handle, RemovableFile::Closed);
  EXPECT_EQ(ReadAll(path), "kept");
}

TEST_F(FileRemovalTest, TellsANameThatReachesNothing) {
  for (const fs::path& name : {folder / "missing.html", folder / "missing" / "a.html"}) {
    SCOPED_TRACE(name.string());
    RemovableFile file;
    EXPECT_EQ(Open(name, file), RemovableOpen::Missing);
    EXPECT_EQ(file.Handle, RemovableFile::Closed);
  }
}

// A folder is never a page to remove, empty or not.
TEST_F(FileRemovalTest, RefusesAFolder) {
  fs::create_directories(folder / "empty");
  RemovableFile file;
  EXPECT_EQ(Open(folder / "empty", file), RemovableOpen::NotPlain);
  EXPECT_EQ(file.Handle, RemovableFile::Closed);
  EXPECT_TRUE(fs::is_directory(folder / "empty"));
}

// A link is refused, not followed, even to a file that holds a page's very bytes: the link is
// no file the program wrote, and its target may be anyone's.
TEST_F(FileRemovalTest, RefusesASymbolicLinkWithoutFollowingIt) {
  Write("target.html", "page");
  std::error_code failed;
  fs::create_symlink("target.html", folder / "link.html", failed);
  if (failed)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
  fs::create_symlink("vanished.html", folder / "dangling.html", failed);
  for (const char* name : {"link.html", "dangling.html"}) {
    SCOPED_TRACE(name);
    RemovableFile file;
    EXPECT_EQ(Open(folder / name, file), RemovableOpen::NotPlain);
    EXPECT_EQ(file.Handle, RemovableFile::Closed);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / name)));
  }
  EXPECT_EQ(ReadAll(folder / "target.html"), "page");
}

#ifndef PORTABLE_FILE_REMOVAL
// The open file tells which file it is, and when its status last changed, exactly as a look at
// its name does: pruning tells by the two whether it is the very file that was written.
TEST_F(FileRemovalTest, TellsTheOpenFileAsALookAtItsNameDoes) {
  std::string path = Write("old.html", "page");
  FileStatus named;
  ASSERT_TRUE(LookAtFile(path.c_str(), named));
  RemovableFile file;
  ASSERT_EQ(Open(path, file), RemovableOpen::Opened);
  EXPECT_TRUE(file.Status.Identified);
  EXPECT_TRUE(SameLook(file.Status, named));
  CloseRemovable(file);
}

// Another file put in the place of the one opened, between the read and the removal, stays:
// on POSIX systems the name no longer reaches the file opened; on Windows the file opened
// cannot be renamed or replaced while it is held.
TEST_F(FileRemovalTest, LeavesAnotherFilePutInItsPlace) {
  std::string path = Write("old.html", "page");
  std::string other = Write("other.html", "someone's");
  RemovableFile file;
  ASSERT_EQ(Open(path, file), RemovableOpen::Opened);
  EXPECT_EQ(ReadRest(file), "page");
  std::error_code failed;
  fs::rename(other, path, failed);
  if (!failed) {
    EXPECT_FALSE(RemoveRemovable(path.c_str(), file));
    EXPECT_EQ(ReadAll(path), "someone's");
  } else {
    EXPECT_TRUE(RemoveRemovable(path.c_str(), file));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadAll(other), "someone's");
  }
}
#endif

}  // namespace
