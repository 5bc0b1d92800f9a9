#include "strings/chars.h"

#include <cstring>

char _StrBuff[100];

int GetSize(const char* text) {
  return CharLength(text) + 1;
}

int CharLength(const char* text) {
  return static_cast<int>(std::strlen(text));
}

void JustCopy(char* target, const char* source) {
  std::memcpy(target, source, std::strlen(source) + 1);
}

char* MakeCopy(const char* text) {
  char* copy = new char[GetSize(text)];
  JustCopy(copy, text);
  return copy;
}

bool IsEqual(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

void ReplaceBackSlashValues(char* text) {
  // Text before the first backslash stays where it is.
  char* first = std::strchr(text, '\\');
  if (first == nullptr)
    return;
  // Positions are wide, as a buffer read from a file may hold more than an int can count.
  std::size_t read = static_cast<std::size_t>(first - text);
  std::size_t write = read;
  while (text[read] != '\0') {
    char c = text[read];
    if (c == '\\') {
      char escaped = text[read + 1];
      if (escaped == '\0')
        break;  // a lone backslash at the end is dropped
      if (escaped == 'n')
        c = '\n';
      else if (escaped == 't')
        c = '\t';
      else
        c = escaped;
      read += 2;
    } else {
      read += 1;
    }
    text[write++] = c;
  }
  text[write] = '\0';
}

bool HasWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text)
    if (IsWhiteSpace(*text))
      return true;
  return false;
}
