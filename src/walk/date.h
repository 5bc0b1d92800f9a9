#pragma once

#include <ctime>

#include "strings/str.h"

// A day of the Gregorian calendar, with the year in full.
struct CivilDate {
  long long Year;
  int Month;  // 1 to 12
  int Day;    // 1 to 31
};

// Today's date as month/day/year, without leading zeros: 8/3/2003. A decimal count of
// seconds in SOURCE_DATE_EPOCH stands in for the clock, in UTC, for reproducible pages.
Str CurrentTime();

// The date as month/day/year; a year past 9999 is written with all its digits.
Str DateText(const CivilDate& date);

// The date of `moment` as month/day/year.
Str DateText(const std::tm& moment);

// The day, in UTC, that `seconds` (not negative) since 1970-01-01 00:00 UTC fall on.
CivilDate DateOfSeconds(long long seconds);

// Reads `text` as a decimal count of seconds since the epoch; false when it is not one
// (empty, not all digits, or more than a 64-bit count holds).
bool ParseEpochSeconds(const char* text, long long& seconds);
