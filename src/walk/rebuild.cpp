#include "walk/rebuild.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "console/console.h"
#include "console/entry_places.h"
#include "console/located_lines.h"
#include "identity/file_identity.h"
#include "inputs/files_in_use.h"
#include "markup/file_bytes.h"
#include "output/page_output.h"
#include "record/build_record.h"
#include "record/recording_units.h"
#include "walk/build.h"
#include "walk/date.h"
#include "walk/done_trees.h"
#include "walk/template_index.h"
#include "walk/tree_digest.h"

namespace {

// A page file being walked from the top: the digests of the names (where a unit stands) and of
// the identities of the files walked so far, this one included.
struct Level {
  ContentDigest Place;
  ContentDigest Walk;
};

// What a file is now, looked at once for as long as no page began since.
struct FileNow {
  std::uint64_t Pages = 0;
  bool Found = false;
  FileStatus Look;
  bool Digested = false;
  bool Whole = false;
  ContentDigest Content;
};

struct Key {
  ContentDigest Tree;
  ContentDigest Place;
  bool operator==(const Key& other) const {
    return SameContent(Tree, other.Tree) && SameContent(Place, other.Place);
  }
};

struct KeyHash {
  std::size_t operator()(const Key& key) const {
    return static_cast<std::size_t>(key.Tree.High ^ (key.Place.Low * 0x9E3779B97F4A7C15ULL));
  }
};

// What one check of an entry of the record before found, for as long as no page began since:
// whether it holds, and its number in the record being made.
struct Checked {
  bool Done = false;
  std::uint64_t Pages = 0;
  bool Holds = false;
  std::uint32_t Number = 0;
};

struct Rebuild {
  bool Active = false;
  bool Tell = false;
  RebuildRecord* Old = nullptr;
  long long Met = 0;
  long long Taken = 0;
  std::vector<Level> Levels;
  // The units of the record before, by key: the first under each key, and after each the next
  // under its key, in the order the walk met them then.
  bool Keyed = false;
  std::unordered_map<Key, std::uint32_t, KeyHash> Keys;
  std::vector<std::uint32_t> NextOfKey;
  std::unordered_map<std::string, FileNow> Files;
  // Whether template.xml holds what it held.
  bool TemplateFileSame = false;
  // The checks of the record before's files and sets of templates, by their numbers there.
  std::vector<Checked> FileChecks;
  std::vector<Checked> SetChecks;
  // The units of the record before, and whether the one being made tells anything else yet.
  std::size_t OldUnits = 0;
  bool Changed = false;
  // Taken units go out in one write, until a unit is built.
  bool Gathering = false;
};

// Only the thread that builds the pages walks.
Rebuild& TheRebuild() {
  static Rebuild rebuild;
  return rebuild;
}

ContentDigest Joined(const ContentDigest& before, const char* name) {
  ContentHasher hasher;
  hasher.AddNumber(before.High);
  hasher.AddNumber(before.Low);
  hasher.Add(name, std::strlen(name) + 1);
  return hasher.Digest();
}

ContentDigest Joined(const ContentDigest& before, const FileStatus& look) {
  ContentHasher hasher;
  hasher.AddNumber(before.High);
  hasher.AddNumber(before.Low);
  hasher.AddNumber(look.Identified ? 1 : 0);
  hasher.AddNumber(look.Device);
  hasher.AddNumber(look.Inode);
  return hasher.Digest();
}

ContentDigest PlaceNow() {
  const Rebuild& rebuild = TheRebuild();
  return rebuild.Levels.empty() ? ContentDigest() : rebuild.Levels.back().Place;
}

ContentDigest WalkNow() {
  const Rebuild& rebuild = TheRebuild();
  return rebuild.Levels.empty() ? ContentDigest() : rebuild.Levels.back().Walk;
}

// What the file `name` is now: looked at once the pages in flight that write it are written,
// and again only once a page began since.
FileNow& Now(const std::string& name) {
  Rebuild& rebuild = TheRebuild();
  auto found = rebuild.Files.find(name);
  if (found != rebuild.Files.end() && found->second.Pages == PagesBegun())
    return found->second;
  FileNow& now = rebuild.Files[name];
  now = FileNow();
  now.Pages = PagesBegun();
  now.Found = LookBeforeReading(name.c_str(), now.Look);
  return now;
}

// Whether the file that `was` tells is as it was: by its look, unless that was racy or is
// another now, else by its bytes; what it is now into `is`.
bool HoldsAsItWas(const RecordedFile& was, RecordedFile& is) {
  FileNow& now = Now(was.Name);
  is = RecordedFile();
  is.Name = was.Name;
  is.Found = now.Found;
  if (!was.Found || !now.Found)
    return was.Found == now.Found;
  is.Look = now.Look;
  is.Racy = LookIsRacy(now.Look);
  is.Content = was.Content;
  if (SameLook(now.Look, was.Look) && !was.Racy)
    return true;
  // Its bytes tell only while it is the same plain file: another file in its place (a copy, a
  // link made to another) may stand otherwise towards the other files of the walk.
  if (!now.Look.Regular || !SameFileLooked(now.Look, was.Look))
    return false;
  if (!now.Digested) {
    now.Whole = DigestFile(was.Name.c_str(), false, now.Content);
    now.Digested = true;
  }
  is.Content = now.Content;
  return now.Whole && SameContent(now.Content, was.Content);
}

// Whether a page file that a unit left is still as it left it, and may still be left as it
// is: no markup file of the build, nor a file the build keeps of its own, nor the console's.
bool LeftAsItWas(const LeftPage& was, FileStatus& look) {
  if (!LookBeforeReading(was.Name.c_str(), look) || !SameLook(look, was.Look))
    return false;
  if (was.Racy) {
    ContentDigest content;
    if (!DigestFile(was.Name.c_str(), true, content) || !SameContent(content, was.Content))
      return false;
  }
  FileIdentity identity;
  identity.Exists = true;
  identity.Status = look;
  return !IsMarkupFileRead(identity) && !IsPageList(identity) && !IsRecordFile(identity) &&
         !IsTheConsoleFile(look);
}

// Whether two records of a file tell the same, to the letter of the look.
bool SameFileState(const RecordedFile& a, const RecordedFile& b) {
  if (a.Name != b.Name || a.Found != b.Found || a.Racy != b.Racy)
    return false;
  return !a.Found || (SameLook(a.Look, b.Look) && SameContent(a.Content, b.Content));
}

// Whether the file numbered `number` in the record before is as it was; its number in the
// record being made into `now`. Checked once for as long as no page began.
bool FileHolds(std::uint32_t number, std::uint32_t& now) {
  Rebuild& rebuild = TheRebuild();
  Checked& checked = rebuild.FileChecks[number];
  if (!checked.Done || checked.Pages != PagesBegun()) {
    const RecordedFile& was = rebuild.Old->Files[number];
    RecordedFile is;
    checked.Done = true;
    checked.Pages = PagesBegun();
    checked.Holds = HoldsAsItWas(was, is);
    if (checked.Holds) {
      checked.Number = InternFile(is);
      if (!SameFileState(was, is))
        rebuild.Changed = true;
    }
  }
  now = checked.Number;
  return checked.Holds;
}

// Whether every template of the set numbered `number` in the record before is as it was; the
// set's number in the record being made into `now`. Checked once a build: template.xml does not
// change while it runs.
bool TemplatesHold(std::uint32_t number, std::uint32_t& now) {
  Rebuild& rebuild = TheRebuild();
  Checked& checked = rebuild.SetChecks[number];
  if (!checked.Done) {
    checked.Done = true;
    checked.Holds = true;
    std::vector<std::uint32_t> set;
    for (std::uint32_t found : rebuild.Old->TemplateSets[number]) {
      const RecordedTemplate& was = rebuild.Old->Templates[found];
      RecordedTemplate is = was;
      if (!rebuild.TemplateFileSame) {
        is.Found = TemplateNow(was.Name.c_str(), is.Tree);
        if (is.Found != was.Found || (is.Found && !SameContent(is.Tree, was.Tree))) {
          checked.Holds = false;
          break;
        }
      }
      set.push_back(InternTemplate(is));
    }
    if (checked.Holds)
      checked.Number = InternTemplateSet(set);
  }
  now = checked.Number;
  return checked.Holds;
}

bool HasPlaces(const UnitRecord& unit) {
  for (const ConsolePiece& piece : unit.Lines.Pieces)
    if (!piece.Places.empty())
      return true;
  return false;
}

// The next unit of the record before under `key` that was neither taken nor checked yet.
UnitRecord* Candidate(const Key& key, std::uint32_t& number) {
  Rebuild& rebuild = TheRebuild();
  const auto& units = rebuild.Old->Units;
  constexpr std::uint32_t None = UINT32_MAX;
  if (!rebuild.Keyed) {
    rebuild.Keyed = true;
    rebuild.Keys.reserve(units.size());
    rebuild.NextOfKey.assign(units.size(), None);
    // Listed from the last, each put before the one listed under its key so far.
    for (std::uint32_t i = static_cast<std::uint32_t>(units.size()); i-- > 0;) {
      if (!units[i])
        continue;
      auto listed = rebuild.Keys.emplace(Key{units[i]->Tree, units[i]->Place}, i);
      if (!listed.second) {
        rebuild.NextOfKey[i] = listed.first->second;
        listed.first->second = i;
      }
    }
  }
  auto found = rebuild.Keys.find(key);
  if (found == rebuild.Keys.end())
    return nullptr;
  for (std::uint32_t i = found->second; i != None; i = rebuild.NextOfKey[i]) {
    UnitRecord* unit = units[i].get();
    if (unit != nullptr && !unit->Used) {
      number = i;
      return unit;
    }
  }
  return nullptr;
}

// Checks everything `unit` rests on, at its turn; on success, its tables' numbers and its
// pages' looks are those of the record being made.
bool Holds(UnitRecord& unit, const EntryNow& now, bool outlined) {
  Rebuild& rebuild = TheRebuild();
  if (!unit.Takeable)
    return false;
  // A unit whose lines tell places in its own file is told where it stands now: in a file not
  // read again, where it stood.
  if (outlined && unit.Lines.RootOffset != now.RootOffset && HasPlaces(unit))
    return false;
  if (unit.RestsOnTemplateFile && !rebuild.TemplateFileSame)
    return false;
  if (unit.RestsOnWalk && !SameContent(unit.Walk, WalkNow()))
    return false;
  std::uint32_t set = 0;
  if (!TemplatesHold(unit.TemplateSet, set))
    return false;
  if (unit.Dated && CurrentTime() != unit.Date.c_str())
    return false;
  std::vector<std::uint32_t> files(unit.Files.size());
  for (std::size_t i = 0; i != unit.Files.size(); ++i)
    if (!FileHolds(unit.Files[i], files[i]))
      return false;
  std::vector<FileStatus> looks(unit.Pages.size());
  for (std::size_t i = 0; i != unit.Pages.size(); ++i)
    if (!LeftAsItWas(unit.Pages[i], looks[i]))
      return false;
  unit.Files = std::move(files);
  unit.TemplateSet = set;
  for (std::size_t i = 0; i != unit.Pages.size(); ++i) {
    LeftPage& page = unit.Pages[i];
    bool racy = LookIsRacy(looks[i]);
    if (racy != page.Racy)
      rebuild.Changed = true;
    page.Look = looks[i];
    page.Racy = racy;
  }
  return true;
}

// Adds to the build's lists what the unit added when it was built, in its order.
void AddNames(const UnitRecord& unit) {
  const RebuildRecord& fresh = *FreshRecord();
  for (const UnitEvent& event : unit.Events) {
    switch (event.What) {
      case UnitEvent::Kind::Input:
        RecordInput(fresh.Files[unit.Files[event.Index]].Name.c_str());
        break;
      case UnitEvent::Kind::Page:
        RecordPage(unit.Pages[event.Index].Name.c_str());
        break;
      case UnitEvent::Kind::Written: {
        const LeftPage& page = unit.Pages[event.Index];
        Digest listed;
        listed.Value = page.Listed;
        listed.Size = page.Content.Size;
        RecordPageWritten(page.Name.c_str(), listed, &page.Look);
        break;
      }
      case UnitEvent::Kind::MarkupRead: {
        const char* name = fresh.Files[unit.Files[event.Index]].Name.c_str();
        NoteMarkupFileRead(name);
        RecordMarkupFile(name);
        break;
      }
      case UnitEvent::Kind::PageFileFault:
        RecordPageFileFault();
        break;
    }
  }
}

// The bytes of a node cut from the file `name`, from `start` up to `end`, followed by a NUL.
bool ReadRange(std::FILE*& file, const char* name, std::uint64_t start, std::uint64_t end,
               FileBytes& bytes) {
  if (file == nullptr && (file = std::fopen(name, "rb")) == nullptr)
    return false;
  if (!SeekTo(file, start))
    return false;
  std::size_t size = static_cast<std::size_t>(end - start);
  bytes.Bytes.reset(new char[size + 1]);
  bytes.Size = size;
  if (std::fread(bytes.Bytes.get(), 1, size, file) != size)
    return false;
  bytes.Bytes[size] = '\0';
  return true;
}

}  // namespace

void StartRebuild(const BuildSettings& settings) {
  Rebuild& rebuild = TheRebuild();
  rebuild = Rebuild();
  if (settings.Remembering == nullptr)
    return;
  rebuild.Active = true;
  rebuild.Tell = settings.TellTaken;
  rebuild.Old = settings.Remembered;
  // A record made for other settings serves nothing.
  if (rebuild.Old != nullptr && rebuild.Old->Settings != settings.Remembering->Settings)
    rebuild.Old = nullptr;
  rebuild.Changed = rebuild.Old == nullptr;
  if (rebuild.Old != nullptr) {
    rebuild.FileChecks.resize(rebuild.Old->Files.size());
    rebuild.SetChecks.resize(rebuild.Old->TemplateSets.size());
    for (const auto& unit : rebuild.Old->Units)
      rebuild.OldUnits += unit ? 1 : 0;
  }
  StartRecordingUnits(settings.Remembering, rebuild.Old, NowNs());
}

void EndRebuild() {
  Rebuild& rebuild = TheRebuild();
  if (rebuild.Gathering)
    StopGathering();
  if (rebuild.Active) {
    // Every unit taken as it was, and every file as it was: the record tells what the one
    // before told.
    RebuildRecord* fresh = FreshRecord();
    bool changed = rebuild.Changed || static_cast<std::size_t>(rebuild.Taken) != rebuild.OldUnits ||
                   rebuild.Taken != rebuild.Met ||
                   fresh->Outlines.size() != rebuild.Old->Outlines.size();
    fresh->SameAsBefore = !changed;
    StopRecordingUnits();
  }
  rebuild = Rebuild();
}

bool Rebuilding() {
  return TheRebuild().Active;
}

void TellTakenUnits() {
  Rebuild& rebuild = TheRebuild();
  if (rebuild.Gathering) {
    StopGathering();
    rebuild.Gathering = false;
  }
  if (rebuild.Active && rebuild.Tell)
    TellTaken(rebuild.Taken, rebuild.Met);
}

WalkedFile::WalkedFile(const char* name, const FileStatus& look) {
  Rebuild& rebuild = TheRebuild();
  if (!rebuild.Active)
    return;
  Level level;
  level.Place = Joined(PlaceNow(), name);
  level.Walk = Joined(WalkNow(), look);
  rebuild.Levels.push_back(level);
}

WalkedFile::~WalkedFile() {
  Rebuild& rebuild = TheRebuild();
  if (rebuild.Active && !rebuild.Levels.empty())
    rebuild.Levels.pop_back();
}

bool LoadMarkup(XNode& root, const char* name, ReadReport& report, MarkupPlaces* places,
                FileRead* read) {
  if (read == nullptr)
    return root.LoadFromFile(name, report, places);
  if (!read->Looked)
    read->Looked = LookAtFile(name, read->Look);
  FileBytes bytes;
  if (!ReadFileBytes(name, bytes)) {
    report = ReadReport();
    if (places != nullptr)
      *places = MarkupPlaces();
    return false;
  }
  read->Content = DigestOf(bytes.Bytes.get(), bytes.Size);
  root.LoadFromBytes(bytes.Bytes.get(), bytes.Size, report, places);
  return true;
}

void NoteTemplateFile(const FileRead& read) {
  Rebuild& rebuild = TheRebuild();
  RebuildRecord* fresh = FreshRecord();
  if (!rebuild.Active || fresh == nullptr)
    return;
  RecordedFile file;
  file.Name = "template.xml";
  file.Found = true;
  file.Look = read.Look;
  file.Racy = LookIsRacy(read.Look);
  file.Content = read.Content;
  fresh->HasTemplateFile = true;
  fresh->TemplateFile = InternFile(file);
  const RebuildRecord* old = rebuild.Old;
  rebuild.TemplateFileSame = old != nullptr && old->HasTemplateFile &&
                             old->Files[old->TemplateFile].Found &&
                             SameContent(old->Files[old->TemplateFile].Content, read.Content);
  if (old == nullptr || !old->HasTemplateFile || !SameFileState(old->Files[old->TemplateFile], file))
    rebuild.Changed = true;
}

const Outline* UnchangedOutline(const char* name, const FileStatus& look) {
  Rebuild& rebuild = TheRebuild();
  if (!rebuild.Active || rebuild.Old == nullptr)
    return nullptr;
  auto found = rebuild.Old->Outlines.find(name);
  if (found == rebuild.Old->Outlines.end())
    return nullptr;
  const Outline& outline = found->second;
  const RecordedFile& was = rebuild.Old->Files[outline.File];
  RecordedFile is;
  if (!was.Found || !HoldsAsItWas(was, is) || !SameLook(is.Look, look))
    return nullptr;
  if (!SameFileState(was, is))
    rebuild.Changed = true;
  Outline kept;
  kept.File = InternFile(is);
  kept.Items = outline.Items;
  KeepOutline(name, std::move(kept));
  return &outline;
}

OutlineMaker::OutlineMaker(const char* name, const FileRead& read, const MarkupPlaces* places,
                           bool clean)
    : Name(name), Read(read), Places(places), Clean(clean && read.Looked && places != nullptr) {}

OutlineMaker::~OutlineMaker() {
  if (!Rebuilding() || !Clean || StopAsked())
    return;
  TheRebuild().Changed = true;
  // Each entry's bytes run up to where the next one begins, the last one's to the file's end.
  for (std::size_t i = 0; i != Items.size(); ++i)
    Items[i].End = i + 1 < Items.size() ? Items[i + 1].Start : Places->Size;
  RecordedFile file;
  file.Name = Name;
  file.Found = true;
  file.Look = Read.Look;
  file.Racy = LookIsRacy(Read.Look);
  file.Content = Read.Content;
  Outline outline;
  outline.File = InternFile(file);
  outline.Items = std::move(Items);
  KeepOutline(Name, std::move(outline));
}

void OutlineMaker::Process(XNode* entry) {
  if (!Rebuilding()) {
    ::Process(entry);
    return;
  }
  EntryPlace at = NextEntryPlace();
  OutlineItem item;
  item.Start = at.Offset;
  if (at.Offset == NoOffset || at.Index == NoIndex || at.File != Name)
    Clean = false;
  if (entry->Name == "more") {
    item.More = true;
    if (Str* value = *entry >> "value")
      item.Value = value->Chars;
    else
      Clean = false;
    Items.push_back(std::move(item));
    ::Process(entry);
    return;
  }
  item.Tree = DigestTree(*entry);
  ContentDigest tree = item.Tree;
  Items.push_back(std::move(item));
  if (StopAsked() && !PageBeingBuilt())
    return;
  EntryNow now;
  now.File = Name;
  now.Size = Places != nullptr ? Places->Size : 0;
  now.RootOffset = at.Offset;
  now.Places = Places;
  now.RootIndex = at.Index;
  if (TakeUnit(tree, now, false))
    return;
  UnitScope unit(tree, Name, at.Index, at.Offset, at.Index != NoIndex && at.Offset != NoOffset);
  ::Process(entry);
}

void WalkOutline(const char* name, const Outline& outline, const FileStatus& look) {
  std::FILE* file = nullptr;
  for (const OutlineItem& item : outline.Items) {
    // Asked to stop, the walk begins nothing more, as Process does.
    if (StopAsked() && !PageBeingBuilt())
      break;
    ReleaseDoneTrees();
    if (item.More) {
      EntryPlace at;
      at.File = name;
      at.Size = look.Size;
      at.Offset = item.Start;
      PlacedAt placed(at);
      WalkMoreFile(item.Value.c_str());
      continue;
    }
    EntryNow now;
    now.File = name;
    now.Size = look.Size;
    now.RootOffset = item.Start;
    if (TakeUnit(item.Tree, now, true))
      continue;
    // Built: its bytes alone are read from the file, which holds what it held.
    FileBytes bytes;
    if (!ReadRange(file, name, item.Start, item.End, bytes))
      continue;
    auto tree = std::make_unique<XNode>();
    ReadReport report;
    auto places = ExplainingProblems() ? std::make_unique<MarkupPlaces>() : nullptr;
    tree->LoadFromBytes(bytes.Bytes.get(), bytes.Size, report, places.get());
    bytes = FileBytes();
    if (places != nullptr) {
      for (std::size_t i = 0; i != places->Nodes.Count(); ++i) {
        std::uint32_t& offset = places->Nodes[i].Offset;
        if (offset != NoOffset)
          offset = item.Start + offset < NoOffset ? static_cast<std::uint32_t>(item.Start + offset)
                                                  : NoOffset;
      }
      places->Size = look.Size;
    }
    {
      PlacedFile placed(name, tree.get(), places.get());
      PlaceNextAtRoot(tree.get());
      UnitScope unit(item.Tree, name, 0, item.Start, places != nullptr);
      Process(tree.get());
    }
    DoneWithTree(std::move(tree));
  }
  if (file != nullptr)
    std::fclose(file);
}

bool TakeUnit(const ContentDigest& tree, const EntryNow& now, bool outlined) {
  Rebuild& rebuild = TheRebuild();
  if (!rebuild.Active)
    return false;
  ++rebuild.Met;
  if (rebuild.Old == nullptr)
    return false;
  std::uint32_t number = 0;
  UnitRecord* unit = Candidate(Key{tree, PlaceNow()}, number);
  if (unit == nullptr)
    return false;
  unit->Used = true;
  if (!Holds(*unit, now, outlined))
    return false;
  ++rebuild.Taken;
  // A page that a unit built before handed over is written now, not once more come.
  WritePagesHandedOver();
  if (!rebuild.Gathering) {
    StartGathering();
    rebuild.Gathering = true;
  }
  ReleaseDoneTrees();
  AddNames(*unit);
  TellAgain(unit->Lines.Pieces, now);
  KeepUnit(std::move(rebuild.Old->Units[number]));
  return true;
}

UnitScope::UnitScope(const ContentDigest& tree, const std::string& file, std::uint32_t root,
                     std::uint64_t offset, bool placed) {
  Rebuild& rebuild = TheRebuild();
  if (!rebuild.Active)
    return;
  if (rebuild.Gathering) {
    StopGathering();
    rebuild.Gathering = false;
  }
  Opened = true;
  rebuild.Changed = true;
  OpenUnit(tree, PlaceNow(), file, root, offset, placed);
}

UnitScope::~UnitScope() {
  if (Opened)
    CloseUnit();
}

ContentDigest CurrentWalk() {
  return WalkNow();
}
