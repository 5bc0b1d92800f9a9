// Editing a Str near the longest text it holds: gigabytes of memory, so labelled large.
#include "strings/str.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>

namespace {

TEST(StrEditLarge, AddThisBeforeKeepsWhatAStrHolds) {
  Str s;
  s.Width(MaxTextLength - 1, 'b');
  s.AddThisBefore("xy");
  ASSERT_EQ(s.Length(), MaxTextLength);
  EXPECT_EQ(s.Chars[0], 'x');
  EXPECT_EQ(s.Chars[1], 'y');
  EXPECT_EQ(s.Chars[MaxTextLength - 1], 'b');
}

TEST(StrEditLarge, WidthPastTheBoundStopsAtIt) {
  Str s;
  s.Width(INT_MAX, '*');
  ASSERT_EQ(s.Length(), MaxTextLength);
  EXPECT_EQ(s.Chars[MaxTextLength - 1], '*');
  const char* before = s.Chars;
  s.Width(INT_MAX, '-');
  EXPECT_EQ(s.Chars, before);  // already as long as a Str can be: nothing to change
}

}  // namespace
