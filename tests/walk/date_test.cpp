/*
 * Checks dates written as month/day/year and worked out from seconds counted since 1/1/1970.
 * Tables test the steps apart: text from a date, a date from seconds, and seconds from decimal
 * text; a walk through 800 years sets the second step against a separate calendar. The last test
 * goes through CurrentTime, which follows SOURCE_DATE_EPOCH, or the local clock when that holds no
 * count. The variable belongs to the whole process, so that test puts it back.
 */
#include "walk/date.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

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

TEST(Date, YearsOfAnyLengthInFull) {
  struct Case {
    long long year;
    int month, day;
    const char* text;
  };
  const Case cases[] = {
      {10000, 1, 1, "1/1/10000"},
      {2147483647, 12, 31, "12/31/2147483647"},
      {2147483648LL, 1, 1, "1/1/2147483648"},
      {292277026596LL, 12, 4, "12/4/292277026596"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(DateText(CivilDate{c.year, c.month, c.day}).Chars, c.text);
  }
}

TEST(Date, DayOfACountOfSeconds) {
  struct Case {
    long long seconds;
    long long year;
    int month, day;
  };
  // 86399 is the last second of the first day, 86400 the first of the next. The two entries for
  // 2100 are one day apart, so 2/28 must be followed by 3/1.
  const Case cases[] = {
      {0, 1970, 1, 1},
      {86399, 1970, 1, 1},
      {86400, 1970, 1, 2},
      {1072310400, 2003, 12, 25},
      {951782400, 2000, 2, 29},  // 2000 is a leap year, being divisible by 400
      {951868800, 2000, 3, 1},
      {4107456000LL, 2100, 2, 28},  // 2100 is not, being divisible by 100 only
      {4107542400LL, 2100, 3, 1},
      {253402300799LL, 9999, 12, 31},  // the last second with a four-digit year
      {253402300800LL, 10000, 1, 1},
      {LLONG_MAX, 292277026596LL, 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    CivilDate date = DateOfSeconds(c.seconds);
    EXPECT_EQ(date.Year, c.year);
    EXPECT_EQ(date.Month, c.month);
    EXPECT_EQ(date.Day, c.day);
  }
}

// Day after day through two full 400-year cycles of leap years, against a calendar that counts
// the days of each month.
TEST(Date, EveryDayOfEightHundredYears) {
  CivilDate expected{1970, 1, 1};
  auto daysIn = [](long long year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
  };
  const long long cycle = 146097;  // days in 400 years
  for (long long day = 0; day != 2 * cycle; ++day) {
    // The remainder moves the second within the day: day 1 is asked at 86401, day 86399 at its
    // last second, and day 86400 at midnight again.
    CivilDate date = DateOfSeconds(day * 86400 + day % 86400);
    if (date.Year != expected.Year || date.Month != expected.Month || date.Day != expected.Day) {
      ADD_FAILURE() << "day " << day << " gives " << date.Month << "/" << date.Day << "/"
                    << date.Year << ", not " << expected.Month << "/" << expected.Day << "/"
                    << expected.Year;
      return;
    }
    if (++expected.Day > daysIn(expected.Year, expected.Month)) {
      expected.Day = 1;
      if (++expected.Month > 12) {
        expected.Month = 1;
        ++expected.Year;
      }
    }
  }
  EXPECT_EQ(expected.Year, 2770);
}

TEST(Date, ReadsOnlyADecimalCountOfSeconds) {
  struct Case {
    const char* text;
    bool usable;
    long long seconds;
  };
  // Leading zeros do not count against the length. The number ending in 808 passes LLONG_MAX only
  // when its last digit is added; for the one ending in 810, 922337203685477581 times ten is
  // already too large.
  const Case cases[] = {
      {"0", true, 0},
      {"1072310400", true, 1072310400},
      {"253402300799", true, 253402300799LL},
      {"253402300800", true, 253402300800LL},
      {"0009223372036854775807", true, LLONG_MAX},
      {"9223372036854775807", true, LLONG_MAX},
      {"9223372036854775808", false, 0},
      {"9223372036854775810", false, 0},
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
    // Refused text must leave the caller's value alone. No row holds 7, so a parser that stored 0
    // on failure would show.
    long long seconds = 7;
    EXPECT_EQ(ParseEpochSeconds(c.text, seconds), c.usable);
    EXPECT_EQ(seconds, c.usable ? c.seconds : 7);
  }
}

// A null `value` removes the variable. _putenv_s also removes it for an empty string, so on
// Windows the two come to the same.
void SetDateEpoch(const char* value) {
#ifdef _WIN32
  _putenv_s("SOURCE_DATE_EPOCH", value ? value : "");
#else
  if (value)
    setenv("SOURCE_DATE_EPOCH", value, 1);
  else
    unsetenv("SOURCE_DATE_EPOCH");
#endif
}

// Each date directive asks anew: a date worked out once is given again only for the same
// second of the same clock.
TEST(Date, EachDateFollowsTheClockOrTheFixedSecondsOfTheMoment) {
  const char* before = std::getenv("SOURCE_DATE_EPOCH");
  // Copied before the first change, since setting the variable may invalidate what getenv pointed
  // at; later `before` only tells whether it was set.
  std::string kept = before ? before : "";
  // After the repeated 0 the seconds go on a day, back by one second, then through unusable text,
  // so a date kept too long would show. A null date stands for today's.
  const std::pair<const char*, const char*> steps[] = {
      {"0", "1/1/1970"},       {"0", "1/1/1970"},         {"86400", "1/2/1970"},
      {"86399", "1/1/1970"},   {"1072310400", "12/25/2003"}, {"not a count", nullptr},
      {"1072310400", "12/25/2003"},
  };
  for (const auto& [value, date] : steps) {
    SCOPED_TRACE(value);
    SetDateEpoch(value);
    std::string text = CurrentTime().Chars;
    if (date) {
      EXPECT_EQ(text, date);
    } else {
      // Not a count: today, by the local clock.
      std::time_t now = std::time(nullptr);
      EXPECT_EQ(text, std::string(DateText(*std::localtime(&now)).Chars));
    }
  }
  SetDateEpoch(before ? kept.c_str() : nullptr);
}

}  // namespace
