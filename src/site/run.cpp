#include "site/build.h"

#include <memory>
#include <new>
#include <utility>

#include "site/build_record.h"
#include "site/console.h"
#include "site/done_trees.h"
#include "site/entry_places.h"
#include "site/file_identity.h"
#include "site/files_in_use.h"
#include "site/include_cache.h"
#include "site/located_lines.h"
#include "site/page_bytes.h"
#include "site/page_output.h"
#include "site/source_lines.h"
#include "site/template_index.h"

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
  StartRecording(settings.Record);
  QuietConsole(settings.Quiet);
  KeepUnchangedPages(settings.KeepUnchanged);
  StopWhenAsked(settings.Stop);
  ExplainProblems(settings.Explain);
  ForgetPlaces();
  ForgetSourceLines();
}

// Returns whether the build ran to its end.
bool Build() {
  TellStart();
  ReadReport report;
  RecordInput("template.xml");
  // Where the nodes stand is kept only to tell where problems lie.
  bool explain = ExplainingProblems();
  auto templatePlaces = explain ? std::make_unique<MarkupPlaces>() : nullptr;
  if (!Templates.LoadFromFile("template.xml", report, templatePlaces.get())) {
    TellNoTemplateFile();
    return true;
  }
  NoteMarkupFileRead("template.xml");
  ReportReadProblem("template.xml", report, templatePlaces.get());
  KeepTemplatePlaces(std::move(templatePlaces));
  IndexTemplates();
  TellTemplatesLoaded();
  auto pages = std::make_unique<XNode>();
  RecordInput("page.xml");
  MarkupPlaces places;
  if (!pages->LoadFromFile("page.xml", report, explain ? &places : nullptr)) {
    TellNoPageFile();
    ForgetTemplates();
    return true;
  }
  NoteMarkupFileRead("page.xml");
  if (ReportReadProblem("page.xml", report, explain ? &places : nullptr))
    RecordPageFileFault();
  TellPagesLoaded();
  {
    FileBeingRead reading("page.xml");
    PlacedFile placed("page.xml", pages.get(), explain ? &places : nullptr);
    SubEntries entries(pages.get());
    for (int i = 0; i != pages->SubNodes.MemberCount; ++i) {
      entries.Next(i);
      Process(pages->SubNodes.Axs(i));
    }
  }
  DoneWithTree(std::move(pages));
  ForgetTemplates();
  // The lines of the pages still being written come before the last one.
  WritePagesInTurn();
  if (StopAsked())
    return false;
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
    outcome.Stopped = !Build();
    WritePagesInTurn();
  } catch (const std::bad_alloc&) {
    // The trees being walked are released on the way here, and the pages being built are
    // left as far as they got, with what they gathered.
    SavePagesBegun();
    WritePagesInTurn();
    ReleaseDoneTrees();
    ForgetTemplates();
    TellOutOfMemory();
    StopRecording();
    std::set_new_handler(handler);
    outcome.OutOfMemory = true;
    outcome.ProblemsTold = ProblemsTold() - toldBefore;
    outcome.PageFileFault = PageFileFaultRecorded();
    return outcome;
  }
  std::set_new_handler(handler);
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
