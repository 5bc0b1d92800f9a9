// The searching and editing members of Str.
#include "strings/str.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "strings/chars.h"

int Str::Find(char c) const {
  int length = Length();
  for (int i = 0; i < length; ++i)
    if (Chars[i] == c)
      return i;
  return -1;
}

int Str::Find(const char* text) const {
  if (text[0] == '\0')
    return -1;
  int length = Length();
  for (int i = 0; i < length; ++i) {
    if (Chars[i] != text[0])
      continue;
    int j = 1;
    while (text[j] != '\0' && Chars[i + j] == text[j])
      ++j;
    if (text[j] == '\0')
      return i;
  }
  return -1;
}

void Str::operator-=(const char* text) {
  int found = Find(text);
  if (found < 0)
    return;
  int length = Length();
  int removed = CharLength(text);
  char* rest = new char[length - removed + 1];
  std::memcpy(rest, Chars, found);
  std::memcpy(rest + found, Chars + found + removed, length - found - removed);
  rest[length - removed] = '\0';
  ReplaceWith(rest);
}

void Str::RemoveQuotes() {
  *this -= "\"";
  *this -= "\"";
}

void Str::AddThisBefore(const char* text) {
  // Past the longest text a Str holds, the joined text keeps its beginning.
  std::size_t added = std::min(std::strlen(text), static_cast<std::size_t>(MaxTextLength));
  std::size_t kept = std::min(static_cast<std::size_t>(Length()), MaxTextLength - added);
  char* joined = new char[added + kept + 1];
  std::memcpy(joined, text, added);
  std::memcpy(joined + added, Chars, kept);
  joined[added + kept] = '\0';
  ReplaceWith(joined);
}

void Str::Width(int width, char filler) {
  if (width > MaxTextLength)
    width = MaxTextLength;
  int length = Length();
  if (width == length)
    return;
  char* sized = new char[width + 1];
  sized[width] = '\0';
  if (length > width) {
    std::memcpy(sized, Chars, width);
  } else {
    std::memcpy(sized, Chars, length);
    std::memset(sized + length, filler, width - length);
  }
  ReplaceWith(sized);
}

void Str::ToLower() {
  for (char* c = Chars; *c != '\0'; ++c)
    if (*c >= 'A' && *c <= 'Z')
      *c = static_cast<char>(*c + 32);
}

bool Str::IsInt() const {
  return IsFloat() && Find('.') == -1;
}

bool Str::IsFloat() const {
  const char* c = Chars;
  if (*c == '-')
    ++c;
  bool sawPoint = false;
  for (; *c != '\0'; ++c) {
    if (*c == '.') {
      if (sawPoint)
        return false;
      sawPoint = true;
    } else if (*c < '0' || *c > '9') {
      return false;
    }
  }
  return true;
}

void Str::InsertBackSlashes() {
  // Sizes in size_t: the escaped form of a text of a gigabyte or more is longer than an int
  // counts.
  const std::size_t longest = MaxTextLength;
  std::size_t length = Length();
  const char* end = Chars + length;
  std::size_t escapedLength = EscapedLength(Chars, length);
  if (escapedLength == length)
    return;  // nothing to escape
  if (escapedLength > longest) {
    // Longer than a Str holds: the escapes that fit are kept, each one whole, so that the
    // text decodes to its own beginning.
    escapedLength = 0;
    for (end = Chars; escapedLength + EscapedSize(*end) <= longest; ++end)
      escapedLength += EscapedSize(*end);
  }
  const char* from = Chars;
  if (escapedLength < sizeof _StrBuff) {
    _StrBuff[EscapeInto(_StrBuff, escapedLength, from, end)] = '\0';
    *this = static_cast<const char*>(_StrBuff);
    return;
  }
  // Too long for the scratch buffer: built in a buffer of its own, sized exactly.
  char* escaped = new char[escapedLength + 1];
  escaped[EscapeInto(escaped, escapedLength, from, end)] = '\0';
  ReplaceWith(escaped);
}
