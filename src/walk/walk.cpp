#include "walk/build.h"

#include <memory>
#include <utility>

#include "console/console.h"
#include "console/entry_places.h"
#include "console/located_lines.h"
#include "inputs/files_in_use.h"
#include "output/page_output.h"
#include "record/build_record.h"
#include "record/recording_units.h"
#include "walk/deeper.h"
#include "walk/done_trees.h"
#include "walk/rebuild.h"
#include "walk/template_index.h"

namespace {

// The value of the attribute that `entry` cannot do without, or null after saying that it
// is missing.
Str* RequiredAttribute(XNode* entry, const char* attribute) {
  Str* value = *entry >> attribute;
  if (value == nullptr)
    TellMissingAttribute(attribute, entry->Name);
  return value;
}

void BuildPage(XNode* entry) {
  Str* output = RequiredAttribute(entry, "output");
  if (output == nullptr)
    return;
  TellBuildingPage(*output);
  RecordPage(*output);
  // Opening a file that a page around this one is writing would empty it, and that page
  // would then write over this one; such a page is expanded but not written. Every page
  // around it counts, whether or not the one directly outside could open its own file.
  // A page over a markup file of the build would replace the site's own source, and one over
  // the list of pages that pruning keeps, or over the record of the builds, would lose what
  // the builds before wrote.
  FileIdentity identity = IdentifyPageToBegin(*output);
  bool markup = IsMarkupFileRead(identity);
  bool list = !markup && IsPageList(identity);
  bool record = !markup && !list && IsRecordFile(identity);
  bool taken = !markup && !list && !record && IsBeingWritten(identity);
  BeginPage(*output, identity, !markup && !list && !record && !taken);
  XNode* layout = FindTemplate("page");
  if (layout)
    Process(entry, layout);
  if (layout == nullptr) {
    EndPageUntold();
    TellUnknownTemplate("page");
  } else if (markup) {
    EndPageUntold();
    TellPageIsAMarkupFile(*output);
  } else if (list) {
    EndPageUntold();
    TellPageIsThePageList(*output);
  } else if (record) {
    EndPageUntold();
    TellPageIsTheRecord(*output);
  } else if (taken) {
    EndPageUntold();
    TellPageAlreadyBeingWritten(*output);
  } else {
    // " done", or the page not written, once its write is known.
    EndPageTelling(*output);
  }
}

// More files being walked within one another.
int MoreDepth = 0;

void WalkMoreFile(XNode* entry) {
  Str* name = RequiredAttribute(entry, "value");
  if (name == nullptr)
    return;
  ::WalkMoreFile(static_cast<const char*>(*name));
}

}  // namespace

namespace {

const volatile std::sig_atomic_t* StopFlag = nullptr;

}  // namespace

void WalkMoreFile(const char* name) {
  // A more at the top of a page file is a step of the walk, whose entries are units of the
  // record; one inside a unit is part of that unit, which rests on what it reads.
  bool top = Rebuilding() && OpenUnitNumber() == NoUnit;
  bool inUnit = OpenUnitNumber() != NoUnit;
  // A more file left unread, or read in part, leaves its pages unseen.
  if (MoreDepth >= MaxMoreDepth) {
    TellMoreTooDeep(name, MaxMoreDepth);
    RecordPageFileFault();
    return;
  }
  RecordInput(name);
  if (IsBeingRead(name)) {
    TellMoreAlreadyBeingRead(name);
    // Which files are being read is more than the unit's files tell.
    NoteUnsure();
    return;
  }
  FileRead read;
  read.Looked = LookBeforeReading(name, read.Look);
  // As it was, a file at the top is walked from its outline, and not read.
  if (const Outline* outline = top && read.Looked ? UnchangedOutline(name, read.Look) : nullptr) {
    NoteMarkupFileRead(name);
    RecordMarkupFile(name);
    FileBeingRead reading(name);
    Deeper deeper(MoreDepth);
    WalkedFile walking(name, read.Look);
    WalkOutline(name, *outline, read.Look);
    return;
  }
  auto pages = std::make_unique<XNode>();
  ReadReport report;
  // Where the nodes stand is kept only to tell where problems lie, and, for the record, where
  // the entries of a file at the top stand; entries of a more file are placed in it.
  bool explain = ExplainingProblems();
  auto places = explain || top ? std::make_unique<MarkupPlaces>() : nullptr;
  if (!LoadMarkup(*pages, name, report, places.get(), top || inUnit ? &read : nullptr)) {
    TellMoreNotRead(name);
    RecordPageFileFault();
    if (read.Looked)
      NoteUnsure();
    else
      NoteFileRead(name, false, read.Look, ContentDigest());
    return;
  }
  if (inUnit) {
    NoteFileRead(name, true, read.Look, read.Content);
    if (!read.Looked || !read.Look.Regular)
      NoteUnsure();
    NoteWalk(CurrentWalk());
    NoteUnitEvent(UnitEvent::Kind::MarkupRead, name);
  }
  NoteMarkupFileRead(name);
  RecordMarkupFile(name);
  bool told = ReportReadProblem(name, report, explain ? places.get() : nullptr);
  if (told)
    RecordPageFileFault();
  {
    FileBeingRead reading(name);
    Deeper deeper(MoreDepth);
    PlacedFile placed(name, pages.get(), places.get());
    SubEntries entries(pages.get());
    if (top) {
      WalkedFile walking(name, read.Look);
      OutlineMaker outline(name, read, places.get(), !told);
      for (int i = 0; i != pages->SubNodes.MemberCount; ++i) {
        entries.Next(i);
        outline.Process(pages->SubNodes.Axs(i));
      }
    } else {
      for (int i = 0; i != pages->SubNodes.MemberCount; ++i) {
        entries.Next(i);
        Process(pages->SubNodes.Axs(i));
      }
    }
  }
  DoneWithTree(std::move(pages));
}

void StopWhenAsked(const volatile std::sig_atomic_t* stop) {
  StopFlag = stop;
}

bool StopAsked() {
  return StopFlag != nullptr && *StopFlag != 0;
}

void Process(XNode* entry) {
  // Asked to stop, the walk finishes the pages being built, whole, and begins nothing else.
  if (StopAsked() && !PageBeingBuilt())
    return;
  ReleaseDoneTrees();
  PlacedEntry placed(entry);
  if (entry->Name == "page") {
    BuildPage(entry);
  } else if (entry->Name == "more") {
    WalkMoreFile(entry);
  } else if (entry->Name == "include") {
    if (Str* name = RequiredAttribute(entry, "value"))
      IncludeFile(*name);
  } else if (XNode* layout = FindTemplate(entry->Name)) {
    Process(entry, layout);
  } else {
    TellUnknownTemplate(entry->Name);
  }
}
