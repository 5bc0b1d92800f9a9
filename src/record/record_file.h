#pragma once

#include <string>

#include "identity/content_digest.h"
#include "record/rebuild_record.h"
#include "system/file_status.h"

// The record of the builds as a front end keeps it from one build to the next: in memory, as
// the last build made it, and in its file in the folder the build runs in, written whole after
// each build that ran to its end. A record that is missing, cannot be read, is of another
// version or is cut short is as none: the build is a full one, and writes a new record.

// The record's file, in the folder the build runs in.
constexpr const char* RecordName = ".pagebuilder-record";

struct KeptRecord {
  // Its file, the program's version, and what builds it serves: a record made otherwise serves
  // none.
  std::string Path;
  std::string Version;
  std::string Settings;
  // The record the last build made, which the next takes entries from (Held when there is one),
  // and whether its file holds it, as Look told once written and Bytes digests it.
  RebuildRecord Memory;
  bool Held = false;
  bool Written = false;
  FileStatus Look;
  ContentDigest Bytes;
  // The record the build under way makes.
  RebuildRecord Fresh;
};

// Readies the record for the next build: the one in memory while its file still holds it,
// else the one its file holds, if any.
void LoadKeptRecord(KeptRecord& kept);

// After a build that ran to its end: the record it made is kept, and written whole into its
// file, unless the file holds it already. False when it could not be written, which is no
// fault: the next build, finding no record, is a full one.
bool KeepRecordMade(KeptRecord& kept);

// After a build that walked no page file: the record before stays as it was.
void KeepRecordBefore(KeptRecord& kept);

// After a build that did not run to its end: what it made serves nothing, nor what it took from
// the record before, which its file still holds.
void DropRecordMade(KeptRecord& kept);
