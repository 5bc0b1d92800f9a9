/*
 * Checks how LineAndColumn turns a byte offset in a file on disk into a line and column, both
 * counted from 1. The fixture calls ForgetSourceLines before and after each test, so places
 * remembered from one test's file cannot answer for another's. One test compares many offsets with
 * a plain count; the other covers stale sizes, offsets past the end and a missing file.
 */
#include "site/source_lines.h"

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
  // Out of order on purpose, so a lookup must also go back; text.size(), one past the last byte,
  // still has a place.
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

}  // namespace
