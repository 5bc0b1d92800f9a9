#include "site/page_output.h"

#include <algorithm>

#include "markup/file_bytes.h"
#include "site/build.h"

void WriteToPage(const char* bytes, std::size_t length) {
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
