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
  // backslashes move down whole. The end is found once, so that each search stops at the next
  // backslash rather than looking on to the end.
  char* end = text + std::strlen(text);
  char* read = static_cast<char*>(std::memchr(text, '\\', end - text));
  if (read == nullptr)
    return;
  char* write = read;
  while (read != end) {
    char escaped = read[1];
    if (escaped == '\0')
      break;  // a lone backslash at the end is dropped
    *write++ = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    read += 2;
    char* next = static_cast<char*>(std::memchr(read, '\\', end - read));
    if (next == nullptr)
      next = end;
    std::memmove(write, read, next - read);
    write += next - read;
    read = next;
  }
  *write = '\0';
}

bool HasWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text)
    if (IsWhiteSpace(*text))
      return true;
  return false;
}
