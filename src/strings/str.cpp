#include "strings/str.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "strings/chars.h"

namespace {

// A new array holding the first `length` characters of `text` and a terminator.
char* CopyOf(const char* text, std::size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

Str::Str(int number) {
  std::snprintf(_StrBuff, sizeof _StrBuff, "%d", number);
  Chars = MakeCopy(_StrBuff);
}

Str::Str(double number) {
  std::snprintf(_StrBuff, sizeof _StrBuff, "%g", number);
  Chars = MakeCopy(_StrBuff);
}

Str::Str(const Str& other) : Chars(MakeCopy(other.Chars)) {}

Str::~Str() {
  delete[] Chars;
}

void Str::operator=(const Str& other) {
  ReplaceWith(MakeCopy(other.Chars));
}

void Str::operator=(const char* text) {
  // A longer text keeps what a Str holds, as everything that builds a Str does.
  std::size_t length = std::strlen(text);
  ReplaceWith(CopyOf(text, std::min(length, static_cast<std::size_t>(MaxTextLength))));
}

void Str::operator=(int number) {
  std::snprintf(_StrBuff, sizeof _StrBuff, "%d", number);
  *this = static_cast<const char*>(_StrBuff);
}

void Str::operator=(double number) {
  std::snprintf(_StrBuff, sizeof _StrBuff, "%g", number);
  *this = static_cast<const char*>(_StrBuff);
}

Str::operator char*() const {
  return Chars;
}

char* Str::Raw() const {
  return Chars;
}

int Str::Length() const {
  return CharLength(Chars);
}

int Str::Compare(const char* text) const {
  // Signed on purpose, on every platform: bytes of 0x80 and above sort before ASCII.
  for (int i = 0;; ++i) {
    signed char a = static_cast<signed char>(Chars[i]);
    signed char b = static_cast<signed char>(text[i]);
    if (a < b)
      return -1;
    if (a > b)
      return 1;
    if (a == '\0')
      return 0;
  }
}

void Str::operator+=(const char* text) {
  // What would take the text past the longest a Str holds is left out.
  std::size_t ownLength = Length();
  std::size_t addedLength = std::min(std::strlen(text), MaxTextLength - ownLength);
  char* joined = new char[ownLength + addedLength + 1];
  std::memcpy(joined, Chars, ownLength);
  std::memcpy(joined + ownLength, text, addedLength);
  joined[ownLength + addedLength] = '\0';
  ReplaceWith(joined);
}

void Str::operator+=(char c) {
  int size = GetSize(Chars);
  if (size - 1 == MaxTextLength)
    return;  // as long as a Str can be: the character is left out
  char* joined = new char[size + 1];
  JustCopy(joined, Chars);
  joined[size - 1] = c;
  joined[size] = '\0';
  ReplaceWith(joined);
}

void Str::FromFragment(const char* source, int index, int count) {
  if (count > MaxTextLength)
    count = MaxTextLength;
  char* fragment = new char[count + 1];
  std::memcpy(fragment, source + index, count);
  fragment[count] = '\0';
  ReplaceWith(fragment);
}

void Str::RemoveBackSlashes() {
  ReplaceBackSlashValues(Chars);
}

void Str::ReplaceWith(char* buffer) {
  delete[] Chars;
  Chars = buffer;
}

int Str::ToInt() const {
  long number = std::strtol(Chars, nullptr, 10);
  // "%d" scanning of an out-of-range number is undefined; settle on the nearest int.
  if (number > INT_MAX)
    return INT_MAX;
  if (number < INT_MIN)
    return INT_MIN;
  return static_cast<int>(number);
}

float Str::ToFloat() const {
  return std::strtof(Chars, nullptr);
}

std::ostream& operator<<(std::ostream& out, const Str& text) {
  return out.write(text.Chars, text.Length());
}

std::istream& operator>>(std::istream& in, Str& text) {
  // The word is read into a growing buffer rather than _StrBuff, so a word of any length
  // arrives whole; on failure the Str keeps its text.
  std::string word;
  if (in >> word)
    text = word.c_str();
  return in;
}
