#include "memory/block_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

// A pool that gives its chunks back when the test ends.
struct ScopedPool {
  BlockPool Pool;
  ~ScopedPool() { Pool.ReturnChunks(); }
};

constexpr std::size_t Largest = BlockPool::MaxBlockSize;

std::uintptr_t AddressOf(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block);
}

std::uintptr_t PageOf(const void* block) {
  return AddressOf(block) & ~(BlockPool::PageSize - 1);
}

// The bytes a request may use: its whole block when a class serves it.
std::size_t Usable(std::size_t size) {
  std::size_t block = BlockPool::BlockSize(size);
  return block != 0 ? block : size;
}

// A block handed out, and the pattern written into all of it.
struct LiveBlock {
  unsigned char* Bytes;
  std::size_t Size;
  unsigned Seed;
};

// Differs from block to block and along a block, so that blocks that overlap show it.
unsigned char PatternByte(unsigned seed, std::size_t i) {
  return static_cast<unsigned char>(seed * 167u + i * 31u + (i >> 8) + 1u);
}

LiveBlock AllocateFilled(BlockPool& pool, std::size_t size, unsigned seed) {
  LiveBlock block{static_cast<unsigned char*>(pool.Allocate(size)), Usable(size), seed};
  if (block.Bytes != nullptr)
    for (std::size_t i = 0; i < block.Size; ++i)
      block.Bytes[i] = PatternByte(seed, i);
  return block;
}

bool Intact(const LiveBlock& block) {
  for (std::size_t i = 0; i < block.Size; ++i)
    if (block.Bytes[i] != PatternByte(block.Seed, i))
      return false;
  return true;
}

TEST(BlockPool, ClassesFitTheirRequestsClosely) {
  struct Case {
    std::size_t request;
    std::size_t block;
  };
  const Case cases[] = {
      {0, 8},      {1, 8},      {8, 8},      {9, 16},     {16, 16},     {17, 32},
      {24, 32},    {40, 48},    {48, 48},    {120, 128},  {127, 128},   {128, 128},
      {129, 144},  {144, 144},  {145, 160},  {256, 256},  {257, 288},   {511, 512},
      {513, 576},  {1000, 1024}, {1024, 1024}, {1025, 0}, {4096, 0},    {std::size_t{1} << 40, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlockPool::BlockSize(c.request), c.block) << "request " << c.request;

  std::size_t previous = 0;
  for (std::size_t size = 0; size <= Largest; ++size) {
    SCOPED_TRACE(size);
    std::size_t block = BlockPool::BlockSize(size);
    std::size_t request = size == 0 ? 1 : size;
    ASSERT_GE(block, request);
    // 8 bytes, or a multiple of 16, so that blocks from a 16-aligned start stay 16-aligned.
    ASSERT_TRUE(block == 8 || block % 16 == 0) << block;
    // Beyond rounding to 16 bytes, a block exceeds its request by at most an eighth.
    ASSERT_LE(block, (request + 15) / 16 * 16 + request / 8);
    ASSERT_GE(block, previous);
    previous = block;
  }
}

TEST(BlockPool, EveryBlockHoldsItsWholeSizeWithoutTouchingOthers) {
  ScopedPool scoped;
  BlockPool& pool = scoped.Pool;
  std::vector<LiveBlock> live;
  unsigned seed = 0;
  for (int round = 0; round < 3; ++round)
    for (std::size_t size = 0; size <= Largest + 64; ++size) {
      live.push_back(AllocateFilled(pool, size, ++seed));
      ASSERT_NE(live.back().Bytes, nullptr) << "size " << size;
    }
  // Every other block back, then the same sizes again, which reuse the released blocks.
  for (std::size_t i = 0; i < live.size(); i += 2) {
    ASSERT_TRUE(Intact(live[i])) << "size " << live[i].Size;
    pool.Release(live[i].Bytes);
    live[i] = LiveBlock{nullptr, 0, 0};
  }
  for (std::size_t i = 0; i < live.size(); i += 2) {
    live[i] = AllocateFilled(pool, i / 2 % (Largest + 65), ++seed);
    ASSERT_NE(live[i].Bytes, nullptr);
  }
  for (const LiveBlock& block : live)
    EXPECT_TRUE(Intact(block)) << "size " << block.Size;
  std::set<unsigned char*> distinct;
  for (const LiveBlock& block : live)
    distinct.insert(block.Bytes);
  EXPECT_EQ(distinct.size(), live.size());
  for (const LiveBlock& block : live)
    pool.Release(block.Bytes);
  EXPECT_EQ(pool.PagesInUse(), 0u);
}

TEST(BlockPool, BlocksAreAlignedForWhatFitsThem) {
  ScopedPool scoped;
  BlockPool& pool = scoped.Pool;
  std::vector<void*> live;
  for (std::size_t size = 0; size <= Largest + 64; ++size) {
    SCOPED_TRACE(size);
    std::size_t block = BlockPool::BlockSize(size);
    // 16 for every block of 16 bytes or more, and for std::malloc; 8 for the smallest class.
    std::size_t classAlignment = block == 0 || block >= 16 ? 16 : 8;
    // What a compiler takes for granted of a new object of `size` bytes: the largest power of
    // two not above its size, at most 16 (clang does, for 24 bytes as for 32).
    std::size_t objectAlignment = 1;
    while (objectAlignment < 16 && objectAlignment * 2 <= size)
      objectAlignment *= 2;
    // Several blocks of the size, so that several places in a page are seen.
    for (int i = 0; i < 5; ++i) {
      void* p = pool.Allocate(size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(AddressOf(p) % classAlignment, 0u);
      EXPECT_EQ(AddressOf(p) % objectAlignment, 0u);
      live.push_back(p);
    }
  }
  for (void* p : live)
    pool.Release(p);
}

TEST(BlockPool, ZeroBytesGetDistinctBlocks) {
  ScopedPool scoped;
  BlockPool& pool = scoped.Pool;
  std::set<void*> blocks;
  for (int i = 0; i < 5000; ++i) {
    void* p = pool.Allocate(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(blocks.insert(p).second);
  }
  for (void* p : blocks)
    pool.Release(p);
  EXPECT_EQ(pool.PagesInUse(), 0u);
}

TEST(BlockPool, AReleasedBlockServesTheNextRequestOfItsClass) {
  struct Case {
    std::size_t released;
    std::size_t requested;  // of the same class
  };
  const Case cases[] = {{0, 8}, {1, 8}, {8, 3}, {17, 24}, {48, 48}, {100, 97},
                        {129, 144}, {600, 640}, {1024, 1017}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.released);
    ScopedPool scoped;
    BlockPool& pool = scoped.Pool;
    // Blocks on either side, so that the page has fresh room and live neighbours.
    std::vector<void*> others;
    for (int i = 0; i < 10; ++i)
      others.push_back(pool.Allocate(c.released));
    void* block = pool.Allocate(c.released);
    for (int i = 0; i < 10; ++i)
      others.push_back(pool.Allocate(c.requested));
    pool.Release(block);
    void* again = pool.Allocate(c.requested);
    EXPECT_EQ(again, block);
    pool.Release(again);
    for (void* p : others)
      pool.Release(p);
  }
}

TEST(BlockPool, AnEmptiedPageServesAnotherClass) {
  struct Case {
    std::size_t first;
    std::size_t then;
  };
  const Case cases[] = {{8, 1024}, {1024, 8}, {48, 16}, {200, 40}, {24, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    ScopedPool scoped;
    BlockPool& pool = scoped.Pool;
    // Blocks of the first class until they take three pages.
    std::vector<void*> blocks;
    while (pool.PagesInUse() < 3)
      blocks.push_back(pool.Allocate(c.first));
    std::set<std::uintptr_t> pages;
    for (void* p : blocks)
      pages.insert(PageOf(p));
    EXPECT_EQ(pages.size(), 3u);
    EXPECT_EQ(pool.PagesTaken(), 3u);
    for (void* p : blocks)
      pool.Release(p);
    EXPECT_EQ(pool.PagesInUse(), 0u);
    EXPECT_EQ(pool.PagesTaken(), 3u);
    // Blocks of the other class fill the same pages before a new one is cut.
    std::vector<void*> others;
    while (pool.PagesInUse() < 4) {
      others.push_back(pool.Allocate(c.then));
      if (pool.PagesInUse() <= 3) {
        EXPECT_EQ(pages.count(PageOf(others.back())), 1u);
        EXPECT_EQ(pool.PagesTaken(), 3u);
      }
    }
    EXPECT_EQ(pages.count(PageOf(others.back())), 0u);
    EXPECT_EQ(pool.PagesTaken(), 4u);
    for (void* p : others)
      pool.Release(p);
    EXPECT_EQ(pool.PagesInUse(), 0u);
  }
}

TEST(BlockPool, LargeBlocksComeFromMallocAndGoBackToIt) {
  ScopedPool scoped;
  BlockPool& pool = scoped.Pool;
  std::vector<LiveBlock> small;
  for (unsigned i = 0; i < 100; ++i)
    small.push_back(AllocateFilled(pool, i * 11 % Largest, i));
  const std::size_t inUse = pool.PagesInUse();
  const std::size_t taken = pool.PagesTaken();
  const std::size_t sizes[] = {Largest + 1, Largest + 8, 4096, 65536, std::size_t{1} << 20,
                               BlockPool::ChunkSize, 3 * BlockPool::ChunkSize};
  std::vector<LiveBlock> large;
  unsigned seed = 1000;
  for (std::size_t size : sizes) {
    large.push_back(AllocateFilled(pool, size, ++seed));
    ASSERT_NE(large.back().Bytes, nullptr);
    EXPECT_EQ(large.back().Size, size);
    EXPECT_EQ(AddressOf(large.back().Bytes) % alignof(std::max_align_t), 0u);
  }
  EXPECT_EQ(pool.PagesInUse(), inUse);
  EXPECT_EQ(pool.PagesTaken(), taken);
  for (const LiveBlock& block : large) {
    EXPECT_TRUE(Intact(block)) << "size " << block.Size;
    pool.Release(block.Bytes);
  }
  pool.Release(nullptr);
  EXPECT_EQ(pool.PagesInUse(), inUse);
  EXPECT_EQ(pool.PagesTaken(), taken);
  for (const LiveBlock& block : small) {
    EXPECT_TRUE(Intact(block));
    pool.Release(block.Bytes);
  }
  EXPECT_EQ(pool.PagesInUse(), 0u);
}

// Rounds of the same mixture of mostly small requests, with blocks released along the way and
// all released at the end of each round, beside blocks that live through every round.
TEST(BlockPool, PagesComeBackAfterEachRoundAndNeverGrow) {
  ScopedPool scoped;
  BlockPool& pool = scoped.Pool;
  std::vector<LiveBlock> lasting;
  for (unsigned i = 0; i < 300; ++i)
    lasting.push_back(AllocateFilled(pool, i * 7 % 300, i));
  const std::size_t start = pool.PagesInUse();
  std::size_t firstTaken = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::mt19937 random(2024);
    std::vector<LiveBlock> live;
    for (unsigned step = 0; step < 60000; ++step) {
      if (!live.empty() && random() % 3 == 0) {
        std::size_t i = random() % live.size();
        ASSERT_TRUE(Intact(live[i]));
        pool.Release(live[i].Bytes);
        live[i] = live.back();
        live.pop_back();
      } else {
        std::size_t size = random() % 8 == 0 ? random() % (Largest + 200) : random() % 80;
        live.push_back(AllocateFilled(pool, size, step));
        ASSERT_NE(live.back().Bytes, nullptr);
      }
    }
    EXPECT_GT(pool.PagesInUse(), start);
    for (const LiveBlock& block : live) {
      ASSERT_TRUE(Intact(block));
      pool.Release(block.Bytes);
    }
    EXPECT_EQ(pool.PagesInUse(), start);
    if (round == 0)
      firstTaken = pool.PagesTaken();
    EXPECT_EQ(pool.PagesTaken(), firstTaken);
  }
  for (const LiveBlock& block : lasting) {
    EXPECT_TRUE(Intact(block));
    pool.Release(block.Bytes);
  }
  EXPECT_EQ(pool.PagesInUse(), 0u);
}

// Chunks enough that the table of chunks outgrows its first slots, and chunk counts that would
// fill a table of 16 or 32 slots to the last: a block that is not the pool's is looked for in
// the table too, and only an empty slot ends the search.
TEST(BlockPool, BlocksOfManyChunksAreAllTakenBack) {
  const std::size_t pagesPerChunk = BlockPool::ChunkSize / BlockPool::PageSize;
  struct Case {
    std::size_t pages;
    // The size of every other block, the rest being of the largest class.
    std::size_t otherSize;
  };
  const Case cases[] = {
      {10 * pagesPerChunk + 1, 40},
      {16 * pagesPerChunk, Largest},
      {32 * pagesPerChunk, Largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    ScopedPool scoped;
    BlockPool& pool = scoped.Pool;
    std::vector<void*> blocks;
    while (pool.PagesTaken() < c.pages) {
      blocks.push_back(pool.Allocate(blocks.size() % 2 == 0 ? Largest : c.otherSize));
      ASSERT_NE(blocks.back(), nullptr);
    }
    // Blocks from std::malloc, each released while every chunk is in the table.
    for (std::size_t size : {std::size_t{4096}, Largest + 1, BlockPool::ChunkSize}) {
      LiveBlock large = AllocateFilled(pool, size, 5);
      ASSERT_NE(large.Bytes, nullptr);
      EXPECT_TRUE(Intact(large));
      pool.Release(large.Bytes);
    }
    EXPECT_EQ(pool.PagesTaken(), c.pages);
    // Released from the last to the first, so that the newest chunk is not the only one seen.
    for (std::size_t i = blocks.size(); i-- > 0;)
      pool.Release(blocks[i]);
    EXPECT_EQ(pool.PagesInUse(), 0u);
  }
}

TEST(BlockPool, ReturnChunksStartsThePoolAnew) {
  BlockPool pool;
  for (int i = 0; i < 100000; ++i)
    ASSERT_NE(pool.Allocate(i % 800), nullptr);
  EXPECT_GT(pool.PagesTaken(), 8 * BlockPool::ChunkSize / BlockPool::PageSize);
  pool.ReturnChunks();
  EXPECT_EQ(pool.PagesInUse(), 0u);
  EXPECT_EQ(pool.PagesTaken(), 0u);
  LiveBlock block = AllocateFilled(pool, 40, 7);
  ASSERT_NE(block.Bytes, nullptr);
  EXPECT_TRUE(Intact(block));
  EXPECT_EQ(pool.PagesTaken(), 1u);
  pool.ReturnChunks();
}

}  // namespace
