#include "site/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_size_limit.h"
#include "temp_folder.h"
#include "text_stream.h"

namespace {

namespace fs = std::filesystem;

// A page's bytes, held in blocks of its own for as long as it lives.
struct HeldPage {
  explicit HeldPage(const std::string& text) {
    EXPECT_EQ(AddBytes(Bytes, text.data(), text.size()), text.size());
  }
  ~HeldPage() { GiveBack(Bytes); }
  PageBytes Bytes;
};

class PageFilesTest : public TempFolderTest {
 protected:
  std::string PathOf(const char* name) { return (folder / name).string(); }

  // The number of entries in the folder.
  long Entries() {
    return static_cast<long>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
};

// Where a rename cannot serve, a replacing write goes in place, as every write did: through a
// symbolic link to the file it leads to, the link left as it is, and into a file of two names,
// which both reach the new page.
TEST_F(PageFilesTest, AReplacingWriteGoesInPlaceWhereARenameCannotServe) {
  Write("real.html", "old");
  std::error_code made;
  fs::create_symlink("real.html", folder / "link.html", made);
  if (made)
    GTEST_SKIP() << "symbolic links cannot be made here: " << made.message();
  fs::create_hard_link(folder / "real.html", folder / "hard.html", made);
  ASSERT_FALSE(made) << made.message();
  HeldPage page("new page\n");
  ASSERT_TRUE(WriteWhole(PathOf("link.html").c_str(), page.Bytes, PageWrite::Replacing));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.html")));
  EXPECT_EQ(ReadAll(folder / "real.html"), AsTextStream("new page\n"));
  EXPECT_EQ(ReadAll(folder / "hard.html"), AsTextStream("new page\n"));
  HeldPage other("other page\n");
  ASSERT_TRUE(WriteWhole(PathOf("hard.html").c_str(), other.Bytes, PageWrite::Replacing));
  EXPECT_EQ(ReadAll(folder / "real.html"), AsTextStream("other page\n"));
  EXPECT_TRUE(fs::equivalent(folder / "real.html", folder / "hard.html"));
  EXPECT_EQ(Entries(), 3);
}

// A failing write of a replacement (a full disk) leaves the old page whole, where a write in
// place has emptied it.
TEST_F(PageFilesTest, AFailingReplacingWriteLeavesTheOldPage) {
  HeldPage page(std::string(100, 'n'));
  for (PageWrite way : {PageWrite::Replacing, PageWrite::InPlace}) {
    SCOPED_TRACE(way == PageWrite::Replacing ? "replacing" : "in place");
    std::string path = Write("a.html", "old");
    FileSizeLimit limit(10);
    if (!limit.Held())
      GTEST_SKIP() << "no limit on the size of a file can be set here";
    EXPECT_FALSE(WriteWhole(path.c_str(), page.Bytes, way));
    EXPECT_EQ(ReadAll(path), way == PageWrite::Replacing ? "old" : std::string(10, 'n'));
    EXPECT_EQ(Entries(), 1);
  }
}

#ifndef _WIN32
// The mode of the file at `path`: its permission bits.
mode_t ModeOf(const std::string& path) {
  struct stat look;
  EXPECT_EQ(stat(path.c_str(), &look), 0);
  return look.st_mode & 07777;
}

// A page's new file follows the umask, 0666 before it, however it is written; one written
// over keeps its bits, in place or replaced.
TEST_F(PageFilesTest, PageFilesFollowTheUmaskAndKeepTheirBits) {
  mode_t before = umask(002);
  struct Case {
    const char* name;
    PageWrite way;
    mode_t old;  // 0 for no file before
    mode_t mode;
  };
  const Case cases[] = {
      {"made in place", PageWrite::InPlace, 0, 0664},
      {"made by a rename", PageWrite::Replacing, 0, 0664},
      {"written in place over a file of 0600", PageWrite::InPlace, 0600, 0600},
      {"replacing a file of 0600", PageWrite::Replacing, 0600, 0600},
      {"replacing a file of 0644", PageWrite::Replacing, 0644, 0644},
  };
  HeldPage page("page\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = PathOf("a.html");
    fs::remove(path);
    if (c.old != 0) {
      Write("a.html", "old");
      ASSERT_EQ(chmod(path.c_str(), c.old), 0);
    }
    EXPECT_TRUE(WriteWhole(path.c_str(), page.Bytes, c.way));
    EXPECT_EQ(ReadAll(path), AsTextStream("page\n"));
    EXPECT_EQ(ModeOf(path), c.mode) << std::oct << ModeOf(path);
  }
  umask(before);
}

// A folder that takes no new file still lets a page's file in it be written, in place.
TEST_F(PageFilesTest, AReplacingWriteGoesInPlaceWhereTheFolderTakesNoNewFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root may make a file in any folder";
  std::string path = Write("a.html", "old");
  ASSERT_EQ(chmod(folder.string().c_str(), 0555), 0);
  HeldPage page("new page\n");
  EXPECT_TRUE(WriteWhole(path.c_str(), page.Bytes, PageWrite::Replacing));
  chmod(folder.string().c_str(), 0755);
  EXPECT_EQ(ReadAll(path), "new page\n");
  EXPECT_EQ(Entries(), 1);
}
#endif

}  // namespace
