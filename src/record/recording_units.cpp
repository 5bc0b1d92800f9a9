/*
 * Gathers, while a build runs, what each unit reads, looks up and leaves, so that a later build
 * can tell whether to take the unit or build it again. StartRecordingUnits comes first; then each
 * unit is opened, noted into and closed, or moved over whole from the old record by KeepUnit.
 * StopRecordingUnits turns the events' names into indexes and lets go of both records. All of it
 * goes through one static Recording, and the notes do nothing when they find no unit. Doubt is
 * gathered in Takeable, which is only ever cleared here, never set again.
 */
#include "record/recording_units.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Fresh and Old are borrowed from the caller, and a null Fresh means no record is being made.
// Files, Templates and TemplateSets map an entry's whole content to its number in Fresh's table of
// the same name, so they hold for that one record only.
struct Recording {
  RebuildRecord* Fresh = nullptr;
  RebuildRecord* Old = nullptr;
  std::int64_t StartNs = 0;
  std::uint32_t Open = NoUnit;
  std::uint64_t PagesBegun = 0;
  std::unordered_map<std::string, std::uint32_t> Files;
  std::unordered_map<std::string, std::uint32_t> Templates;
  std::unordered_map<std::string, std::uint32_t> TemplateSets;
  bool KnownListed = false;
  // Points into the units' own Pages. A unit is held by pointer, so moving it from one record to
  // the other leaves these addresses good, as long as its Pages does not change.
  std::unordered_map<std::string, const LeftPage*> Known;
};

// Only the thread that builds the pages notes them.
Recording& TheRecording() {
  static Recording recording;
  return recording;
}

// One test serves two cases: NoUnit is the largest 32-bit number, so it fails the range check just
// as a wrong number does. The unit lives on the heap, so the pointer outlasts growth of Units.
UnitRecord* Unit(std::uint32_t number) {
  RebuildRecord* fresh = TheRecording().Fresh;
  if (fresh == nullptr || number >= fresh->Units.size())
    return nullptr;
  return fresh->Units[number].get();
}

UnitRecord* OpenUnitRecord() {
  return Unit(TheRecording().Open);
}

// The number's bytes in the machine's own order, which is enough for keys that live only in these
// maps.
void AppendNumber(std::string& key, std::uint64_t number) {
  key.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// The whole state is in the key, not the name alone: a file read, changed and read again in one
// build gets two entries. The zero byte ends the name, and what follows has a fixed length, 4
// flags and 8 numbers of 8 bytes, so two different files cannot run together into one key.
std::string KeyOf(const RecordedFile& file) {
  std::string key = file.Name;
  key += '\0';
  key += file.Found ? '1' : '0';
  key += file.Racy ? '1' : '0';
  key += file.Look.Regular ? '1' : '0';
  key += file.Look.Identified ? '1' : '0';
  for (std::uint64_t number :
       {file.Look.Device, file.Look.Inode, file.Look.Size,
        static_cast<std::uint64_t>(file.Look.ModifiedNs),
        static_cast<std::uint64_t>(file.Look.ChangedNs), file.Content.High, file.Content.Low,
        file.Content.Size})
    AppendNumber(key, number);
  return key;
}

// A change this recent might be followed by another in the same tick of the file system's
// clock, which the look would not show. Times given to the second (FAT, some network file
// systems) tick seconds apart; finer ones tick every few milliseconds at most, and the clock
// that stamps files runs behind the one that tells the time by a tick.
constexpr std::int64_t CoarseTickNs = std::int64_t{5} * 1000000000;
constexpr std::int64_t FineTickNs = std::int64_t{100} * 1000000;

}  // namespace

void StartRecordingUnits(RebuildRecord* fresh, RebuildRecord* old, std::int64_t startNs) {
  Recording& recording = TheRecording();
  // Drops the maps of any recording before, whose numbers mean nothing in the new record.
  recording = Recording();
  recording.Fresh = fresh;
  recording.Old = old;
  recording.StartNs = startNs;
  if (old != nullptr)
    for (auto& unit : old->Units)
      if (unit)
        unit->Kept = false;
  if (fresh != nullptr) {
    // The settings are the caller's, set before the start, and must outlive the emptying.
    std::string settings = std::move(fresh->Settings);
    *fresh = RebuildRecord();
    fresh->Settings = std::move(settings);
  }
}

namespace {

// The unit's events, noted by name as it was built, by the number of its file or page of that
// name; a name it rests on nothing of makes it one never to be taken.
void NumberEvents(const RebuildRecord& record, UnitRecord& unit) {
  // Run only when recording stops, because a page's write may come back, and be noted, long after
  // the event that names it.
  std::vector<UnitEvent> numbered;
  for (std::size_t k = 0; k != unit.Events.size(); ++k) {
    UnitEvent& event = unit.Events[k];
    const std::string& name = k < unit.EventNames.size() ? unit.EventNames[k] : std::string();
    bool found = true;
    switch (event.What) {
      case UnitEvent::Kind::Input:
      case UnitEvent::Kind::MarkupRead: {
        // The index is a position in the unit's own list, not the record's number. With unit.Files
        // {7, 2} and the name that of record.Files[2], Index becomes 1, which stays right when the
        // files get other numbers in a later record. When one name stands there in two states, the
        // first is taken.
        std::size_t i = 0;
        while (i != unit.Files.size() && record.Files[unit.Files[i]].Name != name)
          ++i;
        found = i != unit.Files.size();
        event.Index = static_cast<std::uint32_t>(i);
        break;
      }
      case UnitEvent::Kind::Page: {
        std::size_t i = 0;
        while (i != unit.Pages.size() && unit.Pages[i].Name != name)
          ++i;
        found = i != unit.Pages.size();
        event.Index = static_cast<std::uint32_t>(i);
        break;
      }
      // These need no name: NotePageLeft gave Written its index already.
      case UnitEvent::Kind::Written:
      case UnitEvent::Kind::PageFileFault:
        break;
    }
    if (!found) {
      unit.Takeable = false;
      return;
    }
    // A name added again changes no list.
    bool again = false;
    // Input a, Page b, Input a comes out as Input a, Page b. Writes and faults are kept each time
    // they happen.
    for (const UnitEvent& before : numbered)
      again = again || (before.What == event.What && before.Index == event.Index &&
                        event.What != UnitEvent::Kind::Written &&
                        event.What != UnitEvent::Kind::PageFileFault);
    if (!again)
      numbered.push_back(std::move(event));
  }
  unit.Events = std::move(numbered);
  unit.EventNames.clear();
  unit.EventNames.shrink_to_fit();
}

}  // namespace

void StopRecordingUnits() {
  Recording& recording = TheRecording();
  if (recording.Fresh != nullptr) {
    for (auto& unit : recording.Fresh->Units) {
      // A kept unit had its events numbered by the build that made it, and its names were cleared
      // then. Numbering it again would search for empty names and make it one never to be taken.
      if (!unit || unit->Kept)
        continue;
      for (const ConsolePiece& piece : unit->Lines.Pieces)
        if (piece.What == ConsolePiece::Kind::PageEnd && !(piece.Known && piece.Written))
          unit->Takeable = false;
      if (unit->Takeable)
        NumberEvents(*recording.Fresh, *unit);
    }
  }
  // From here Unit gives null, so a note that comes late changes nothing in the caller's record.
  recording = Recording();
}

bool RecordingUnits() {
  return TheRecording().Fresh != nullptr;
}

RebuildRecord* OldRecord() {
  return TheRecording().Old;
}

RebuildRecord* FreshRecord() {
  return TheRecording().Fresh;
}

std::uint32_t OpenUnit(const ContentDigest& tree, const ContentDigest& place, const std::string& file,
                       std::uint32_t root, std::uint64_t offset, bool placed) {
  Recording& recording = TheRecording();
  if (recording.Fresh == nullptr)
    return NoUnit;
  auto unit = std::make_unique<UnitRecord>();
  unit->Tree = tree;
  unit->Place = place;
  unit->Lines.File = file;
  unit->Lines.RootIndex = root;
  unit->Lines.RootOffset = offset;
  unit->Lines.Placed = placed;
  recording.Fresh->Units.push_back(std::move(unit));
  recording.Open = static_cast<std::uint32_t>(recording.Fresh->Units.size() - 1);
  // Capture writes straight into the unit's Lines, whose address holds while Units grows, since
  // the vector stores only pointers.
  BeginCapture(&recording.Fresh->Units.back()->Lines);
  return recording.Open;
}

void CloseUnit() {
  Recording& recording = TheRecording();
  // EndCapture is called only for an open unit, which pairs it with the BeginCapture in OpenUnit;
  // when nothing is recorded, neither runs.
  if (UnitRecord* unit = OpenUnitRecord()) {
    EndCapture();
    if (unit->Lines.Unsure)
      unit->Takeable = false;
    if (unit->Lines.RestsOnTemplates)
      unit->RestsOnTemplateFile = true;
    // The list gathered by NoteTemplate gives way to the number of an interned set, so units that
    // rest on the same templates share one list.
    unit->TemplateSet = InternTemplateSet(unit->Templates);
    unit->Templates.clear();
  }
  recording.Open = NoUnit;
}

std::uint32_t OpenUnitNumber() {
  return TheRecording().Open;
}

void NoteFileRead(const char* name, bool found, const FileStatus& look, const ContentDigest& content) {
  UnitRecord* unit = OpenUnitRecord();
  if (unit == nullptr)
    return;
  RecordedFile file;
  file.Name = name;
  file.Found = found;
  // A file not found keeps the default look and content, so repeated misses of one name share one
  // entry.
  if (found) {
    file.Look = look;
    file.Racy = LookIsRacy(look);
    file.Content = content;
  }
  std::uint32_t number = InternFile(file);
  if (std::find(unit->Files.begin(), unit->Files.end(), number) == unit->Files.end())
    unit->Files.push_back(number);
}

void NoteTemplate(std::uint32_t found) {
  UnitRecord* unit = OpenUnitRecord();
  if (unit != nullptr &&
      std::find(unit->Templates.begin(), unit->Templates.end(), found) == unit->Templates.end())
    unit->Templates.push_back(found);
}

void NoteDate(const char* text) {
  UnitRecord* unit = OpenUnitRecord();
  if (unit == nullptr)
    return;
  // Within one unit the date is one text, but for a build that ran over midnight: such a unit
  // is built again.
  if (unit->Dated && unit->Date != text)
    unit->Takeable = false;
  unit->Dated = true;
  unit->Date = text;
}

void NoteWalk(const ContentDigest& walk) {
  if (UnitRecord* unit = OpenUnitRecord()) {
    unit->RestsOnWalk = true;
    unit->Walk = walk;
  }
}

void NoteUnsure() {
  NoteUnsure(TheRecording().Open);
}

// By number rather than by the open unit, so that a unit closed already can still be marked.
void NoteUnsure(std::uint32_t number) {
  if (UnitRecord* unit = Unit(number))
    unit->Takeable = false;
}

void NotePageLeft(std::uint32_t number, const char* name, const FileStatus* look,
                  const ContentDigest& content, std::uint64_t listed) {
  UnitRecord* unit = Unit(number);
  if (unit == nullptr)
    return;
  // Without an identified look a later build could not tell whether the page is still as it was
  // left, so the unit is given up rather than the page listed.
  if (look == nullptr || !look->Identified) {
    unit->Takeable = false;
    return;
  }
  LeftPage page;
  page.Name = name;
  page.Look = *look;
  page.Racy = LookIsRacy(*look);
  page.Content = content;
  page.Listed = listed;
  unit->Pages.push_back(std::move(page));
  UnitEvent event;
  event.What = UnitEvent::Kind::Written;
  event.Index = static_cast<std::uint32_t>(unit->Pages.size() - 1);
  unit->Events.push_back(event);
  // Events and EventNames are matched by position, so even an event without a name adds one.
  unit->EventNames.emplace_back();
}

void NoteUnitEvent(UnitEvent::Kind what, const char* name) {
  UnitRecord* unit = OpenUnitRecord();
  if (unit == nullptr)
    return;
  // Index stays unset until NumberEvents finds the name.
  UnitEvent event;
  event.What = what;
  unit->Events.push_back(event);
  unit->EventNames.emplace_back(name);
}

void NotePageBegun() {
  // Counted even when no record is made; both the start and the stop of recording set it back to
  // 0.
  ++TheRecording().PagesBegun;
}

std::uint64_t PagesBegun() {
  return TheRecording().PagesBegun;
}

// Needs a record being made, as do the two below: Fresh is used without a test. The number is the
// entry's position in the table, so entries are only ever appended.
std::uint32_t InternFile(const RecordedFile& file) {
  Recording& recording = TheRecording();
  std::string key = KeyOf(file);
  auto found = recording.Files.find(key);
  if (found != recording.Files.end())
    return found->second;
  std::uint32_t number = static_cast<std::uint32_t>(recording.Fresh->Files.size());
  recording.Fresh->Files.push_back(file);
  recording.Files.emplace(std::move(key), number);
  return number;
}

std::uint32_t InternTemplate(const RecordedTemplate& found) {
  Recording& recording = TheRecording();
  std::string key = found.Name;
  key += '\0';
  key += found.Found ? '1' : '0';
  for (std::uint64_t number : {found.Tree.High, found.Tree.Low, found.Tree.Size})
    AppendNumber(key, number);
  auto known = recording.Templates.find(key);
  if (known != recording.Templates.end())
    return known->second;
  std::uint32_t number = static_cast<std::uint32_t>(recording.Fresh->Templates.size());
  recording.Fresh->Templates.push_back(found);
  recording.Templates.emplace(std::move(key), number);
  return number;
}

std::uint32_t InternTemplateSet(const std::vector<std::uint32_t>& set) {
  Recording& recording = TheRecording();
  std::string key;
  // Order counts: {1, 2} and {2, 1} are two sets. The empty set has a number too, under the empty
  // key.
  for (std::uint32_t found : set)
    key.append(reinterpret_cast<const char*>(&found), sizeof found);
  auto known = recording.TemplateSets.find(key);
  if (known != recording.TemplateSets.end())
    return known->second;
  std::uint32_t number = static_cast<std::uint32_t>(recording.Fresh->TemplateSets.size());
  recording.Fresh->TemplateSets.push_back(set);
  recording.TemplateSets.emplace(std::move(key), number);
  return number;
}

// With a start at 10 s, a file stamped 9.95 s in both times is fine-grained and racy, being later
// than 9.9 s. One stamped exactly 6 s is judged by the coarse tick and is racy too, being later
// than 5 s; at exactly 5 s it is not. One whole-second time of the two is enough for the coarse
// tick.
bool LookIsRacy(const FileStatus& look) {
  std::int64_t later = std::max(look.ModifiedNs, look.ChangedNs);
  bool fine = look.ModifiedNs % 1000000000 != 0 && look.ChangedNs % 1000000000 != 0;
  return later > TheRecording().StartNs - (fine ? FineTickNs : CoarseTickNs);
}

const LeftPage* KnownPage(const std::string& name) {
  Recording& recording = TheRecording();
  if (recording.Old == nullptr)
    return nullptr;
  // Listed at the first question only. Units are gone through in order and a later one overwrites
  // an earlier, so the last to leave a page wins.
  if (!recording.KnownListed) {
    recording.KnownListed = true;
    for (const auto& unit : recording.Old->Units)
      if (unit)
        for (const LeftPage& page : unit->Pages)
          recording.Known[page.Name] = &page;
  }
  auto found = recording.Known.find(name);
  return found == recording.Known.end() ? nullptr : found->second;
}

void KeepUnit(std::unique_ptr<UnitRecord> unit) {
  Recording& recording = TheRecording();
  // Fresh for the build after, which takes from this record.
  unit->Used = false;
  // Tells StopRecordingUnits to pass this unit by.
  unit->Kept = true;
  if (recording.Fresh != nullptr)
    recording.Fresh->Units.push_back(std::move(unit));
}

void KeepOutline(const std::string& name, Outline outline) {
  Recording& recording = TheRecording();
  if (recording.Fresh != nullptr)
    recording.Fresh->Outlines[name] = std::move(outline);
}
