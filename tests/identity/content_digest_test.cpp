#include "identity/content_digest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "temp_folder.h"

namespace {

std::string Bytes(std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i != length; ++i)
    bytes += static_cast<char>((i * 131 + 7) & 0xFF);
  return bytes;
}

// Given a piece at a time, the bytes digest as given whole, wherever the pieces part: within
// the 32 bytes a stripe takes, at its bounds, and in the tail.
TEST(ContentDigestTest, PiecesDigestAsTheWhole) {
  for (std::size_t length : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 257u}) {
    const std::string bytes = Bytes(length);
    const ContentDigest whole = DigestOf(bytes.data(), bytes.size());
    EXPECT_EQ(whole.Size, length);
    for (std::size_t first = 0; first <= length; ++first) {
      for (std::size_t second = first; second <= length; second += 5) {
        ContentHasher hasher;
        hasher.Add(bytes.data(), first);
        hasher.Add(bytes.data() + first, second - first);
        hasher.Add(bytes.data() + second, length - second);
        SCOPED_TRACE(std::to_string(length) + " parted at " + std::to_string(first) + " and " +
                     std::to_string(second));
        EXPECT_TRUE(SameContent(hasher.Digest(), whole));
      }
    }
  }
}

// Any one byte changed, in any place, and any length, gives another digest, in both halves.
TEST(ContentDigestTest, EveryByteChangedTellsAnother) {
  std::set<std::string> inputs;
  for (std::size_t length : {1u, 9u, 32u, 40u, 96u}) {
    const std::string bytes = Bytes(length);
    for (std::size_t at = 0; at != length; ++at) {
      for (int bit = 0; bit != 8; ++bit) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
        inputs.insert(changed);
      }
    }
    // Bytes that begin others, and no bytes at all, are others too.
    for (std::size_t cut = 0; cut <= length; ++cut)
      inputs.insert(bytes.substr(0, cut));
  }
  std::set<std::pair<std::uint64_t, std::uint64_t>> highs;
  std::set<std::uint64_t> lows;
  for (const std::string& input : inputs) {
    ContentDigest digest = DigestOf(input.data(), input.size());
    highs.insert({digest.High, digest.Size});
    lows.insert(digest.Low);
  }
  EXPECT_EQ(highs.size(), inputs.size());
  EXPECT_EQ(lows.size(), inputs.size());
}

// A number is its eight bytes, least significant first, whatever the machine's order.
TEST(ContentDigestTest, ANumberIsItsEightBytes) {
  ContentHasher number;
  number.AddNumber(0x0807060504030201ULL);
  const char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(SameContent(number.Digest(), DigestOf(bytes, 8)));
}

class DigestFileTest : public TempFolderTest {};

// A file digests as its bytes, read to the end however long; a file that cannot be opened
// gives none.
TEST_F(DigestFileTest, AFileDigestsAsItsBytes) {
  for (std::size_t length : {std::size_t{0}, std::size_t{5}, (std::size_t{1} << 16) + 3}) {
    const std::string bytes = Bytes(length);
    std::string path = Write("file", bytes);
    for (bool leaving : {false, true}) {
      ContentDigest digest;
      ASSERT_TRUE(DigestFile(path.c_str(), leaving, digest));
      EXPECT_TRUE(SameContent(digest, DigestOf(bytes.data(), bytes.size())));
    }
  }
  ContentDigest none;
  EXPECT_FALSE(DigestFile((folder / "missing").string().c_str(), false, none));
}

}  // namespace
