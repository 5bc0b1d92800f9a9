#pragma once

#include "site/build.h"
#include "site/page_digest.h"
#include "system/file_status.h"

// The build notes here what it reads and begins, into the record its settings give; with no
// record, nothing is kept, at the cost of one test.

// Starts noting into `record` (null for none), which is emptied.
void StartRecording(BuildRecord* record);

// Stops noting, at the end of a build: the record is its caller's, and may end with it.
void StopRecording();

// A file the build reads or tries to read, by the name the markup gives it.
void RecordInput(const char* name);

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
