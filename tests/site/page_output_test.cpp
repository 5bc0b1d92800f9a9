#include "site/page_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "site/build.h"

namespace {

namespace fs = std::filesystem;

// A text of `size` bytes that tells where in it, and which text, a byte comes from.
std::string Text(std::size_t size, char tag) {
  std::string text(size, tag);
  for (std::size_t i = 0; i < size; i += 97)
    text[i] = static_cast<char>('0' + (i / 97) % 10);
  return text;
}

class PageOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = fs::temp_directory_path() /
           ("pagebuilder-page-output-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            ".html");
    CurOut.clear();
    CurOut.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(CurOut.is_open());
  }
  void TearDown() override {
    CurOut.close();
    CurOut.clear();
    fs::remove(path);
  }

  std::string ClosePage() {
    FlushPage();
    CurOut.close();
    EXPECT_FALSE(CurOut.fail());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path path;
};

// Texts of every size reach the page whole and in order: those that fit where the gathered
// ones stop, those that go to the stream on their own, and those in between.
TEST_F(PageOutputTest, WritesTextsOfEverySizeInOrder) {
  const std::size_t gathered = GatheredPageBytes;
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
    CurOut.close();
    CurOut.clear();
    CurOut.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
    std::string expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      std::string text = Text(c.sizes[i], static_cast<char>('a' + i % 26));
      WriteToPage(text.data(), text.size());
      expected += text;
    }
    std::string page = ClosePage();
    ASSERT_EQ(page.size(), expected.size());
    EXPECT_TRUE(page == expected);
  }
}

// A block written on its own comes after what was gathered before it.
TEST_F(PageOutputTest, WritesABlockAfterWhatWasGathered) {
  std::string before = Text(300, 'b');
  std::string block = Text(GatheredPageBytes + 7, 'k');
  std::string after = Text(5, 'a');
  WriteToPage(before.data(), before.size());
  WriteBlockToPage(block.data(), block.size());
  WriteToPage(after.data(), after.size());
  EXPECT_TRUE(ClosePage() == before + block + after);
}

}  // namespace
