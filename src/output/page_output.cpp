#include "output/page_output.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "inputs/include_cache.h"
#include "output/page_digest.h"
#include "output/page_files.h"
#include "output/page_writers.h"
#include "record/build_record.h"
#include "record/recording_units.h"
#include "system/page_file.h"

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
  // How many bytes it may hold before it is written as it goes: as many as it may gather
  // whole, or any number when it is written as it goes already.
  std::size_t Limit = 0;
  // Gathered only to be written on another thread: read while it is built, it is written as it
  // goes from there, as a page written in turn would have been.
  bool HandsOver = false;
  // Whether what its file takes is digested, and the digest so far; and once its file holds
  // it, what a look at the file told (Looked false when none could be taken).
  bool Digesting = false;
  Digest Stored;
  bool Looked = false;
  FileStatus Look;
  // The unit of the record being made that the page is built in (NoUnit when no record is
  // made), and the digest of what its file holds once it does.
  std::uint32_t Unit = NoUnit;
  ContentDigest Content;
};

struct Pages {
  bool KeepUnchanged = false;
  // The pages begun, outermost first; the first Depth of them are open. Kept for the next
  // page at the same depth, and on the heap, so that pages nested in pages keep a small stack
  // frame.
  std::vector<std::unique_ptr<BegunPage>> Begun;
  std::size_t Depth = 0;
  // The page being built, the last of the first Depth; null when none is.
  BegunPage* Top = nullptr;
  // The plain file that standard output goes to, when it goes to one (Identified otherwise
  // false): the console's own file, looked at as the build starts.
  FileStatus Console;
};

// Only the thread that builds the pages uses them.
Pages& ThePages() {
  static Pages pages;
  return pages;
}

BegunPage* Current() {
  return ThePages().Top;
}

// After the pages begun changed: which one is being built.
void SetTop(Pages& pages) {
  pages.Top = pages.Depth == 0 ? nullptr : pages.Begun[pages.Depth - 1].get();
}

// Writes `bytes` into the file of `page`, written as it goes; once a write failed, nothing
// more reaches it.
void Put(BegunPage& page, const char* bytes, std::size_t length) {
  if (page.Failed)
    return;
  if (!WritePageFile(page.File, bytes, length))
    page.Failed = true;
  else if (page.Digesting)
    DigestPageBytes(page.Stored, bytes, length);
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

// Whether the page's file is a plain file, or none yet: any other (standard output, a device, a
// pipe) is written in turn with the console, after every page before it. So is the plain file
// that the console goes to, which opening the page's file empties: written in turn, the page
// takes away the same lines of the console at any -j.
// Whether `identity` is of the plain file that standard output goes to.
bool IsConsoleFile(const FileIdentity& identity) {
  const FileStatus& console = ThePages().Console;
  return identity.Exists && SameFileLooked(identity.Status, console);
}

bool PlainOrNone(const FileIdentity& identity) {
  if (!identity.Exists)
    return true;
  return identity.Status.Regular && !IsConsoleFile(identity);
}

// Before the page's file is written on this thread: the pages before it that write it, on
// other threads, are written first, and all of them when the file is no plain file.
void WaitToWrite(const BegunPage& page) {
  if (!PageWritersRunning())
    return;
  if (PlainOrNone(page.Identity))
    WaitForWritesTo(page.Identity);
  else
    WaitForAllWrites();
}

// The page, gathered so far, is written as it goes from here: what it closed goes to its
// file now, as it would have when each closed.
void StreamFromHere(BegunPage& page) {
  // A page written as it goes is never taken from the record: its file took bytes that no
  // digest of the page was made of.
  NoteUnsure(page.Unit);
  WaitToWrite(page);
  // What is kept of the file as an include no longer holds once the page writes it.
  ForgetInclude(page.Path.c_str());
  page.Mode = PageMode::Streamed;
  page.HandsOver = false;
  page.Limit = static_cast<std::size_t>(-1);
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
  return length <= page.Limit - page.Bytes.Size;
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

// Where unchanged pages are kept, a page gathered whole replaces its file whole, so that no
// reader sees it half written; otherwise it is written in place, as it would have been as it
// went. So is the file the console goes to: replaced, it would take the console's later lines
// away with the old file.
PageWrite WholePageWrite(const BegunPage& page) {
  return ThePages().KeepUnchanged && !IsConsoleFile(page.Identity) ? PageWrite::Replacing
                                                                     : PageWrite::InPlace;
}

// Ends a page gathered whole on this thread: its file is left alone when it holds the page
// already, and is written in one piece otherwise.
bool EndWhole(BegunPage& page) {
  WaitToWrite(page);
  if (page.Unit != NoUnit)
    page.Content = DigestPageContent(page.Bytes);
  if (ThePages().KeepUnchanged && !page.Spoiled) {
    bool holds = false;
    // What the record knows the file holds, while the file looks as it did, tells whether it
    // holds the page; otherwise it is read to be compared, in room taken only meanwhile.
    const LeftPage* known = page.Unit != NoUnit ? KnownPage(page.Path) : nullptr;
    FileStatus look;
    if (known != nullptr && !known->Racy && LookAtFile(page.Path.c_str(), look) &&
        SameLook(look, known->Look)) {
      holds = SameContent(page.Content, known->Content);
    } else {
      PageBlock* room = TakeBlock();
      if (room == nullptr)
        throw std::bad_alloc();
      holds = FileHolds(page.Path.c_str(), page.Bytes, room->Bytes);
      GiveBack(room);
    }
    if (holds) {
      if (page.Digesting)
        DigestPage(page.Stored, page.Bytes);
      return true;
    }
  }
  // Read by an include inside the page, the file's old bytes may have been kept.
  ForgetInclude(page.Path.c_str());
  bool written = WriteWhole(page.Path.c_str(), page.Bytes, WholePageWrite(page)) && !page.Spoiled;
  if (written && page.Digesting)
    DigestPage(page.Stored, page.Bytes);
  return written;
}

// Whether the page, gathered whole, goes to another thread to be written.
bool GoesToAWriter(const BegunPage& page) {
  return PlainOrNone(page.Identity) && page.Bytes.Size <= MaxBytesInFlight &&
         PageWritersReady();
}

// Hands the page, gathered whole, to a writer, its line told as `tellAs` once it is written
// (null when its line is told otherwise).
void HandOverPage(BegunPage& page, const char* tellAs) {
  // Taken before anything moves, so that memory running out leaves the page as it was.
  std::unique_ptr<PageJob, void (*)(PageJob*)> job(NewPageJob(), RecyclePageJob);
  PageBlock* room = nullptr;
  if (ThePages().KeepUnchanged && !page.Spoiled) {
    room = TakeBlock();
    if (room == nullptr)
      throw std::bad_alloc();
  }
  job->Path = page.Path;
  job->Identity = page.Identity;
  if (tellAs != nullptr)
    TellPageEndOnceWritten(job->Number, tellAs);
  // Read by an include inside the page, the file's old bytes may have been kept.
  ForgetInclude(page.Path.c_str());
  job->Compare = room != nullptr;
  job->Way = WholePageWrite(page);
  job->Room = room;
  job->Digesting = page.Digesting;
  job->Recording = page.Unit != NoUnit;
  job->Unit = page.Unit;
  if (const LeftPage* known = job->Compare && job->Recording ? KnownPage(page.Path) : nullptr) {
    if (!known->Racy) {
      job->Known = true;
      job->KnownLook = known->Look;
      job->KnownContent = known->Content;
    }
  }
  job->Spoiled = page.Spoiled;
  job->Bytes = page.Bytes;
  page.Bytes = PageBytes();
  try {
    HandOver(job.get());
  } catch (const std::bad_alloc&) {
    // Still the page's, to be saved as far as it got.
    page.Bytes = job->Bytes;
    job->Bytes = PageBytes();
    if (room != nullptr)
      GiveBack(room);
    throw;
  }
  job.release();
}

// A page written on another thread has come back.
void PageWritten(PageJob& job) {
  TellPageWritten(job.Number, job.Written && !job.Spoiled);
  if (job.Written && !job.Spoiled) {
    RecordPageWritten(job.Path.c_str(), job.Stored, job.Looked ? &job.Look : nullptr);
    if (job.Recording)
      NotePageLeft(job.Unit, job.Path.c_str(), job.Looked ? &job.Look : nullptr, job.Content,
                   job.Stored.Value);
  } else if (job.Recording) {
    NoteUnsure(job.Unit);
  }
  GiveBack(job.Bytes);
  if (job.Room != nullptr)
    GiveBack(job.Room);
  RecyclePageJob(&job);
}

// Ends the page begun last, and tells its line's end as `tellAs` when that is not null: now,
// when the page is written here, or once a writer has written it. Gives whether it is written,
// when that is known.
bool EndPageAs(const char* tellAs, bool mayHandOver) {
  Pages& pages = ThePages();
  BegunPage& page = *pages.Begun[pages.Depth - 1];
  bool known = true;
  bool written = false;
  switch (page.Mode) {
    case PageMode::Dropped:
      NoteUnsure(page.Unit);
      break;
    case PageMode::Streamed:
      NoteUnsure(page.Unit);
      CloseOpenBlock(page);
      // A file that failed while written or closed (a full disk) lost part of the page.
      if (!ClosePageFile(page.File))
        page.Failed = true;
      written = !page.Failed && !page.Spoiled;
      break;
    case PageMode::Gathered:
      CloseOpenBlock(page);
      if (mayHandOver && GoesToAWriter(page)) {
        HandOverPage(page, tellAs);
        known = false;
      } else {
        written = EndWhole(page);
      }
      break;
  }
  if (known && written) {
    // Its write complete, the file is looked at here, on the thread that wrote it.
    if (page.Digesting || page.Unit != NoUnit)
      page.Looked = LookAtWrittenPage(page.Path.c_str(), page.Look);
    RecordPageWritten(page.Path.c_str(), page.Stored, page.Looked ? &page.Look : nullptr);
    if (page.Mode == PageMode::Gathered && page.Unit != NoUnit)
      NotePageLeft(page.Unit, page.Path.c_str(), page.Looked ? &page.Look : nullptr,
                   page.Content, page.Stored.Value);
  } else if (known) {
    NoteUnsure(page.Unit);
  }
  GiveBack(page.Bytes);
  page.Mode = PageMode::Dropped;
  --pages.Depth;
  SetTop(pages);
  if (known && tellAs != nullptr) {
    if (written)
      TellPageDone();
    else
      TellPageNotWritten(tellAs);
  }
  // The lines of pages written meanwhile are told as soon as they can be.
  CollectWrites();
  return written;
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
  SetTop(pages);
  page.Path = path;
  page.Identity = identity;
  page.Failed = false;
  page.Spoiled = false;
  page.Mode = PageMode::Dropped;
  page.Digesting = RecordingDigests();
  page.Stored = Digest();
  page.Looked = false;
  page.Unit = OpenUnitNumber();
  page.Content = ContentDigest();
  // A page into no plain file of its own, or into the console's, is never taken from the
  // record: what it wrote went where no look can tell it again.
  if (!PlainOrNone(identity))
    NoteUnsure(page.Unit);
  if (!write)
    return false;
  NotePageBegun();
  // What is kept of the file as an include no longer holds once the page is written.
  ForgetInclude(path);
  page.HandsOver = false;
  if (pages.KeepUnchanged) {
    page.Mode = PageMode::Gathered;
    page.Limit = LargestWholePage;
    return true;
  }
  if (PageWritersReady() && PlainOrNone(identity)) {
    // Written on another thread when it ends, unless it grows past what may be in flight.
    page.Mode = PageMode::Gathered;
    page.Limit = MaxBytesInFlight;
    page.HandsOver = true;
    return true;
  }
  page.Mode = PageMode::Streamed;
  page.Limit = static_cast<std::size_t>(-1);
  WaitToWrite(page);
  OpenStream(page);
  return !page.Failed;
}

FileIdentity IdentifyPageToBegin(const char* path) {
  FileIdentity identity = IdentifyPageFile(path);
  if (PageWritersRunning() && WaitForWritesTo(identity))
    identity = IdentifyPageFile(path);
  return identity;
}

bool BeginPage(const char* path, bool write) {
  return BeginPage(path, IdentifyFile(path), write);
}

bool EndPage() {
  return EndPageAs(nullptr, false);
}

void EndPageTelling(const char* output) {
  EndPageAs(output, true);
}

void EndPageUntold() {
  EndPageAs(nullptr, true);
}

void WriteToPage(const char* bytes, std::size_t length) {
  BegunPage* page = Current();
  if (page == nullptr)
    return;
  PageBytes& gathered = page->Bytes;
  // Most texts are short, and go where the open block stops.
  if (gathered.LastOpen && length <= PageBlockBytes - gathered.Last->Length &&
      length <= page->Limit - gathered.Size) {
    std::memcpy(gathered.Last->Bytes + gathered.Last->Length, bytes, length);
    gathered.Last->Length += length;
    gathered.Size += length;
    return;
  }
  if (page->Mode == PageMode::Dropped || length == 0)
    return;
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

void WritePageAsItGoes() {
  BegunPage* page = Current();
  if (page != nullptr && page->Mode == PageMode::Gathered)
    StreamFromHere(*page);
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

bool LookBeforeReading(const char* name, FileStatus& look) {
  // With no page in flight there is nothing to wait for, and where pages gather whole, or none
  // is being built, nothing being built that would have reached the file.
  Pages& built = ThePages();
  if (!PageWritersRunning() || (!AnyPageInFlight() && (built.KeepUnchanged || built.Depth == 0)))
    return LookAtFile(name, look);
  FileIdentity identity = IdentifyFile(name);
  bool changed = WaitForWritesTo(identity);
  if (!ThePages().KeepUnchanged) {
    // Written in turn, a page being built into this file would have written what it closed.
    Pages& pages = ThePages();
    for (std::size_t i = 0; i != pages.Depth; ++i) {
      BegunPage& page = *pages.Begun[i];
      if (page.Mode == PageMode::Gathered && page.HandsOver && SameFile(page.Identity, identity)) {
        StreamFromHere(page);
        changed = true;
      }
    }
  }
  if (!changed) {
    look = identity.Status;
    return identity.Exists;
  }
  return LookAtFile(name, look);
}

void WritePagesOnThreads(int threads) {
  Pages& pages = ThePages();
  FileStatus console;
  pages.Console = LookAtOpenFile(stdout, console) && console.Regular ? console : FileStatus();
  StartPageWriters(threads, PageWritten);
}

void WritePagesInTurn() {
  StopPageWriters();
}

void WritePagesHandedOver() {
  if (!PageWritersRunning() || !AnyPageInFlight())
    return;
  WakePageWriters();
  // Those written meanwhile are handled, so that the looks that follow need not wait on them.
  CollectWrites();
}

void SavePagesBegun() {
  Pages& pages = ThePages();
  WaitForAllWrites();
  // A page whose hand-over memory cut short is saved with the rest, and its line stays open.
  ForgetPageEndsNotWritten();
  for (std::size_t i = pages.Depth; i-- > 0;) {
    BegunPage& page = *pages.Begun[i];
    if (page.Mode == PageMode::Streamed) {
      CloseOpenBlock(page);
      ClosePageFile(page.File);
    } else if (page.Mode == PageMode::Gathered) {
      // As it goes, as a page is written once memory ran short: a replacement takes more.
      WriteWhole(page.Path.c_str(), page.Bytes, PageWrite::InPlace);
    }
    GiveBack(page.Bytes);
    page.Mode = PageMode::Dropped;
  }
  pages.Depth = 0;
  SetTop(pages);
}

bool PageBeingBuilt() {
  return ThePages().Depth > 0;
}

bool IsTheConsoleFile(const FileStatus& look) {
  FileIdentity identity;
  identity.Exists = true;
  identity.Status = look;
  return IsConsoleFile(identity);
}
