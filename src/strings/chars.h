#pragma once

#include <cstddef>
#include <cstring>

// Routines on plain null-terminated character arrays, and the shared scratch buffer.

// Scratch space for number formatting and escaping; each user copies out what it needs
// before returning, so nothing may hold on to its content.
extern char _StrBuff[100];

// Number of characters before the terminator, plus one; INT_MAX for a text too long for an
// int to count its size.
int GetSize(const char* text);

// Number of characters before the terminator; INT_MAX for a text too long for an int to
// count.
int CharLength(const char* text);

// Copies `source`, terminator included, into `target`, which must have room for it.
void JustCopy(char* target, const char* source);

// A new array (array new) holding a copy of `text`, however long; the caller owns it.
char* MakeCopy(const char* text);

// True when both texts hold the same bytes and are of equal length. Inline, with the first
// bytes compared before the call, as names are compared for every entry and attribute.
inline bool IsEqual(const char* a, const char* b) {
  return a[0] == b[0] && (a[0] == '\0' || std::strcmp(a + 1, b + 1) == 0);
}

// Decodes the markup's backslash escapes in place: \" \\ \n \t; any other escaped character
// stands for itself, and a lone backslash at the end is dropped.
void ReplaceBackSlashValues(char* text);

// Decodes the escapes of the `length` characters of `text` as ReplaceBackSlashValues does,
// into `target`, which has room for `length` characters, and gives the number written; no
// terminator is written. A NUL byte is a character like any other.
std::size_t DecodeBackSlashes(const char* text, std::size_t length, char* target);

// Characters that `c` takes in escaped form: 2 for a double quote, a backslash, a tab or a
// line feed, which are written with a backslash, and 1 for any other.
inline int EscapedSize(char c) {
  return c == '"' || c == '\\' || c == '\t' || c == '\n' ? 2 : 1;
}

// Characters that the escaped form of the `length` characters of `text` takes.
std::size_t EscapedLength(const char* text, std::size_t length);

// Escapes the characters from `from` on, up to `end`, into `target`, as many as fit whole in
// `room` characters: an escape is never split. Moves `from` past the characters escaped and
// gives the number of characters written; no terminator is written.
std::size_t EscapeInto(char* target, std::size_t room, const char*& from, const char* end);

// True for exactly blank, tab, line feed and carriage return. Inline, as the reader asks it of
// nearly every character it reads.
inline bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True when at least one character of `text` is white space.
bool HasWhiteSpace(const char* text);
