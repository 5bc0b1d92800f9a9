#include "site/page_output.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "markup/file_bytes.h"
#include "site/include_cache.h"
#include "system/file_status.h"
#include "system/page_file.h"
#include "system/text_streams.h"

namespace {

// How a page's bytes reach its file.
enum class PageMode {
  // Not written at all: its bytes go nowhere.
  Dropped,
  // Written as it goes into its file, a block at a time.
  Streamed,
  // Gathered whole, to reach its file when the page ends.
  Gathered,
};

// A page begun and not ended yet.
struct BegunPage {
  std::string Path;
  FileIdentity Identity;
  PageMode Mode = PageMode::Dropped;
  // Written as it goes, only its open block: the blocks closed have gone to the file.
  PageBytes Bytes;
  // Its file, while it is written as it goes.
  PageFile File;
  // A write failed, or its file did not open: nothing more reaches the file.
  bool Failed = false;
  // An include spoiled it partway: the rest still reaches the file, but the page is not what
  // was asked.
  bool Spoiled = false;
};

struct Pages {
  bool KeepUnchanged = false;
  // The pages begun, outermost first; the first Depth of them are open. Kept for the next
  // page at the same depth, and on the heap, so that pages nested in pages keep a small stack
  // frame.
  std::vector<std::unique_ptr<BegunPage>> Begun;
  std::size_t Depth = 0;
};

// Only the thread that builds the pages uses them.
Pages& ThePages() {
  static Pages pages;
  return pages;
}

BegunPage* Current() {
  Pages& pages = ThePages();
  return pages.Depth == 0 ? nullptr : pages.Begun[pages.Depth - 1].get();
}

// Writes `bytes` into the file of `page`, written as it goes; once a write failed, nothing
// more reaches it.
void Put(BegunPage& page, const char* bytes, std::size_t length) {
  if (!page.Failed && !WritePageFile(page.File, bytes, length))
    page.Failed = true;
}

// Opens the page's file, created or emptied. Nothing buffers it: the blocks given to it are
// what reaches the file, each in one write, when it is given.
void OpenStream(BegunPage& page) {
  if (!OpenPageFile(page.Path.c_str(), page.File))
    page.Failed = true;
}

// The page's open block is done with: written as it stands when the page is written as it
// goes (and made empty to take the next), kept as it stands when it gathers.
void CloseOpenBlock(BegunPage& page) {
  PageBytes& bytes = page.Bytes;
  if (!bytes.LastOpen)
    return;
  if (page.Mode == PageMode::Streamed) {
    PageBlock& block = *bytes.Last;
    Put(page, block.Bytes, block.Length);
    bytes.Size -= block.Length;
    block.Length = 0;
  } else {
    CloseLast(bytes);
  }
}

// The page, gathered so far, is written as it goes from here: what it closed goes to its
// file now, as it would have when each closed.
void StreamFromHere(BegunPage& page) {
  // What is kept of the file as an include no longer holds once the page writes it.
  ForgetInclude(page.Path.c_str());
  page.Mode = PageMode::Streamed;
  OpenStream(page);
  PageBytes& bytes = page.Bytes;
  while (bytes.First != nullptr && !(bytes.First == bytes.Last && bytes.LastOpen)) {
    PageBlock* block = TakeFirst(bytes);
    Put(page, block->Bytes, block->Length);
    GiveBack(block);
  }
}

// Whether `page` may gather `length` bytes more: a page gathered whole stays below the size
// that it may gather to.
bool Fits(const BegunPage& page, std::size_t length) {
  return page.Mode != PageMode::Gathered || length <= LargestWholePage - page.Bytes.Size;
}

// Bytes that reach the file as one piece, after what was gathered before them.
void AddPiece(BegunPage& page, const char* bytes, std::size_t length) {
  CloseOpenBlock(page);
  if (page.Mode == PageMode::Gathered) {
    if (Fits(page, length)) {
      std::size_t added = AddBytes(page.Bytes, bytes, length);
      CloseLast(page.Bytes);
      if (added == length)
        return;
      bytes += added;
      length -= added;
    }
    // Too large to gather whole, or no memory is left to gather it in: it is written as it
    // goes, as without kept pages.
    StreamFromHere(page);
  }
  Put(page, bytes, length);
}

// Tells whether bytes read from a page file, piece by piece, are what writing a page's blocks
// into that file as text stores.
struct StoredMatch {
  const PageBlock* Block;
  // Where in the block the bytes read so far end.
  std::size_t At = 0;
  // Whether the last byte read was the carriage return of a stored line feed.
  bool InLineEnd = false;

  // Steps past blocks read to their end.
  void Settle() {
    while (Block != nullptr && At == Block->Length) {
      Block = Block->Next;
      At = 0;
    }
  }

  bool Matches(const char* stored, std::size_t length) {
    for (std::size_t i = 0; i != length;) {
      Settle();
      if (!TextStreamsStoreCrLf) {
        if (Block == nullptr)
          return false;
        std::size_t piece = std::min(length - i, Block->Length - At);
        if (std::memcmp(Block->Bytes + At, stored + i, piece) != 0)
          return false;
        At += piece;
        i += piece;
        continue;
      }
      char c = stored[i++];
      if (InLineEnd) {
        if (c != '\n')
          return false;
        InLineEnd = false;
        ++At;
      } else if (Block == nullptr) {
        return false;
      } else if (Block->Bytes[At] == '\n') {
        if (c != '\r')
          return false;
        InLineEnd = true;
      } else if (c == Block->Bytes[At]) {
        ++At;
      } else {
        return false;
      }
    }
    return true;
  }

  bool Whole() {
    Settle();
    return Block == nullptr && !InLineEnd;
  }
};

// What writing `bytes` into a file as text stores: as many bytes, and on Windows a carriage
// return more for each line feed.
std::uintmax_t StoredSize(const PageBytes& bytes) {
  std::uintmax_t stored = bytes.Size;
  if (TextStreamsStoreCrLf)
    for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
      stored += static_cast<std::uintmax_t>(std::count(block->Bytes, block->Bytes + block->Length, '\n'));
  return stored;
}

// Whether the file at `path` is a plain file that holds exactly what writing `bytes` into it
// would store. `piece` is room to read it in, PageBlockBytes long.
bool FileHolds(const char* path, const PageBytes& bytes, char* piece) {
  FileStatus look;
  if (!LookAtFile(path, look) || !look.Regular || look.Size != StoredSize(bytes))
    return false;
  // Read only to be compared, and left untouched when it holds the page: its time of last
  // access too.
  InputFile file;
  if (!OpenInputFile(path, look, file, AccessTime::Left))
    return false;
  // The look's size is read and no more: a file that holds the page's bytes is seen to hold
  // them with one read, and one that grows after the look was changed after it, by another.
  StoredMatch match{bytes.First};
  for (std::uintmax_t left = look.Size; left > 0 && !file.Ended;) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(left, PageBlockBytes));
    std::size_t got = ReadInputFile(file, piece, wanted);
    if (file.Failed || !match.Matches(piece, got))
      return false;
    left -= got;
  }
  return match.Whole();
}

// Writes every block of `bytes` into the file at `path`, created or emptied. Takes no memory.
bool WriteWhole(const char* path, const PageBytes& bytes) {
  PageFile file;
  if (OpenPageFile(path, file))
    for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
      if (!WritePageFile(file, block->Bytes, block->Length))
        break;
  return ClosePageFile(file);
}

// Ends a page gathered whole: its file is left alone when it holds the page already, and is
// written in one piece otherwise.
bool EndWhole(BegunPage& page) {
  if (!page.Spoiled) {
    // Room to compare the file in, a block, taken only while it is compared.
    PageBlock* room = TakeBlock();
    if (room == nullptr)
      throw std::bad_alloc();
    bool holds = FileHolds(page.Path.c_str(), page.Bytes, room->Bytes);
    GiveBack(room);
    if (holds)
      return true;
  }
  // Read by an include inside the page, the file's old bytes may have been kept.
  ForgetInclude(page.Path.c_str());
  return WriteWhole(page.Path.c_str(), page.Bytes) && !page.Spoiled;
}

}  // namespace

void KeepUnchangedPages(bool keep) {
  ThePages().KeepUnchanged = keep;
}

bool BeginPage(const char* path, const FileIdentity& identity, bool write) {
  Pages& pages = ThePages();
  // What the page around this one gathered so far is its own.
  if (BegunPage* outer = Current())
    CloseOpenBlock(*outer);
  if (pages.Begun.size() == pages.Depth)
    pages.Begun.push_back(std::make_unique<BegunPage>());
  BegunPage& page = *pages.Begun[pages.Depth++];
  page.Path = path;
  page.Identity = identity;
  page.Failed = false;
  page.Spoiled = false;
  page.Mode = PageMode::Dropped;
  if (!write)
    return false;
  // What is kept of the file as an include no longer holds once the page is written.
  ForgetInclude(path);
  if (pages.KeepUnchanged) {
    page.Mode = PageMode::Gathered;
    return true;
  }
  page.Mode = PageMode::Streamed;
  OpenStream(page);
  return !page.Failed;
}

bool BeginPage(const char* path, bool write) {
  return BeginPage(path, IdentifyFile(path), write);
}

bool EndPage() {
  Pages& pages = ThePages();
  BegunPage& page = *pages.Begun[pages.Depth - 1];
  bool written = false;
  switch (page.Mode) {
    case PageMode::Dropped:
      break;
    case PageMode::Streamed:
      CloseOpenBlock(page);
      // A file that failed while written or closed (a full disk) lost part of the page.
      if (!ClosePageFile(page.File))
        page.Failed = true;
      written = !page.Failed && !page.Spoiled;
      break;
    case PageMode::Gathered:
      written = EndWhole(page);
      break;
  }
  GiveBack(page.Bytes);
  page.Mode = PageMode::Dropped;
  --pages.Depth;
  return written;
}

void WriteToPage(const char* bytes, std::size_t length) {
  BegunPage* page = Current();
  if (page == nullptr || page->Mode == PageMode::Dropped || length == 0)
    return;
  PageBytes& gathered = page->Bytes;
  if (gathered.LastOpen && length <= PageBlockBytes - gathered.Last->Length &&
      Fits(*page, length)) {
    std::memcpy(gathered.Last->Bytes + gathered.Last->Length, bytes, length);
    gathered.Last->Length += length;
    gathered.Size += length;
    return;
  }
  if (length > LargestGatheredText) {
    AddPiece(*page, bytes, length);
    return;
  }
  // A text that does not fit where the open block stops begins a block of its own.
  CloseOpenBlock(*page);
  if (!Fits(*page, length))
    StreamFromHere(*page);
  if (AddBytes(gathered, bytes, length) == length)
    return;
  // No memory is left for a block: gathered whole, the page is written as it goes from here,
  // and the text, like any that finds no block, goes to the file as it stands.
  if (page->Mode == PageMode::Gathered)
    StreamFromHere(*page);
  Put(*page, bytes, length);
}

void WriteBlockToPage(const char* bytes, std::size_t length) {
  BegunPage* page = Current();
  if (page == nullptr || page->Mode == PageMode::Dropped)
    return;
  AddPiece(*page, bytes, length);
}

bool PageFailed() {
  BegunPage* page = Current();
  if (page == nullptr || page->Mode == PageMode::Dropped)
    return true;
  return page->Failed || page->Spoiled;
}

void MarkPageFailed() {
  if (BegunPage* page = Current())
    page->Spoiled = true;
}

bool IsBeingWritten(const FileIdentity& identity) {
  Pages& pages = ThePages();
  for (std::size_t i = 0; i != pages.Depth; ++i)
    if (SameFile(pages.Begun[i]->Identity, identity))
      return true;
  return false;
}

bool IsWrittenAsItGoes(const FileIdentity& identity) {
  Pages& pages = ThePages();
  for (std::size_t i = 0; i != pages.Depth; ++i) {
    const BegunPage& page = *pages.Begun[i];
    if (page.Mode == PageMode::Streamed && SameFile(page.Identity, identity))
      return true;
  }
  return false;
}

void SavePagesBegun() {
  Pages& pages = ThePages();
  for (std::size_t i = pages.Depth; i-- > 0;) {
    BegunPage& page = *pages.Begun[i];
    if (page.Mode == PageMode::Streamed) {
      CloseOpenBlock(page);
      ClosePageFile(page.File);
    } else if (page.Mode == PageMode::Gathered) {
      WriteWhole(page.Path.c_str(), page.Bytes);
    }
    GiveBack(page.Bytes);
    page.Mode = PageMode::Dropped;
  }
  pages.Depth = 0;
}

bool PageBeingBuilt() {
  return ThePages().Depth > 0;
}
