#include "console/console.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Catches what the console prints on standard output for one test.
class Console : public ::testing::Test {
 protected:
  void SetUp() override { saved = std::cout.rdbuf(printed.rdbuf()); }
  void TearDown() override { std::cout.rdbuf(saved); }

  std::ostringstream printed;
  std::streambuf* saved = nullptr;
};

// A report of a slip, a cut and a problem, each at the index given; -1 leaves it out.
ReadReport Report(long long slip, long long cut, long long problem) {
  ReadReport report;
  if (slip >= 0) {
    report.Slip = ReadSlip::TextBetweenTags;
    report.SlipOffset = slip;
    report.SlipLine = 1 + slip / 10;
  }
  if (cut >= 0) {
    report.Cut = true;
    report.CutOffset = cut;
    report.CutLine = 1 + cut / 10;
  }
  if (problem >= 0) {
    report.Problem = ReadProblem::EndsEarly;
    report.Offset = problem;
    report.Line = 1 + problem / 10;
  }
  return report;
}

const std::string SlipAt2 =
    "Markup in 'p.xml' has text between tags at line 2; the build never uses it, so put text in "
    "a raw value or an included file\n";
const std::string CutAt2 =
    "Markup in 'p.xml' has a text too long at line 2; texts longer than 2147483646 bytes are "
    "cut\n";
const std::string EndsAt2 = "Markup in 'p.xml' ends early at line 2\n";
const std::string SlipAt3 =
    "Markup in 'p.xml' has text between tags at line 3; the build never uses it, so put text in "
    "a raw value or an included file\n";
const std::string CutAt3 =
    "Markup in 'p.xml' has a text too long at line 3; texts longer than 2147483646 bytes are "
    "cut\n";
const std::string EndsAt3 = "Markup in 'p.xml' ends early at line 3\n";

// The lines stand in the file's order; of two or three at one place, the slip comes first,
// then the cut, then where reading stopped. Each line is counted.
TEST_F(Console, TellsWhatTheReaderFoundInTheFilesOrder) {
  struct OrderCase {
    long long slip, cut, problem;
    std::string lines;
  };
  const OrderCase cases[] = {
      {10, 10, -1, SlipAt2 + CutAt2},
      {10, 10, 10, SlipAt2 + CutAt2 + EndsAt2},
      {-1, 10, 10, CutAt2 + EndsAt2},
      {10, -1, 10, SlipAt2 + EndsAt2},
      {20, 10, -1, CutAt2 + SlipAt3},
      {20, 21, 10, EndsAt2 + SlipAt3 + CutAt3},
      {11, 20, 10, EndsAt2 + SlipAt2 + CutAt3},
      {10, -1, 20, SlipAt2 + EndsAt3},
      {-1, -1, -1, ""},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE("slip " + std::to_string(c.slip) + ", cut " + std::to_string(c.cut) +
                 ", problem " + std::to_string(c.problem));
    printed.str("");
    long long toldBefore = ProblemsTold();
    bool told = ReportReadProblem("p.xml", Report(c.slip, c.cut, c.problem));
    EXPECT_EQ(printed.str(), c.lines);
    long long lines = 0;
    for (char ch : c.lines)
      lines += ch == '\n' ? 1 : 0;
    EXPECT_EQ(ProblemsTold() - toldBefore, lines);
    EXPECT_EQ(told, lines > 0);
  }
}

// A name ending in "/" is told with the name the reader kept, cut or not, both in what stands
// and in what to write.
TEST_F(Console, TellsANameEndingInSlashWithWhatToWrite) {
  ReadReport report;
  report.Slip = ReadSlip::NameEndsInSlash;
  report.SlipOffset = 31;
  report.SlipLine = 4;
  report.Name = "dosubs";
  ReportReadProblem("template.xml", report);
  report.Name = "nnn...";
  ReportReadProblem("template.xml", report);
  EXPECT_EQ(printed.str(),
            "Markup in 'template.xml' has a node name ending in '/' at line 4 ('dosubs/'); for an "
            "empty node, write <dosubs /> with a blank before '/>'\n"
            "Markup in 'template.xml' has a node name ending in '/' at line 4 ('nnn.../'); for an "
            "empty node, write <nnn... /> with a blank before '/>'\n");
}

// Pruning's lines: a removal is progress, which --quiet drops and --strict does not count; the
// others tell of a file kept from pruning, and are counted and kept when quiet.
TEST_F(Console, TellsPruningsLinesAndCountsAllButRemovals) {
  struct Case {
    const char* name;
    void (*tell)();
    const char* line;
    bool counted;
  };
  const Case cases[] = {
      {"removed", [] { TellPageRemoved("old.html"); },
       "Removed 'old.html', which no page writes any more\n", false},
      {"changed", [] { TellPageChangedLeft("old.html"); },
       "Left 'old.html' as it is: it changed since pagebuilder wrote it\n", true},
      {"not the file written", [] { TellPageNotTheFileWritten("old.html"); },
       "Left 'old.html' as it is: it is not the file pagebuilder wrote, though it holds the same "
       "bytes\n",
       true},
      {"outside", [] { TellPageOutsideLeft("../old.html"); },
       "Left '../old.html' as it is: it is outside the folder the build runs in, and no longer "
       "listed\n",
       true},
      {"not removed", [] { TellPageNotRemoved("old.html"); },
       "Couldn't remove 'old.html', which no page writes any more\n", true},
      {"list not read at a line", [] { TellPageListNotRead(".pagebuilder-pages", 3); },
       "Couldn't read the list of pages '.pagebuilder-pages' at line 3; nothing is removed, and "
       "the list is left as it is\n",
       true},
      {"list not read at all", [] { TellPageListNotRead(".pagebuilder-pages", 0); },
       "Couldn't read the list of pages '.pagebuilder-pages'; nothing is removed, and the list "
       "is left as it is\n",
       true},
      {"list of an older format", [] { TellPageListOutdated(".pagebuilder-pages"); },
       "The list of pages '.pagebuilder-pages' is of an older format, which does not tell the "
       "files written; nothing is removed, and the list is written anew\n",
       true},
      {"list not written", [] { TellPageListNotWritten(".pagebuilder-pages"); },
       "Couldn't write the list of pages '.pagebuilder-pages'\n", true},
  };
  for (bool quiet : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
      QuietConsole(quiet);
      printed.str("");
      long long before = ProblemsTold();
      c.tell();
      EXPECT_EQ(printed.str(), quiet && !c.counted ? "" : c.line);
      EXPECT_EQ(ProblemsTold() - before, c.counted ? 1 : 0);
    }
  }
  QuietConsole(false);
}

// A watch ends each build with a line that says it watches, and how many problems the build
// told: printed when quiet too, so that the line after a build that mended a problem replaces
// the problem on the screen; not counted itself.
TEST_F(Console, TellsThatItWatchesAfterEachBuildQuietToo) {
  struct Case {
    std::size_t files;
    long long problems;
    const char* line;
  };
  const Case cases[] = {
      {7, 0, "Watching 7 files for changes (no problems told)\n"},
      {1, 1, "Watching 1 file for changes (1 problem told)\n"},
      {0, 3, "Watching 0 files for changes (3 problems told)\n"},
      {10000, 2, "Watching 10000 files for changes (2 problems told)\n"},
  };
  for (bool quiet : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.line) + (quiet ? ", quiet" : ""));
      QuietConsole(quiet);
      printed.str("");
      long long before = ProblemsTold();
      TellWatching(c.files, c.problems);
      EXPECT_EQ(printed.str(), c.line);
      EXPECT_EQ(ProblemsTold(), before);
    }
  }
  // Quiet, the progress of a page's line before it is dropped as ever, and the line comes
  // after the page's.
  QuietConsole(true);
  printed.str("");
  TellBuildingPage("a.html");
  TellPageDone();
  TellWatching(3, 0);
  EXPECT_EQ(printed.str(), "Watching 3 files for changes (no problems told)\n");
  QuietConsole(false);
}

// A server shows a build's problems as the console printed them, quiet or not: each line
// other than progress whole, with the head of the page it belongs to, and nothing else.
TEST_F(Console, TapsEachLineOtherThanProgressWholeAsPrinted) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    QuietConsole(quiet);
    std::vector<std::string> lines;
    TapProblemLines(&lines);
    TellStart();
    TellBuildingPage("a.html");
    TellPageDone();
    TellBuildingPage("b.html");
    TellUnknownTemplate("x");
    TellPageDone();
    TellNoPageFile();
    TapProblemLines(nullptr);
    TellNoTemplateFile();
    EXPECT_EQ(lines, (std::vector<std::string>{"Building page 'b.html'...Unknown template: x",
                                               "No page.xml file found!"}));
  }
  QuietConsole(false);
}

}  // namespace
