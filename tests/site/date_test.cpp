/*
 * Checks DateText, which writes a std::tm as month/day/year, and ParseEpochSeconds, which reads a
 * count of seconds and returns whether the text was usable.
 */
#include "site/date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Date, MonthFirstWithoutLeadingZeros) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  const Case cases[] = {
      {2003, 8, 3, "8/3/2003"},
      {2003, 12, 25, "12/25/2003"},
      {2004, 1, 5, "1/5/2004"},
      {1999, 10, 31, "10/31/1999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so 8/3/2003 goes in as 103, 7 and 3.
    moment.tm_year = c.year - 1900;
    moment.tm_mon = c.month - 1;
    moment.tm_mday = c.day;
    EXPECT_STREQ(DateText(moment).Chars, c.text);
  }
}

TEST(Date, ReadsOnlyADecimalCountOfSeconds) {
  struct Case {
    const char* text;
    bool usable;
    long long seconds;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"1072310400", true, 1072310400},
      {"253402300799", true, 253402300799LL},
      {"253402300800", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-1", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"1e9", false, 0},
      {"12ab", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 7 is a marker no row expects as a result: a refused text must leave it in place, not set
    // it to zero.
    std::time_t seconds = 7;
    EXPECT_EQ(ParseEpochSeconds(c.text, seconds), c.usable);
    EXPECT_EQ(static_cast<long long>(seconds), c.usable ? c.seconds : 7);
  }
}

}  // namespace
