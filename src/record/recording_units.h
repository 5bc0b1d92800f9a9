#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "identity/content_digest.h"
#include "record/rebuild_record.h"
#include "system/file_status.h"

// The record of a build being made as the build goes: each entry at the top of a page file is
// a unit, opened before it is handled and closed after, and what it reads, looks up and leaves
// is noted into it, from whichever room does it. Only the thread that builds the pages notes
// anything; a page written on another thread is noted once its write comes back, into the unit
// it was handed over by.

// No unit: none is open.
constexpr std::uint32_t NoUnit = UINT32_MAX;

// Starts recording into `fresh`, emptied, with `old` the record of the builds before (null for
// none), and `startNs` when the build began (as file times are told): a look at a file changed
// less than a tick of the file system's clock before it is racy.
void StartRecordingUnits(RebuildRecord* fresh, RebuildRecord* old, std::int64_t startNs);
// Stops recording, at the end of the build: a unit whose page was not written is not to be
// taken. The records are their caller's again.
void StopRecordingUnits();
// Whether a record is being made.
bool RecordingUnits();
// The record of the builds before, and the one being made; null when there is none.
RebuildRecord* OldRecord();
RebuildRecord* FreshRecord();

// Opens a unit of the key `tree` and `place`, standing at `root` (its node's number in its
// file's pre-order) and `offset` in its file `file`, when `placed`; its console lines are
// captured until it closes. Gives its number.
std::uint32_t OpenUnit(const ContentDigest& tree, const ContentDigest& place, const std::string& file,
                       std::uint32_t root, std::uint64_t offset, bool placed);
// Closes the open unit.
void CloseUnit();
// The open unit; NoUnit when none is.
std::uint32_t OpenUnitNumber();

// The open unit read, or tried to read, the file `name`: found or not, what a look at it told
// before it was read, and what it read.
void NoteFileRead(const char* name, bool found, const FileStatus& look, const ContentDigest& content);
// The open unit rests on the template numbered `found` in the record being made.
void NoteTemplate(std::uint32_t found);
// The open unit wrote the date text `text`.
void NoteDate(const char* text);
// The open unit walked a more file, which rests on the identities of the files being walked
// around it, as `walk` digests them.
void NoteWalk(const ContentDigest& walk);
// The open unit, or `unit`, rests on what no look vouches for: it is never taken.
void NoteUnsure();
void NoteUnsure(std::uint32_t unit);
// The unit `unit` left the page file `name` holding the bytes `content` (and `listed`, their
// digest for the list of pages), as `look` told once it held them (null when none could be
// taken, which is as unsure).
void NotePageLeft(std::uint32_t unit, const char* name, const FileStatus* look,
                  const ContentDigest& content, std::uint64_t listed);
// The open unit added `name` to a list of the build.
void NoteUnitEvent(UnitEvent::Kind what, const char* name);

// A page began that writes its file: what looks at files told before may no longer hold.
void NotePageBegun();
// How many such pages began in this build.
std::uint64_t PagesBegun();

// The number of `file` in the record being made, added when it is not there.
std::uint32_t InternFile(const RecordedFile& file);
// The number of `found` in the record being made, added when it is not there.
std::uint32_t InternTemplate(const RecordedTemplate& found);
// The number of the set of templates `set` in the record being made, added when it is not there.
std::uint32_t InternTemplateSet(const std::vector<std::uint32_t>& set);
// Whether a look at a file, taken once this build began, is racy.
bool LookIsRacy(const FileStatus& look);
// What the record of the builds before last knew of the page file `name`: the state the last
// unit that left it left it in; null when it knows nothing.
const LeftPage* KnownPage(const std::string& name);

// Keeps a unit taken from the record of the builds before in the one being made, its tables'
// numbers those of the new record already.
void KeepUnit(std::unique_ptr<UnitRecord> unit);
// Keeps the outline of the page file `name`.
void KeepOutline(const std::string& name, Outline outline);
