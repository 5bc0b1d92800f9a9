#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/located_tap.h"
#include "markup/markup_places.h"
#include "markup/read_report.h"
#include "markup/xnode.h"

// Every line the build prints on standard output, one function for each kind, so that the
// wording stands in one place and the lines other than progress are counted. A line end is a
// newline followed by a flush, so that the console keeps up with the pages, even when a page
// is written to the same stream.

// Whether only the lines that tell of something other than progress are printed: a page's
// line is held until it either ends in progress, and is dropped, or tells of a problem, and
// is printed whole.
void QuietConsole(bool quiet);

// Progress: "go", the inputs loaded, the end of the run.
void TellStart();
void TellTemplatesLoaded();
void TellPagesLoaded();
void TellPagesWritten();

// A watch builds again: what changed, the first name of those that did (in the order the last
// build first read them) and how many more.
void TellRebuilding(const char* first, std::size_t more);

// A watch has built, and waits: how many files it watches, and how many problems the build
// told (its depfile's and pruning's lines too). Progress, but printed when quiet as well, so
// that the line after a build that mended a problem shows that the problem is gone.
void TellWatching(std::size_t files, long long problems);

// A page begins: "Building page 'x'...", with no line end, which the page's last line gives.
void TellBuildingPage(const char* output);
// The page is written: " done" ends its line.
void TellPageDone();

// The page numbered `page`, written to `output`, is being written elsewhere: its line ends,
// " done" or the page not written, once TellPageWritten says which, and every line told after
// it waits until then.
void TellPageEndOnceWritten(std::uint64_t page, const char* output);
void TellPageWritten(std::uint64_t page, bool written);
// Drops the line ends of pages never handed over to be written (memory ran out as they were),
// and prints what was held back behind them. Takes no memory.
void ForgetPageEndsNotWritten();

// The lines below tell of something that went wrong, and are counted.
void TellNoTemplateFile();
void TellNoPageFile();
void TellMissingAttribute(const char* attribute, const char* entry);
void TellUnknownTemplate(const char* name);
void TellPageNotWritten(const char* output);
void TellPageAlreadyBeingWritten(const char* output);
void TellPageIsAMarkupFile(const char* output);
// The page names the list of pages that pruning keeps.
void TellPageIsThePageList(const char* output);
// The page names the record of the builds before, which a build that keeps pages reads and
// writes.
void TellPageIsTheRecord(const char* output);
void TellMoreNotRead(const char* name);
void TellMoreAlreadyBeingRead(const char* name);
// More files nest past `deepest` levels at the file `name`; expansions past `deepest` at the
// entry `entry`. The bounds are the walk's, which tells them.
void TellMoreTooDeep(const char* name, int deepest);
void TellIncludeNotRead(const char* name);
void TellExpansionsTooDeep(const char* entry, int deepest);
// The entry lacks the attribute that a paste of Templates writes, `directive`: told, when
// problems are explained, on standard error alone, as a warning that is not counted, since a
// paste of an attribute the entry lacks writes nothing, as the markup allows.
void TellPasteOfNothing(XNode* entry, const XNode* directive, const char* attribute);
// After the build: the depfile `file` cannot be written (its folder is missing, say).
void TellDepfileNotWritten(const char* file);
// After the build: the depfile `file` is not written, as a make rule cannot hold `name`.
void TellDepfileNameUnheld(const char* file, const char* name);

// Tells what kept the reader from reading all of the file `name` as it stands, where it
// first cut a text too long to keep, and the first slip in it, a line each in the order in
// which they stand in the file; prints nothing when all was read whole and as meant. Gives
// whether it told anything.
bool ReportReadProblem(const char* name, const ReadReport& report);
// The same, telling too where the fault lies, as `places` tell when they were kept (null when
// they were not), when problems are explained.
bool ReportReadProblem(const char* name, const ReadReport& report, const MarkupPlaces* places);

// Tells that memory ran out and the build stops, ending whatever line is open.
void TellOutOfMemory();

// Tells on standard error how many of the entries met (`met`) a build took from the record of
// the builds before (`taken`), for the tests that hold such builds to those that remember
// nothing.
void TellTaken(long long taken, long long met);

// Lines of pruning, after a build. A page file that no page writes any more is removed: that
// is progress.
void TellPageRemoved(const char* name);
// The lines below tell of something kept from pruning, and are counted. The file changed
// since this program wrote it (or is no plain file now), so it is no longer its to remove.
void TellPageChangedLeft(const char* name);
// The file holds what was written, but is not the file written: another file, or one whose
// status changed since (a copy, a file restored from a backup, a line of the list forged).
void TellPageNotTheFileWritten(const char* name);
// The name leads out of the folder the build runs in, so it is nothing pruning may remove,
// and it is no longer listed.
void TellPageOutsideLeft(const char* name);
// The file still holds what was written, but the system would not open or remove it.
void TellPageNotRemoved(const char* name);
// The list of pages written could not be read (at `line`, or as a file at all when 0), so
// nothing is removed, and the list is left as it is.
void TellPageListNotRead(const char* list, long long line);
// The list of pages written is of the earlier version, which tells no file's identity, so
// nothing is removed, and the list is written anew.
void TellPageListOutdated(const char* list);
// The list of pages written could not be written.
void TellPageListNotWritten(const char* list);

// Lines of the command line, before any build: the usage text and the version on standard
// output, and a command line that cannot be followed on standard error.
void TellUsage(const char* text);
void TellVersion(const char* text);
void TellUsageError(const char* line);
// A folder that -C names cannot be entered, for `reason`, the system's words; told by the
// program named `program`.
void TellFolderNotEntered(const char* folder, const char* reason,
                          const char* program = "pagebuilder");

// From now on, until called with null, each line that tells of something other than progress
// is added to `lines` as well, whole and exactly as printed (with -q too), so that a server
// can show a build's problems in its pages. Lines that memory cannot hold are left out.
void TapProblemLines(std::vector<std::string>* lines);

// The same for the lines told on standard error, where each problem lies: each located line
// is added to `lines`, read back into its parts, with the line of its file that it points at.
void TapLocatedLines(std::vector<LocatedLine>* lines);

// Lines of pagebuilder-serve. Where it serves, after each build, with -q too: a person needs
// it. `othersReach` when it listens on an address that other machines can reach.
void TellServing(const char* url, bool othersReach);
// On standard error, from the server's thread, touching nothing of the build's console: a
// request was answered before the build ended, as the build ran past `seconds`.
void TellServedBeforeBuildEnded(const char* path, int seconds);
// On standard error, before any build: it cannot listen on `address`, for `reason`.
void TellNotListening(const char* address, const char* reason);

// How many lines other than progress have been printed in this process.
long long ProblemsTold();
