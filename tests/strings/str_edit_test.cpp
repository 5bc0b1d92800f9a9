/*
 * Edits and searches short texts in a Str and compares the outcome with tables of expected
 * results, where SCOPED_TRACE names the case that failed. The edits change a Str in place, so the
 * table cases each start from a fresh one made by Text. The escaping tests go there and back:
 * RemoveBackSlashes must undo what InsertBackSlashes did.
 */
#include "strings/str.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Str Text(const std::string& text) {
  Str s;
  s = text.c_str();
  return s;
}

TEST(StrEdit, FindCharacter) {
  const struct {
    const char* text;
    char c;
    // The index counts from 0, and -1 means not found. The terminator is not part of the text, so
    // seeking '\0' gives -1.
    int index;
  } cases[] = {
      {"hello", 'l', 2}, {"hello", 'h', 0}, {"hello", 'o', 4},
      {"hello", 'x', -1}, {"", 'a', -1},    {"hello", '\0', -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.c);
    EXPECT_EQ(Text(c.text).Find(c.c), c.index);
  }
}

TEST(StrEdit, FindText) {
  const struct {
    const char* text;
    const char* sought;
    // An empty text is found nowhere, not even in another empty one. In "aab" the match of "ab"
    // begun at 0 fails on its second character, and the search must start again from 1.
    int index;
  } cases[] = {
      {"hello", "lo", 3},  {"hello", "hello!", -1}, {"hello", "", -1}, {"", "", -1},
      {"hello", "hello", 0}, {"aab", "ab", 1},       {"abab", "ba", 1}, {"hello", "lol", -1},
      {"", "a", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sought);
    EXPECT_EQ(Text(c.text).Find(c.sought), c.index);
  }
}

TEST(StrEdit, RemoveText) {
  const struct {
    const char* text;
    const char* removed;
    // Only the first occurrence goes, and what closes up is not searched again: "aaa" without "aa"
    // leaves "a".
    const char* result;
  } cases[] = {
      {"aaa", "aa", "a"}, {"abcb", "b", "acb"}, {"abc", "abc", ""},
      {"abc", "x", "abc"}, {"abc", "", "abc"},  {"xabcx", "abc", "xx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " - " + c.removed);
    Str s = Text(c.text);
    s -= c.removed;
    EXPECT_STREQ(s.Chars, c.result);
  }
}

TEST(StrEdit, RemoveQuotes) {
  const struct {
    const char* text;
    // At most two quotes go, the first two wherever they stand: a followed by three quotes keeps
    // the last one.
    const char* result;
  } cases[] = {
      {"\"abc\"", "abc"}, {"\"a\"b\"c", "ab\"c"}, {"ab\"c", "abc"},
      {"abc", "abc"},     {"\"\"", ""},          {"a\"\"\"", "a\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Str s = Text(c.text);
    s.RemoveQuotes();
    EXPECT_STREQ(s.Chars, c.result);
  }
}

TEST(StrEdit, AddThisBefore) {
  Str s = Text("abc");
  s.AddThisBefore("");
  EXPECT_STREQ(s.Chars, "abc");
  s.AddThisBefore("x");
  EXPECT_STREQ(s.Chars, "xabc");
  Str empty;
  empty.AddThisBefore("lead");
  EXPECT_STREQ(empty.Chars, "lead");
}

TEST(StrEdit, Width) {
  const struct {
    const char* text;
    int width;
    // A shorter text is filled up at its end, a longer one loses its end, and 0 empties it.
    const char* result;
  } cases[] = {
      {"ab", 5, "ab***"}, {"abc", 2, "ab"}, {"abc", 3, "abc"},
      {"abc", 0, ""},     {"", 2, "**"},    {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.width));
    Str s = Text(c.text);
    s.Width(c.width, '*');
    EXPECT_STREQ(s.Chars, c.result);
  }
  Str same = Text("abc");
  const char* before = same.Chars;
  same.Width(3, '*');
  EXPECT_EQ(same.Chars, before);  // nothing to change, no new buffer
}

TEST(StrEdit, ToLower) {
  // The characters @ [ ` { stand just outside the ASCII letter ranges, and the last two bytes are
  // a capital letter in UTF-8: all of them must stay as they are.
  Str s = Text("Hello ZEBRA 42 @[`{ AZ \xC3\x89");
  s.ToLower();
  EXPECT_STREQ(s.Chars, "hello zebra 42 @[`{ az \xC3\x89");
}

TEST(StrEdit, NumberChecks) {
  const struct {
    const char* text;
    bool isFloat;
    // A minus may only lead, and IsFloat also takes one point anywhere after it. No digit is
    // required, so the empty text and "-" pass both checks.
    bool isInt;
  } cases[] = {
      {"12", true, true},    {"-12", true, true},   {"1.5", true, false}, {"-.5", true, false},
      {"5.", true, false},   {".", true, false},    {"-", true, true},    {"", true, true},
      {"+1", false, false},  {"1.2.3", false, false}, {" 1", false, false}, {"1 ", false, false},
      {"1e5", false, false}, {"--1", false, false}, {"12a", false, false}, {"1-", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Str s = Text(c.text);
    EXPECT_EQ(s.IsFloat(), c.isFloat);
    EXPECT_EQ(s.IsInt(), c.isInt);
  }
}

TEST(StrEdit, InsertBackSlashes) {
  const struct {
    std::string text;
    // Quote, backslash, tab and line feed each become two characters; a carriage return stays as
    // it is.
    std::string escaped;
  } cases[] = {
      {"\"\\\t\n\ra", "\\\"\\\\\\t\\n\ra"},
      {"plain text > < / =", "plain text > < / ="},
      {"", ""},
      {"\\n", "\\\\n"},
      {"end\\", "end\\\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Str s = Text(c.text);
    s.InsertBackSlashes();
    EXPECT_EQ(std::string(s.Chars), c.escaped);
    s.RemoveBackSlashes();
    EXPECT_EQ(std::string(s.Chars), c.text);
  }
}

TEST(StrEdit, InsertBackSlashesNeverCutsALongText) {
  // Long enough that the escaped form is far beyond the scratch buffer.
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "q\"\\\t\n"[i % 5];
  Str s = Text(text);
  s.InsertBackSlashes();
  // Four of the five repeating characters need an escape and each occurs 600 times, so 2400
  // backslashes join the 3000 characters.
  EXPECT_EQ(s.Length(), 3000 + 4 * 600);
  s.RemoveBackSlashes();
  EXPECT_EQ(std::string(s.Chars), text);

  // Exactly at the edge of the scratch buffer, escaped and not.
  for (int length : {48, 49, 50, 99, 100}) {
    SCOPED_TRACE(length);
    // Quotes double and letters do not, so 49 and 50 quotes come to 98 and 100 characters, where
    // 99 and 100 letters keep their length.
    std::string quotes(length, '"');
    Str q = Text(quotes);
    q.InsertBackSlashes();
    EXPECT_EQ(q.Length(), 2 * length);
    std::string letters(length, 'x');
    Str x = Text(letters);
    x.InsertBackSlashes();
    EXPECT_EQ(std::string(x.Chars), letters);
  }
}

}  // namespace
