#include "console/located_tap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "temp_folder.h"
#include "walk/build.h"

namespace {

namespace fs = std::filesystem;

// A located line as the terminal shows it, with its hint.
std::string Shown(const LocatedLine& located) {
  std::string where = located.File;
  if (located.Line > 0)
    where += ":" + std::to_string(located.Line) + ":" + std::to_string(located.Column);
  std::string shown = where + ": " + located.Kind + ": " + located.Message + "\n";
  std::istringstream hints(located.Hint);
  for (std::string hint; std::getline(hints, hint);)
    shown += "  hint: " + hint + "\n";
  return shown;
}

class LocatedTapTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    home = fs::current_path();
    fs::current_path(folder);
    ForgetSourceLines();
  }
  void TearDown() override {
    ForgetSourceLines();
    fs::current_path(home);
    TempFolderTest::TearDown();
  }

  fs::path home;
};

// Each line is read back into its parts, whatever its form; a hint goes with the line before
// it, and a line of no such form is passed over.
TEST_F(LocatedTapTest, ReadsEachLineBackIntoItsParts) {
  Write("page.xml", "<pages>\n  <lnk />\n</pages>\n");
  struct Case {
    std::string lines;
    std::vector<std::string> parts;  // file, line, column, kind, message, hint, source text
  };
  const Case cases[] = {
      {"page.xml:2:3: error: Unknown template: lnk\n  hint: did you mean the template 'link' "
       "(template.xml, line 3)?\n",
       {"page.xml", "2", "3", "error", "Unknown template: lnk",
        "did you mean the template 'link' (template.xml, line 3)?", "  <lnk />"}},
      {"template.xml: error: No template.xml file found!\n  hint: one\n  hint: two\n",
       {"template.xml", "0", "0", "error", "No template.xml file found!", "one\ntwo", ""}},
      {"pagebuilder: error: Out of memory: the build stops here\n",
       {"pagebuilder", "0", "0", "error", "Out of memory: the build stops here", "", ""}},
      {"page.xml:1:1: warning: entry 'page' has no attribute 'x', which the paste at "
       "template.xml:3:25 writes; nothing is written there\n",
       {"page.xml", "1", "1", "warning",
        "entry 'page' has no attribute 'x', which the paste at template.xml:3:25 writes; "
        "nothing is written there",
        "", "<pages>"}},
      // The first kind met ends the place, as editors read it; colons in a name stay in it.
      {"a:b.xml:7:x: error: Couldn't more the file 'c: warning: d'\n",
       {"a:b.xml:7:x", "0", "0", "error", "Couldn't more the file 'c: warning: d'", "", ""}},
      {"a: error: b.xml:1:1: error: it reads as the editors read it\n",
       {"a", "0", "0", "error", "b.xml:1:1: error: it reads as the editors read it", "", ""}},
      // A file without the line that the place names shows no line of it.
      {"page.xml:9:1: error: past its end\n",
       {"page.xml", "9", "1", "error", "past its end", "", ""}},
      {"  hint: with no line before it\nnot a located line\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::vector<LocatedLine> tapped;
    AddLocatedLines(c.lines, tapped);
    if (c.parts.empty()) {
      EXPECT_TRUE(tapped.empty());
      continue;
    }
    ASSERT_EQ(tapped.size(), 1u);
    const LocatedLine& got = tapped[0];
    EXPECT_EQ((std::vector<std::string>{got.File, std::to_string(got.Line),
                                        std::to_string(got.Column), got.Kind, got.Message,
                                        got.Hint, got.Source.Text}),
              c.parts);
    EXPECT_EQ(got.Source.Column, c.parts[6].empty() ? 0 : 1);
  }
}

// What a build tells on standard error reaches the tap whole, line for line as printed, each
// with the line of its file that it points at: at once, and, on writer threads, as the lines
// held back behind a page come out.
TEST_F(LocatedTapTest, TapsEveryLocatedLineABuildTellsWithItsSourceLine) {
  Write("template.xml",
        "<templates>\n  <page><raw value=\"[\" /><paste value=\"title\" /><dosubs /></page>\n"
        "  <link><raw value=\"x\" /></link>\n</templates>\n");
  const std::string page =
      "<pages>\n  <page output=\"a.html\" titel=\"A\">\n    <lnk text=\"<script>\" />\n"
      "  </page>\n\t<page output=\"missing/b.html\" title=\"B\" />\n"
      "  <page output=\"c.html\" title=\"C\"><include value=\"nothing.txt\" /></page>\n"
      "</pages>\n";
  Write("page.xml", page);
  std::vector<std::string> pageLines;
  std::istringstream reading(page);
  for (std::string line; std::getline(reading, line);)
    pageLines.push_back(line);
  for (int jobs : {1, 3}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    BuildSettings settings;
    settings.Explain = true;
    settings.Jobs = jobs;
    std::ostringstream console;
    std::ostringstream errors;
    std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
    std::streambuf* standardError = std::cerr.rdbuf(errors.rdbuf());
    std::vector<LocatedLine> tapped;
    TapLocatedLines(&tapped);
    RunBuild(settings);
    TapLocatedLines(nullptr);
    std::cout.rdbuf(standardOutput);
    std::cerr.rdbuf(standardError);
    std::string shown;
    for (const LocatedLine& located : tapped)
      shown += Shown(located);
    EXPECT_EQ(shown, errors.str());
    ASSERT_EQ(tapped.size(), 4u) << errors.str();
    const std::pair<const char*, long long> told[] = {
        {"warning", 2}, {"error", 3}, {"error", 5}, {"error", 6}};
    for (std::size_t i = 0; i != tapped.size(); ++i) {
      SCOPED_TRACE(tapped[i].Message);
      EXPECT_EQ(tapped[i].File, "page.xml");
      EXPECT_EQ(tapped[i].Kind, told[i].first);
      EXPECT_EQ(tapped[i].Line, told[i].second);
      EXPECT_EQ(tapped[i].Source.Text, pageLines[static_cast<std::size_t>(told[i].second - 1)]);
      EXPECT_EQ(tapped[i].Source.Column, 1);
      EXPECT_FALSE(tapped[i].Source.GoesOn);
      // The column points at the entry's '<'.
      EXPECT_EQ(tapped[i].Source.Text[static_cast<std::size_t>(tapped[i].Column - 1)], '<');
    }
    EXPECT_EQ(tapped[1].Hint, "did you mean the template 'link' (template.xml, line 3)?");
    EXPECT_EQ(tapped[2].Message.rfind("Couldn't write page 'missing/b.html'", 0), 0u);
  }
  // Untapped, a build adds nothing where the tap was.
  std::vector<LocatedLine> untouched;
  TapLocatedLines(&untouched);
  TapLocatedLines(nullptr);
  std::ostringstream console;
  std::ostringstream errors;
  std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
  std::streambuf* standardError = std::cerr.rdbuf(errors.rdbuf());
  BuildSettings settings;
  settings.Explain = true;
  RunBuild(settings);
  std::cout.rdbuf(standardOutput);
  std::cerr.rdbuf(standardError);
  EXPECT_FALSE(errors.str().empty());
  EXPECT_TRUE(untouched.empty());
}

}  // namespace
