#include "system/huge_pages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Memory of `count` huge pages from an address aligned to them, for ranges placed exactly.
struct AlignedBuffer {
  explicit AlignedBuffer(std::size_t count)
      : Block(static_cast<unsigned char*>(std::malloc((count + 1) * HugePageSize))),
        Size(count * HugePageSize) {
    auto address = reinterpret_cast<std::uintptr_t>(Block.get());
    Bytes = Block.get() + (HugePageSize - address % HugePageSize) % HugePageSize;
  }
  struct Free {
    void operator()(unsigned char* block) const { std::free(block); }
  };
  std::unique_ptr<unsigned char, Free> Block;
  std::size_t Size;
  unsigned char* Bytes = nullptr;
};

unsigned char PatternByte(std::size_t i) {
  return static_cast<unsigned char>(i * 131 + (i >> 12) + 7);
}

// Advice is no more than advice: whatever range it is given, the program sees the same bytes
// and the same errno after it, on every system.
TEST(HugePages, AdviceLeavesTheBytesAndErrnoAsTheyWere) {
  const std::size_t H = HugePageSize;
  struct Case {
    std::size_t offset;
    std::size_t size;
  };
  const Case cases[] = {
      {0, 0},     {1, 100},       {0, H - 1},           {0, H},     {4096, 2 * H},
      {1, 3 * H}, {H / 2, 2 * H}, {H - 4096, H + 8192}, {0, 4 * H},
  };
  AlignedBuffer buffer(4);
  ASSERT_NE(buffer.Block, nullptr);
  for (std::size_t i = 0; i < buffer.Size; ++i)
    buffer.Bytes[i] = PatternByte(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.size);
    errno = EDOM;
    AdviseHugePages(buffer.Bytes + c.offset, c.size);
    EXPECT_EQ(errno, EDOM);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < buffer.Size; ++i)
      changed += buffer.Bytes[i] != PatternByte(i);
    EXPECT_EQ(changed, 0u);
  }
  errno = ERANGE;
  AdviseHugePages(nullptr, 0);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
