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
  int read = 0;
  int write = 0;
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

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool HasWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text)
    if (IsWhiteSpace(*text))
      return true;
  return false;
}
