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

// Decoding a given length agrees with decoding in place, case for case, and writes nothing past
// what it gives.
TEST(Chars, DecodesAGivenLengthAsInPlace) {
  const std::string cases[] = {
      "",
      "plain",
      "\\\"",
      "x\\ty",
      "a\\nb",
      "\\q",
      "\\\\n",
      "end\\",
      "\\\\\\\\",
      "\\\r",
      "\\n\\t\\\"\\\\",
      "\\",
      "\\\\\\",
      "a\\\\",
      "\\\"quoted\\\" and (a\\\\b)",
      "\\\xE9\\\x80",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    std::string inPlace = text;
    ReplaceBackSlashValues(&inPlace[0]);
    std::string target(text.size() + 4, '#');
    std::size_t written = DecodeBackSlashes(text.data(), text.size(), &target[0]);
    EXPECT_EQ(target.substr(0, written), std::string(inPlace.c_str()));
    EXPECT_EQ(target.substr(written), std::string(text.size() + 4 - written, '#'));
  }
  // Only the length given is read, and a NUL byte in it is a character like any other.
  const char withNul[] = {'a', '\\', '\0', 'b', '\\', 'n', '\\'};
  char target[8] = {};
  ASSERT_EQ(DecodeBackSlashes(withNul, 6, target), 4u);
  EXPECT_EQ(std::string(target, 4), std::string("a\0b\n", 4));
}

TEST(Chars, EscapedLength) {
  const struct {
    std::string text;
    std::size_t escaped;
  } cases[] = {
      {"", 0},   {"plain", 5},        {"\"", 2},   {"\\", 2},       {"\t", 2},   {"\n", 2},
      {"\r", 1}, {"\"\\\t\n\ra", 10}, {"\v\f", 2}, {"\xE9\x80", 2}, {"a\"b", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapedLength(c.text.data(), c.text.size()), c.escaped);
  }
  // The length given counts, not the terminator: a NUL byte is one character like any other.
  const char withNul[] = {'"', '\0', '"'};
  EXPECT_EQ(EscapedLength(withNul, 3), 5u);
}

// Each call fills the room as far as whole escapes go, and the next goes on where it stopped.
TEST(Chars, EscapeIntoFillsTheRoomWithWholeEscapes) {
  const struct {
    std::string text;
    std::size_t room;
    std::string written;  // the pieces, each ended with |
  } cases[] = {
      {"abcde", 2, "ab|cd|e|"},
      {"a\"b", 2, "a|\\\"|b|"},
      {"a\"b", 3, "a\\\"|b|"},
      {"\"\"\"", 3, "\\\"|\\\"|\\\"|"},
      {"\t\n\\x", 4, "\\t\\n|\\\\x|"},
      {"\"\\\t\n\ra", 100, "\\\"\\\\\\t\\n\ra|"},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.room));
    const char* from = c.text.data();
    const char* end = from + c.text.size();
    std::string written;
    char target[100];
    while (from != end) {
      const char* before = from;
      std::size_t count = EscapeInto(target, c.room, from, end);
      ASSERT_LE(count, c.room);
      ASSERT_NE(from, before);
      EXPECT_EQ(count, EscapedLength(before, from - before));
      written.append(target, count);
      written += '|';
    }
    EXPECT_EQ(written, c.written);
  }
  // A room too small for the next escape takes nothing, and leaves the text where it was.
  const char* text = "\"x";
  const char* from = text;
  char target[1] = {'?'};
  EXPECT_EQ(EscapeInto(target, 1, from, text + 2), 0u);
  EXPECT_EQ(from, text);
  EXPECT_EQ(target[0], '?');
}

}  // namespace
