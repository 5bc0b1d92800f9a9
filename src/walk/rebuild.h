#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console_capture.h"
#include "identity/content_digest.h"
#include "markup/markup_places.h"
#include "markup/xnode.h"
#include "record/rebuild_record.h"
#include "system/file_status.h"

// The walk's use of the record of the builds before: each entry at the top of page.xml or of a
// more file walked from the top (a unit) is looked up by its key and, when everything it rests
// on is as it was, taken from the record (its lines told again, its names added to the build's
// lists, nothing written) instead of being built; otherwise it is built and recorded afresh. A
// page file that reads as it did is walked from its outline, without being read. See
// doc/rebuild-record.md.

struct BuildSettings;

// Starts a build's use of the record, as `settings` ask: none without a record to make.
void StartRebuild(const BuildSettings& settings);
// Ends it: the records are the caller's again.
void EndRebuild();
// Whether the build records, and may take units from the record before.
bool Rebuilding();
// Tells how many units were taken, when the build was asked to; before its last line.
void TellTakenUnits();

// A page file walked from the top, for as long as this lives: its name and its identity, as
// `look` tells it, are part of where the units inside it stand.
class WalkedFile {
 public:
  WalkedFile(const char* name, const FileStatus& look);
  WalkedFile(const WalkedFile&) = delete;
  WalkedFile& operator=(const WalkedFile&) = delete;
  ~WalkedFile();
};

// What was read of a markup file: a look before, and a digest of its bytes.
struct FileRead {
  bool Looked = false;
  FileStatus Look;
  ContentDigest Content;
};

// Reads the markup file `name` into `root`, as XNode::LoadFromFile does; with `read`, digests
// its bytes too, after a look at it (which `read` may hold already).
bool LoadMarkup(XNode& root, const char* name, ReadReport& report, MarkupPlaces* places,
                FileRead* read);

// template.xml was read: its look and its digest. Every template the units rest on is as it was
// when it holds what it held.
void NoteTemplateFile(const FileRead& read);

// The outline of the page file `name`, which a look found as `look`, when the record holds one
// and the file is as it was then; null otherwise.
const Outline* UnchangedOutline(const char* name, const FileStatus& look);

// The top-level entries of a page file read whole, noted as the walk goes, for its outline.
class OutlineMaker {
 public:
  // The file `name`, read as `read` tells, with the places of its nodes (null when none were
  // kept); `clean` when reading it told nothing.
  OutlineMaker(const char* name, const FileRead& read, const MarkupPlaces* places, bool clean);
  OutlineMaker(const OutlineMaker&) = delete;
  OutlineMaker& operator=(const OutlineMaker&) = delete;
  // Keeps the outline in the record being made, when the whole file was walked and it can
  // serve a walk without the file.
  ~OutlineMaker();

  // Handles `entry`, the next top-level entry, as Process does: taken from the record or built.
  void Process(XNode* entry);

 private:
  std::string Name;
  FileRead Read;
  const MarkupPlaces* Places;
  bool Clean;
  std::vector<OutlineItem> Items;
};

// Walks the entries of the page file `name`, found as `look`, from its outline.
void WalkOutline(const char* name, const Outline& outline, const FileStatus& look);

// A top-level entry at its turn, of the key `tree` and where the walk stands: taken from the
// record when everything it rests on is as it was. `now` tells where it stands, in a file read
// whole or, `outlined`, walked from its outline.
bool TakeUnit(const ContentDigest& tree, const EntryNow& now, bool outlined);

// A top-level entry being built, for as long as this lives: a unit of the record being made,
// standing at `root` (its node's number in the pre-order of `file`) and `offset`, when
// `placed`.
class UnitScope {
 public:
  UnitScope(const ContentDigest& tree, const std::string& file, std::uint32_t root,
            std::uint64_t offset, bool placed);
  UnitScope(const UnitScope&) = delete;
  UnitScope& operator=(const UnitScope&) = delete;
  ~UnitScope();

 private:
  bool Opened = false;
};

// The digest of the identities of the page files being walked from the top.
ContentDigest CurrentWalk();
