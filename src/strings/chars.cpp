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

void ReplaceBackSlashValues(char* text) {
  // Text before the first backslash stays where it is; after it, the runs between
  // backslashes move down whole.
  char* read = std::strchr(text, '\\');
  if (read == nullptr)
    return;
  char* write = read;
  for (;;) {
    char escaped = read[1];
    if (escaped == '\0')
      break;  // a lone backslash at the end is dropped
    *write++ = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    read += 2;
    std::size_t run = std::strcspn(read, "\\");
    std::memmove(write, read, run);
    write += run;
    read += run;
    if (*read == '\0')
      break;
  }
  *write = '\0';
}

bool HasWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text)
    if (IsWhiteSpace(*text))
      return true;
  return false;
}
