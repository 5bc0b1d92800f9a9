#pragma once

#include "markup/xnode.h"
#include "strings/str.h"

// The parsed template.xml, filled once at start and only read afterwards.
extern XNode Templates;

// How a build runs, as the command line asks; the defaults are the plain build.
struct BuildSettings {
  // Leave alone a page file that already holds exactly the page's bytes (--keep-unchanged).
  bool KeepUnchanged = false;
};

// How a build ended.
struct BuildOutcome {
  // Memory ran out: the build stopped where that happened, after saying so.
  bool OutOfMemory = false;
  // The lines other than progress that the build printed.
  long long ProblemsTold = 0;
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
// entry laid out by the template of its name.
void Process(XNode* entry);

// Expands `templateNode` with `entry` as data, writing into the page being built.
void Process(XNode* entry, XNode* templateNode);

// Copies the named file byte for byte into the page being built.
void IncludeFile(const char* name);
