// Texts around the largest count an int holds: gigabytes of memory, so labelled large.
#include "strings/chars.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>

#include "strings/str.h"

namespace {

// Counts saturate at INT_MAX rather than wrap, and copies are whole, however long the text.
TEST(CharsLarge, CountsAndCopiesTextsLongerThanAnIntCounts) {
  const std::size_t longest = (std::size_t(1) << 31) + 5;
  std::unique_ptr<char[]> text(new char[longest + 1]);
  std::memset(text.get(), 'c', longest);
  text[longest] = '\0';
  const struct {
    std::size_t length;
    int charLength;
    int size;
  } cases[] = {
      {static_cast<std::size_t>(MaxTextLength), MaxTextLength, INT_MAX},
      {static_cast<std::size_t>(INT_MAX), INT_MAX, INT_MAX},
      {std::size_t(1) << 31, INT_MAX, INT_MAX},
      {longest, INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    text[c.length] = '\0';
    EXPECT_EQ(CharLength(text.get()), c.charLength);
    EXPECT_EQ(GetSize(text.get()), c.size);
    text[c.length] = c.length == longest ? '\0' : 'c';
  }

  text[longest - 1] = 'z';
  std::unique_ptr<char[]> copy(MakeCopy(text.get()));
  EXPECT_EQ(std::memcmp(copy.get(), text.get(), longest + 1), 0);
}

}  // namespace
