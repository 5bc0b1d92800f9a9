#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "identity/content_digest.h"
#include "identity/file_identity.h"
#include "output/page_bytes.h"
#include "output/page_digest.h"
#include "output/page_files.h"
#include "system/file_status.h"

// Pages written on other threads while the thread that builds them goes on with the next. A
// page ended is handed over whole, as a job, through one queue, and comes back through another
// once written; a job belongs to one thread at a time, the one that holds it. The builder
// keeps what it needs of the jobs in flight (their files, their number) to its own, so that
// nothing written here is read anywhere else while a writer holds it.

// A page to be written, as the builder hands it over.
struct PageJob {
  // Set by the builder, then only read by the writer:
  std::string Path;
  PageBytes Bytes;
  // A file that holds the bytes already is left alone (unchanged pages kept).
  bool Compare = false;
  // Room to compare the file in, a block.
  PageBlock* Room = nullptr;
  // Whether the writer digests what the file holds, and looks at the file, once it holds the
  // page.
  bool Digesting = false;
  // How the file takes the page, when it does not hold it already.
  PageWrite Way = PageWrite::InPlace;
  // Whether the writer digests the page for the record of the builds, and looks at the file
  // once it holds the page.
  bool Recording = false;
  // What the record knows the file holds while a look at it tells KnownLook: then the page's
  // digest tells whether it holds the page, with no read of the file.
  bool Known = false;
  FileStatus KnownLook;
  ContentDigest KnownContent;
  // Set by the writer: the file holds the page (written whole, or held it already), and its
  // digest when asked, with what a look at the file told then (Looked false when none could be
  // taken).
  bool Written = false;
  Digest Stored;
  ContentDigest Content;
  bool Looked = false;
  FileStatus Look;

  // The builder's own, untouched by the writers:
  // The page's file, for the reads and pages that must wait for its write.
  FileIdentity Identity;
  // An include spoiled the page: written or not, it is not what was asked.
  bool Spoiled = false;
  // The job's place in the order pages were handed over.
  std::uint64_t Number = 0;
  // The unit of the record being made that the page was built in.
  std::uint32_t Unit = 0;
  // The next job in whichever list holds it.
  PageJob* Next = nullptr;
};

// Pages in flight at most, so that memory stays bounded whatever the writers' pace: their
// blocks, and their number.
constexpr std::size_t MaxBytesInFlight = std::size_t{8} << 20;
constexpr std::size_t MaxPagesInFlight = 256;

// What the builder does with a job that has come back written, from whichever wait it
// collects it in.
using PageWrittenHandler = void (*)(PageJob& job);

// Pages are to be written on `threads` writers (none for fewer than 2: the builder then writes
// each page itself), each job written handed to `written`. The writers start when the first
// page would go to them (PageWritersReady), so that a build that writes no page wakes none; as
// many as can be had: where none can (a limit on memory leaves no room for a thread's stack),
// the builder writes each page itself too.
void StartPageWriters(int threads, PageWrittenHandler written);

// Whether writers are running.
bool PageWritersRunning();

// Whether a page may go to a writer: the writers run, started now when they were to be and
// were not yet.
bool PageWritersReady();

// Every job handed over is written and handled, and the writers end.
void StopPageWriters();

// Hands `job` over to be written. First waits for the jobs in flight that write the same file,
// so that writes of one file keep their order, and for enough of the rest that the pages in
// flight stay within their bounds. When memory runs out (std::bad_alloc), the job is not in
// flight, and stays the caller's.
void HandOver(PageJob* job);

// Waits until every job in flight that may reach the file `identity` tells is written and
// handled; for every job when it cannot tell which. False when there was none to wait for.
bool WaitForWritesTo(const FileIdentity& identity);

// Waits until every job in flight is written and handled.
void WaitForAllWrites();

// Handles the jobs written so far, without waiting.
void CollectWrites();

// Whether a job handed over is not handled yet.
bool AnyPageInFlight();

// Wakes the writers for the jobs handed over since they were last woken, which they would
// otherwise wait with for more to come: the builder goes on with work that hands over none.
void WakePageWriters();

// A job to fill, kept from one written before or new.
PageJob* NewPageJob();
// Gives back a job handled, its blocks given back already.
void RecyclePageJob(PageJob* job);
