#include "output/page_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Blocks given back are kept for the next pages, a few, as a usual page needs one; more go back
// to the system, so that a large page leaves no memory held behind it.
constexpr std::size_t KeptBlocks = 16;

struct SpareBlocks {
  PageBlock* First = nullptr;
  std::size_t Count = 0;
};

// Only the thread that builds the pages takes and gives back blocks.
SpareBlocks& Spare() {
  static SpareBlocks spare;
  return spare;
}

}  // namespace

PageBlock* TakeBlock() {
  SpareBlocks& spare = Spare();
  PageBlock* block = spare.First;
  if (block != nullptr) {
    spare.First = block->Next;
    --spare.Count;
  } else {
    block = new (std::nothrow) PageBlock;
    if (block == nullptr)
      return nullptr;
  }
  block->Next = nullptr;
  block->Length = 0;
  return block;
}

namespace {

// Opens a new last block; false when none can be had.
bool OpenBlock(PageBytes& page) {
  PageBlock* block = TakeBlock();
  if (block == nullptr)
    return false;
  if (page.Last != nullptr)
    page.Last->Next = block;
  else
    page.First = block;
  page.Last = block;
  page.LastOpen = true;
  return true;
}

}  // namespace

std::size_t AddBytes(PageBytes& page, const char* bytes, std::size_t length) {
  std::size_t added = 0;
  while (added < length) {
    if (!page.LastOpen || page.Last->Length == PageBlockBytes) {
      page.LastOpen = false;
      if (!OpenBlock(page))
        break;
    }
    PageBlock& block = *page.Last;
    std::size_t piece = std::min(length - added, PageBlockBytes - block.Length);
    std::memcpy(block.Bytes + block.Length, bytes + added, piece);
    block.Length += piece;
    added += piece;
  }
  page.Size += added;
  return added;
}

void CloseLast(PageBytes& page) {
  page.LastOpen = false;
}

PageBlock* TakeFirst(PageBytes& page) {
  PageBlock* block = page.First;
  if (block == nullptr)
    return nullptr;
  page.First = block->Next;
  if (page.First == nullptr) {
    page.Last = nullptr;
    page.LastOpen = false;
  }
  page.Size -= block->Length;
  block->Next = nullptr;
  return block;
}

void GiveBack(PageBlock* block) {
  SpareBlocks& spare = Spare();
  if (spare.Count == KeptBlocks) {
    delete block;
    return;
  }
  block->Next = spare.First;
  spare.First = block;
  ++spare.Count;
}

void GiveBack(PageBytes& page) {
  while (PageBlock* block = TakeFirst(page))
    GiveBack(block);
}

bool ReleaseSpareBlocks() {
  SpareBlocks& spare = Spare();
  if (spare.First == nullptr)
    return false;
  while (PageBlock* block = spare.First) {
    spare.First = block->Next;
    delete block;
  }
  spare.Count = 0;
  return true;
}
