#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Hands out small blocks of memory for a program that makes very many of them on one thread
// (no locks). A request of up to MaxBlockSize bytes gets a block of its size class; a larger
// one goes to std::malloc.
//
// Memory comes from std::malloc in chunks aligned to their size, in huge pages where the
// system gives them, and cut into pages. A page serves one class at a time: it hands out
// blocks never used before by bumping a pointer, takes released blocks back on a free list of
// its own, and counts its blocks in use. When that count falls to zero the page joins a list
// of empty pages, which every class takes from before it cuts a new page. A block finds its
// page from its address, and its chunk in a small table.
//
// Classes are 8 bytes, then steps of 16 up to 128, then eight steps per doubling. Every block
// of 16 bytes or more is 16-aligned, as operator new promises and compilers assume (clang
// clears a new object of 24 bytes with aligned 16-byte stores); a block of 8 bytes is
// 8-aligned, all that an object of its size can need.
//
// The pool is constant-initialised and trivially destructible, so a global pool serves
// allocations before main and after it. It never gives memory back by itself; ReturnChunks
// does, for a pool that does not live as long as the program.
class BlockPool {
 public:
  // The largest request served from a class. Larger blocks are rare (long texts, the pointer
  // arrays of nodes with hundreds of members, stream buffers) and std::malloc serves them
  // well; a page still holds 63 blocks of the largest class.
  static constexpr std::size_t MaxBlockSize = 1024;
  // A page is large enough that opening one is rare and its header (one cache line) costs
  // 0.1%, and small enough that a class used for a few blocks only holds little memory.
  static constexpr std::size_t PageSize = std::size_t{64} << 10;
  // A chunk is large enough that std::malloc is asked rarely and that the table of chunks
  // stays small (a gigabyte is 256 chunks); the part of a chunk never cut into pages is
  // never touched, and costs no memory where the system hands out pages on first use. In
  // huge pages, which the pool asks for, it costs at most the rest of the one last touched.
  static constexpr std::size_t ChunkSize = std::size_t{4} << 20;
  // The first chunks stay in small pages: a run whose trees fit in them (a site of a thousand
  // pages) takes only the memory it touches, where the unused rest of a huge page would add a
  // quarter to it. Past them, a huge page's rest is a few percent, and the faults saved count.
  static constexpr std::size_t SmallPageChunks = 2;

  constexpr BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of at least `size` bytes (a distinct one for 0), or null when no memory is left.
  void* Allocate(std::size_t size);
  // Takes back a block that Allocate gave; nothing for null.
  void Release(void* block);

  // The size of the block that a request of `size` bytes gets from its class, or 0 when the
  // request goes to std::malloc.
  static std::size_t BlockSize(std::size_t size) {
    return size > MaxBlockSize ? 0 : Classes.Size[Classes.OfRequest[(size + 7) / 8]];
  }

  // Pages serving a class, that is holding at least one block or about to.
  std::size_t PagesInUse() const { return InUse; }
  // Pages cut from chunks so far, in use or empty.
  std::size_t PagesTaken() const { return Taken; }

  // Gives every chunk back to std::free, and the pool starts anew; every block it handed out
  // becomes invalid, blocks from std::malloc stay valid.
  void ReturnChunks();

 private:
  // The header at the start of each page.
  struct Page {
    // Released blocks, each holding the address of the next.
    void* Free;
    // The first block never handed out, and the end of the last whole block.
    char* Fresh;
    char* FreshEnd;
    // Neighbours in the list of its class, or the next in the list of empty pages.
    Page* Next;
    Page* Prev;
    // Blocks handed out and not released.
    std::uint32_t Used;
    std::uint8_t Class;
    // Whether the page is in its class's list; a page found full leaves it.
    bool Listed;
  };
  // Blocks start after the header, 16-aligned like the page.
  static constexpr std::size_t FirstBlock = (sizeof(Page) + 15) / 16 * 16;

  // 8 bytes, 8 classes in steps of 16 up to 128, then 8 a doubling up to 1024 (MakeClasses).
  static constexpr int ClassCount = 33;
  struct ClassTable {
    // Block size of each class.
    std::uint16_t Size[ClassCount];
    // The class of each request size rounded up to 8 bytes, by that size / 8.
    std::uint8_t OfRequest[MaxBlockSize / 8 + 1];
  };
  // Defined in block_pool.cpp, where a count out of step with the sizes fails to compile.
  static const ClassTable Classes;
  static constexpr ClassTable MakeClasses() {
    ClassTable table{};
    std::size_t size = 8;
    for (int c = 0; c < ClassCount; ++c) {
      table.Size[c] = static_cast<std::uint16_t>(size);
      // Steps of 16 bytes up to 128, then an eighth of the power of two below, so that no
      // block exceeds its request by more than an eighth beyond rounding to 16 bytes, and
      // every power of two is a class. Sizes that are multiples of 16, from a 16-aligned
      // first block, keep every block 16-aligned.
      std::size_t step = size < 16 ? 8 : 16;
      while (step * 16 <= size)
        step *= 2;
      size += step;
    }
    for (std::size_t units = 0, c = 0; units <= MaxBlockSize / 8; ++units) {
      while (table.Size[c] < units * 8)
        ++c;
      table.OfRequest[units] = static_cast<std::uint8_t>(c);
    }
    return table;
  }

  // A chunk that the pool took, by its aligned address, with the block std::malloc gave.
  struct ChunkSlot {
    std::uintptr_t Address;
    void* Block;
  };
  // Slots in the table inside the pool, enough for 32 MiB of chunks without another table.
  static constexpr std::size_t FirstSlotCount = 16;

  // Pages of each class that may have room, the one blocks are taken from first.
  Page* Avail[ClassCount] = {};
  // Pages with no block in use, last emptied first.
  Page* Empty = nullptr;
  // The pages of the newest chunk not cut yet.
  char* NextPage = nullptr;
  char* ChunkEnd = nullptr;
  std::size_t InUse = 0;
  std::size_t Taken = 0;
  // The chunks, an open-addressing hash set of at most half its slots, and the slots that it
  // starts in.
  ChunkSlot* Slots = FirstSlots;
  // The count of slots less one, a power of two less one.
  std::size_t SlotMask = FirstSlotCount - 1;
  std::size_t ChunkCount = 0;
  ChunkSlot FirstSlots[FirstSlotCount] = {};

  static void* NextFree(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
  }
  static void SetNextFree(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

  // A block of `page`, released or fresh, or null when the page is full.
  static void* TakeFrom(Page* page, int c) {
    void* block = page->Free;
    if (block != nullptr) {
      page->Free = NextFree(block);
    } else if (page->Fresh != page->FreshEnd) {
      block = page->Fresh;
      page->Fresh += Classes.Size[c];
    } else {
      return nullptr;
    }
    ++page->Used;
    return block;
  }

  // Whether the chunk at `chunk`, an address rounded down to ChunkSize and not 0, is one of
  // the pool's. Chunks mostly lie side by side, so their numbers modulo the count of slots
  // seldom meet.
  bool Owns(std::uintptr_t chunk) const {
    for (std::size_t i = chunk / ChunkSize & SlotMask;; i = (i + 1) & SlotMask) {
      if (Slots[i].Address == chunk)
        return true;
      if (Slots[i].Address == 0)
        return false;
    }
  }

  void* AllocateSlow(int c);
  void ReleaseSlow(Page* page);
  Page* TakeEmptyPage();
  bool AddChunk();
  bool Record(std::uintptr_t chunk, void* block);
  // The first empty slot from where `chunk` is looked for.
  std::size_t FreeSlot(std::uintptr_t chunk) const;
  void PushFront(Page* page);
  void Unlink(Page* page);
};

inline void* BlockPool::Allocate(std::size_t size) {
  if (size > MaxBlockSize)
    return std::malloc(size);
  int c = Classes.OfRequest[(size + 7) / 8];
  if (Page* page = Avail[c])
    if (void* block = TakeFrom(page, c))
      return block;
  return AllocateSlow(c);
}

inline void BlockPool::Release(void* block) {
  auto address = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t chunk = address & ~(ChunkSize - 1);
  // Null, and any address below ChunkSize, lie in chunk 0, which is never the pool's.
  if (chunk == 0 || !Owns(chunk)) {
    std::free(block);
    return;
  }
  Page* page = reinterpret_cast<Page*>(address & ~(PageSize - 1));
  SetNextFree(block, page->Free);
  page->Free = block;
  if (--page->Used == 0 || !page->Listed)
    ReleaseSlow(page);
}
