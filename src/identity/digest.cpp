/*
 * Carries a running 64-bit FNV-1a value and a byte count from call to call, so bytes may come in
 * pieces split anywhere.
 */
#include "identity/digest.h"

#include "system/text_streams.h"

namespace {

constexpr std::uint64_t Prime = 1099511628211ULL;

// The xor comes before the multiply, as FNV-1a requires; swapping them would give other values.
inline void AddByte(Digest& digest, unsigned char byte) {
  digest.Value = (digest.Value ^ byte) * Prime;
}

}  // namespace

void DigestBytes(Digest& digest, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i != length; ++i)
    AddByte(digest, static_cast<unsigned char>(bytes[i]));
  digest.Size += length;
}

void DigestPageBytes(Digest& digest, const char* bytes, std::size_t length) {
  if (!TextStreamsStoreCrLf) {
    DigestBytes(digest, bytes, length);
    return;
  }
  for (std::size_t i = 0; i != length; ++i) {
    // Only the added CR is counted here; the line feed is within `length`, added below.
    if (bytes[i] == '\n') {
      AddByte(digest, '\r');
      ++digest.Size;
    }
    AddByte(digest, static_cast<unsigned char>(bytes[i]));
  }
  digest.Size += length;
}
