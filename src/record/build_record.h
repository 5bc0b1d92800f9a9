#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "identity/digest.h"
#include "system/file_status.h"

// What a build read and began, for a make rule of it and for watching its inputs. Names are
// as the markup gives them, each once, in the order first met.
struct BuildRecord {
  // Every file the build read or tried to read: template.xml, page.xml, each more file and
  // each include, those not found too.
  std::vector<std::string> Inputs;
  // The markup files among them that the build read: template.xml, page.xml and each more
  // file, as a server keeps a site's sources from being sent.
  std::vector<std::string> MarkupFiles;
  // Every page file the build began: written, kept, refused or failed.
  std::vector<std::string> Pages;
  // Whether the pages written are noted with a digest of what their files hold, in Written.
  bool Digests = false;
  // Every page file that holds its page at the end of the build, written or kept, with what it
  // holds: its size, and a digest of its bytes (see digest.h), and what a look at the file
  // told once it held the page, taken on the thread that wrote it (Looked false when none could
  // be taken): which file it is, and when its status last changed.
  struct WrittenPage {
    std::string Name;
    std::uint64_t Size = 0;
    std::uint64_t Digest = 0;
    bool Looked = false;
    FileStatus Look;
  };
  std::vector<WrittenPage> Written;
};

// How a build ended: what pruning, and the front end after it, go by.
struct BuildOutcome {
  // Memory ran out: the build stopped where that happened, after saying so.
  bool OutOfMemory = false;
  // The build stopped when asked, before its end, once the pages being built were written.
  bool Stopped = false;
  // The lines other than progress that the build printed.
  long long ProblemsTold = 0;
  // The build told of a fault in reading page.xml or a more file (it ends early, holds more
  // after its root, a slip or a text cut short, or a more file could not be read): the pages it
  // began may not be all that the site has.
  bool PageFileFault = false;
  // The build read page.xml, or walked it as the builds before read it: what it remembers is
  // worth keeping.
  bool PagesWalked = false;
};

// The build notes here what it reads and begins, into the record its settings give; with no
// record, nothing is kept, at the cost of one test.

// Starts noting into `record` (null for none), which is emptied.
void StartRecording(BuildRecord* record);

// Stops noting, at the end of a build: the record is its caller's, and may end with it.
void StopRecording();

// A file the build reads or tries to read, by the name the markup gives it.
void RecordInput(const char* name);

// A markup file the build read, once it read it.
void RecordMarkupFile(const char* name);

// A page file the build begins.
void RecordPage(const char* name);

// Whether the pages written are to be noted with their digests.
bool RecordingDigests();

// A page file that holds its page, as `digest` tells, at the end of the build, and what a look
// at it told once it held the page (null when none could be taken).
void RecordPageWritten(const char* name, const Digest& digest, const FileStatus* look);

// The build told of a fault in reading a page file (page.xml, a more file), recording or not.
void RecordPageFileFault();
// Whether it did, since the last StartRecording.
bool PageFileFaultRecorded();
