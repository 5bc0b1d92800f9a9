// Pages written on other threads: the same files and the same lines as pages written in turn.
#include "site/page_writers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "site/page_output.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PagesOnThreadsTest : public TempFolderTest {
 protected:
  void TearDown() override {
    WritePagesInTurn();
    KeepUnchangedPages(false);
    TempFolderTest::TearDown();
  }

  std::string Path(const std::string& name) { return (folder / name).string(); }

  // Builds a run of pages with `threads` writing them, and gives what was printed and what
  // each page's file holds. Each page includes the page before it, by another name, so that
  // every read must wait for the write before it.
  std::string Run(int threads, std::vector<std::string>& files) {
    std::ostringstream console;
    std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
    WritePagesOnThreads(threads);
    const int pages = 300;
    for (int i = 0; i != pages; ++i) {
      std::string name = "p" + std::to_string(i % 50) + ".html";
      BeginPage(Path(name).c_str(), true);
      std::string text = "<" + std::to_string(i) + ":";
      WriteToPage(text.data(), text.size());
      if (i > 0) {
        std::string before = (folder / "." / ("p" + std::to_string((i - 1) % 50) + ".html")).string();
        FileStatus look;
        if (LookBeforeReading(before.c_str(), look)) {
          std::string bytes = ReadAll(before);
          WriteToPage(bytes.data(), bytes.size() > 40 ? 40 : bytes.size());
        }
      }
      WriteToPage(">", 1);
      EndPageTelling(name.c_str());
    }
    WritePagesInTurn();
    std::cout.rdbuf(standardOutput);
    files.clear();
    for (int i = 0; i != 50; ++i)
      files.push_back(ReadAll(folder / ("p" + std::to_string(i) + ".html")));
    return console.str();
  }
};

TEST_F(PagesOnThreadsTest, WriteWhatPagesWrittenInTurnWrite) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    KeepUnchangedPages(keep);
    std::vector<std::string> inTurn;
    std::string printedInTurn = Run(1, inTurn);
    for (int threads : {2, 4}) {
      SCOPED_TRACE(threads);
      std::vector<std::string> onThreads;
      std::string printed = Run(threads, onThreads);
      EXPECT_EQ(printed, printedInTurn);
      EXPECT_EQ(onThreads, inTurn);
    }
  }
}

// A page's line ends as soon as its write is known: once a writer has written it, the end of
// a page after it tells its line, long before the build ends and with far fewer pages in
// flight than make the builder wait.
TEST_F(PagesOnThreadsTest, TellPagesWrittenAsLaterPagesEnd) {
  std::ostringstream console;
  std::streambuf* standardOutput = std::cout.rdbuf(console.rdbuf());
  WritePagesOnThreads(2);
  auto endPage = [this](int number) {
    std::string name = "p" + std::to_string(number) + ".html";
    BeginPage(Path(name).c_str(), true);
    WriteToPage(name.data(), name.size());
    EndPageTelling(name.c_str());
  };
  // Enough pages that the writers are woken for them, and a wait until they have written the
  // first: its line is then told by a page's end, whenever the writer hands the page back.
  const int first = 16;
  for (int i = 1; i <= first; ++i)
    endPage(i);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadAll(folder / "p1.html") != "p1.html" && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int ended = first;
  while (console.str().empty() && ended < 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    endPage(++ended);
  }
  std::string toldBeforeTheEnd = console.str();
  WritePagesInTurn();
  std::cout.rdbuf(standardOutput);
  EXPECT_EQ(toldBeforeTheEnd.substr(0, 6), " done\n");
  EXPECT_LT(ended, 100);
  std::string all;
  for (int i = 0; i != ended; ++i)
    all += " done\n";
  EXPECT_EQ(console.str(), all);
}

// Without kept pages, a page's file is written whenever the page ends, also on this thread
// and over a file that holds its bytes already: make rules see its time change.
TEST_F(PagesOnThreadsTest, WriteAPageEndedHereOverAFileThatHoldsIt) {
  const std::string page = Write("same.html", "<same>");
  fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(page, old);
  old = fs::last_write_time(page);
  WritePagesOnThreads(2);
  ASSERT_TRUE(BeginPage(page.c_str(), true));
  WriteToPage("<same>", 6);
  EXPECT_TRUE(EndPage());
  EXPECT_NE(fs::last_write_time(page), old);
  EXPECT_EQ(ReadAll(page), "<same>");
}

}  // namespace
