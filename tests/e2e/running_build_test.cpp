// End-to-end tests of a build while it runs: pagebuilder started in a fresh folder and held at
// a page written into a named pipe, which the test reads only once it has looked, so that what
// the build has told by then, and how many threads it runs, can be seen before it ends. Every
// wait has a timeout. Only POSIX systems make named pipes; the threads are counted on Linux.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "named_pipe.h"
#include "sanitizers.h"
#include "temp_folder.h"
#include "watched_program.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// How long a test waits for what must come; one that ends by it fails.
constexpr milliseconds Generous(30000);

std::string Program() {
  const char* chosen = std::getenv("PAGEBUILDER");
  return chosen != nullptr && *chosen != '\0' ? chosen : PAGEBUILDER_PROGRAM;
}

// The pages before the one held: more than the writers are woken for at once.
constexpr int PagesBefore = 10;

std::string PageLine(const std::string& page) {
  return "Building page '" + page + "'... done\n";
}

// What the build has told once it is held: every page before the pipe, each written.
std::string LinesBeforeThePipe() {
  std::string lines = "go\nTemplate Loaded...\nPages Loaded...\n";
  for (int i = 1; i <= PagesBefore; ++i)
    lines += PageLine("p" + std::to_string(i) + ".html");
  return lines;
}

#ifndef _WIN32
class RunningBuildTest : public TempFolderTest {
 protected:
  // A site of its own for each run, in `name`: PagesBefore pages, pipe.html, a named pipe,
  // and last.html. False when no named pipe can be made.
  bool MakeSite(const std::string& name) {
    fs::create_directory(folder / name);
    Write((name + "/template.xml").c_str(),
          "<t><page><raw value=\"<\" /><paste value=\"output\" /><raw value=\">\" /></page></t>\n");
    std::string pages = "<pages>\n";
    for (int i = 1; i <= PagesBefore; ++i)
      pages += "  <page output=\"p" + std::to_string(i) + ".html\" />\n";
    Write((name + "/page.xml").c_str(), pages +
                                            "  <page output=\"pipe.html\" />\n"
                                            "  <page output=\"last.html\" />\n"
                                            "</pages>\n");
    pipe = std::make_unique<Fifo>(folder / name / "pipe.html");
    return pipe->Created();
  }

  // Starts the build of the site `name` with `arguments`, and waits until it has told the
  // pages before the pipe: it is then held at the pipe, or on its way there.
  void StartHeld(const std::string& name, const std::vector<std::string>& arguments) {
    program = std::make_unique<WatchedProgram>();
    ASSERT_TRUE(program->Start(Program(), arguments, folder / name)) << Program();
    ASSERT_TRUE(program->WaitFor(PageLine("p" + std::to_string(PagesBefore) + ".html"), 1,
                                 Generous))
        << "the console holds:\n"
        << program->Console();
  }

  // Reads the held page, lets the build end, and checks what it told and wrote.
  void Release(const std::string& name) {
    std::string page;
    ASSERT_TRUE(pipe->ReadPage(Generous, page)) << program->Console();
    EXPECT_EQ(page, "<pipe.html>");
    EXPECT_EQ(program->WaitForExit(Generous), 0);
    EXPECT_EQ(program->Console(), LinesBeforeThePipe() + PageLine("pipe.html") +
                                      PageLine("last.html") + "Pages Written... Done!\n");
    EXPECT_EQ(ReadAll(folder / name / "p1.html"), "<p1.html>");
    EXPECT_EQ(ReadAll(folder / name / "last.html"), "<last.html>");
  }

  std::unique_ptr<Fifo> pipe;
  std::unique_ptr<WatchedProgram> program;
};

// The threads of the process `id`, as Linux lists them; -1 where it lists none.
int ThreadsOf(std::intptr_t id) {
  std::error_code error;
  fs::directory_iterator tasks("/proc/" + std::to_string(id) + "/task", error);
  if (error)
    return -1;
  int threads = 0;
  for (; tasks != fs::directory_iterator(); tasks.increment(error)) {
    if (error)
      return -1;
    ++threads;
  }
  return threads;
}

// A page's line ends once its write is known: while a later page waits, the lines of the pages
// before it are on the console, whichever threads wrote them, and none of its own.
TEST_F(RunningBuildTest, TellsThePagesBeforeAPageThatWaits) {
  const std::vector<std::vector<std::string>> runs = {
      {}, {"-j", "1"}, {"-j", "3"}, {"--keep-unchanged"}};
  for (std::size_t run = 0; run != runs.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string name = "run" + std::to_string(run);
    if (!MakeSite(name))
      GTEST_SKIP() << "no named pipe can be made here";
    StartHeld(name, runs[run]);
    EXPECT_EQ(program->Console(), LinesBeforeThePipe());
    Release(name);
  }
}

// The pages are written on as many threads as -j asks, besides the one that builds them; by
// default on four, or as many as the machine has cores when it has fewer (none on one core,
// where each page is written as it is built).
TEST_F(RunningBuildTest, WritesPagesOnAsManyThreadsAsAsked) {
#ifdef UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "ThreadSanitizer runs a thread of its own in the program";
#endif
  if (ThreadsOf(static_cast<std::intptr_t>(getpid())) < 1)
    GTEST_SKIP() << "the system lists no threads of a process in /proc/PID/task to count";
  unsigned cores = std::thread::hardware_concurrency();
  int byDefault = cores == 0 ? 2 : static_cast<int>(std::min(4u, cores));
  struct Case {
    std::vector<std::string> arguments;
    int writers;
  };
  const Case cases[] = {
      {{}, byDefault < 2 ? 0 : byDefault},
      {{"-j", "1"}, 0},
      {{"-j", "2"}, 2},
      {{"--jobs=7"}, 7},
  };
  for (std::size_t run = 0; run != std::size(cases); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string name = "run" + std::to_string(run);
    if (!MakeSite(name))
      GTEST_SKIP() << "no named pipe can be made here";
    StartHeld(name, cases[run].arguments);
    // Held, the build has every thread it started, and has ended none.
    EXPECT_EQ(ThreadsOf(program->Process()), 1 + cases[run].writers);
    Release(name);
  }
}
#endif

}  // namespace

// A page whose file is the one the console goes to is written into that very file, where
// unchanged pages are kept too: replaced by a rename, it would take the console's later lines
// away with the old file, which no name reaches any more.
TEST_F(RunningBuildTest, WritesAPageIntoTheConsolesOwnFileInPlace) {
  Write("template.xml", "<t><page><raw value=\"PAGE\\n\" /></page></t>\n");
  Write("page.xml",
        "<p><page output=\"a.html\" /><page output=\"log\" /><page output=\"b.html\" /></p>\n");
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    Write("log", "the log before\n");
    struct stat before = {};
    ASSERT_EQ(stat((folder / "log").c_str(), &before), 0);
    std::string command = "cd '" + folder.string() + "' && '" + Program() +
                          "' --keep-unchanged -j " + jobs + " > log";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    struct stat after = {};
    ASSERT_EQ(stat((folder / "log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The page empties the file and writes itself at its start; the console goes on where it
    // stood, past the end of the page, the gap between them left as zero bytes.
    std::string log = ReadAll(folder / "log");
    EXPECT_EQ(log.compare(0, 5, "PAGE\n"), 0) << log;
    const std::string last = "Building page 'b.html'... done\nPages Written... Done!\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  }
}
