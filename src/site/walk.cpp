#include "site/build.h"

#include <memory>
#include <utility>

#include "site/build_record.h"
#include "site/console.h"
#include "site/deeper.h"
#include "site/done_trees.h"
#include "site/entry_places.h"
#include "site/files_in_use.h"
#include "site/located_lines.h"
#include "site/page_output.h"
#include "site/template_index.h"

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
  // the list of pages that pruning keeps would lose what the builds before wrote.
  FileIdentity identity = IdentifyPageFile(*output);
  bool markup = IsMarkupFileRead(identity);
  bool list = !markup && IsPageList(identity);
  bool taken = !markup && !list && IsBeingWritten(identity);
  BeginPage(*output, identity, !markup && !list && !taken);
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
  // A more file left unread, or read in part, leaves its pages unseen.
  if (MoreDepth >= MaxMoreDepth) {
    TellMoreTooDeep(*name);
    RecordPageFileFault();
    return;
  }
  RecordInput(*name);
  if (IsBeingRead(*name)) {
    TellMoreAlreadyBeingRead(*name);
    return;
  }
  auto pages = std::make_unique<XNode>();
  ReadReport report;
  FileStatus look;
  LookBeforeReading(*name, look);
  // Where the nodes stand is kept only to tell where problems lie; entries of a more file are
  // placed in it.
  auto places = ExplainingProblems() ? std::make_unique<MarkupPlaces>() : nullptr;
  if (!pages->LoadFromFile(*name, report, places.get())) {
    TellMoreNotRead(*name);
    RecordPageFileFault();
    return;
  }
  NoteMarkupFileRead(*name);
  if (ReportReadProblem(*name, report, places.get()))
    RecordPageFileFault();
  {
    FileBeingRead reading(*name);
    Deeper deeper(MoreDepth);
    PlacedFile placed(*name, pages.get(), places.get());
    SubEntries entries(pages.get());
    for (int i = 0; i != pages->SubNodes.MemberCount; ++i) {
      entries.Next(i);
      Process(pages->SubNodes.Axs(i));
    }
  }
  DoneWithTree(std::move(pages));
}

}  // namespace

namespace {

const volatile std::sig_atomic_t* StopFlag = nullptr;

}  // namespace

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
