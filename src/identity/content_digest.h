#pragma once

#include <cstddef>
#include <cstdint>

// A 128-bit digest of a file's bytes, or of any bytes, by which the record of the builds tells
// that what a build rests on or left is as it was: two halves of different constructions over
// four lanes of 64 bits, with the count of bytes beside them, so that no accidental difference
// passes for none. Not proof against anyone who means to forge it, as the page digests are not;
// about 10 GB/s, so that digesting what a build writes costs little beside writing it.
struct ContentDigest {
  std::uint64_t High = 0;
  std::uint64_t Low = 0;
  std::uint64_t Size = 0;
};

// Whether two digests are of the same bytes.
inline bool SameContent(const ContentDigest& a, const ContentDigest& b) {
  return a.High == b.High && a.Low == b.Low && a.Size == b.Size;
}

// Digests bytes given a piece at a time, as they come: the pieces' bounds change nothing.
class ContentHasher {
 public:
  ContentHasher();
  // Adds `length` bytes.
  void Add(const char* bytes, std::size_t length);
  // Adds `length` bytes of a page as its file, a text stream, stores them: on Windows, a line
  // feed as CR LF.
  void AddAsStored(const char* bytes, std::size_t length);
  // Adds a number, as eight bytes.
  void AddNumber(std::uint64_t number);
  // The digest of all that was added.
  ContentDigest Digest() const;

 private:
  void Stripe(const unsigned char* bytes);

  std::uint64_t Lanes[4];
  unsigned char Held[32];
  std::size_t HeldCount = 0;
  std::uint64_t Count = 0;
};

// The digest of `length` bytes.
ContentDigest DigestOf(const char* bytes, std::size_t length);

// Reads the file at `path` to its end and digests it, leaving its time of last access as it was
// where the system allows when `leaveAccessTime` (a page's file, read only to be compared).
// False when it cannot be opened or read to its end.
bool DigestFile(const char* path, bool leaveAccessTime, ContentDigest& digest);
