// Pruning after builds that did not run to their end, or built nothing: it must remove
// nothing, and leave the list of pages as it was.
#include "site/prune.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "site/page_digest.h"
#include "site/page_manifest.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PruneTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    home = fs::current_path();
    fs::current_path(folder);
    saved = std::cout.rdbuf(console.rdbuf());
  }
  void TearDown() override {
    std::cout.rdbuf(saved);
    fs::current_path(home);
    TempFolderTest::TearDown();
  }

  // Builds the site in the folder, recording it as pruning needs.
  BuildOutcome Build(BuildRecord& record) {
    record.Digests = true;
    BuildSettings settings;
    settings.Record = &record;
    return RunBuild(settings);
  }

  // A list of pages naming `name`, as a build that wrote it would leave it.
  void ListWritten(const char* name) {
    std::string bytes = ReadAll(folder / name);
    Digest digest;
    DigestBytes(digest, bytes.data(), bytes.size());
    ASSERT_TRUE(SaveManifest(ManifestName, {{name, digest.Size, digest.Value}}));
  }

  fs::path home;
  std::ostringstream console;
  std::streambuf* saved = nullptr;
};

TEST_F(PruneTest, RemovesNothingAfterABuildThatStoppedOrBuiltNothing) {
  Write("template.xml", "<t><page><raw value=\"new\" /></page></t>");
  Write("old.html", "old");
  struct Case {
    const char* name;
    const char* pages;
    bool outOfMemory;
    bool stopped;
  };
  const Case cases[] = {
      {"memory ran out", "<p><page output=\"new.html\" /></p>", true, false},
      {"stopped when asked", "<p><page output=\"new.html\" /></p>", false, true},
      {"no page.xml", nullptr, false, false},
      {"no page in page.xml", "<p><x /></p>", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "page.xml");
    if (c.pages != nullptr)
      Write("page.xml", c.pages);
    ListWritten("old.html");
    const std::string list = ReadAll(folder / ManifestName);
    BuildRecord record;
    BuildOutcome outcome = Build(record);
    EXPECT_FALSE(outcome.OutOfMemory || outcome.Stopped);
    outcome.OutOfMemory = c.outOfMemory;
    outcome.Stopped = c.stopped;
    console.str("");
    PrunePages(outcome, record);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(ReadAll(folder / "old.html"), "old");
    EXPECT_EQ(ReadAll(folder / ManifestName), list);
  }
  // The same build run to its end prunes.
  BuildRecord record;
  Write("page.xml", "<p><page output=\"new.html\" /></p>");
  PrunePages(Build(record), record);
  EXPECT_FALSE(fs::exists(folder / "old.html"));
  EXPECT_NE(console.str().find("Removed 'old.html', which no page writes any more\n"),
            std::string::npos);
}

// A file that the build read is the site's source, whoever wrote it: an old page kept as an
// include, or named by a more file, stays, and is no longer listed.
TEST_F(PruneTest, LeavesAFileThatTheBuildReads) {
  Write("template.xml", "<t><page><dosubs /></page></t>");
  Write("nav.html", "nav");
  Write("parts.xml", "<p />");
  Write("page.xml",
        "<p><page output=\"index.html\"><include value=\"./nav.html\" /></page>"
        "<more value=\"parts.xml\" /></p>");
  ListWritten("nav.html");
  ManifestFile list = LoadManifest(ManifestName);
  list.Entries.push_back(ManifestEntry{"parts.xml", 5, 0});
  {
    std::string bytes = "<p />";
    Digest digest;
    DigestBytes(digest, bytes.data(), bytes.size());
    list.Entries.back().Digest = digest.Value;
  }
  ASSERT_TRUE(SaveManifest(ManifestName, list.Entries));
  BuildRecord record;
  PrunePages(Build(record), record);
  EXPECT_EQ(ReadAll(folder / "nav.html"), "nav");
  EXPECT_EQ(ReadAll(folder / "parts.xml"), "<p />");
  ManifestFile after = LoadManifest(ManifestName);
  ASSERT_EQ(after.State, ManifestState::Read);
  ASSERT_EQ(after.Entries.size(), 1u);
  EXPECT_EQ(after.Entries[0].Name, "index.html");
}

// A file written under two names, or twice, is listed once, as it was written last.
TEST_F(PruneTest, ListsEachFileOnceAsItWasWrittenLast) {
  Write("template.xml", "<t><page><paste value=\"n\" /></page></t>");
  Write("page.xml",
        "<p><page output=\"a.html\" n=\"first\" /><page output=\"b.html\" n=\"b\" />"
        "<page output=\"./a.html\" n=\"second\" /><page output=\"b.html\" n=\"bb\" /></p>");
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    BuildRecord record;
    record.Digests = true;
    BuildSettings settings;
    settings.Record = &record;
    settings.Jobs = jobs;
    PrunePages(RunBuild(settings), record);
    ManifestFile list = LoadManifest(ManifestName);
    ASSERT_EQ(list.State, ManifestState::Read);
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0].Name, "./a.html");
    EXPECT_EQ(list.Entries[0].Size, 6u);
    EXPECT_EQ(list.Entries[1].Name, "b.html");
    EXPECT_EQ(list.Entries[1].Size, 2u);
  }
}

}  // namespace
