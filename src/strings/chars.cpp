#include "strings/chars.h"

#include <climits>
#include <cstddef>
#include <cstring>

char _StrBuff[100];

int GetSize(const char* text) {
  std::size_t length = std::strlen(text);
  return length < INT_MAX ? static_cast<int>(length) + 1 : INT_MAX;
}

int CharLength(const char* text) {
  std::size_t length = std::strlen(text);
  return length < INT_MAX ? static_cast<int>(length) : INT_MAX;
}

void JustCopy(char* target, const char* source) {
  std::memcpy(target, source, std::strlen(source) + 1);
}

char* MakeCopy(const char* text) {
  // Sized from the length itself: GetSize stops counting at INT_MAX.
  std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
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

std::size_t DecodeBackSlashes(const char* text, std::size_t length, char* target) {
  // The runs between backslashes are copied whole, each found by one search.
  const char* end = text + length;
  char* write = target;
  for (;;) {
    const char* slash = static_cast<const char*>(std::memchr(text, '\\', end - text));
    const char* runEnd = slash != nullptr ? slash : end;
    std::memcpy(write, text, runEnd - text);
    write += runEnd - text;
    if (slash == nullptr || slash + 1 == end)
      break;  // the end, or a lone backslash at the end, which is dropped
    char escaped = slash[1];
    *write++ = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    text = slash + 2;
  }
  return static_cast<std::size_t>(write - target);
}

std::size_t EscapedLength(const char* text, std::size_t length) {
  std::size_t escaped = length;
  for (const char* end = text + length; text != end; ++text)
    escaped += EscapedSize(*text) - 1;
  return escaped;
}

std::size_t EscapeInto(char* target, std::size_t room, const char*& from, const char* end) {
  std::size_t written = 0;
  for (; from != end; ++from) {
    char c = *from;
    if (EscapedSize(c) == 1) {
      if (written == room)
        break;
      target[written++] = c;
      continue;
    }
    if (room - written < 2)
      break;
    target[written++] = '\\';
    target[written++] = c == '\t' ? 't' : c == '\n' ? 'n' : c;
  }
  return written;
}

bool HasWhiteSpace(const char* text) {
  for (; *text != '\0'; ++text)
    if (IsWhiteSpace(*text))
      return true;
  return false;
}
