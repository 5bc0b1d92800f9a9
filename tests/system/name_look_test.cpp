#include "system/name_look.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "temp_folder.h"

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class NameLookTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(folder / "sub");
    Write("a.xml", "<a />");
    // The same bytes, in a file of its own.
    Write("b.xml", "<a />");
  }

  // A look succeeds even when nothing has the name, which shows in Exists instead. A failed call
  // is recorded without ending the test, and the path in the message tells which name it was.
  NameLook Look(const fs::path& path) {
    NameLook look;
    EXPECT_TRUE(LookAtName(path.string().c_str(), look)) << path.string();
    return look;
  }

  static bool SameFile(const NameLook& a, const NameLook& b) {
    // Device and inode count only when both looks are identified, so without that even two looks
    // at one file give false.
    return a.Status.Identified && b.Status.Identified && a.Status.Device == b.Status.Device &&
           a.Status.Inode == b.Status.Inode;
  }
};

TEST_F(NameLookTest, TellsTheFileThatEveryNameOfItReaches) {
  const NameLook a = Look(folder / "a.xml");
  ASSERT_TRUE(a.Exists);
  EXPECT_TRUE(a.Status.Regular);
  EXPECT_EQ(a.Status.Size, 5u);
  EXPECT_TRUE(a.Resolved.empty());
  const fs::path names[] = {folder / "." / "a.xml", folder / "sub" / ".." / "a.xml"};
  for (const fs::path& name : names) {
    SCOPED_TRACE(name.string());
    NameLook look = Look(name);
    EXPECT_TRUE(look.Exists);
    // Expecting Identified rather than true lets the test hold on both kinds of system: a match
    // where files are identified, none where they are not.
    EXPECT_EQ(SameFile(look, a), a.Status.Identified);
  }
  EXPECT_FALSE(SameFile(Look(folder / "b.xml"), a));
  EXPECT_FALSE(Look(folder / "sub").Status.Regular);
}

TEST_F(NameLookTest, JoinsHardLinksWhereTheSystemTellsFiles) {
  std::error_code failed;
  fs::create_hard_link(folder / "a.xml", folder / "hard.xml", failed);
  if (failed)
    GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  const NameLook a = Look(folder / "a.xml");
  EXPECT_EQ(SameFile(Look(folder / "hard.xml"), a), a.Status.Identified);
}

// A name that reaches nothing is a look all the same, as a page may make the file.
// A look tells the time a file was last written, as the file system keeps it, in nanoseconds
// since 1970 (within a second of now, for a file just written): the watch compares it, where
// no identity tells a file rewritten to as many bytes.
TEST_F(NameLookTest, TellsTheTimeOfLastWriting) {
  const std::int64_t Second = 1'000'000'000;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const NameLook written = Look(folder / "a.xml");
  EXPECT_GE(written.Status.ModifiedNs, now - 10 * Second);
  EXPECT_LE(written.Status.ModifiedNs, now + 10 * Second);
  fs::last_write_time(folder / "a.xml",
                      fs::last_write_time(folder / "a.xml") - std::chrono::hours(1));
  const NameLook aged = Look(folder / "a.xml");
  EXPECT_NEAR(static_cast<double>(written.Status.ModifiedNs - aged.Status.ModifiedNs),
              3600.0 * Second, 2.0 * Second);
  // Looked at again, the same time.
  EXPECT_EQ(Look(folder / "a.xml").Status.ModifiedNs, aged.Status.ModifiedNs);
}

// A name that reaches nothing is a look all the same, as a page may make the file.
TEST_F(NameLookTest, TellsANameThatReachesNothing) {
  for (const fs::path& name : {folder / "missing.xml", folder / "missing" / "a.xml"}) {
    SCOPED_TRACE(name.string());
    NameLook look = Look(name);
    EXPECT_FALSE(look.Exists);
    EXPECT_TRUE(look.Resolved.empty());
  }
}

// A symbolic link tells the name its target has, made or not.
TEST_F(NameLookTest, FollowsSymbolicLinksToTheNameAFileWouldGet) {
  std::error_code failed;
  // The target is relative to the folder of the link, not to the working folder, so Resolved must
  // come back as the full path of a.xml.
  fs::create_symlink("a.xml", folder / "to-a.xml", failed);
  if (failed)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
  fs::create_symlink("../later.xml", folder / "sub" / "to-later.xml", failed);
  NameLook toA = Look(folder / "to-a.xml");
  EXPECT_TRUE(toA.Exists);
  EXPECT_EQ(SameFile(toA, Look(folder / "a.xml")), toA.Status.Identified);
  EXPECT_EQ(fs::path(toA.Resolved), folder / "a.xml");
  NameLook toLater = Look(folder / "sub" / "to-later.xml");
  EXPECT_FALSE(toLater.Exists);
  // From sub, "../later.xml" leads to later.xml in the test's folder. Both sides are normalized,
  // as Resolved may still hold "sub/..", and weakly_canonical accepts a file that does not exist.
  EXPECT_EQ(fs::weakly_canonical(toLater.Resolved), fs::weakly_canonical(folder / "later.xml"));
}

#ifdef __linux__
// The system's own links, whose targets are no names (/dev/stdout, /proc/self/fd/N), reach
// what the system opens through them: here a pipe, which is no plain file.
TEST_F(NameLookTest, FollowsTheSystemsOwnLinksAsItDoes) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The look must come before the ends are closed, since the entry under /proc/self/fd lasts only
  // as long as the descriptor is open.
  NameLook look = Look("/proc/self/fd/" + std::to_string(ends[0]));
  close(ends[0]);
  close(ends[1]);
  EXPECT_TRUE(look.Exists);
  EXPECT_FALSE(look.Status.Regular);
}
#endif

TEST_F(NameLookTest, TellsAFolderUnderEachOfItsNames) {
  FolderLook here;
  ASSERT_TRUE(LookAtFolder(folder.string().c_str(), here));
  EXPECT_TRUE(here.Identified);
  FolderLook again;
  ASSERT_TRUE(LookAtFolder((folder / "sub" / "..").string().c_str(), again));
  EXPECT_EQ(again.Device, here.Device);
  EXPECT_EQ(again.Inode, here.Inode);
  FolderLook sub;
  ASSERT_TRUE(LookAtFolder((folder / "sub").string().c_str(), sub));
  // Only the pair tells folders apart: a folder and its subfolder usually share a device.
  EXPECT_FALSE(sub.Device == here.Device && sub.Inode == here.Inode);
  FolderLook none;
  EXPECT_FALSE(LookAtFolder((folder / "a.xml").string().c_str(), none));
  EXPECT_FALSE(LookAtFolder((folder / "missing").string().c_str(), none));
  // The working folder, by no name at all.
  EXPECT_TRUE(LookAtFolder("", none));
}

}  // namespace
