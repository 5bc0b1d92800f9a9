#include "site/page_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "site/build.h"
#include "temp_folder.h"
#include "text_stream.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// A text of `size` bytes that tells where in it, and which text, a byte comes from.
std::string Text(std::size_t size, char tag) {
  std::string text(size, tag);
  for (std::size_t i = 0; i < size; i += 97)
    text[i] = static_cast<char>('0' + (i / 97) % 10);
  return text;
}

// Pages written into a folder of the test's own.
class PageOutputTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    path = folder / "page.html";
  }
  void TearDown() override {
    while (PageBeingBuilt())
      EndPage();
    KeepUnchangedPages(false);
    TempFolderTest::TearDown();
  }

  // Ends the page and gives what its file holds.
  std::string ClosePage() {
    EXPECT_TRUE(EndPage());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path path;
};

using KeptPagesTest = PageOutputTest;

// Texts of every size reach the page whole and in order: those that fit where the gathered
// ones stop, those that go to the stream on their own, and those in between.
TEST_F(PageOutputTest, WritesTextsOfEverySizeInOrder) {
  const std::size_t gathered = PageBlockBytes;
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {"none", {}},
      {"an empty text", {0}},
      {"one byte", {1}},
      {"half of what is gathered", {gathered / 2}},
      {"a byte more than half", {gathered / 2 + 1}},
      {"a byte short of all", {gathered - 1}},
      {"as much as is gathered", {gathered}},
      {"a byte more than is gathered", {gathered + 1}},
      {"half as much again", {gathered + gathered / 2}},
      {"a byte short of twice", {2 * gathered - 1}},
      {"twice", {2 * gathered}},
      {"far more", {5 * gathered + 3}},
      {"small, large, small", {10, gathered + gathered / 2, 10}},
      {"two of a byte more than half", {gathered / 2 + 1, gathered / 2 + 1}},
      {"filled, then one byte", {gathered - 1, 1, 1}},
      {"filled, then a large one", {gathered, gathered + 100, gathered}},
      {"many small ones past the end", std::vector<std::size_t>(700, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(BeginPage(path.string().c_str(), true));
    std::string expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      std::string text = Text(c.sizes[i], static_cast<char>('a' + i % 26));
      WriteToPage(text.data(), text.size());
      expected += text;
    }
    std::string page = ClosePage();
    ASSERT_EQ(page.size(), AsTextStream(expected).size());
    EXPECT_TRUE(page == AsTextStream(expected));
  }
}

// A block written on its own comes after what was gathered before it.
TEST_F(PageOutputTest, WritesABlockAfterWhatWasGathered) {
  ASSERT_TRUE(BeginPage(path.string().c_str(), true));
  std::string before = Text(300, 'b');
  std::string block = Text(PageBlockBytes + 7, 'k');
  std::string after = Text(5, 'a');
  WriteToPage(before.data(), before.size());
  WriteBlockToPage(block.data(), block.size());
  WriteToPage(after.data(), after.size());
  EXPECT_TRUE(ClosePage() == before + block + after);
}

// Pages begun and ended with unchanged pages kept: a file that holds the page already is left
// alone, its time kept; any other is written whole at the page's end, and a page too large to
// gather whole is written as it goes.
TEST_F(KeptPagesTest, LeaveAFileThatHoldsThePageAndWriteAnyOther) {
  const fs::path file = folder / "kept-page.html";
  // What the file holds before the page.
  enum class Before { NoFile, ThePage, Empty, OtherBytes, ThePageTwice };
  struct Case {
    const char* name;
    std::size_t size;
    Before before;
    bool untouched;
  };
  const Case cases[] = {
      {"the same bytes", 4, Before::ThePage, true},
      {"an empty page over an empty file", 0, Before::Empty, true},
      {"an empty page over a file", 0, Before::OtherBytes, false},
      {"no file", 4, Before::NoFile, false},
      {"other bytes of the same length", 4, Before::OtherBytes, false},
      {"the page's bytes and more", 4, Before::ThePageTwice, false},
      {"a page as large as is gathered whole", LargestWholePage, Before::ThePage, true},
      {"the same, over other bytes", LargestWholePage, Before::OtherBytes, false},
      {"a page larger, written as it goes", LargestWholePage + 1, Before::ThePage, false},
  };
  KeepUnchangedPages(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string page = Text(c.size, 'p');
    std::string before = c.before == Before::ThePage        ? page
                         : c.before == Before::ThePageTwice ? page + page
                         : c.before == Before::OtherBytes   ? Text(c.size, 'o') + "o"
                                                            : "";
    if (c.before == Before::OtherBytes && c.size > 0)
      before.pop_back();
    fs::remove(file);
    fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    if (c.before != Before::NoFile) {
      std::ofstream(file, std::ios::binary) << before;
      fs::last_write_time(file, old);
      // As the file system holds it, which may count time more coarsely than the clock.
      old = fs::last_write_time(file);
    }
    ASSERT_TRUE(BeginPage(file.string().c_str(), true));
    // Written in pieces of all sizes, large ones among them.
    for (std::size_t at = 0; at < page.size();) {
      std::size_t piece = std::min<std::size_t>(page.size() - at, at % 3 == 0 ? 1000 : 70000);
      if (at % 2 == 0)
        WriteToPage(page.data() + at, piece);
      else
        WriteBlockToPage(page.data() + at, piece);
      at += piece;
    }
    EXPECT_TRUE(EndPage());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str() == page) << bytes.str().size() << " bytes";
    EXPECT_EQ(fs::last_write_time(file) == old, c.untouched);
  }
  KeepUnchangedPages(false);
  fs::remove(file);
}

// With unchanged pages kept, a changed page's file is replaced whole, on the building thread as
// on a writer's: a reader that opened the old file reads all of it, while the name reaches all
// of the new page. Otherwise the file is emptied and written in place, as make rules may expect,
// and the reader reads on into the new page. Windows will not rename over a file held open
// without its deletion shared, as the C runtime opens files: the page is written in place there.
TEST_F(KeptPagesTest, ReplaceAChangedPageWhole) {
  struct Case {
    const char* name;
    bool keep;
    int threads;
    bool replaced;
  };
  const Case cases[] = {
      {"kept, each as it is built", true, 1, true},
      {"kept, on threads", true, 3, true},
      {"not kept, each as it is built", false, 1, false},
      {"not kept, on threads", false, 3, false},
  };
  const std::string old = Text(100000, 'o');
  const std::string page = "the new page\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << old;
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(reader);
    KeepUnchangedPages(c.keep);
    WritePagesOnThreads(c.threads);
    std::ostringstream console;
    std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
    ASSERT_TRUE(BeginPage(path.string().c_str(), true));
    WriteToPage(page.data(), page.size());
    EndPageTelling("page.html");
    WritePagesInTurn();
    std::cout.rdbuf(standardOutput);
    EXPECT_EQ(console.str(), " done\n");
    std::string read((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
#ifdef _WIN32
    bool replaced = false;
#else
    bool replaced = c.replaced;
#endif
    EXPECT_TRUE(read == (replaced ? old : AsTextStream(page))) << read.size() << " bytes read";
    EXPECT_EQ(ReadAll(path), AsTextStream(page));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

// Line feeds are compared as the page's file stores them: as CR LF where text streams store
// them so, and as they are elsewhere.
TEST_F(KeptPagesTest, CompareLineEndsAsTheFileStoresThem) {
  const fs::path file = folder / "kept-lines.html";
  const std::string page = "one\ntwo\n\nthree";
  struct Case {
    const char* name;
    std::string before;
    bool untouched;
  };
  const Case cases[] = {
      {"as stored", AsTextStream(page), true},
      {"stored, a line end short", AsTextStream(page.substr(0, page.size() - 6)) + "three", false},
      {"a carriage return where a line feed was", "one\rtwo\n\nthree", false},
      {"a line end doubled", AsTextStream("one\n\ntwo\n\nthree"), false},
  };
  KeepUnchangedPages(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << c.before;
    fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(file, old);
    old = fs::last_write_time(file);
    ASSERT_TRUE(BeginPage(file.string().c_str(), true));
    WriteToPage(page.data(), page.size());
    EXPECT_TRUE(EndPage());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), AsTextStream(page));
    EXPECT_EQ(fs::last_write_time(file) == old, c.untouched);
  }
  KeepUnchangedPages(false);
  fs::remove(file);
}

#ifdef O_NOATIME
// The time of last access of `file`, in nanoseconds.
long long AccessedNs(const fs::path& file) {
  struct stat info;
  EXPECT_EQ(stat(file.c_str(), &info), 0);
  return info.st_atim.tv_sec * 1000000000LL + info.st_atim.tv_nsec;
}

// Sets the times of `file` to a day and two hours ago for its last access, and a day and one
// hour ago for its last change: a time of last access that reading it updates, as relatime
// does for one older than the last change.
void MakeOld(const fs::path& file) {
  timespec now;
  ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
  const timespec times[2] = {{now.tv_sec - 26 * 3600, 0}, {now.tv_sec - 25 * 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A file that holds the page is only read to compare it, and keeps its time of last access as
// well as its time of last change.
TEST_F(KeptPagesTest, LeaveTheTimeOfLastAccessOfAFileThatHoldsThePage) {
  const fs::path file = folder / "kept-accessed.html";
  const std::string page = "the page";
  std::ofstream(file, std::ios::binary) << page;
  // Where reading a file leaves its time of last access anyway, there is nothing to see.
  MakeOld(file);
  long long old = AccessedNs(file);
  std::string read;
  std::ifstream(file, std::ios::binary) >> read;
  ASSERT_EQ(read, "the");
  if (AccessedNs(file) == old) {
    fs::remove(file);
    GTEST_SKIP() << "this file system leaves the time of last access when a file is read";
  }
  MakeOld(file);
  old = AccessedNs(file);
  fs::file_time_type changed = fs::last_write_time(file);
  KeepUnchangedPages(true);
  ASSERT_TRUE(BeginPage(file.string().c_str(), true));
  WriteToPage(page.data(), page.size());
  EXPECT_TRUE(EndPage());
  KeepUnchangedPages(false);
  EXPECT_EQ(fs::last_write_time(file), changed);
  EXPECT_EQ(AccessedNs(file), old);
  fs::remove(file);
}
#endif

// A page around another keeps what it gathered while the inner page is built, whether pages
// are kept or not.
TEST_F(KeptPagesTest, APageInsideAnotherLeavesItsBytesAlone) {
  const fs::path outer = folder / "outer-page.html";
  const fs::path inner = folder / "inner-page.html";
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    KeepUnchangedPages(keep);
    ASSERT_TRUE(BeginPage(outer.string().c_str(), true));
    WriteToPage("<outer ", 7);
    ASSERT_TRUE(BeginPage(inner.string().c_str(), true));
    WriteToPage("inner", 5);
    // A page that is not written, inside both, takes nothing from either.
    EXPECT_FALSE(BeginPage(outer.string().c_str(), false));
    WriteToPage("lost", 4);
    EXPECT_FALSE(EndPage());
    EXPECT_TRUE(EndPage());
    WriteToPage("outer>", 6);
    EXPECT_TRUE(EndPage());
    for (const auto& [path, expected] : {std::pair<fs::path, std::string>{outer, "<outer outer>"},
                                         {inner, "inner"}}) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      EXPECT_EQ(bytes.str(), expected);
    }
  }
  KeepUnchangedPages(false);
  fs::remove(outer);
  fs::remove(inner);
}

// A page inside another that fails (its folder is missing, its disk is full) fails alone: the
// page around it goes on whole, however much it writes after it.
TEST_F(KeptPagesTest, AFailedPageInsideAnotherLeavesThePageAroundItWhole) {
  const fs::path outer = folder / "outer-of-failed.html";
  const std::string inners[] = {
      (folder / "no-such-folder" / "inner.html").string(),
#ifndef _WIN32
      "/dev/full",
#endif
  };
  const std::string large = Text(3 * PageBlockBytes + 5, 'l');
  for (bool keep : {false, true}) {
    for (const std::string& inner : inners) {
      SCOPED_TRACE(std::string(keep ? "kept, " : "not kept, ") + inner);
      KeepUnchangedPages(keep);
      ASSERT_TRUE(BeginPage(outer.string().c_str(), true));
      WriteToPage("<", 1);
      BeginPage(inner.c_str(), true);
      WriteToPage("lost", 4);
      WriteBlockToPage(large.data(), large.size());
      EXPECT_FALSE(EndPage());
      EXPECT_FALSE(PageFailed());
      WriteBlockToPage(large.data(), large.size());
      WriteToPage(">", 1);
      EXPECT_TRUE(EndPage());
      std::ifstream in(outer, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      EXPECT_TRUE(bytes.str() == "<" + large + ">") << bytes.str().size() << " bytes";
    }
  }
  KeepUnchangedPages(false);
  fs::remove(outer);
}

// A page's file is being written from the page's beginning, under any of its names, also
// while it gathers whole and its file is not made yet.
TEST_F(KeptPagesTest, APageIsBeingWrittenBeforeItsFileIsMade) {
  const fs::path file = folder / "not-made-yet.html";
  const fs::path other = folder / "not-made-either.html";
  const std::string again = (folder / "." / file.filename()).string();
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    fs::remove(file);
    KeepUnchangedPages(keep);
    ASSERT_TRUE(BeginPage(file.string().c_str(), true));
    EXPECT_TRUE(IsBeingWritten(IdentifyFile(again.c_str())));
    EXPECT_FALSE(IsBeingWritten(IdentifyFile(other.string().c_str())));
    // Only a page written as it goes grows as it is read.
    EXPECT_EQ(IsWrittenAsItGoes(IdentifyFile(again.c_str())), !keep);
    EXPECT_TRUE(EndPage());
    EXPECT_FALSE(IsBeingWritten(IdentifyFile(again.c_str())));
  }
  KeepUnchangedPages(false);
  fs::remove(file);
}

}  // namespace
