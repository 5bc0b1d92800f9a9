#pragma once

#include <ctime>

#include "strings/str.h"

// Today's date as month/day/year, without leading zeros: 8/3/2003. A decimal count of
// seconds in SOURCE_DATE_EPOCH stands in for the clock, in UTC, for reproducible pages.
Str CurrentTime();

// The date of `moment` as month/day/year.
Str DateText(const std::tm& moment);

// Reads `text` as a decimal count of seconds since the epoch; false when it is not one
// (empty, not all digits, or beyond the year 9999).
bool ParseEpochSeconds(const char* text, std::time_t& seconds);
