#include "console/source_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

class SourceLinesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ForgetSourceLines();
  }
  void TearDown() override {
    ForgetSourceLines();
    TempFolderTest::TearDown();
  }
};

// The line and column of `offset` in `text`, counted the plain way.
std::pair<long long, long long> Counted(const std::string& text, std::size_t offset) {
  long long line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i != offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, static_cast<long long>(offset - lineStart) + 1};
}

TEST_F(SourceLinesTest, FindsLinesAndColumnsInAnyOrderAcrossPieces) {
  // Lines of many lengths, CR LF and LF, one longer than a piece, over several pieces.
  std::string text;
  for (int i = 0; i != 3000; ++i)
    text += std::string(static_cast<std::size_t>(i % 97), 'x') + (i % 3 == 0 ? "\r\n" : "\n");
  text += std::string(70000, 'y') + "\n<last>";
  const std::string path = Write("page.xml", text);
  const std::size_t offsets[] = {0,      5,           text.size() - 1, 65535, 65536, 65537,
                                 140000, 1000,        text.size(),     131072, 3,    200000,
                                 text.size() - 7, 65536 * 3 + 11};
  for (std::size_t offset : offsets) {
    SCOPED_TRACE(offset);
    long long line = 0;
    long long column = 0;
    ASSERT_TRUE(LineAndColumn(path, text.size(), offset, line, column));
    EXPECT_EQ(std::make_pair(line, column), Counted(text, offset));
  }
}

TEST_F(SourceLinesTest, AFileThatChangedSizeOrIsGoneHasNoPlace) {
  const std::string path = Write("page.xml", "<a>\n  <b />\n</a>\n");
  long long line = 0;
  long long column = 0;
  ASSERT_TRUE(LineAndColumn(path, 17, 6, line, column));
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 3);
  EXPECT_FALSE(LineAndColumn(path, 18, 6, line, column));
  EXPECT_FALSE(LineAndColumn(path, 17, 18, line, column));
  // Rewritten to another size since: the places counted before no longer hold.
  Write("page.xml", "<a>\n\n\n  <b />\n</a>\n");
  ASSERT_TRUE(LineAndColumn(path, 19, 8, line, column));
  EXPECT_EQ(line, 4);
  EXPECT_EQ(column, 3);
  EXPECT_FALSE(LineAndColumn((folder / "gone.xml").string(), 19, 8, line, column));
}

// The piece of a line shown beside a problem: the line whole when short, its line end left
// out, a long one cut around the column, and never a UTF-8 sequence cut in two.
TEST_F(SourceLinesTest, ExcerptsTheLineAroundTheColumn) {
  const std::string longLine = std::string(300, 'a') + "<x />" + std::string(300, 'b');
  // "\xC3\xA9" is one character of two bytes, at 100; "\xE2\x80\xA6" one of three, at 299.
  const std::string accents = std::string(100, 'c') + "\xC3\xA9" + std::string(197, 'd') +
                              "\xE2\x80\xA6" + std::string(50, 'e');
  const std::string text = "<pages>\r\n  <page output=\"a.html\" />\n" + longLine + "\n" +
                           accents + "\n" + std::string(200, 'f') + "\r\n<last>";
  const std::string path = Write("page.xml", text);
  struct Case {
    long long line, column;
    std::string text;
    long long from;
    bool goesOn;
  };
  const Case cases[] = {
      {1, 1, "<pages>", 1, false},
      {2, 3, "  <page output=\"a.html\" />", 1, false},
      // Far in: from a third of the excerpt before the column, so that the column's byte and
      // what follows stand in it.
      {3, 301, std::string(66, 'a') + "<x />" + std::string(129, 'b'), 235, true},
      {3, 134, longLine.substr(0, 200), 1, true},
      {3, 135, longLine.substr(68, 200), 69, true},
      // A cut inside a sequence moves past it at the start, and before it at the end.
      {4, 168, accents.substr(102, 197), 103, true},
      {4, 100, accents.substr(0, 200), 1, true},
      // Exactly ExcerptBytes long, its CR LF left out: whole.
      {5, 1, std::string(200, 'f'), 1, false},
      {6, 7, "<last>", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ", column " + std::to_string(c.column));
    LineExcerpt excerpt;
    ASSERT_TRUE(ExcerptOfLine(path, c.line, c.column, excerpt));
    EXPECT_EQ(excerpt.Text, c.text);
    EXPECT_EQ(excerpt.Column, c.from);
    EXPECT_EQ(excerpt.GoesOn, c.goesOn);
    EXPECT_LE(excerpt.Text.size(), ExcerptBytes);
  }
  LineExcerpt excerpt;
  EXPECT_FALSE(ExcerptOfLine(path, 7, 1, excerpt));
  EXPECT_FALSE(ExcerptOfLine((folder / "gone.xml").string(), 1, 1, excerpt));
}

// Lines far into a file are found from what counting places noted, and lines of a file that
// changed size since its places were counted are not shown, as they may be other lines now.
TEST_F(SourceLinesTest, ExcerptsLinesAcrossPiecesAndNoneOfAFileChangedSince) {
  std::string text;
  for (int i = 1; i <= 40000; ++i)
    text += "<line n=\"" + std::to_string(i) + "\" />\n";
  const std::string path = Write("page.xml", text);
  long long line = 0;
  long long column = 0;
  ASSERT_TRUE(LineAndColumn(path, text.size(), text.size() - 3, line, column));
  ASSERT_EQ(line, 40000);
  for (long long wanted : {40000LL, 1LL, 39999LL, 12345LL, 20000LL, 2LL}) {
    SCOPED_TRACE(wanted);
    LineExcerpt excerpt;
    ASSERT_TRUE(ExcerptOfLine(path, wanted, 2, excerpt));
    EXPECT_EQ(excerpt.Text, "<line n=\"" + std::to_string(wanted) + "\" />");
  }
  // Counted afresh from an excerpt, a file's places still come out right.
  ForgetSourceLines();
  LineExcerpt excerpt;
  ASSERT_TRUE(ExcerptOfLine(path, 30000, 1, excerpt));
  ASSERT_TRUE(LineAndColumn(path, text.size(), 0, line, column));
  EXPECT_EQ(std::make_pair(line, column), std::make_pair(1LL, 1LL));
  ASSERT_TRUE(LineAndColumn(path, text.size(), text.find("n=\"35000\""), line, column));
  EXPECT_EQ(std::make_pair(line, column), std::make_pair(35000LL, 7LL));
  Write("page.xml", text + "\n");
  EXPECT_FALSE(ExcerptOfLine(path, 2, 1, excerpt));
}

}  // namespace
