#include "walk/include_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output/page_output.h"
#include "temp_folder.h"
#include "walk/build.h"

namespace {

namespace fs = std::filesystem;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>("0123456789abcdef\0\xff"[i % 18]);
  return bytes;
}

// Copies into a page of its own, between two texts gathered as directives write them.
class CopyToPageTest : public TempFolderTest {
 protected:
  void TearDown() override {
    while (PageBeingBuilt())
      EndPage();
    KeepUnchangedPages(false);
    TempFolderTest::TearDown();
  }

  void OpenPage() {
    ASSERT_TRUE(BeginPage((folder / "page.html").string().c_str(), true));
    WriteToPage("<", 1);
  }

  // What the page holds once ended, and whether it was written without a fault.
  std::string ClosePage(bool& written) {
    WriteToPage(">", 1);
    written = EndPage();
    return ReadAll(folder / "page.html");
  }
};

// Whatever the look said, the page gets what reading the file to its end gives: read whole
// when it is small, a piece at a time when it is large.
TEST_F(CopyToPageTest, CopiesWhatReadingTheFileGives) {
  const std::size_t piece = LargestWholeInclude;
  struct Case {
    const char* name;
    std::size_t looked;
    // The file's size once it has been opened.
    std::size_t read;
  };
  const Case cases[] = {
      {"empty", 0, 0},
      {"one byte", 1, 1},
      {"a usual file", 3000, 3000},
      {"a byte short of a piece", piece - 1, piece - 1},
      {"a piece", piece, piece},
      {"a byte over a piece", piece + 1, piece + 1},
      {"several pieces", 3 * piece + 7, 3 * piece + 7},
      {"cut after the look", 3000, 1000},
      {"cut from several pieces to less than one", 3 * piece, piece / 2},
      {"grown after the look", 1000, 3000},
      {"grown from nothing past a piece", 0, piece + 5},
      {"grown from a piece to several", piece, 2 * piece + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Pattern(c.read);
    std::string path = Write("part.txt", Pattern(c.looked));
    InputFile file;
    ASSERT_TRUE(OpenInputFile(path.c_str(), file));
    if (c.read < c.looked)
      fs::resize_file(path, c.read);
    else if (c.read > c.looked)
      std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(c.looked);
    OpenPage();
    EXPECT_TRUE(CopyToPage(file, path.c_str()));
    bool written = false;
    std::string page = ClosePage(written);
    EXPECT_TRUE(written);
    ASSERT_EQ(page.size(), bytes.size() + 2);
    EXPECT_TRUE(page == "<" + bytes + ">");
  }
}

// A device that goes on past its end cannot be read whole. Found with the first read,
// nothing of it reaches the page, which goes on; found after pieces of it reached the page,
// the page is not what was asked, and is marked as failed.
TEST_F(CopyToPageTest, AFileThatCannotBeReadWholeIsToldAndSpoilsOnlyAPageItReached) {
  if (!fs::is_character_file("/dev/zero"))
    GTEST_SKIP() << "no /dev/zero here";
  struct Case {
    const char* name;
    // Where the device is taken to end, past which it still gives bytes.
    std::size_t end;
    bool written;
    std::size_t copied;
  };
  const Case cases[] = {
      {"in the first read", 100, true, 0},
      {"after a piece", LargestWholeInclude, false, LargestWholeInclude},
      {"after several pieces", 2 * LargestWholeInclude + 10, false, 2 * LargestWholeInclude},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFile file;
    file.Stream = std::fopen("/dev/zero", "rb");
    ASSERT_NE(file.Stream, nullptr);
    file.Device = true;
    file.Looked = c.end;
    OpenPage();
    EXPECT_FALSE(CopyToPage(file, "/dev/zero"));
    bool written = true;
    std::string page = ClosePage(written);
    EXPECT_EQ(written, c.written);
    EXPECT_TRUE(page == "<" + std::string(c.copied, '\0') + ">");
  }
}

// However a page reaches its file (written as it goes, gathered to be kept, or gathered to be
// written on another thread), an include that cannot be read whole is told, and spoils the
// page, as it does in a page written as it goes: whose file did not open, the include is cut
// short by that and not told, once pieces of it were read.
TEST_F(CopyToPageTest, AnIncludeCutShortIsToldTheSameWhereverThePageGathers) {
  if (!fs::is_character_file("/dev/zero"))
    GTEST_SKIP() << "no /dev/zero here";
  struct Mode {
    const char* name;
    bool kept;
    int threads;
  };
  const Mode modes[] = {{"written as it goes", false, 1},
                        {"gathered to be kept", true, 1},
                        {"gathered for another thread", false, 2}};
  struct Case {
    const char* name;
    bool opens;
    // Where the device is taken to end, past which it still gives bytes.
    std::size_t end;
    bool told;
    bool written;
  };
  const Case cases[] = {
      {"in the first read", true, 100, true, true},
      {"after a piece", true, LargestWholeInclude + 10, true, false},
      {"in the first read, the file not opening", false, 100, true, false},
      {"after a piece, the file not opening", false, LargestWholeInclude + 10, false, false},
  };
  for (const Mode& m : modes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ", " + c.name);
      KeepUnchangedPages(m.kept);
      WritePagesOnThreads(m.threads);
      fs::path path = c.opens ? folder / "page.html" : folder / "missing" / "page.html";
      ASSERT_EQ(BeginPage(path.string().c_str(), true), c.opens || m.kept || m.threads > 1);
      WriteToPage("<", 1);
      InputFile file;
      file.Stream = std::fopen("/dev/zero", "rb");
      ASSERT_NE(file.Stream, nullptr);
      file.Device = true;
      file.Looked = c.end;
      EXPECT_EQ(CopyToPage(file, "/dev/zero"), !c.told);
      WriteToPage(">", 1);
      EXPECT_EQ(EndPage(), c.written);
      WritePagesInTurn();
      KeepUnchangedPages(false);
      if (c.opens) {
        std::size_t copied = c.end > LargestWholeInclude ? LargestWholeInclude : 0;
        std::string page = ReadAll(path);
        EXPECT_EQ(page.size(), copied + 2);
        EXPECT_TRUE(page == "<" + std::string(copied, '\0') + ">");
      }
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  }
}

// A page written as it goes that includes its own file would grow by each piece copied into
// it, and the copy would never reach the end: past a piece, such an include cannot be read
// whole, and is not copied. A smaller one is read whole before any of it is written. A page
// gathered whole (unchanged pages kept) writes its file only when it ends, so an include of
// its file reads the bytes the file held before, whole, whatever their size.
TEST_F(CopyToPageTest, AnIncludeOfThePageBeingWrittenEnds) {
  const fs::path page = folder / "page.html";
  struct Case {
    const char* name;
    bool kept;
    std::size_t size;
    bool copied;
  };
  const Case cases[] = {
      {"smaller than a piece", false, 5000, true},
      {"larger than a piece", false, LargestWholeInclude + 5000, false},
      {"gathered, smaller than a piece", true, 5000, true},
      {"gathered, larger than a piece", true, LargestWholeInclude + 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = Pattern(c.size / 2) + "old";
    Write("page.html", old);
    KeepUnchangedPages(c.kept);
    OpenPage();
    const std::string before = Pattern(c.size);
    WriteBlockToPage(before.data(), before.size());
    InputFile file;
    ASSERT_TRUE(OpenInputFile(page.string().c_str(), file));
    EXPECT_EQ(CopyToPage(file, page.string().c_str()), c.copied);
    bool written = false;
    std::string bytes = ClosePage(written);
    EXPECT_TRUE(written);
    // Written as it goes, the file holds what the page wrote so far; gathered, its old bytes.
    std::string expected = "<" + before;
    if (c.copied)
      expected += c.kept ? old : "<" + before;
    EXPECT_EQ(bytes.size(), expected.size() + 1);
    EXPECT_TRUE(bytes == expected + ">");
  }
}

// Once the page cannot take more, the rest of the file is not read.
TEST_F(CopyToPageTest, StopsReadingOnceThePageFails) {
  std::string path = Write("large.txt", Pattern(3 * LargestWholeInclude));
  InputFile file;
  ASSERT_TRUE(OpenInputFile(path.c_str(), file));
  ASSERT_TRUE(PageFailed());
  EXPECT_TRUE(CopyToPage(file, path.c_str()));
  EXPECT_EQ(file.Read, LargestWholeInclude);
  EXPECT_FALSE(file.Ended);
}

}  // namespace
