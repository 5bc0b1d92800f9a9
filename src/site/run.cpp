#include "site/build.h"

#include <memory>
#include <new>
#include <utility>

#include "site/console.h"
#include "site/done_trees.h"
#include "site/files_in_use.h"
#include "site/page_output.h"
#include "site/template_index.h"

namespace {

void Build() {
  TellStart();
  ReadReport report;
  if (!Templates.LoadFromFile("template.xml", report)) {
    TellNoTemplateFile();
    return;
  }
  ReportReadProblem("template.xml", report);
  IndexTemplates();
  TellTemplatesLoaded();
  auto pages = std::make_unique<XNode>();
  if (!pages->LoadFromFile("page.xml", report)) {
    TellNoPageFile();
    ForgetTemplates();
    return;
  }
  ReportReadProblem("page.xml", report);
  TellPagesLoaded();
  {
    FileInUse reading(FileUse::Read, "page.xml");
    for (int i = 0; i != pages->SubNodes.MemberCount; ++i)
      Process(pages->SubNodes.Axs(i));
  }
  DoneWithTree(std::move(pages));
  // Text written outside any page is lost, as no page file is open; none is kept for later.
  FlushPage();
  TellPagesWritten();
  ForgetTemplates();
}

}  // namespace

BuildOutcome RunBuild(const BuildSettings& settings) {
  BuildOutcome outcome;
  long long toldBefore = ProblemsTold();
  KeepUnchangedPages(settings.KeepUnchanged);
  try {
    Build();
  } catch (const std::bad_alloc&) {
    // The trees being walked are released on the way here, and the page being built is left
    // as far as it got, with what was gathered for it.
    FlushPage();
    ReleaseDoneTrees();
    ForgetTemplates();
    TellOutOfMemory();
    outcome.OutOfMemory = true;
    outcome.ProblemsTold = ProblemsTold() - toldBefore;
    return outcome;
  }
  if (!TreesLeftAtExit())
    ReleaseDoneTrees();
  outcome.ProblemsTold = ProblemsTold() - toldBefore;
  return outcome;
}

BuildOutcome RunBuild() {
  return RunBuild(BuildSettings());
}
