/*
 * Checks Str, a text that owns its characters: how it is made from numbers, texts and fragments,
 * compared, appended to, copied, converted and streamed. Most tests build a Str with the Text
 * helper and then look at its public Chars, so they lean on assignment from a C string working.
 */
#include "strings/str.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "strings/chars.h"

namespace {

Str Text(const char* text) {
  Str s;
  s = text;
  return s;
}

TEST(Str, DefaultIsEmpty) {
  Str s;
  EXPECT_EQ(s.Length(), 0);
  EXPECT_TRUE(s == "");
  EXPECT_NE(s.Chars, nullptr);
}

TEST(Str, FromIntegers) {
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  const std::pair<int, const char*> cases[] = {
      {0, "0"}, {-15, "-15"}, {42, "42"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    EXPECT_STREQ(Str(c.first).Chars, c.second);
    Str assigned;
    assigned = c.first;
    EXPECT_STREQ(assigned.Chars, c.second);
  }
}

TEST(Str, FromRealNumbers) {
  // Six significant digits are kept: 1234567 rounds to 1.23457e+06. The exponent form starts at
  // 1e+06 and below 0.0001.
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},       {3.0, "3"},          {1000000.0, "1e+06"}, {1234567.0, "1.23457e+06"},
      {0.0001, "0.0001"}, {0.00001, "1e-05"}, {-0.5, "-0.5"},      {1e300, "1e+300"},
      {-1.7976931348623157e308, "-1.79769e+308"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    EXPECT_STREQ(Str(c.first).Chars, c.second);
    Str assigned;
    assigned = c.first;
    EXPECT_STREQ(assigned.Chars, c.second);
  }
}

TEST(Str, EqualityIsExact) {
  Str page = Text("page");
  EXPECT_TRUE(page == "page");
  EXPECT_FALSE(page == "Page");
  EXPECT_FALSE(page == "page ");
  EXPECT_FALSE(page == "pag");
  EXPECT_TRUE(page != "pag");
  EXPECT_FALSE(page != "page");
  EXPECT_FALSE(Text("Page") == "page");

  // Against another Str and a text that is not const, too.
  Str same = Text("page");
  Str other = Text("Page");
  char mutableText[] = "page";
  EXPECT_TRUE(page == same);
  EXPECT_TRUE(page != other);
  EXPECT_FALSE(page != same);
  EXPECT_TRUE(page == mutableText);
}

TEST(Str, Compare) {
  struct Case {
    const char* own;
    const char* other;
    int result;
  };
  // Bytes compare as signed values, and the terminator takes part as 0. So \xE9, which is -23,
  // puts the longer "a\xE9" before "a", and \x80 (-128) comes before \x7F (127).
  const Case cases[] = {
      {"abc", "abd", -1}, {"abd", "abc", 1},  {"ab", "abc", -1}, {"abc", "ab", 1},
      {"abc", "abc", 0},  {"", "", 0},        {"", "a", -1},     {"a\xE9", "a", -1},
      {"a", "a\xE9", 1},  {"\x80", "\x7F", -1}, {"B", "a", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.own) + " against " + c.other);
    EXPECT_EQ(Text(c.own).Compare(c.other), c.result);
  }
}

TEST(Str, Appending) {
  Str s = Text("abc");
  s += "";
  EXPECT_STREQ(s.Chars, "abc");
  s += "de";
  EXPECT_STREQ(s.Chars, "abcde");
  s += 'f';
  EXPECT_STREQ(s.Chars, "abcdef");
  // The source is the Str's own buffer, so it must stay readable until its six characters have
  // been copied behind themselves.
  s += s;
  EXPECT_STREQ(s.Chars, "abcdefabcdef");
  Str empty;
  empty += 'x';
  EXPECT_STREQ(empty.Chars, "x");
}

TEST(Str, FromFragment) {
  const char* source = "hello world";
  Str s;
  s.FromFragment(source, 6, 5);
  EXPECT_STREQ(s.Chars, "world");
  s.FromFragment(source, 0, 0);
  EXPECT_STREQ(s.Chars, "");
  // Offset 11 is the terminator itself: a start at the very end is allowed with a count of 0.
  s.FromFragment(source, 11, 0);
  EXPECT_STREQ(s.Chars, "");
  // The count is taken as it is, without looking for a terminator in the source.
  const char withNul[] = {'a', '\0', 'b'};
  s.FromFragment(withNul, 2, 1);
  EXPECT_STREQ(s.Chars, "b");
}

TEST(Str, FromACountOfCharacters) {
  char source[] = "hello world";
  Str word(source + 6, 5);
  EXPECT_STREQ(word.Chars, "world");
  EXPECT_EQ(word.Length(), 5);
  source[6] = 'W';
  EXPECT_STREQ(word.Chars, "world");  // a copy of its own
  // A count of zero or below gives an empty text.
  EXPECT_STREQ(Str(source, 0).Chars, "");
  EXPECT_STREQ(Str(source, -3).Chars, "");
  // The count is taken as it is, whatever follows in the source.
  const char unterminated[] = {'a', 'b', 'c'};
  // The array has no terminator, so the constructor must stop at its count and end the copy
  // itself.
  EXPECT_STREQ(Str(unterminated, 2).Chars, "ab");
}

TEST(Str, CopiesAreIndependent) {
  Str original = Text("one");
  Str copy(original);
  copy += " two";
  EXPECT_STREQ(original.Chars, "one");
  EXPECT_STREQ(copy.Chars, "one two");
  original = "three";
  EXPECT_STREQ(copy.Chars, "one two");

  Str assigned;
  assigned = original;
  original += "!";
  EXPECT_STREQ(assigned.Chars, "three");
  EXPECT_NE(assigned.Chars, original.Chars);
  Str& same = assigned;
  // Assigning a Str to itself must keep the text; releasing the old buffer before copying from it
  // would lose it.
  assigned = same;
  EXPECT_STREQ(assigned.Chars, "three");
}

TEST(Str, ConvertsToItsText) {
  Str s = Text("text");
  // The conversion hands out the Str's own buffer, not a copy.
  const char* pointer = s;
  EXPECT_EQ(pointer, s.Chars);
  EXPECT_EQ(s.Raw(), s.Chars);
  EXPECT_TRUE(IsEqual(s, "text"));
}

TEST(Str, RemoveBackSlashes) {
  // An unknown escape such as \q loses just its backslash, and the lone backslash at the end is
  // dropped.
  Str s = Text("a\\\"b\\\\c\\nd\\te\\q\\");
  s.RemoveBackSlashes();
  EXPECT_STREQ(s.Chars, "a\"b\\c\nd\teq");
}

TEST(Str, ToNumbers) {
  struct Case {
    const char* text;
    int integer;
    float real;
  };
  // Leading white space is skipped and reading stops at the first character that does not fit:
  // "1e3" is 1 as an integer but 1000 as a real number. Text without a leading number gives 0, and
  // an integer too large stops at 2147483647.
  const Case cases[] = {
      {"42abc", 42, 42.0f},  {"  -7", -7, -7.0f}, {"2.5", 2, 2.5f},     {"1e3", 1, 1000.0f},
      {"\t\n+3x", 3, 3.0f},  {"abc", 0, 0.0f},    {"", 0, 0.0f},        {"- 1", 0, 0.0f},
      {".5", 0, 0.5f},       {"99999999999", 2147483647, 99999999999.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Str s = Text(c.text);
    EXPECT_EQ(s.ToInt(), c.integer);
    EXPECT_FLOAT_EQ(s.ToFloat(), c.real);
  }
}

TEST(Str, StreamOutputWritesTheTextAsItIs) {
  std::ostringstream out;
  out << Text("say \"hi\"\\\n") << Text("");
  EXPECT_EQ(out.str(), "say \"hi\"\\\n");
}

TEST(Str, StreamInputReadsWords) {
  std::istringstream in("  hello world");
  Str s;
  in >> s;
  EXPECT_STREQ(s.Chars, "hello");
  in >> s;
  EXPECT_STREQ(s.Chars, "world");
  // Only the end of the stream is left, so the read fails.
  EXPECT_FALSE(static_cast<bool>(in >> s));
  EXPECT_STREQ(s.Chars, "world");  // a failed read leaves the text
}

TEST(Str, StreamInputReadsLongWordsWhole) {
  std::string word(5000, 'w');
  std::istringstream in(word + " next");
  Str s;
  in >> s;
  EXPECT_EQ(std::string(s.Chars), word);
  in >> s;
  // The long word was taken in a single read, so the next one starts at the following word and not
  // at a leftover piece.
  EXPECT_STREQ(s.Chars, "next");
}

}  // namespace
