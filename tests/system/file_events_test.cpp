#include "system/file_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"

// Whether the system room built here tells of changes (Linux's and Windows's), or leaves the
// watch to look for itself (the portable one).
#ifndef PAGEBUILDER_TELLS_FILE_EVENTS
#define PAGEBUILDER_TELLS_FILE_EVENTS 1
#endif

namespace {

namespace fs = std::filesystem;

// Long enough for word of a change to come on a loaded machine; a wait that ends by it failed.
constexpr int GenerousMilliseconds = 10000;

class FileEventsTest : public TempFolderTest {
 public:
  using TempFolderTest::folder;
  using TempFolderTest::Write;

 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Write("a.html", "one\n");
    Write("beside.log", "one\n");
  }
  void TearDown() override {
    StopWatching(events);
    TempFolderTest::TearDown();
  }

  // Watches a.html, missing.html and sub/later.html, with the folders on their way.
  void WatchTheSite() {
    const std::string here = folder.string();
    WatchFiles(events,
               {(folder / "a.html").string(), (folder / "missing.html").string(),
                (folder / "sub" / "later.html").string()},
               {(folder / "sub").string(), here});
  }

  FileEvents events;
};

struct EventCase {
  const char* name;
  std::function<void(FileEventsTest&)> change;
};

TEST_F(FileEventsTest, WakesAWaitForEachWayAnInputChanges) {
  if (!PAGEBUILDER_TELLS_FILE_EVENTS)
    GTEST_SKIP() << "this system room tells of no changes: the watch looks for itself";
  const EventCase cases[] = {
      {"written in place",
       [](FileEventsTest& t) { std::ofstream(t.folder / "a.html", std::ios::binary) << "two\n"; }},
      {"made where it was missing", [](FileEventsTest& t) { t.Write("missing.html", "x"); }},
      {"replaced by a rename",
       [](FileEventsTest& t) {
         t.Write("a.html.tmp", "two\n");
         fs::rename(t.folder / "a.html.tmp", t.folder / "a.html");
       }},
      {"removed", [](FileEventsTest& t) { fs::remove(t.folder / "a.html"); }},
      {"the missing folder on its way made",
       [](FileEventsTest& t) { fs::create_directory(t.folder / "sub"); }},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    WatchTheSite();
    ASSERT_TRUE(events.Complete);
    c.change(*this);
    EXPECT_EQ(WaitForEvents(events, GenerousMilliseconds), WaitEnd::Event);
  }
}

// A wait that came to an end by an event takes it in: otherwise the watch would spin.
TEST_F(FileEventsTest, TakesInTheEventsThatEndAWait) {
  WatchTheSite();
  std::ofstream(folder / "a.html", std::ios::binary) << "two\n";
  WaitForEvents(events, PAGEBUILDER_TELLS_FILE_EVENTS ? GenerousMilliseconds : 10);
  // A write may be told in more than one word (its size, its time).
  int wakes = 0;
  while (WaitForEvents(events, 300) == WaitEnd::Event && ++wakes < 10) {
  }
  EXPECT_LT(wakes, 10);
}

TEST_F(FileEventsTest, WaitsOutItsTimeWhenNothingChanges) {
  WatchTheSite();
  EXPECT_EQ(events.Complete, PAGEBUILDER_TELLS_FILE_EVENTS != 0);
  EXPECT_EQ(WaitForEvents(events, 200), WaitEnd::Timeout);
}

#ifdef __linux__
// Linux tells of a folder's names alone, and of the writes to the files watched: a log
// written beside the inputs never wakes the watch.
TEST_F(FileEventsTest, SleepsThroughWritesBesideTheInputs) {
  WatchTheSite();
  std::ofstream(folder / "beside.log", std::ios::binary | std::ios::app) << "two\n";
  EXPECT_EQ(WaitForEvents(events, 300), WaitEnd::Timeout);
}
#endif

}  // namespace
