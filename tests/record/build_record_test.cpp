/*
 * Runs whole builds on small sites and checks the two ordered lists a BuildRecord gets: the names
 * read or looked for, and the pages begun. The fixture makes the temporary folder the working
 * directory, so the sites' relative names lead there. Build writes a site's files, hands the
 * record to RunBuild through its settings and drops the console text; the test then compares the
 * lists.
 */
#include "record/build_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"
#include "walk/build.h"

namespace {

using Names = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// A build of a site in a folder of its own, which the test works in meanwhile.
class BuildRecordTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    // The working directory is the whole process's, so it is put back for later tests. That comes
    // before the base class tears down, since some systems refuse to remove a folder that is a
    // current directory.
    std::filesystem::current_path(before);
    TempFolderTest::TearDown();
  }

  // Builds the site `files` make, with `record` given, its console kept from the test's.
  void Build(const Files& files, BuildRecord* record) {
    // Adds files or writes over them, and removes none: a second Build in a test, given only
    // page.xml, still finds the template.xml of the first.
    for (const auto& [name, bytes] : files)
      Write(name.c_str(), bytes);
    BuildSettings settings;
    settings.Record = record;
    testing::internal::CaptureStdout();
    RunBuild(settings);
    testing::internal::GetCapturedStdout();
  }

  std::filesystem::path before;
};

const char* const PageTemplate = "<t><page><dosubs /></page></t>";

TEST_F(BuildRecordTest, NotesWhatTheBuildReadOrTriedToReadAndThePagesItBegan) {
  struct Case {
    const char* what;
    Files files;
    Names inputs;
    Names pages;
  };
  // Order counts in both lists, and a more is followed before what stands after it. In the case
  // with parts.xml, that file's x y.html is noted ahead of nowhere.xml, which page.xml names
  // later.
  const Case cases[] = {
      {"a page and its include",
       {{"template.xml", PageTemplate},
        {"page.xml", "<p><page output=\"a.html\"><include value=\"head.html\" /></page></p>"},
        {"head.html", "head"}},
       {"template.xml", "page.xml", "head.html"},
       {"a.html"}},
      {"no template.xml: nothing else is read", {}, {"template.xml"}, {}},
      {"no page.xml", {{"template.xml", PageTemplate}}, {"template.xml", "page.xml"}, {}},
      {"an include and a more that are not found, and a more file's pages",
       {{"template.xml", PageTemplate},
        {"page.xml",
         "<p><page output=\"a.html\"><include value=\"missing.html\" /></page>"
         "<more value=\"parts.xml\" /><more value=\"nowhere.xml\" /></p>"},
        {"parts.xml", "<p><page output=\"b.html\"><include value=\"x y.html\" /></page></p>"}},
       {"template.xml", "page.xml", "missing.html", "parts.xml", "x y.html", "nowhere.xml"},
       {"a.html", "b.html"}},
      {"an include outside any page, though it writes nothing",
       {{"template.xml", PageTemplate},
        {"page.xml", "<p><include value=\"loose.html\" /><page output=\"a.html\" /></p>"},
        {"loose.html", "loose"}},
       {"template.xml", "page.xml", "loose.html"},
       {"a.html"}},
      {"each once, in the order first met",
       {{"template.xml", PageTemplate},
        {"page.xml",
         "<p><page output=\"b.html\"><include value=\"z.html\" /><include value=\"y.html\" />"
         "</page><page output=\"a.html\"><include value=\"y.html\" /></page>"
         "<page output=\"b.html\"><include value=\"z.html\" /></page></p>"}},
       {"template.xml", "page.xml", "z.html", "y.html"},
       {"b.html", "a.html"}},
      {"a more in a cycle, once",
       {{"template.xml", PageTemplate},
        {"page.xml", "<p><more value=\"m.xml\" /></p>"},
        {"m.xml", "<p><more value=\"m.xml\" /><more value=\"page.xml\" /></p>"}},
       {"template.xml", "page.xml", "m.xml"},
       {}},
      {"pages refused, failed, or without the page template, begun all the same",
       {{"template.xml", "<t><item /></t>"},
        {"page.xml",
         "<p><page output=\"a.html\"><page output=\"a.html\" /></page>"
         "<page output=\"missing/b.html\" /></p>"}},
       {"template.xml", "page.xml"},
       {"a.html", "missing/b.html"}},
      {"entries without the attribute they need name nothing",
       {{"template.xml", PageTemplate},
        {"page.xml", "<p><page /><include /><more /><page output=\"a.html\" /></p>"}},
       {"template.xml", "page.xml"},
       {"a.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Build removes nothing, so the folder is cleared for each case: a template.xml left by the
    // first would have the second read on to page.xml.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove_all(entry.path());
    BuildRecord record;
    Build(c.files, &record);
    EXPECT_EQ(record.Inputs, c.inputs);
    EXPECT_EQ(record.Pages, c.pages);
  }
}

// The more that would go past the bound is not read, so it is no input of the build.
TEST_F(BuildRecordTest, LeavesOutAMoreThatNestsTooDeep) {
  // A chain one longer than the bound: page.xml names m1.xml, and each file names the next. The
  // file just past the bound is written too, so it is the depth that keeps it out; a missing file
  // would be noted.
  Files files = {{"template.xml", PageTemplate}, {"page.xml", "<p><more value=\"m1.xml\" /></p>"}};
  for (int i = 1; i <= MaxMoreDepth + 1; ++i)
    files.emplace_back("m" + std::to_string(i) + ".xml",
                       "<p><more value=\"m" + std::to_string(i + 1) + ".xml\" /></p>");
  BuildRecord record;
  Build(files, &record);
  // Counts template.xml, page.xml and one file for each level: were MaxMoreDepth 3, that is 5
  // names ending in m3.xml. A wrong size stops the test before back() meets a list that may be
  // empty.
  ASSERT_EQ(record.Inputs.size(), static_cast<std::size_t>(MaxMoreDepth) + 2);
  EXPECT_EQ(record.Inputs.back(), "m" + std::to_string(MaxMoreDepth) + ".xml");
}

TEST_F(BuildRecordTest, EachBuildStartsItsRecordAfresh) {
  BuildRecord record;
  record.Inputs = {"left from before"};
  record.Pages = {"left.html"};
  Build({{"template.xml", PageTemplate},
         {"page.xml", "<p><page output=\"a.html\"><include value=\"x.html\" /></page></p>"}},
        &record);
  Build({{"page.xml", "<p><page output=\"b.html\"><include value=\"x.html\" /></page></p>"}},
        &record);
  // x.html is noted again though the first build met it too, so a name is kept once for each
  // build, not once for the process. The test never writes it: looking for it is enough.
  EXPECT_EQ(record.Inputs, (Names{"template.xml", "page.xml", "x.html"}));
  EXPECT_EQ(record.Pages, Names{"b.html"});
}

// A build with no record given, after one with a record, leaves that record alone.
TEST_F(BuildRecordTest, ABuildWithoutARecordNotesNothing) {
  BuildRecord record;
  Build({{"template.xml", PageTemplate}, {"page.xml", "<p><page output=\"a.html\" /></p>"}},
        &record);
  // Were the first build's record still in use here, b.html would turn up in it.
  Build({{"page.xml", "<p><page output=\"b.html\" /></p>"}}, nullptr);
  EXPECT_EQ(record.Pages, Names{"a.html"});
}

// The record is the caller's, and may end with the build: what is noted after the build, by
// an include outside it say, reaches no record.
TEST_F(BuildRecordTest, NotesNothingOnceTheBuildIsOver) {
  BuildRecord record;
  Build({{"template.xml", PageTemplate}, {"page.xml", "<p><page output=\"a.html\" /></p>"}},
        &record);
  RecordInput("after.html");
  RecordPage("after.html");
  EXPECT_EQ(record.Inputs, (Names{"template.xml", "page.xml"}));
  EXPECT_EQ(record.Pages, Names{"a.html"});
}

}  // namespace
