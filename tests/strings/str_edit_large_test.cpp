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

// A text whose escaped form is longer than a Str holds keeps the escapes that fit, each one
// whole, so that decoding gives back the text's beginning.
TEST(StrEditLarge, InsertBackSlashesKeepsTheEscapesThatFit) {
  const struct {
    bool leadingLetter;
    std::size_t quotes;
    std::size_t escapedLength;
  } cases[] = {
      // The escaped form is one character too long for the last escape: it is left out.
      {true, std::size_t(1) << 30, static_cast<std::size_t>(MaxTextLength) - 1},
      // The escaped form is exactly as long as a Str can be.
      {false, static_cast<std::size_t>(MaxTextLength) / 2, static_cast<std::size_t>(MaxTextLength)},
      // Too long by one escape: the escapes that fit end exactly at the longest a Str holds.
      {false, std::size_t(1) << 30, static_cast<std::size_t>(MaxTextLength)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quotes);
    std::size_t lead = c.leadingLetter ? 1 : 0;
    Str s;
    s.Width(static_cast<int>(lead + c.quotes), '"');
    if (c.leadingLetter)
      s.Chars[0] = 'a';
    s.InsertBackSlashes();
    ASSERT_EQ(static_cast<std::size_t>(s.Length()), c.escapedLength);
    std::size_t wrong = 0;
    for (std::size_t i = lead; i < c.escapedLength; ++i)
      wrong += s.Chars[i] != ((i - lead) % 2 == 0 ? '\\' : '"');
    EXPECT_EQ(wrong, 0u);

    s.RemoveBackSlashes();
    std::size_t kept = (c.escapedLength - lead) / 2;
    ASSERT_EQ(static_cast<std::size_t>(s.Length()), lead + kept);
    EXPECT_EQ(s.Chars[0], c.leadingLetter ? 'a' : '"');
    for (std::size_t i = lead; i < lead + kept; ++i)
      wrong += s.Chars[i] != '"';
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
