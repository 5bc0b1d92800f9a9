#include "strings/chars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(Chars, SizeAndLength) {
  EXPECT_EQ(GetSize(""), 1);
  EXPECT_EQ(CharLength(""), 0);
  EXPECT_EQ(GetSize("abc"), 4);
  EXPECT_EQ(CharLength("abc"), 3);
}

TEST(Chars, CopiesAreWholeAndIndependent) {
  std::unique_ptr<char[]> copy(MakeCopy("text"));
  EXPECT_STREQ(copy.get(), "text");
  char target[8] = "xxxxxxx";
  JustCopy(target, "ab");
  EXPECT_STREQ(target, "ab");
  EXPECT_EQ(target[3], 'x');  // nothing written past the terminator
}

TEST(Chars, IsEqualIsExact) {
  EXPECT_TRUE(IsEqual("page", "page"));
  EXPECT_TRUE(IsEqual("", ""));
  EXPECT_FALSE(IsEqual("Page", "page"));
  EXPECT_FALSE(IsEqual("page", "page "));
  EXPECT_FALSE(IsEqual("page", "pag"));
}

TEST(Chars, WhiteSpaceIsExactlyFourCharacters) {
  for (int c = -128; c < 128; ++c) {
    bool expected = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    EXPECT_EQ(IsWhiteSpace(static_cast<char>(c)), expected) << "character " << c;
  }
  EXPECT_FALSE(HasWhiteSpace(""));
  EXPECT_FALSE(HasWhiteSpace("ab\v\f"));
  EXPECT_TRUE(HasWhiteSpace("a b"));
  EXPECT_TRUE(HasWhiteSpace("ab\r"));
}

TEST(Chars, EscapeDecoding) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"\\\"", "\""},
      {"x\\ty", "x\ty"},
      {"a\\nb", "a\nb"},
      {"\\q", "q"},
      {"\\\\n", "\\n"},       // one backslash and the letter n, not a line feed
      {"end\\", "end"},       // a lone backslash at the very end is dropped
      {"\\\\\\\\", "\\\\"},   // each escape decoded once
      {"\\\r", "\r"},         // carriage return has no escape
      {"\\n\\t\\\"\\\\", "\n\t\"\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string buffer = c.text;
    ReplaceBackSlashValues(&buffer[0]);
    EXPECT_EQ(std::string(buffer.c_str()), c.decoded);
  }
}

}  // namespace
