/*
 * Keeps one notepad for the whole process, through which the functions here write into the record
 * last handed to StartRecording. Input, page and markup file names pass through a set first, so a
 * repeat does not reach the record's lists. Inputs, pages and page file faults are also passed on
 * to the recording units, with or without a record. Nothing here takes a lock, so the calls belong
 * on one thread.
 */
#include "record/build_record.h"

#include <string>
#include <unordered_set>

#include "record/recording_units.h"

namespace {

struct Recording {
  BuildRecord* Record = nullptr;
  // The names noted so far, so that each is noted once.
  std::unordered_set<std::string> Inputs;
  std::unordered_set<std::string> Pages;
  std::unordered_set<std::string> MarkupFiles;
  bool PageFileFault = false;
};

// Only the thread that builds the pages notes them.
Recording& TheRecording() {
  static Recording recording;
  return recording;
}

// The set decides and the list keeps the order: noting a, b, a leaves a, b. Both must be emptied
// together, or a name left in the set would be missing from the next record.
void Note(std::unordered_set<std::string>& seen, std::vector<std::string>& names,
          const char* name) {
  if (seen.insert(name).second)
    names.push_back(name);
}

}  // namespace

void StartRecording(BuildRecord* record) {
  Recording& recording = TheRecording();
  recording.Record = record;
  recording.Inputs.clear();
  recording.Pages.clear();
  recording.MarkupFiles.clear();
  recording.PageFileFault = false;
  if (record != nullptr) {
    record->Inputs.clear();
    record->MarkupFiles.clear();
    record->Pages.clear();
    record->Written.clear();
  }
}

// The sets and the fault flag stay until the next start, so PageFileFaultRecorded still answers
// after this.
void StopRecording() {
  TheRecording().Record = nullptr;
}

void RecordInput(const char* name) {
  // Comes before the test for a record and before repeats are dropped, so a later unit that reads
  // the same file is told of it too.
  NoteUnitEvent(UnitEvent::Kind::Input, name);
  Recording& recording = TheRecording();
  if (recording.Record != nullptr)
    Note(recording.Inputs, recording.Record->Inputs, name);
}

void RecordMarkupFile(const char* name) {
  Recording& recording = TheRecording();
  if (recording.Record != nullptr)
    Note(recording.MarkupFiles, recording.Record->MarkupFiles, name);
}

void RecordPage(const char* name) {
  NoteUnitEvent(UnitEvent::Kind::Page, name);
  Recording& recording = TheRecording();
  if (recording.Record != nullptr)
    Note(recording.Pages, recording.Record->Pages, name);
}

bool RecordingDigests() {
  const BuildRecord* record = TheRecording().Record;
  return record != nullptr && record->Digests;
}

// No set guards this list: two calls with one name leave two entries.
void RecordPageWritten(const char* name, const Digest& digest, const FileStatus* look) {
  BuildRecord* record = TheRecording().Record;
  if (record == nullptr || !record->Digests)
    return;
  BuildRecord::WrittenPage page;
  page.Name = name;
  page.Size = digest.Size;
  page.Digest = digest.Value;
  if (look != nullptr) {
    page.Looked = true;
    page.Look = *look;
  }
  record->Written.push_back(std::move(page));
}

void RecordPageFileFault() {
  NoteUnitEvent(UnitEvent::Kind::PageFileFault, "");
  TheRecording().PageFileFault = true;
}

bool PageFileFaultRecorded() {
  return TheRecording().PageFileFault;
}
