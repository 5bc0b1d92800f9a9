// On Linux the advice reaches the kernel: /proc/self/smaps marks each mapping that was advised
// to take huge pages with the flag "hg".
#include "system/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memory/block_pool.h"

namespace {

const std::size_t H = HugePageSize;

bool KernelHasHugePages() {
  return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}

// The flags of the mapping that holds `address`, as /proc/self/smaps lists them, each followed
// by a blank; empty when no mapping holds it.
std::string FlagsAt(const void* address) {
  auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream words(line);
    // A mapping starts with its range in hexadecimal, its fields with a name and a colon.
    if (words >> std::hex >> start >> dash >> end && dash == '-' &&
        line.find(':') > line.find(' ')) {
      inside = start <= wanted && wanted < end;
    } else if (inside && line.compare(0, 8, "VmFlags:") == 0) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

bool AdvisedAt(const void* address) {
  return FlagsAt(address).find(" hg ") != std::string::npos;
}

// A fresh mapping of `count` huge pages from an address aligned to them, that no advice has
// reached yet.
struct FreshMapping {
  explicit FreshMapping(std::size_t count) : Size((count + 1) * H) {
    void* block = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Start = block == MAP_FAILED ? nullptr : static_cast<char*>(block);
    if (Start != nullptr)
      Bytes = Start + (H - reinterpret_cast<std::uintptr_t>(Start) % H) % H;
  }
  ~FreshMapping() {
    if (Start != nullptr)
      munmap(Start, Size);
  }
  FreshMapping(const FreshMapping&) = delete;
  FreshMapping& operator=(const FreshMapping&) = delete;
  std::size_t Size;
  char* Start = nullptr;
  char* Bytes = nullptr;
};

TEST(HugePagesLinux, OnlyTheWholeHugePagesOfTheRangeAreAdvised) {
  if (!KernelHasHugePages())
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  struct Case {
    std::size_t offset;
    std::size_t size;
    // Which of the four huge pages from the aligned start are advised, one letter each.
    const char* advised;
  };
  const Case cases[] = {
      {0, 4 * H, "1111"},     {1, 4 * H - 1, "0111"},       {0, 4 * H - 1, "1110"},
      {H / 2, 2 * H, "0100"}, {H - 4096, H + 8192, "0100"}, {2 * H, H, "0010"},
      {4096, H, "0000"},      {0, H - 1, "0000"},           {0, 0, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.size);
    FreshMapping mapping(4);
    ASSERT_NE(mapping.Bytes, nullptr);
    AdviseHugePages(mapping.Bytes + c.offset, c.size);
    std::string advised;
    for (std::size_t page = 0; page < 4; ++page)
      advised += AdvisedAt(mapping.Bytes + page * H + H / 2) ? '1' : '0';
    EXPECT_EQ(advised, c.advised);
  }
}

// The block pool asks for huge pages for each chunk it takes past its first few, and only for
// it.
TEST(HugePagesLinux, TheBlockPoolAsksForItsChunksPastTheFirst) {
  if (!KernelHasHugePages())
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  BlockPool pool;
  const std::size_t chunks = BlockPool::SmallPageChunks + 2;
  std::vector<void*> blocks;
  while (pool.PagesTaken() < chunks * (BlockPool::ChunkSize / BlockPool::PageSize))
    blocks.push_back(pool.Allocate(BlockPool::MaxBlockSize));
  std::vector<std::uintptr_t> starts;
  for (void* block : blocks) {
    auto chunk = reinterpret_cast<std::uintptr_t>(block) & ~(BlockPool::ChunkSize - 1);
    if (starts.empty() || starts.back() != chunk)
      starts.push_back(chunk);
  }
  ASSERT_EQ(starts.size(), chunks);
  for (std::size_t i = 0; i < chunks; ++i) {
    const char* start = reinterpret_cast<const char*>(starts[i]);
    bool advised = i >= BlockPool::SmallPageChunks;
    EXPECT_EQ(AdvisedAt(start), advised) << "chunk " << i;
    EXPECT_EQ(AdvisedAt(start + BlockPool::ChunkSize - 1), advised) << "chunk " << i;
  }
  void* large = pool.Allocate(3 * BlockPool::ChunkSize);
  ASSERT_NE(large, nullptr);
  EXPECT_FALSE(AdvisedAt(static_cast<char*>(large) + BlockPool::ChunkSize));
  pool.Release(large);
  for (void* block : blocks)
    pool.Release(block);
  pool.ReturnChunks();
}

}  // namespace
