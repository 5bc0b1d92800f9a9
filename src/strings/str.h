#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <iosfwd>

#include "strings/chars.h"

// The longest text a Str holds: its length, and its size with the terminator, are counted
// by an int. A change that would make a longer text (assigning, appending, putting a text in
// front, a fragment, a width) keeps its first MaxTextLength characters; escaping keeps the
// escapes that fit, each one whole.
constexpr int MaxTextLength = INT_MAX - 1;

// An owned text of 8-bit characters in one exact-size heap buffer ending with a null
// character. Every change of length builds the whole new buffer, then hands it to ReplaceWith.
class Str {
 public:
  // The text and its terminator; owned, allocated with array new, never null.
  char* Chars;

  // The empty text.
  Str();
  // The number as "%d" formats it.
  Str(int number);
  // The number as "%g" formats it.
  Str(double number);
  // An independent copy of the other's text.
  Str(const Str& other);
  // The first `count` characters of `text`, which holds at least as many, in one allocation:
  // none for a negative count, and MaxTextLength of them for a larger one.
  Str(const char* text, int count);
  ~Str();

  // The text becomes a copy of the other's text.
  void operator=(const Str& other);
  // The text becomes a copy of `text`.
  void operator=(const char* text);
  // The text becomes the number as "%d" formats it.
  void operator=(int number);
  // The text becomes the number as "%g" formats it.
  void operator=(double number);

  // The text; borrowed until the next change of the buffer.
  operator char*() const;
  // The same pointer as the conversion.
  char* Raw() const;
  // Number of characters before the terminator.
  int Length() const;

  // Exact, case-sensitive comparison.
  bool operator==(const char* text) const { return IsEqual(Chars, text); }
  bool operator!=(const char* text) const { return !IsEqual(Chars, text); }
  // The same for texts that are not const, and so for another Str, which would otherwise
  // be ambiguous with comparing the two character pointers.
  bool operator==(char* text) const { return *this == static_cast<const char*>(text); }
  bool operator!=(char* text) const { return *this != static_cast<const char*>(text); }
  // -1, 0 or 1, comparing characters as signed values.
  int Compare(const char* text) const;

  // Appends `text`; appending the string's own text works.
  void operator+=(const char* text);
  // Appends one character.
  void operator+=(char c);
  // The text becomes `count` characters of `source` from `index`; the caller keeps within it.
  void FromFragment(const char* source, int index, int count);
  // Decodes backslash escapes in place (see ReplaceBackSlashValues).
  void RemoveBackSlashes();
  // Releases the buffer and adopts `buffer`, a terminated text allocated with array new.
  void ReplaceWith(char* buffer);

  // Index of the first occurrence of `c`, or -1; the null character is never found.
  int Find(char c) const;
  // Index where the first occurrence of `text` begins, or -1; the empty text is never found.
  int Find(const char* text) const;
  // Removes the first occurrence of `text`, if there is one.
  void operator-=(const char* text);
  // Removes the first two double quotes, wherever they stand.
  void RemoveQuotes();
  // Puts `text` in front of the own text.
  void AddThisBefore(const char* text);
  // Cuts the text to `width` characters, or pads it at the end with `filler`.
  void Width(int width, char filler);
  // Turns the capital letters A to Z into small ones, in place.
  void ToLower();
  // True for an optional minus sign and decimal digits without a decimal point.
  bool IsInt() const;
  // True for an optional minus sign and decimal digits with at most one decimal point.
  bool IsFloat() const;
  // Escapes double quotes, backslashes, tabs and line feeds with a backslash, the inverse of
  // RemoveBackSlashes. When the escaped form is longer than a Str holds, the text keeps the
  // escaped form of its beginning, as long as fits.
  void InsertBackSlashes();

  // The number at the start of the text, as "%d" scanning reads it; 0 when there is none.
  int ToInt() const;
  // The number at the start of the text, as "%g" scanning reads it; 0 when there is none.
  float ToFloat() const;
};

// Inline, as every node a reader makes holds an empty text.
inline Str::Str() : Chars(new char[1]) {
  Chars[0] = '\0';
}

// Inline, as the reader makes every name and value it reads with it.
inline Str::Str(const char* text, int count) {
  std::size_t length =
      count <= 0 ? 0 : static_cast<std::size_t>(count < MaxTextLength ? count : MaxTextLength);
  Chars = new char[length + 1];
  std::memcpy(Chars, text, length);
  Chars[length] = '\0';
}

// Writes the characters of the text, nothing else.
std::ostream& operator<<(std::ostream& out, const Str& text);

// Reads one white-space delimited word, however long, into `text`.
std::istream& operator>>(std::istream& in, Str& text);
