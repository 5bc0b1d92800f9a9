// End-to-end tests of --watch: pagebuilder started in a fresh folder, waited for, its inputs
// edited, waited for again, and interrupted, the console compared byte for byte, and standard
// error, but for wine's own lines there, found empty. Every wait
// has a timeout, and a program still running at the end of a test is killed. By hand:
//   build/tests/pagebuilder_watch_tests --gtest_filter=WatchTest.RebuildsAfterASaveByRename
// and PAGEBUILDER=path/to/pagebuilder in the environment tries another build of the program.
//
// Windows (under wine, without a console) gives a test no way to send Ctrl-C, so there each
// watch is ended by force, after its console was checked, and the tests of interrupts and
// named pipes are POSIX's alone; watch_under_wine.sh sends the Windows watch its Ctrl-C from
// the host, as a SIGINT that wine turns into one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "named_pipe.h"
#include "sanitizers.h"
#include "temp_folder.h"
#include "text_stream.h"
#include "watched_program.h"
#include "wine_chatter.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// How long a test waits for what must come; one that ends by it fails.
constexpr milliseconds Generous(30000);
// A file's time is told by a clock that ticks every few milliseconds: an edit made within one
// tick of the start of a watch's first build may bear a time from before it, and be taken for
// one the build saw.
constexpr milliseconds Tick(20);
// How long a watch is given to do what it must not.
constexpr milliseconds Idle(2000);
// How long the watch waits, once an input changed, for nothing more to change before it builds.
constexpr milliseconds Quiet(100);

#ifdef _WIN32
constexpr bool CanInterrupt = false;
#else
constexpr bool CanInterrupt = true;
#endif

std::string Program() {
  const char* chosen = std::getenv("PAGEBUILDER");
  return chosen != nullptr && *chosen != '\0' ? chosen : PAGEBUILDER_PROGRAM;
}

const std::string BuildDone = "Pages Written... Done!\n";

// The lines of a build of pages that each end in " done", or in what their lines give.
std::string Build(const std::vector<std::string>& pages) {
  std::string lines = "go\nTemplate Loaded...\nPages Loaded...\n";
  for (const std::string& page : pages)
    lines += page.find("...") != std::string::npos ? page + "\n"
                                                   : "Building page '" + page + "'... done\n";
  return lines + BuildDone;
}

std::string Rebuilding(const std::string& first) {
  return "Rebuilding after a change to '" + first + "'...\n";
}

// The line that ends each build of a watch: how many files it watches, and how many problems
// the build told.
std::string Watching(int files, int problems = 0) {
  std::string told = problems == 0   ? "no problems"
                     : problems == 1 ? "1 problem"
                                     : std::to_string(problems) + " problems";
  return "Watching " + std::to_string(files) + (files == 1 ? " file" : " files") +
         " for changes (" + told + " told)\n";
}

// What each of those lines begins with, to wait for.
const std::string WatchingHead = "Watching ";

const char* const Templates =
    "<templates>\n"
    "  <page><raw value=\"<p>\" /><dosubs /><raw value=\"</p>\\n\" /></page>\n"
    "  <text><paste value=\"value\" /></text>\n"
    "</templates>\n";

// What the watch's tests take out of a program's standard error as wine's, and only that.
TEST(WineChatter, TakesOutWinesOwnLinesAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"0048:fixme:ntdll:init_cpu_info unknown CPU features\n", ""},
      {"fixme:ntdll:init_cpu_info unknown CPU features\r\n", ""},
      {"0024:0048:err:virtual:virtual_alloc_first_teb out of memory\n", ""},
      {"123.456:0048:warn:seh:dispatch_exception code\n", ""},
      {"err:winediag:getaddrinfo Failed to resolve your host name IP\n", ""},
      {"wine: created the configuration directory '/tmp/w'\n", ""},
      {"wineserver: starting\n", ""},
      // The program's own, whatever they hold.
      {"pagebuilder: unknown option '--x'; see 'pagebuilder --help'\n",
       "pagebuilder: unknown option '--x'; see 'pagebuilder --help'\n"},
      {"Building page 'fixme:a:b'... done\n", "Building page 'fixme:a:b'... done\n"},
      {"fixme: not a channel\n", "fixme: not a channel\n"},
      {"wine:no blank\n", "wine:no blank\n"},
      {"a line 0048:fixme:ntdll:x within\n", "a line 0048:fixme:ntdll:x within\n"},
      // Both, in their order; a last line without its end.
      {"one\n0048:fixme:a:b c\ntwo\nwine: note", "one\ntwo\n"},
  };
  for (const auto& [text, kept] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WithoutWineChatter(text), kept);
  }
}

class WatchTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Write("template.xml", Templates);
    Write("page.xml",
          "<pages>\n"
          "  <page output=\"a.html\"><include value=\"part.html\" /></page>\n"
          "  <page output=\"b.html\"><text value=\"b\" /></page>\n"
          "</pages>\n");
    Write("part.html", "one");
  }

  // Starts the watch, with `arguments` besides --watch, and waits for `builds` builds.
  void Watch(std::vector<std::string> arguments = {}, int builds = 1) {
    arguments.insert(arguments.begin(), "--watch");
    ASSERT_TRUE(program.Start(Program(), arguments, folder)) << Program();
    AwaitBuilds(builds);
  }

  // Waits until the console has told of `builds` builds that ran to their end, each ending in
  // the line that it watches (quiet too), and a tick more. An edit right after may come before
  // the watch looks at the inputs: it is seen as made while the build ran, by its time.
  void AwaitBuilds(int builds) {
    ASSERT_TRUE(program.WaitFor(WatchingHead, builds, Generous))
        << "waited for " << builds << " builds; the console holds:\n"
        << program.Console();
    std::this_thread::sleep_for(Tick);
  }

  // Ends the watch and gives its whole console: interrupted, it must end at once with status
  // 0; where it cannot be interrupted, it is ended by force. What it told on standard error,
  // where a watch tells where each problem lies, must be `errors`.
  std::string Finish(const std::string& errors = "") {
    if (CanInterrupt) {
      EXPECT_TRUE(program.Signal(SIGINT));
      EXPECT_EQ(program.WaitForExit(Generous), 0);
    } else {
      program.WaitForExit(milliseconds(0));
    }
    EXPECT_EQ(program.Errors(), AsTextStream(errors));
    return program.Console();
  }

  // Saves `bytes` as most editors do: into a new file beside, renamed over the old one.
  void SaveByRename(const char* name, const std::string& bytes) {
    std::string temporary = std::string(name) + ".tmp";
    Write(temporary.c_str(), bytes);
    fs::rename(folder / temporary, folder / name);
  }

  std::string Read(const char* name) { return ReadAll(folder / name); }

  WatchedProgram program;
};

TEST_F(WatchTest, RebuildsAfterAnEditInPlace) {
  Watch();
  // As many bytes as before: the file's time tells the edit.
  Write("part.html", "two");
  AwaitBuilds(2);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>two</p>\n"));
  EXPECT_EQ(Finish(),
            AsTextStream(Build({"a.html", "b.html"}) + Watching(3) + Rebuilding("part.html") +
                         Build({"a.html", "b.html"}) + Watching(3)));
}

// An edit to as many bytes whose time of last writing is put back, as a tool that keeps times
// does: the time of the last change to the file's status still tells it.
TEST_F(WatchTest, RebuildsAfterAnEditWithItsTimePutBack) {
  const fs::file_time_type old = fs::last_write_time(folder / "part.html");
  Watch();
  Write("part.html", "two");
  fs::last_write_time(folder / "part.html", old);
  AwaitBuilds(2);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>two</p>\n"));
  EXPECT_EQ(Finish(),
            AsTextStream(Build({"a.html", "b.html"}) + Watching(3) + Rebuilding("part.html") +
                         Build({"a.html", "b.html"}) + Watching(3)));
}

// One ">" written "/>" on a page entry with sub-entries leaves its closing tag to close the
// root early, and the pages after it unread: the build that tells of it prunes nothing, and
// the build after the mend prunes as ever.
TEST_F(WatchTest, PrunesNothingAfterAnEditThatEndsPageXmlEarly) {
  const std::string pages =
      "<pages>\n"
      "  <page output=\"a.html\">\n"
      "    <text value=\"a\" />\n"
      "  </page>\n"
      "  <page output=\"b.html\"><text value=\"b\" /></page>\n"
      "  <page output=\"c.html\"><text value=\"c\" /></page>\n"
      "</pages>\n";
  Write("page.xml", pages);
  Watch({"--prune"});
  std::string slipped = pages;
  slipped.replace(slipped.find("a.html\">"), 8, "a.html\"/>");
  Write("page.xml", slipped);
  AwaitBuilds(2);
  EXPECT_EQ(Read("b.html"), AsTextStream("<p>b</p>\n"));
  EXPECT_EQ(Read("c.html"), AsTextStream("<p>c</p>\n"));
  Write("page.xml", pages.substr(0, pages.find("  <page output=\"c.html\"")) + "</pages>\n");
  AwaitBuilds(3);
  EXPECT_FALSE(fs::exists(folder / "c.html"));
  EXPECT_EQ(Finish(
                // A watch tells where the fault lies, as --explain does, on standard error.
                "page.xml:5:3: error: Markup in 'page.xml' has more after its root node at "
                "line 5; a file holds one node, and the rest is not read\n"
                "page.xml:4:3: error: the root node closes here, at '</page>'\n"
                "  hint: '</page>' at line 4 has no opening tag of its own: it closed the node "
                "'pages' of line 1, and each closing tag after it closed the node around the one "
                "it names\n"),
            AsTextStream(
                Build({"a.html", "b.html", "c.html"}) + Watching(2) + Rebuilding("page.xml") +
                "go\nTemplate Loaded...\nMarkup in 'page.xml' has more after its root "
                "node at line 5; a file holds one node, and the rest is not read\n"
                "Pages Loaded...\nBuilding page 'a.html'... done\n" +
                BuildDone + Watching(2, 1) + Rebuilding("page.xml") + Build({"a.html", "b.html"}) +
                "Removed 'c.html', which no page writes any more\n" + Watching(2)));
}

TEST_F(WatchTest, RebuildsAfterASaveByRename) {
  Watch();
  SaveByRename("template.xml",
               "<templates><page><raw value=\"[\" /><dosubs /><raw value=\"]\" /></page>"
               "<text><paste value=\"value\" /></text></templates>");
  AwaitBuilds(2);
  // The write and the rename, close together, make one build.
  std::this_thread::sleep_for(Idle);
  EXPECT_EQ(Read("a.html"), "[one]");
  EXPECT_EQ(Read("b.html"), "[b]");
  EXPECT_EQ(Finish(),
            AsTextStream(Build({"a.html", "b.html"}) + Watching(3) + Rebuilding("template.xml") +
                         Build({"a.html", "b.html"}) + Watching(3)));
}

TEST_F(WatchTest, MakesOneBuildOfChangesCloseTogether) {
  Watch();
  // As a checkout does: several inputs, one after another. Written in place: on Windows, a
  // rename over an input fails while the watch has it open to look at it.
  auto began = std::chrono::steady_clock::now();
  Write("page.xml",
        "<pages>\n"
        "  <page output=\"a.html\"><include value=\"part.html\" /></page>\n"
        "</pages>\n");
  Write("part.html", "three");
  Write("template.xml", std::string(Templates) + "\n");
  auto spread = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began);
  AwaitBuilds(2);
  std::this_thread::sleep_for(Idle);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>three</p>\n"));
  std::string console = Finish();
  // The watch builds once nothing has changed for a tenth of a second: writes held up for that
  // long, as on a loaded machine, may rightly make two builds.
  if (spread >= Quiet)
    GTEST_SKIP() << "the three writes took " << spread.count()
                 << " ms, past the watch's quiet time: they were not close together";
  EXPECT_EQ(console, AsTextStream(Build({"a.html", "b.html"}) + Watching(3) +
                                  "Rebuilding after changes to 'template.xml' and 2 more "
                                  "files...\n" +
                                  Build({"a.html"}) + Watching(3)));
}

// Edits a few milliseconds apart, as an editor or a tool writes a file in pieces, make one build
// once they stop.
TEST_F(WatchTest, BuildsOnceTheEditsStop) {
  Watch();
  std::string part = "one";
  for (int i = 0; i != 5; ++i) {
    part += " more";
    Write("part.html", part);
    std::this_thread::sleep_for(Tick);
  }
  AwaitBuilds(2);
  std::this_thread::sleep_for(Idle);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>" + part + "</p>\n"));
  EXPECT_EQ(Finish(),
            AsTextStream(Build({"a.html", "b.html"}) + Watching(3) + Rebuilding("part.html") +
                         Build({"a.html", "b.html"}) + Watching(3)));
}

TEST_F(WatchTest, RebuildsWhenAMissingIncludeIsMade) {
  Write("page.xml",
        "<pages><page output=\"a.html\"><include value=\"later/part.html\" />"
        "</page></pages>");
  Watch();
  // Made in a folder that did not exist either, made first: the watch has looked in vain
  // before the file comes.
  fs::create_directory(folder / "later");
  std::this_thread::sleep_for(Idle / 4);
  Write("later/part.html", "made");
  AwaitBuilds(2);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>made</p>\n"));
  EXPECT_EQ(Finish(
                // A watch tells where each problem lies, on standard error.
                "page.xml:1:30: error: Couldn't include file 'later/part.html': the folder "
                "'later' does not exist\n"),
            AsTextStream(Build({"Building page 'a.html'...Couldn't include file 'later/part.html'\n"
                                " done"}) +
                         Watching(3, 1) + Rebuilding("later/part.html") + Build({"a.html"}) +
                         Watching(3)));
}

TEST_F(WatchTest, RebuildsWhenAnIncludeIsRemoved) {
  Watch();
  fs::remove(folder / "part.html");
  AwaitBuilds(2);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p></p>\n"));
  EXPECT_EQ(Finish("page.xml:2:25: error: Couldn't include file 'part.html': it does not "
                   "exist\n"),
            AsTextStream(Build({"a.html", "b.html"}) + Watching(3) + Rebuilding("part.html") +
                         Build({"Building page 'a.html'...Couldn't include file 'part.html'\n done",
                                "b.html"}) +
                         Watching(3, 1)));
}

// Quiet, a build prints only its problems; the line that ends each build says that the watch
// watches, and whether the build told problems, so that once one is mended the line after it
// shows that the problem on the screen is gone.
TEST_F(WatchTest, QuietTellsAfterEachBuildThatItWatchesAndWhetherProblemsWereTold) {
  Write("page.xml",
        "<pages>\n"
        "  <page output=\"a.html\"><include value=\"part.html\" /><unknown /></page>\n"
        "</pages>\n");
  Watch({"-q"});
  Write("page.xml",
        "<pages>\n"
        "  <page output=\"a.html\"><include value=\"part.html\" /></page>\n"
        "</pages>\n");
  AwaitBuilds(2);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>one</p>\n"));
  EXPECT_EQ(Finish("page.xml:2:54: error: Unknown template: unknown\n"),
            AsTextStream("Building page 'a.html'...Unknown template: unknown\n" + Watching(3, 1) +
                         Watching(3)));
}

// Told as now, a missing input is waited for: template.xml first, as the build reads
// page.xml only once it has templates.
TEST_F(WatchTest, WaitsForMissingInputs) {
  fs::remove(folder / "template.xml");
  fs::remove(folder / "page.xml");
  ASSERT_TRUE(program.Start(Program(), {"--watch"}, folder));
  const std::string noTemplates = "go\nNo template.xml file found!\n";
  ASSERT_TRUE(program.WaitFor(AsTextStream(noTemplates), 1, Generous)) << program.Console();
  std::this_thread::sleep_for(Tick);
  Write("template.xml", Templates);
  const std::string noPages = "go\nTemplate Loaded...\nNo page.xml file found!\n";
  ASSERT_TRUE(program.WaitFor(AsTextStream(noPages), 1, Generous)) << program.Console();
  Write("page.xml", "<pages><page output=\"a.html\"><text value=\"here\" /></page></pages>");
  AwaitBuilds(3);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>here</p>\n"));
  EXPECT_EQ(
      Finish(
          // A watch tells where each problem lies, on standard error.
          "template.xml: error: No template.xml file found!\n"
          "  hint: pagebuilder reads it from the folder it builds in, and 'template.xml' "
          "there: it does not exist\n"
          "page.xml: error: No page.xml file found!\n"
          "  hint: pagebuilder reads it from the folder it builds in, and 'page.xml' there: "
          "it does not exist\n"),
      AsTextStream(noTemplates + Watching(1, 1) + Rebuilding("template.xml") + noPages +
                   Watching(2, 1) + Rebuilding("page.xml") + Build({"a.html"}) + Watching(2)));
}

TEST_F(WatchTest, LeavesUnchangedPagesAlone) {
  Watch();
  fs::last_write_time(folder / "b.html", fs::file_time_type::clock::now() - std::chrono::hours(24));
  // As the file system keeps it, to its own precision.
  const fs::file_time_type old = fs::last_write_time(folder / "b.html");
  Write("part.html", "two");
  AwaitBuilds(2);
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>two</p>\n"));
  EXPECT_EQ(fs::last_write_time(folder / "b.html"), old);
  Finish();
}

// Neither time passing nor a file beside the inputs made, written and removed is a change.
TEST_F(WatchTest, BuildsNoMoreWhileNothingChanges) {
  Watch();
  Write("notes.txt", "one");
  Write("notes.txt", "two");
  fs::remove(folder / "notes.txt");
  std::this_thread::sleep_for(Idle);
  EXPECT_EQ(Finish(), AsTextStream(Build({"a.html", "b.html"}) + Watching(3)));
}

// The page writes a file that is also an input: what a build writes itself is no change.
TEST_F(WatchTest, APageThatIncludesItsOwnFileDoesNotLoop) {
  Write("page.xml",
        "<pages><page output=\"a.html\"><include value=\"part.html\" />"
        "<include value=\"a.html\" /></page></pages>");
  Write("a.html", "old");
  Watch();
  std::this_thread::sleep_for(Idle);
  Write("part.html", "two");
  AwaitBuilds(2);
  std::this_thread::sleep_for(Idle);
  // The page's own file is an input too.
  EXPECT_EQ(Finish(), AsTextStream(Build({"a.html"}) + Watching(4) + Rebuilding("part.html") +
                                   Build({"a.html"}) + Watching(4)));
  // Each build includes what the page's file held before it: the kept pages' rule.
  EXPECT_EQ(Read("a.html"), AsTextStream("<p>two" + AsTextStream("<p>oneold</p>\n") + "</p>\n"));
}

// A build after a change gives exactly what a fresh process gives on the same inputs: the
// same console and the same files. The site has what a build keeps: an include read by
// every page (kept once read), more files, nested pages, problems told, a markup slip.
TEST_F(WatchTest, ABuildAgainGivesWhatAFreshProcessGives) {
  const std::vector<std::vector<std::string>> runs = {{}, {"-q"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.empty() ? "plain" : arguments.front());
    fs::path watched = folder / "watched";
    fs::path fresh = folder / "fresh";
    for (const fs::path& site : {watched, fresh}) {
      fs::remove_all(site);
      fs::create_directories(site);
      std::ofstream(site / "template.xml", std::ios::binary)
          << "<templates>\n"
             "  <page><raw value=\"<h1>\" /><paste value=\"title\" /><raw value=\"</h1>\\n\" />"
             "<dosubs /><if value=\"dated\"><date /></if><raw value=\"\\n\" /></page>\n"
             "  <item><raw value=\"<li>\" /><paste value=\"text\" /><raw value=\"</li>\\n\" />"
             "</item>\n"
             "</templates>\n";
      std::ofstream(site / "page.xml", std::ios::binary)
          << "<pages>\n"
             "  <page output=\"index.html\" title=\"Home\" dated=\"\">\n"
             "    <include value=\"header.html\" /><item text=\"first\" /><unknown />\n"
             "    <more value=\"more.xml\" />\n"
             "  </page>\n"
             "  <page output=\"other.html\" title=\"Other\">\n"
             "    <include value=\"header.html\" /><include value=\"missing.html\" />\n"
             "    <page output=\"inner.html\" title=\"Inner\"><include value=\"header.html\" />"
             "</page>\n"
             "  </page>\n"
             "  <page output=\"more.html\" title=\"More\"><more value=\"more.xml\" /></page>\n"
             "</pages>\n";
      std::ofstream(site / "more.xml", std::ios::binary)
          << "<more>\n  <!-- a note -->\n  <item text=\"from more\" />"
             "<include value=\"header.html\" />\n</more>\n";
      std::ofstream(site / "header.html", std::ios::binary) << "<header>v1</header>\n";
    }
    // A fresh process's console, on the sites as they stand; what it tells on standard error
    // goes into `errors`.
    auto freshConsole = [&](std::string& errors) {
      WatchedProgram once;
      // What a watch takes by default: unchanged pages left alone, problems explained.
      std::vector<std::string> onceArguments = arguments;
      onceArguments.push_back("--keep-unchanged");
      onceArguments.push_back("--explain");
      EXPECT_TRUE(once.Start(Program(), onceArguments, fresh));
      EXPECT_EQ(once.WaitForExit(Generous), 0);
      errors += once.Errors();
      return once.Console();
    };
    std::string errors;
    const std::string first = freshConsole(errors);
    EXPECT_NE(first.find("Couldn't include file 'missing.html'"), std::string::npos);
    WatchedProgram watch;
    std::vector<std::string> watchArguments = arguments;
    watchArguments.push_back("--watch");
    ASSERT_TRUE(watch.Start(Program(), watchArguments, watched));
    ASSERT_TRUE(watch.WaitFor(first, 1, Generous)) << watch.Console();
    std::this_thread::sleep_for(Tick);
    // As a checkout does: an include edited in place, to as many bytes, and the templates
    // replaced by a rename, in both. The new templates stand ready beside, so that the two
    // edits come right after each other.
    for (const fs::path& site : {watched, fresh})
      std::ofstream(site / "template.new", std::ios::binary)
          << "<templates>\n"
             "  <page><raw value=\"<h2>\" /><paste value=\"title\" /><raw value=\"</h2>\\n\" />"
             "<dosubs /></page>\n"
             "  <item><raw value=\"* \" /><paste value=\"text\" /><raw value=\"\\n\" /></item>\n"
             "</templates>\n";
    auto editHeader = [](const fs::path& site) {
      std::ofstream(site / "header.html", std::ios::binary) << "<header>v2</header>\n";
    };
    // The rename first, while the watch waits: on Windows a rename over an input fails while
    // the watch has it open to look at it, as it does once woken by the other edit.
    fs::rename(watched / "template.new", watched / "template.xml");
    editHeader(watched);
    // A loaded machine can hold the test between the two edits for longer than the watch's
    // tenth of a second of quiet (under wine, one busy server serves every file call of the
    // tests run at once): the watch then builds after each, and that build, of the templates
    // replaced alone, must be what a fresh process gives on it too.
    fs::rename(fresh / "template.new", fresh / "template.xml");
    std::string betweenErrors;
    const std::string between = freshConsole(betweenErrors);
    editHeader(fresh);
    std::string againErrors;
    const std::string again = freshConsole(againErrors);
    auto progress = [&](const std::string& line) {
      return arguments.empty() ? AsTextStream(line) : std::string();
    };
    // Every build watches template.xml, page.xml, header.html, more.xml and missing.html, and
    // tells six problems: the unknown entry, the missing include, and in each of the two pages
    // that walk more.xml its comment's slip and the unknown template the comment is read as.
    const std::string watching = AsTextStream(Watching(5, 6));
    const std::string once =
        first + watching +
        progress("Rebuilding after changes to 'template.xml' and 1 more file...\n") + again +
        watching;
    const std::string twice =
        first + watching + progress("Rebuilding after a change to 'template.xml'...\n") + between +
        watching + progress("Rebuilding after a change to 'header.html'...\n") + again + watching;
    // Quiet, a build of the templates replaced alone prints what the build after it prints:
    // the console of the first two builds reads as `once` until the pages hold the edit.
    auto newTemplates = [&] {
      return ReadAll(watched / "index.html").find("v2") != std::string::npos;
    };
    EXPECT_TRUE(watch.WaitUntil(
        [&](const std::string& console) {
          return console == twice || (console == once && newTemplates());
        },
        Generous));
    const std::string console = watch.Console();
    const bool builtTwice = console == twice;
    EXPECT_EQ(console, builtTwice ? twice : once);
    errors += (builtTwice ? betweenErrors : std::string()) + againErrors;

    // The same files, byte for byte, but for the record of what the builds rest on, which
    // tells the files of each folder by their ids. A quiet build tells nothing once its last
    // page is written: its files are waited for.
    auto filesOf = [](const fs::path& site) {
      std::map<std::string, std::string> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(site))
        if (entry.path().filename() != ".pagebuilder-record")
          files[entry.path().filename().string()] = ReadAll(entry.path());
      return files;
    };
    const std::map<std::string, std::string> freshFiles = filesOf(fresh);
    std::map<std::string, std::string> watchedFiles = filesOf(watched);
    for (auto end = std::chrono::steady_clock::now() + Generous;
         watchedFiles != freshFiles && std::chrono::steady_clock::now() < end;
         watchedFiles = filesOf(watched))
      std::this_thread::sleep_for(Tick);
    EXPECT_EQ(watchedFiles, freshFiles);
    EXPECT_NE(watchedFiles["index.html"].find("v2"), std::string::npos);
    if (CanInterrupt) {
      watch.Signal(SIGINT);
      EXPECT_EQ(watch.WaitForExit(Generous), 0);
    } else {
      watch.WaitForExit(milliseconds(0));
    }
    // Where each problem lies, told on standard error as by a fresh process with --explain,
    // read whole once the watch ended.
    EXPECT_NE(errors.find("error: Couldn't include file 'missing.html'"), std::string::npos);
    EXPECT_EQ(watch.Errors(), errors);
  }
}

#ifndef _WIN32
TEST_F(WatchTest, AnInterruptBetweenBuildsEndsTheWatchAtOnce) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    WatchedProgram watch;
    ASSERT_TRUE(watch.Start(Program(), {"--watch"}, folder));
    ASSERT_TRUE(watch.WaitFor(WatchingHead, 1, Generous)) << watch.Console();
#ifdef UNDER_THREAD_SANITIZER
    // ThreadSanitizer holds back a signal that comes while the program runs code of its own,
    // to hand it over at a call it intercepts; one that came just before the watch's wait was
    // seen never handed over (the handler never ran, and a second signal, during the wait,
    // ended the watch). The watch is given the time to reach its wait.
    std::this_thread::sleep_for(milliseconds(500));
#endif
    ASSERT_TRUE(watch.Signal(signal));
    EXPECT_EQ(watch.WaitForExit(Generous), 0);
    EXPECT_EQ(watch.Console(), Build({"a.html", "b.html"}) + Watching(3));
    EXPECT_EQ(watch.Errors(), "");
  }
}

// A change to an include's permissions alone can change what the build reads (it may no
// longer be readable): the watch builds again.
TEST_F(WatchTest, RebuildsAfterAChangeOfAnIncludesPermissions) {
  Watch();
  ASSERT_EQ(chmod((folder / "part.html").c_str(), 0600), 0);
  AwaitBuilds(2);
  EXPECT_EQ(Finish(), Build({"a.html", "b.html"}) + Watching(3) + Rebuilding("part.html") +
                          Build({"a.html", "b.html"}) + Watching(3));
}

const char* const PagesAroundAPipe =
    "<pages>\n"
    "  <page output=\"first.html\"><text value=\"first\" /></page>\n"
    "  <page output=\"pipe.html\"><include value=\"big.html\" /></page>\n"
    "  <page output=\"last.html\"><text value=\"last\" /></page>\n"
    "</pages>\n";

// Interrupted while it writes a page, the watch writes that page whole and begins no other.
TEST_F(WatchTest, AnInterruptDuringABuildFinishesThePageBeingWritten) {
  Write("page.xml", PagesAroundAPipe);
  // Larger than a pipe holds, so that the page's writing waits for the test to read it.
  const std::string big(256 * 1024, 'x');
  Write("big.html", big);
  Fifo pipe(folder / "pipe.html");
  if (!pipe.Created())
    GTEST_SKIP() << "no named pipe can be made here";
  ASSERT_TRUE(pipe.Open());
  ASSERT_TRUE(program.Start(Program(), {"--watch"}, folder));
  ASSERT_TRUE(pipe.AwaitBytes(Generous)) << program.Console();
  ASSERT_TRUE(program.Signal(SIGINT));
  std::string page;
  ASSERT_TRUE(pipe.ReadToEnd(Generous, page));
  EXPECT_EQ(program.WaitForExit(Generous), 0);
  EXPECT_EQ(page, "<p>" + big + "</p>\n");
  EXPECT_EQ(program.Errors(), "");
  // A build cut short by the interrupt is not followed by the line that the watch watches.
  EXPECT_EQ(program.Console(),
            "go\nTemplate Loaded...\nPages Loaded...\n"
            "Building page 'first.html'... done\n"
            "Building page 'pipe.html'... done\n");
  EXPECT_FALSE(fs::exists(folder / "last.html"));
}

// A build of --watch --depfile interrupted before its end has not seen all it would read: the
// depfile of the last whole build stays as it was.
TEST_F(WatchTest, AnInterruptedBuildLeavesTheDepfileAsItWas) {
  Write("page.xml", PagesAroundAPipe);
  // Larger than a pipe holds, so that the page's writing waits for the test to read it.
  Write("big.html", std::string(256 * 1024, 'x'));
  Fifo pipe(folder / "pipe.html");
  if (!pipe.Created())
    GTEST_SKIP() << "no named pipe can be made here";
  ASSERT_TRUE(program.Start(Program(), {"--watch", "--depfile=site.d"}, folder));
  std::string page;
  ASSERT_TRUE(pipe.ReadPage(Generous, page));
  AwaitBuilds(1);
  const std::string whole = Read("site.d");
  EXPECT_NE(whole.find("last.html"), std::string::npos) << whole;
  // The next build reads another include, and is interrupted while it writes the pipe's page,
  // before it begins last.html.
  ASSERT_TRUE(pipe.Open());
  Write("page.xml",
        "<pages>\n"
        "  <page output=\"first.html\"><include value=\"part.html\" /></page>\n"
        "  <page output=\"pipe.html\"><include value=\"big.html\" /></page>\n"
        "  <page output=\"last.html\"><text value=\"last\" /></page>\n"
        "</pages>\n");
  ASSERT_TRUE(pipe.AwaitBytes(Generous)) << program.Console();
  ASSERT_TRUE(program.Signal(SIGINT));
  ASSERT_TRUE(pipe.ReadToEnd(Generous, page));
  EXPECT_EQ(program.WaitForExit(Generous), 0);
  EXPECT_EQ(Occurrences(program.Console(), "Building page 'last.html'"), 1);
  EXPECT_EQ(Read("site.d"), whole);
  EXPECT_EQ(program.Errors(), "");
}

// An input edited after the build read it, while the build goes on, makes another build.
TEST_F(WatchTest, RebuildsForAnEditWhileABuildRuns) {
  Write("page.xml",
        "<pages>\n"
        "  <page output=\"a.html\"><include value=\"part.html\" /></page>\n"
        "  <page output=\"pipe.html\"><text value=\"pipe\" /></page>\n"
        "</pages>\n");
  Fifo pipe(folder / "pipe.html");
  if (!pipe.Created())
    GTEST_SKIP() << "no named pipe can be made here";
  ASSERT_TRUE(program.Start(Program(), {"--watch"}, folder));
  std::string page;
  ASSERT_TRUE(pipe.ReadPage(Generous, page));
  AwaitBuilds(1);
  Write("part.html", "two");
  // The second build has read part.html, and waits for the pipe to be read.
  ASSERT_TRUE(program.WaitFor("Building page 'a.html'... done\n", 2, Generous));
  Write("part.html", "six");
  ASSERT_TRUE(pipe.ReadPage(Generous, page));
  ASSERT_TRUE(pipe.ReadPage(Generous, page));
  AwaitBuilds(3);
  EXPECT_EQ(Read("a.html"), "<p>six</p>\n");
  EXPECT_EQ(Finish(), Build({"a.html", "pipe.html"}) + Watching(3) + Rebuilding("part.html") +
                          Build({"a.html", "pipe.html"}) + Watching(3) + Rebuilding("part.html") +
                          Build({"a.html", "pipe.html"}) + Watching(3));
}

// Without --watch the signals are the system's: the program ends at once, in the middle of
// the build.
TEST_F(WatchTest, WithoutWatchAnInterruptEndsTheProgramAtOnce) {
  Write("page.xml", PagesAroundAPipe);
  Write("big.html", "big");
  Fifo pipe(folder / "pipe.html");
  if (!pipe.Created())
    GTEST_SKIP() << "no named pipe can be made here";
  ASSERT_TRUE(program.Start(Program(), {}, folder));
  // Waiting for a reader of the pipe, or about to.
  ASSERT_TRUE(program.WaitFor("Building page 'first.html'... done\n", 1, Generous));
  ASSERT_TRUE(program.Signal(SIGINT));
  EXPECT_EQ(program.WaitForExit(Generous), -SIGINT);
  EXPECT_FALSE(fs::exists(folder / "last.html"));
}
#endif

}  // namespace
