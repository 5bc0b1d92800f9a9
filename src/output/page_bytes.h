#pragma once

#include <cstddef>

// A page's bytes as they gather before they reach its file: blocks of a fixed size in a list,
// never moved or grown, so that a page gathers in no more memory than its bytes take (and a
// block), and a block can be handed to another thread to be written while the next is filled.

// The bytes of one block: as much as a usual page, so that such a page reaches its file in one
// write; at this size the cost of each call is small beside that of its bytes.
constexpr std::size_t PageBlockBytes = std::size_t{1} << 16;

struct PageBlock {
  PageBlock* Next = nullptr;
  // The bytes held, from the start of Bytes.
  std::size_t Length = 0;
  char Bytes[PageBlockBytes];
};

// A page's blocks, in order. Bytes are added to the last block while it is open; a closed
// block is one that the page's file takes as it stands, in one write (or would take, while the
// page gathers).
struct PageBytes {
  PageBlock* First = nullptr;
  PageBlock* Last = nullptr;
  bool LastOpen = false;
  // The bytes of all the blocks.
  std::size_t Size = 0;
};

// Adds up to `length` bytes to the open block, and to new open blocks after it when it fills,
// each full one closed; gives how many were added, fewer only when no block could be had.
std::size_t AddBytes(PageBytes& page, const char* bytes, std::size_t length);

// Closes the last block: bytes added from now on begin a block of their own.
void CloseLast(PageBytes& page);

// A block with nothing in it, for any use, spare or new; null when no memory is left. The
// caller gives it back.
PageBlock* TakeBlock();

// Takes the first block off `page`; null when it has none. The caller gives it back.
PageBlock* TakeFirst(PageBytes& page);

// Gives back one block, and every block of a page, which is then empty. Never takes memory:
// it may be called when memory has run out.
void GiveBack(PageBlock* block);
void GiveBack(PageBytes& page);

// Gives the blocks kept for later pages back to the system, when memory runs short; false
// when none were kept.
bool ReleaseSpareBlocks();
