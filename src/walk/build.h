#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "markup/xnode.h"
#include "record/build_record.h"
#include "record/rebuild_record.h"
#include "strings/str.h"

// The parsed template.xml, filled once at start and only read afterwards.
extern XNode Templates;

// How a build runs, as the command line asks; the defaults are the plain build.
struct BuildSettings {
  // Leave alone a page file that already holds exactly the page's bytes (--keep-unchanged).
  bool KeepUnchanged = false;
  // Print only the lines that tell of something other than progress.
  bool Quiet = false;
  // Tell on standard error, too, where each problem lies, with a hint where the fix is plain
  // (--explain; a watch's default, as a person watches it).
  bool Explain = false;
  // How many threads write the pages while the next are built; with 1, each page is written
  // on the thread that builds it, as it is built.
  int Jobs = 1;
  // Where to record what the build read and began; nothing is recorded without it.
  BuildRecord* Record = nullptr;
  // The list of pages that pruning keeps (page_manifest.h), which no page may write over, under
  // whatever name it reaches the file: it would lose what the builds before wrote. Null in a
  // build that keeps none, whose pages may write a file of that name as any other.
  const char* PageList = nullptr;
  // Set, by a signal handler say, to ask the build to stop: it goes on with no entry but to
  // finish the pages being built.
  const volatile std::sig_atomic_t* Stop = nullptr;
  // The record that the build makes for the next (its Settings say which builds it serves),
  // and the one the builds before made, which it takes entries from where nothing they rest
  // on changed; both null in a build that remembers nothing. The entries taken are moved out
  // of Remembered, which serves no other build.
  RebuildRecord* Remembering = nullptr;
  RebuildRecord* Remembered = nullptr;
  // The record's file, which no page may write over; null in a build that keeps none.
  const char* RecordFile = nullptr;
  // Tell on standard error, before the build's last line, how many entries it took from the
  // record, for the tests that hold such builds to those that remember nothing.
  bool TellTaken = false;
};

// Builds the site in the working folder from template.xml and page.xml, reporting on
// standard output. Each build starts afresh, so one process may run several.
BuildOutcome RunBuild(const BuildSettings& settings);
// The same with the defaults.
BuildOutcome RunBuild();

// Expansions (templates and if blocks) nested deeper than this are left out. Entries nest up
// to the reader's limit and if blocks as deep again, so without a bound their product could
// exhaust the stack; no real site comes near it.
constexpr int MaxExpansionDepth = 1000;

// More files walked within one another deeper than this are not read. Each level holds a
// tree and a few stack frames while the files inside it are walked, so without a bound a
// long chain of files would exhaust the stack; no real site comes near it.
constexpr int MaxMoreDepth = 1000;

// Handles one entry of a page file: a page, a further page file, an included file, or an
// entry laid out by the template of its name. Once the build is asked to stop, an entry
// outside the pages being built is passed over.
void Process(XNode* entry);

// The walk stops, as Process says, once `*stop` is set; null for never.
void StopWhenAsked(const volatile std::sig_atomic_t* stop);
// Whether the walk was asked to stop.
bool StopAsked();

// Expands `templateNode` with `entry` as data, writing into the page being built.
void Process(XNode* entry, XNode* templateNode);

// Copies the named file byte for byte into the page being built.
void IncludeFile(const char* name);

// Walks the entries of the further page file `name`, which a more entry names.
void WalkMoreFile(const char* name);
