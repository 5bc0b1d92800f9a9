#include "walk/date.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The date text last worked out, and the second it is the date of: page after page writes the
// date within one second, and the clock read anew each time gives the same second.
struct LastDate {
  bool Known = false;
  bool Fixed = false;
  long long Seconds = 0;
  Str Text;
};

LastDate& Last() {
  static LastDate last;
  return last;
}

// The date of `seconds` on the clock, or of SOURCE_DATE_EPOCH when `fixed`: the text of the
// date before when the second is the same.
Str DateFor(bool fixed, long long seconds) {
  LastDate& last = Last();
  if (last.Known && last.Fixed == fixed && last.Seconds == seconds)
    return last.Text;
  Str text;
  if (fixed) {
    text = DateText(DateOfSeconds(seconds));
  } else {
    std::time_t now = static_cast<std::time_t>(seconds);
    const std::tm* moment = std::localtime(&now);
    if (moment == nullptr)
      return Str();
    text = DateText(*moment);
  }
  last.Known = true;
  last.Fixed = fixed;
  last.Seconds = seconds;
  last.Text = text;
  return text;
}

}  // namespace

Str CurrentTime() {
  long long fixed = 0;
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text && ParseEpochSeconds(text, fixed))
    return DateFor(true, fixed);
  return DateFor(false, static_cast<long long>(std::time(nullptr)));
}

Str DateText(const CivilDate& date) {
  Str text;
  text += Str(date.Month);
  text += "/";
  text += Str(date.Day);
  text += "/";
  // A year can be longer than an int holds: 292277026596 at the largest count of seconds.
  char year[24];
  std::snprintf(year, sizeof year, "%lld", date.Year);
  text += year;
  return text;
}

Str DateText(const std::tm& moment) {
  return DateText(CivilDate{moment.tm_year + 1900LL, moment.tm_mon + 1, moment.tm_mday});
}

CivilDate DateOfSeconds(long long seconds) {
  // Counted here rather than by the C library, whose calendar stops at the year 9999 or
  // sooner on some systems, so that every count gives its day, the same everywhere. The
  // calendar repeats every 400 years (146097 days); within such an era, years are counted
  // from 1 March, which puts the leap day at the end of the year.
  long long days = seconds / 86400 + 719468;  // days since 0000-03-01
  long long era = days / 146097;
  long long dayOfEra = days - era * 146097;  // 0 to 146096
  long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 to 399
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0 for March to 11 for February
  CivilDate date;
  date.Day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  date.Month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  date.Year = era * 400 + yearOfEra + (date.Month <= 2 ? 1 : 0);
  return date;
}

bool ParseEpochSeconds(const char* text, long long& seconds) {
  if (*text == '\0')
    return false;
  long long value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return false;
    int digit = *text - '0';
    if (value > (LLONG_MAX - digit) / 10)
      return false;  // more than a 64-bit count holds
    value = value * 10 + digit;
  }
  seconds = value;
  return true;
}
