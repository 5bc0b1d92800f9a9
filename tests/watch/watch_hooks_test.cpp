/*
 * Checks what two builds' page lists tell: the pages that changed, by size and digest under the
 * same name, and those gone, by the later list and the disk.
 */
#include "watch/watch_hooks.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

BuildRecord::WrittenPage Page(const char* name, std::uint64_t size, std::uint64_t digest) {
  BuildRecord::WrittenPage page;
  page.Name = name;
  page.Size = size;
  page.Digest = digest;
  return page;
}

TEST(WatchHooks, TellsThePagesWhoseBytesChangedInTheOrderWritten) {
  const std::vector<BuildRecord::WrittenPage> before = {Page("a.html", 10, 1), Page("b.html", 10, 2),
                                                        Page("c.html", 10, 3)};
  // new.html has no earlier entry, b.html differs by digest alone and a.html by size alone. The
  // order told is this list's, not the earlier one's.
  const std::vector<BuildRecord::WrittenPage> after = {
      Page("new.html", 5, 9), Page("c.html", 10, 3), Page("b.html", 10, 7), Page("a.html", 11, 1)};
  EXPECT_EQ(ChangedPages(before, after),
            (std::vector<std::string>{"new.html", "b.html", "a.html"}));
  EXPECT_EQ(ChangedPages({}, before), (std::vector<std::string>{"a.html", "b.html", "c.html"}));
  EXPECT_TRUE(ChangedPages(before, before).empty());
}

class GonePagesTest : public TempFolderTest {};

// A page no longer built whose file stays still shows what it showed: only a file gone is.
TEST_F(GonePagesTest, TellsThePagesNoLongerBuiltWhoseFilesAreGone) {
  std::string kept = Write("kept.html", "old");
  const std::vector<BuildRecord::WrittenPage> before = {
      Page(kept.c_str(), 3, 1), Page((folder / "gone.html").string().c_str(), 3, 2),
      Page((folder / "still.html").string().c_str(), 3, 3)};
  // still.html has no file either, but this build lists it, so it is not told; kept.html is left
  // out because its file exists.
  const std::vector<BuildRecord::WrittenPage> after = {
      Page((folder / "still.html").string().c_str(), 3, 4)};
  EXPECT_EQ(GonePages(before, after),
            (std::vector<std::string>{(folder / "gone.html").string()}));
}

}  // namespace
