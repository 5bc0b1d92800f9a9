#pragma once

#include <string>

#include "system/text_streams.h"

// What a text stream of this system (the console, a page's file) stores for `text` written to
// it: on Windows, CR LF for each line feed.
inline std::string AsTextStream(const std::string& text) {
  if (!TextStreamsStoreCrLf)
    return text;
  std::string stored;
  for (char c : text) {
    if (c == '\n')
      stored += '\r';
    stored += c;
  }
  return stored;
}
