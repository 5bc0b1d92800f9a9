#include "memory/block_pool.h"

#include <new>

#include "system/huge_pages.h"

constexpr BlockPool::ClassTable BlockPool::Classes = MakeClasses();

void* BlockPool::AllocateSlow(int c) {
  static_assert(Classes.Size[ClassCount - 1] == MaxBlockSize, "the last class is the largest");
  // The head of the list was full. Pages found full leave the list: a released block brings
  // a page back to its front.
  while (Page* page = Avail[c]) {
    if (void* block = TakeFrom(page, c))
      return block;
    Unlink(page);
  }
  Page* page = TakeEmptyPage();
  if (page == nullptr)
    return nullptr;
  std::size_t size = Classes.Size[c];
  page->Free = nullptr;
  page->Fresh = reinterpret_cast<char*>(page) + FirstBlock;
  page->FreshEnd = page->Fresh + (PageSize - FirstBlock) / size * size;
  page->Used = 0;
  page->Class = static_cast<std::uint8_t>(c);
  PushFront(page);
  ++InUse;
  return TakeFrom(page, c);
}

void BlockPool::ReleaseSlow(Page* page) {
  if (page->Used != 0) {
    // A page that was found full has room again.
    PushFront(page);
    return;
  }
  // Its blocks are all back: any class may take the page, its free list forgotten.
  if (page->Listed)
    Unlink(page);
  page->Next = Empty;
  Empty = page;
  --InUse;
}

BlockPool::Page* BlockPool::TakeEmptyPage() {
  if (Page* page = Empty) {
    Empty = page->Next;
    return page;
  }
  if (NextPage == ChunkEnd && !AddChunk())
    return nullptr;
  Page* page = new (NextPage) Page();
  NextPage += PageSize;
  ++Taken;
  return page;
}

bool BlockPool::AddChunk() {
  // Any 2 * ChunkSize bytes hold ChunkSize bytes aligned to ChunkSize; the rest is never
  // touched.
  void* block = std::malloc(2 * ChunkSize);
  if (block == nullptr)
    return false;
  char* start = static_cast<char*>(block);
  start += (ChunkSize - reinterpret_cast<std::uintptr_t>(start) % ChunkSize) % ChunkSize;
  if (!Record(reinterpret_cast<std::uintptr_t>(start), block)) {
    std::free(block);
    return false;
  }
  // A chunk is cut into pages from its start and every page is soon touched: in huge pages, it
  // faults in a few times rather than once every 4 KiB. Aligned to its size, it is whole huge
  // pages.
  static_assert(ChunkSize % HugePageSize == 0, "a chunk is a whole number of huge pages");
  if (ChunkCount > SmallPageChunks)
    AdviseHugePages(start, ChunkSize);
  NextPage = start;
  ChunkEnd = start + ChunkSize;
  return true;
}

bool BlockPool::Record(std::uintptr_t chunk, void* block) {
  if ((ChunkCount + 1) * 2 > SlotMask + 1) {
    // Twice the slots, so that at most half are taken and every search soon meets an empty
    // slot.
    std::size_t count = (SlotMask + 1) * 2;
    auto* grown = static_cast<ChunkSlot*>(std::malloc(count * sizeof(ChunkSlot)));
    if (grown == nullptr)
      return false;
    for (std::size_t i = 0; i < count; ++i)
      grown[i] = ChunkSlot{0, nullptr};
    ChunkSlot* old = Slots;
    std::size_t oldCount = SlotMask + 1;
    Slots = grown;
    SlotMask = count - 1;
    for (std::size_t i = 0; i < oldCount; ++i)
      if (old[i].Address != 0)
        Slots[FreeSlot(old[i].Address)] = old[i];
    if (old != FirstSlots)
      std::free(old);
  }
  Slots[FreeSlot(chunk)] = ChunkSlot{chunk, block};
  ++ChunkCount;
  return true;
}

std::size_t BlockPool::FreeSlot(std::uintptr_t chunk) const {
  std::size_t i = chunk / ChunkSize & SlotMask;
  while (Slots[i].Address != 0)
    i = (i + 1) & SlotMask;
  return i;
}

void BlockPool::PushFront(Page* page) {
  Page*& head = Avail[page->Class];
  page->Prev = nullptr;
  page->Next = head;
  if (head != nullptr)
    head->Prev = page;
  head = page;
  page->Listed = true;
}

void BlockPool::Unlink(Page* page) {
  if (page->Prev != nullptr)
    page->Prev->Next = page->Next;
  else
    Avail[page->Class] = page->Next;
  if (page->Next != nullptr)
    page->Next->Prev = page->Prev;
  page->Listed = false;
}

void BlockPool::ReturnChunks() {
  for (std::size_t i = 0; i <= SlotMask; ++i)
    if (Slots[i].Address != 0)
      std::free(Slots[i].Block);
  if (Slots != FirstSlots)
    std::free(Slots);
  // The pool is trivially destructible: a new one in its place is the pool as constructed.
  new (this) BlockPool();
}
