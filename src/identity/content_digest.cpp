/*
 * Bytes are mixed in stripes of 32, each giving one 64-bit word to each of four lanes, and bytes
 * that do not fill a stripe wait in Held for the next call. Digest folds the lanes, the byte count
 * and the waiting tail into two halves, working on copies, so the hasher can take more bytes
 * afterwards. The functions at the end run one hasher over a buffer or over a file read in pieces.
 */
#include "identity/content_digest.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "system/access_time.h"
#include "system/text_streams.h"

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ULL;

// `by` must lie from 1 to 63, since a shift by 64 is undefined.
inline std::uint64_t Rotate(std::uint64_t x, int by) {
  return (x << by) | (x >> (64 - by));
}

// Bytes as a number, least significant first, whatever the machine's order.
inline std::uint64_t Word(const unsigned char* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i)
    word = (word << 8) | bytes[i];
  return word;
}

inline std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
  lane += word * Prime2;
  lane = Rotate(lane, 31);
  return lane * Prime1;
}

// Spreads every bit of `x` over all the others.
inline std::uint64_t Avalanche(std::uint64_t x, std::uint64_t a, std::uint64_t b) {
  x ^= x >> 33;
  x *= a;
  x ^= x >> 29;
  x *= b;
  x ^= x >> 32;
  return x;
}

}  // namespace

ContentHasher::ContentHasher()
    : Lanes{Prime1 + Prime2, Prime2, 0, 0 - Prime1}, Held{} {}

void ContentHasher::Stripe(const unsigned char* bytes) {
  for (int i = 0; i != 4; ++i)
    Lanes[i] = Round(Lanes[i], Word(bytes + 8 * i));
}

void ContentHasher::Add(const char* text, std::size_t length) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  Count += length;
  // Completes a waiting stripe before any new one: with 20 bytes held and 50 arriving, 12 are
  // taken and mixed, and of the 38 left 32 make a stripe and 6 are held.
  if (HeldCount > 0) {
    std::size_t taken = length < 32 - HeldCount ? length : 32 - HeldCount;
    std::memcpy(Held + HeldCount, bytes, taken);
    HeldCount += taken;
    bytes += taken;
    length -= taken;
    if (HeldCount < 32)
      return;
    Stripe(Held);
    HeldCount = 0;
  }
  // The four lanes go on side by side, a multiply each, so that their chains overlap.
  std::uint64_t a = Lanes[0], b = Lanes[1], c = Lanes[2], d = Lanes[3];
  for (; length >= 32; bytes += 32, length -= 32) {
    a = Round(a, Word(bytes));
    b = Round(b, Word(bytes + 8));
    c = Round(c, Word(bytes + 16));
    d = Round(d, Word(bytes + 24));
  }
  Lanes[0] = a;
  Lanes[1] = b;
  Lanes[2] = c;
  Lanes[3] = d;
  // Fewer than 32 bytes remain and Held has already been used up, so this fits and overwrites
  // nothing still to be mixed. HeldCount thus stays below 32 between calls.
  std::memcpy(Held, bytes, length);
  HeldCount = length;
}

void ContentHasher::AddAsStored(const char* bytes, std::size_t length) {
  if (!TextStreamsStoreCrLf) {
    Add(bytes, length);
    return;
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i != length; ++i) {
    if (bytes[i] != '\n')
      continue;
    Add(bytes + from, i - from);
    Add("\r", 1);
    // The line feed itself is left to begin the next run: "a\nb" goes in as "a", "\r" and "\nb",
    // and counts as 4 bytes.
    from = i;
  }
  Add(bytes + from, length - from);
}

// The bytes go in least significant first, so the digest is the same whatever the machine's order.
void ContentHasher::AddNumber(std::uint64_t number) {
  char bytes[8];
  for (int i = 0; i != 8; ++i)
    bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  Add(bytes, 8);
}

ContentDigest ContentHasher::Digest() const {
  // The tail, a word and then a byte at a time, goes into two sums of the lanes made
  // otherwise, so that the halves are not one number twice.
  std::uint64_t high = Rotate(Lanes[0], 1) + Rotate(Lanes[1], 7) + Rotate(Lanes[2], 12) +
                       Rotate(Lanes[3], 18);
  std::uint64_t low = (Lanes[0] * Prime3) ^ Rotate(Lanes[1] * Prime4, 21) ^
                      Rotate(Lanes[2] * Prime5, 43) ^ Rotate(Lanes[3], 11);
  for (int i = 0; i != 4; ++i) {
    high ^= Round(0, Lanes[i]);
    high = high * Prime1 + Prime4;
  }
  high += Count;
  low ^= Count * Prime2;
  std::size_t at = 0;
  // A tail of 13 bytes goes in as one word and then five single bytes.
  for (; at + 8 <= HeldCount; at += 8) {
    std::uint64_t word = Word(Held + at);
    high ^= Round(0, word);
    high = Rotate(high, 27) * Prime1 + Prime4;
    low = Rotate(low ^ (word * Prime3), 29) * Prime2 + Prime5;
  }
  for (; at < HeldCount; ++at) {
    high ^= Held[at] * Prime5;
    high = Rotate(high, 11) * Prime1;
    // Adding 1 makes a zero byte change `low` here too, where a plain product would be zero.
    low ^= (Held[at] + 1) * Prime1;
    low = Rotate(low, 17) * Prime3;
  }
  ContentDigest digest;
  digest.High = Avalanche(high, Prime2, Prime3);
  digest.Low = Avalanche(low, 0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL);
  digest.Size = Count;
  return digest;
}

ContentDigest DigestOf(const char* bytes, std::size_t length) {
  ContentHasher hasher;
  hasher.Add(bytes, length);
  return hasher.Digest();
}

bool DigestFile(const char* path, bool leaveAccessTime, ContentDigest& digest) {
  std::FILE* file = leaveAccessTime ? OpenLeavingAccessTime(path) : std::fopen(path, "rb");
  if (file == nullptr)
    return false;
  constexpr std::size_t PieceBytes = std::size_t{1} << 16;
  std::unique_ptr<char[]> piece(new char[PieceBytes]);
  ContentHasher hasher;
  bool whole = true;
  for (;;) {
    std::size_t got = std::fread(piece.get(), 1, PieceBytes, file);
    hasher.Add(piece.get(), got);
    // A short read means either the end or an error, which ferror tells apart. A file that is an
    // exact multiple of the piece size takes one more read, of no bytes. On an error `digest`
    // keeps what it held.
    if (got < PieceBytes) {
      whole = std::ferror(file) == 0;
      break;
    }
  }
  std::fclose(file);
  if (whole)
    digest = hasher.Digest();
  return whole;
}
