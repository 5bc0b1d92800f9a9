#include "walk/build.h"

#include <memory>
#include <new>
#include <utility>

#include "console/console.h"
#include "console/entry_places.h"
#include "console/located_lines.h"
#include "console/source_lines.h"
#include "identity/file_identity.h"
#include "inputs/files_in_use.h"
#include "inputs/include_cache.h"
#include "output/page_bytes.h"
#include "output/page_output.h"
#include "record/build_record.h"
#include "walk/done_trees.h"
#include "walk/rebuild.h"
#include "walk/template_index.h"

namespace {

// When memory runs short, the blocks kept for later pages go first.
void ReleaseSpareMemory() {
  if (!ReleaseSpareBlocks())
    throw std::bad_alloc();
}

// Each build starts from nothing that an earlier one in the same process left: no templates,
// no kept includes, no folders looked at, nothing recorded.
void StartAfresh(const BuildSettings& settings) {
  ReleaseDoneTrees();
  ForgetTemplates();
  Templates.SubNodes.DelAll();
  Templates.Elements.DelAll();
  Templates.Name = "";
  Templates.Text = "";
  ForgetAllIncludes();
  ForgetFolders();
  ForgetMarkupFilesRead();
  NotePageList(settings.PageList);
  NoteRecordFile(settings.RecordFile);
  StartRecording(settings.Record);
  QuietConsole(settings.Quiet);
  KeepUnchangedPages(settings.KeepUnchanged);
  StopWhenAsked(settings.Stop);
  ExplainProblems(settings.Explain);
  ForgetPlaces();
  ForgetSourceLines();
  StartRebuild(settings);
}

// Returns whether the build ran to its end.
bool Build(bool& walked) {
  TellStart();
  ReadReport report;
  RecordInput("template.xml");
  // Where the nodes stand is kept only to tell where problems lie, and, for the record, where
  // each entry of a page file stands.
  bool explain = ExplainingProblems();
  bool remembering = Rebuilding();
  auto templatePlaces = explain ? std::make_unique<MarkupPlaces>() : nullptr;
  FileRead templateRead;
  if (!LoadMarkup(Templates, "template.xml", report, templatePlaces.get(),
                  remembering ? &templateRead : nullptr)) {
    TellTakenUnits();
    TellNoTemplateFile();
    return true;
  }
  NoteTemplateFile(templateRead);
  NoteMarkupFileRead("template.xml");
  RecordMarkupFile("template.xml");
  ReportReadProblem("template.xml", report, templatePlaces.get());
  KeepTemplatePlaces(Templates, std::move(templatePlaces));
  IndexTemplates();
  TellTemplatesLoaded();
  RecordInput("page.xml");
  FileRead read;
  if (remembering)
    read.Looked = LookAtFile("page.xml", read.Look);
  // As it was, page.xml is walked from its outline, and not read.
  if (const Outline* outline = read.Looked ? UnchangedOutline("page.xml", read.Look) : nullptr) {
    NoteMarkupFileRead("page.xml");
    RecordMarkupFile("page.xml");
    TellPagesLoaded();
    walked = true;
    FileBeingRead reading("page.xml");
    WalkedFile walking("page.xml", read.Look);
    WalkOutline("page.xml", *outline, read.Look);
  } else {
    auto pages = std::make_unique<XNode>();
    MarkupPlaces places;
    bool placing = explain || remembering;
    if (!LoadMarkup(*pages, "page.xml", report, placing ? &places : nullptr,
                    remembering ? &read : nullptr)) {
      TellTakenUnits();
      TellNoPageFile();
      ForgetTemplates();
      return true;
    }
    NoteMarkupFileRead("page.xml");
    RecordMarkupFile("page.xml");
    bool told = ReportReadProblem("page.xml", report, explain ? &places : nullptr);
    if (told)
      RecordPageFileFault();
    TellPagesLoaded();
    walked = true;
    {
      FileBeingRead reading("page.xml");
      WalkedFile walking("page.xml", read.Look);
      PlacedFile placed("page.xml", pages.get(), placing ? &places : nullptr);
      SubEntries entries(pages.get());
      OutlineMaker outline("page.xml", read, placing ? &places : nullptr, !told);
      for (int i = 0; i != pages->SubNodes.MemberCount; ++i) {
        entries.Next(i);
        outline.Process(pages->SubNodes.Axs(i));
      }
    }
    DoneWithTree(std::move(pages));
  }
  ForgetTemplates();
  // The lines of the pages still being written come before the last one.
  WritePagesInTurn();
  if (StopAsked())
    return false;
  TellTakenUnits();
  TellPagesWritten();
  return true;
}

}  // namespace

BuildOutcome RunBuild(const BuildSettings& settings) {
  BuildOutcome outcome;
  long long toldBefore = ProblemsTold();
  StartAfresh(settings);
  std::new_handler handler = std::set_new_handler(ReleaseSpareMemory);
  try {
    WritePagesOnThreads(settings.Jobs);
    outcome.Stopped = !Build(outcome.PagesWalked);
    WritePagesInTurn();
  } catch (const std::bad_alloc&) {
    // The trees being walked are released on the way here, and the pages being built are
    // left as far as they got, with what they gathered.
    SavePagesBegun();
    WritePagesInTurn();
    ReleaseDoneTrees();
    ForgetTemplates();
    TellOutOfMemory();
    EndRebuild();
    StopRecording();
    std::set_new_handler(handler);
    outcome.OutOfMemory = true;
    outcome.ProblemsTold = ProblemsTold() - toldBefore;
    outcome.PageFileFault = PageFileFaultRecorded();
    return outcome;
  }
  std::set_new_handler(handler);
  EndRebuild();
  StopRecording();
  if (!TreesLeftAtExit())
    ReleaseDoneTrees();
  outcome.ProblemsTold = ProblemsTold() - toldBefore;
  outcome.PageFileFault = PageFileFaultRecorded();
  return outcome;
}

BuildOutcome RunBuild() {
  return RunBuild(BuildSettings());
}
