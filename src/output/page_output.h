#pragma once

#include <cstddef>

#include "identity/file_identity.h"
#include "output/page_bytes.h"
#include "system/file_status.h"

// Writing the pages being built. Each page begun owns its output: the bytes it gathered, its
// file when it is written as it goes, and whether it failed; a page inside another touches
// nothing of the page around it. Directives write many short texts; handing each to a file
// costs more than copying it, so they gather in the page's blocks and reach its file a block
// at a time: written as the page goes, or gathered whole and written when the page ends.

// A page is gathered whole, up to this many bytes, where unchanged pages are kept: its file is
// then left alone when it holds them already. A larger page is written as it goes from there.
constexpr std::size_t LargestWholePage = std::size_t{64} << 20;

// A text longer than this reaches the page's file in a write of its own, after what was
// gathered before it, rather than being copied.
constexpr std::size_t LargestGatheredText = PageBlockBytes / 2;

// Whether a page whose file already holds exactly its bytes leaves the file alone, its time
// kept; otherwise every page's file is created or emptied when the page begins, and written
// as the page goes.
void KeepUnchangedPages(bool keep);

// Begins the page written into the file `path`, which `identity` tells, set aside the page
// being built, if any, with everything it owns. A page that is not to be written (`write`
// false) is built into nothing. False when the page's file could not be opened.
bool BeginPage(const char* path, const FileIdentity& identity, bool write);
// The same, looking at `path` itself.
bool BeginPage(const char* path, bool write);

// Which file the page to begin at `path` writes: told once the pages in flight that write it
// are written, as a file they replace leaves its id to another.
FileIdentity IdentifyPageToBegin(const char* path);

// Ends the page begun last and hands back the one around it, its file written on this thread.
// True when the page's file holds what the page wrote: written whole, or holding it already.
bool EndPage();

// The same, its file written on another thread where pages are, and its line ended, " done"
// or "Couldn't write page 'output'", once its write is known: now, or when it is written,
// with the lines told after it held back until then.
void EndPageTelling(const char* output);

// The same, with its line told otherwise, whatever its write.
void EndPageUntold();

// Pages written on `threads` other threads from here (none for 1: each is written on this
// thread, as it is built), until WritePagesInTurn, which waits for every page in flight.
void WritePagesOnThreads(int threads);
void WritePagesInTurn();

// The pages handed over to writers are written from now on, without waiting for more to be
// handed over with them: what the build does next writes none.
void WritePagesHandedOver();

// Looks at the file `name` before it is read (an include, a more file): the pages written on
// other threads that reach it are written first, and a page being built into it, gathered to
// be written on another thread, is written as it goes from here, as it would have been on this
// thread. False when there is nothing to look at.
bool LookBeforeReading(const char* name, FileStatus& look);

// Writes `length` bytes into the page, gathered with the texts before them.
void WriteToPage(const char* bytes, std::size_t length);

// Writes `length` bytes into the page after what is gathered, as one piece of the page's
// file, written as it stands.
void WriteBlockToPage(const char* bytes, std::size_t length);

// Whether nothing written now can make a page what was asked: no page is being built, the
// page is not to be written, its file failed (a full disk), or it was spoiled. Reading on for
// it would be in vain.
bool PageFailed();

// The page being built is written as it goes from here: when it gathers, its file is opened
// now and takes what was gathered.
void WritePageAsItGoes();

// Marks the page being built as spoiled: what its file holds is not what was asked, although
// what it gathers still reaches the file.
void MarkPageFailed();

// Whether a page being built, at any depth, writes the file that `identity` tells (a page
// that is not written too, as its file is taken).
bool IsBeingWritten(const FileIdentity& identity);

// Whether a page being built writes that file as it goes: a copy of it into that page would
// grow by each piece copied.
bool IsWrittenAsItGoes(const FileIdentity& identity);

// Memory ran out: the pages written on other threads are written and told, and every page
// begun leaves in its file what it gathered so far, as a page written as it goes would; the
// pages begun are forgotten. Takes no memory.
void SavePagesBegun();

// Whether a page is being built; none is once a build has run to its end.
bool PageBeingBuilt();

// Whether `look` is of the plain file that standard output goes to, as the build began.
bool IsTheConsoleFile(const FileStatus& look);
