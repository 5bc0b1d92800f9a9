#include "site/page_output.h"

#include <algorithm>
#include <cstring>

#include "markup/file_bytes.h"
#include "site/build.h"

namespace {

struct Gathered {
  static constexpr std::size_t Size = GatheredPageBytes;
  char Bytes[Size];
  std::size_t Length = 0;
};

Gathered& Pending() {
  static Gathered pending;
  return pending;
}

void Put(const char* bytes, std::size_t length) {
  std::streamsize left = static_cast<std::streamsize>(length);
  while (left > 0) {
    std::streamsize piece = std::min(left, LargestStreamCall);
    if (CurOut.rdbuf()->sputn(bytes, piece) != piece) {
      CurOut.setstate(std::ios::badbit);
      return;
    }
    bytes += piece;
    left -= piece;
  }
}

}  // namespace

void WriteToPage(const char* bytes, std::size_t length) {
  Gathered& pending = Pending();
  if (length > Gathered::Size - pending.Length) {
    FlushPage();
    if (length > Gathered::Size / 2) {
      Put(bytes, length);
      return;
    }
  }
  std::memcpy(pending.Bytes + pending.Length, bytes, length);
  pending.Length += length;
}

void WriteBlockToPage(const char* bytes, std::size_t length) {
  FlushPage();
  Put(bytes, length);
}

void FlushPage() {
  Gathered& pending = Pending();
  if (pending.Length == 0)
    return;
  Put(pending.Bytes, pending.Length);
  pending.Length = 0;
}
