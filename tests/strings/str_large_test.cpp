// A Str at the longest text it holds: gigabytes of memory, so labelled large.
#include "strings/str.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

TEST(StrLarge, AssigningALongerTextKeepsWhatAStrHolds) {
  const std::size_t length = (std::size_t(1) << 31) + 5;
  std::unique_ptr<char[]> text(new char[length + 1]);
  std::memset(text.get(), 'a', length);
  text[MaxTextLength - 1] = 'y';
  text[MaxTextLength] = 'z';
  text[length] = '\0';
  Str s;
  s = text.get();
  ASSERT_EQ(s.Length(), MaxTextLength);
  EXPECT_EQ(s.Chars[0], 'a');
  EXPECT_EQ(s.Chars[MaxTextLength - 1], 'y');
}

// What would grow the text past the bound is cut there: the text keeps its first
// MaxTextLength characters.
TEST(StrLarge, AppendingAndFragmentsStopAtTheBound) {
  Str s;
  s.Width(MaxTextLength - 1, 'b');
  s += "xy";
  ASSERT_EQ(s.Length(), MaxTextLength);
  EXPECT_EQ(s.Chars[MaxTextLength - 2], 'b');
  EXPECT_EQ(s.Chars[MaxTextLength - 1], 'x');

  s += 'c';
  ASSERT_EQ(s.Length(), MaxTextLength);
  EXPECT_EQ(s.Chars[MaxTextLength - 1], 'x');
  s += "d";
  ASSERT_EQ(s.Length(), MaxTextLength);
  EXPECT_EQ(s.Chars[MaxTextLength - 1], 'x');

  // The source holds MaxTextLength characters and a terminator: INT_MAX characters in all.
  Str fragment;
  fragment.FromFragment(s.Chars, 0, INT_MAX);
  ASSERT_EQ(fragment.Length(), MaxTextLength);
  EXPECT_EQ(fragment.Chars[MaxTextLength - 1], 'x');
}

}  // namespace
