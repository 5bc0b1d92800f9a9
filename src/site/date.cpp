/*
 * Turns a moment into date text: SOURCE_DATE_EPOCH gives it when it parses and converts, otherwise
 * the clock does, in local time.
 */
#include "site/date.h"

#include <cstdlib>

Str CurrentTime() {
  std::time_t seconds = 0;
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed && ParseEpochSeconds(fixed, seconds)) {
    if (const std::tm* moment = std::gmtime(&seconds))
      return DateText(*moment);
  }
  seconds = std::time(nullptr);
  if (const std::tm* moment = std::localtime(&seconds))
    return DateText(*moment);
  return Str();
}

Str DateText(const std::tm& moment) {
  Str text;
  // tm counts months from 0 and years from 1900, so 7 and 103 become 8 and 2003.
  text += Str(moment.tm_mon + 1);
  text += "/";
  text += Str(moment.tm_mday);
  text += "/";
  text += Str(moment.tm_year + 1900);
  return text;
}

bool ParseEpochSeconds(const char* text, std::time_t& seconds) {
  // The end of 9999-12-31 UTC: later moments have no four-digit year.
  const long long latest = 253402300799LL;
  if (*text == '\0')
    return false;
  long long value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return false;
    value = value * 10 + (*text - '0');
    // Checked after each digit, so the next multiplication by ten cannot overflow however long the
    // text is.
    if (value > latest)
      return false;
  }
  seconds = static_cast<std::time_t>(value);
  return true;
}
