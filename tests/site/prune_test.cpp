// Pruning after builds that did not run to their end, or built nothing: it must remove
// nothing, and leave the list of pages as it was.
#include "site/prune.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#endif

#include "site/page_digest.h"
#include "site/page_manifest.h"
#include "system/file_status.h"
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

  // The entry of a list for the file at `path` under `name`, as a build that wrote it there
  // would leave it: what it holds, which file it is and when its status last changed.
  static ManifestEntry EntryOf(const fs::path& path, const std::string& name) {
    std::string bytes = ReadAll(path);
    Digest digest;
    DigestBytes(digest, bytes.data(), bytes.size());
    FileStatus look;
    EXPECT_TRUE(LookAtFile(path.string().c_str(), look));
    return ManifestEntry{name, digest.Size, digest.Value, look.Device, look.Inode,
                         look.ChangedNs};
  }

  // A list of pages naming `name`, as a build that wrote it would leave it.
  void ListWritten(const char* name) {
    ASSERT_TRUE(SaveManifest(ManifestName, {EntryOf(folder / name, name)}));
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
  list.Entries.push_back(EntryOf(folder / "parts.xml", "parts.xml"));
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

// The site in a folder of its own, `site`, beside files of someone else's, in `outside`.
class PruneInASiteTest : public PruneTest {
 protected:
  void SetUp() override {
    PruneTest::SetUp();
    site = folder / "site";
    outside = folder / "outside";
    fs::create_directories(site);
    fs::create_directories(outside);
    fs::current_path(site);
  }

  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A list of pages naming the file at `path` under each of `names`, with what the file holds,
  // as a build that wrote it there would leave it.
  static void ListAs(const fs::path& path, const std::vector<std::string>& names) {
    std::vector<ManifestEntry> entries;
    for (const std::string& name : names)
      entries.push_back(EntryOf(path, name));
    ASSERT_TRUE(SaveManifest(ManifestName, entries));
  }

  // The names the list holds now.
  static std::vector<std::string> Listed() {
    ManifestFile list = LoadManifest(ManifestName);
    EXPECT_EQ(list.State, ManifestState::Read);
    std::vector<std::string> names;
    for (const ManifestEntry& entry : list.Entries)
      names.push_back(entry.Name);
    return names;
  }

  // How many times `line` stands in the console, as a line of its own.
  std::size_t Told(const std::string& line) const {
    std::string text = "\n" + console.str();
    std::size_t count = 0;
    for (std::size_t at = text.find("\n" + line + "\n"); at != std::string::npos;
         at = text.find("\n" + line + "\n", at + 1))
      ++count;
    return count;
  }

  fs::path site;
  fs::path outside;
};

// However a name leads out of the folder the build runs in (absolute, climbing with "..", or
// through a linked folder on its way), a file there is never removed, whatever the list says
// of it: a list is a file in the site, which anyone may have written. The entry is told, and
// no longer listed, so the next build tells it no more. A name that leads through a linked
// folder into the site is the site's.
TEST_F(PruneInASiteTest, NeverRemovesAFileOutsideTheFolder) {
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /></p>");
  fs::create_directories(site / "sub");
  fs::create_directories(outside / "deeper");
  fs::create_directories(folder / "site-old");
  std::error_code failed;
  fs::create_directory_symlink("../outside", site / "linked", failed);
  bool links = !failed;
  if (links) {
    fs::create_directory_symlink("../outside/deeper", site / "climb");
    fs::create_directory_symlink("sub", site / "inner");
  }
  struct Case {
    const char* name;
    std::string entry;
    fs::path file;
    bool throughLinks;
  };
  const Case cases[] = {
      {"climbing out", "../outside/p2.txt", outside / "p2.txt", false},
      {"absolute", (outside / "p2.txt").string(), outside / "p2.txt", false},
      {"climbing out past a folder", "sub/../../outside/p2.txt", outside / "p2.txt", false},
      {"into a folder whose name begins as the site's", "../site-old/p2.txt",
       folder / "site-old" / "p2.txt", false},
      {"through a linked folder", "linked/p2.txt", outside / "p2.txt", true},
      {"up from a linked folder, which is up from where it leads", "climb/../p2.txt",
       outside / "p2.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.throughLinks && !links)
      continue;
    Put(c.file, "precious");
    ListAs(c.file, {c.entry});
    console.str("");
    BuildRecord record;
    PrunePages(Build(record), record);
    EXPECT_EQ(ReadAll(c.file), "precious");
    EXPECT_EQ(Told("Left '" + c.entry +
                   "' as it is: it is outside the folder the build runs in, and no longer listed"),
              1u)
        << console.str();
    EXPECT_EQ(Listed(), std::vector<std::string>{"a.html"});
    console.str("");
    PrunePages(Build(record), record);
    EXPECT_EQ(console.str().find("Left"), std::string::npos) << console.str();
  }
  if (!links)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
  // Through a linked folder that stays inside, a page of the site is removed as any other.
  Put(site / "sub" / "old.html", "old");
  ListAs(site / "sub" / "old.html", {"inner/old.html"});
  console.str("");
  BuildRecord record;
  PrunePages(Build(record), record);
  EXPECT_FALSE(fs::exists(site / "sub" / "old.html"));
  EXPECT_EQ(Told("Removed 'inner/old.html', which no page writes any more"), 1u) << console.str();
}

// A build that told of a fault in reading a page file cannot tell which pages the site has:
// the entries past the fault were never seen. It removes nothing, and leaves the list as it
// was. A fault in template.xml, or an include that failed, leaves the pages as they are, and
// the build prunes.
TEST_F(PruneInASiteTest, RemovesNothingAfterAFaultInAPageFile) {
  const std::string templates = "<t><page><raw value=\"[\" /><dosubs /><raw value=\"]\" /></page></t>";
  struct Case {
    const char* name;
    std::string templateXml;
    std::string pageXml;
    // A more file, m.xml, when not empty.
    std::string more;
    bool removes;
  };
  const Case cases[] = {
      {"page.xml ends early", templates, "<p><page output=\"a.html\" /><page output=\"b", "",
       false},
      {"a page entry ended by its own '/>', its closing tag closing the root",
       templates,
       "<p>\n<page output=\"a.html\"/>\n<sub />\n</page>\n<page output=\"old.html\" />\n</p>\n",
       "", false},
      {"a slip in page.xml", templates,
       "<p><page output=\"a.html\" />Pages follow<page output=\"b.html\" /></p>", "", false},
      {"a more file that ends early", templates,
       "<p><page output=\"a.html\" /><more value=\"m.xml\" /></p>", "<m><page output=\"x.html\" ",
       false},
      {"a slip in a more file", templates,
       "<p><page output=\"a.html\" /><more value=\"m.xml\" /></p>",
       "<m><part/><page output=\"x.html\" /></m>", false},
      {"a more file that cannot be read", templates,
       "<p><page output=\"a.html\" /><more value=\"missing.xml\" /></p>", "", false},
      {"a slip in template.xml",
       "<t><page><raw value=\"[\" /><dosubs/></page></t>",
       "<p><page output=\"a.html\" /></p>", "", true},
      {"an include that cannot be read", templates,
       "<p><page output=\"a.html\"><include value=\"missing.html\" /></page></p>", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(site / "m.xml");
    Put(site / "template.xml", c.templateXml);
    Put(site / "page.xml", c.pageXml);
    if (!c.more.empty())
      Put(site / "m.xml", c.more);
    Put(site / "old.html", "[old]");
    ListAs(site / "old.html", {"old.html"});
    const std::string list = ReadAll(site / ManifestName);
    BuildRecord record;
    BuildOutcome outcome = Build(record);
    ASSERT_FALSE(record.Pages.empty());
    PrunePages(outcome, record);
    EXPECT_EQ(fs::exists(site / "old.html"), !c.removes) << console.str();
    if (!c.removes) {
      EXPECT_EQ(ReadAll(site / ManifestName), list);
    }
  }
}

// The list says which file was written, and when its status last changed: a file that holds
// the same bytes but differs in either (a copy of the folder, a file restored from a backup, a
// line forged) is not the one pagebuilder wrote. It is left, told, and no longer listed.
TEST_F(PruneInASiteTest, RemovesOnlyTheVeryFileWritten) {
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /></p>");
  struct Case {
    const char* name;
    void (*change)(ManifestEntry& entry);
    bool removed;
  };
  const Case cases[] = {
      {"as written", [](ManifestEntry&) {}, true},
      {"on another device", [](ManifestEntry& entry) { ++entry.Device; }, false},
      {"another file", [](ManifestEntry& entry) { ++entry.Inode; }, false},
      {"its status changed a nanosecond later", [](ManifestEntry& entry) { ++entry.ChangedNs; },
       false},
      {"its status changed earlier", [](ManifestEntry& entry) { entry.ChangedNs -= 1000000000; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(site / "old.html", "[old]");
    ManifestEntry entry = EntryOf(site / "old.html", "old.html");
    c.change(entry);
    ASSERT_TRUE(SaveManifest(ManifestName, {entry}));
    console.str("");
    BuildRecord record;
    PrunePages(Build(record), record);
    EXPECT_EQ(fs::exists(site / "old.html"), !c.removed);
    EXPECT_EQ(Told(c.removed ? "Removed 'old.html', which no page writes any more"
                             : "Left 'old.html' as it is: it is not the file pagebuilder wrote, "
                               "though it holds the same bytes"),
              1u)
        << console.str();
    EXPECT_EQ(Listed(), std::vector<std::string>{"a.html"});
  }
}

// The list names each page with what a look at its file told once the page was written,
// however it was written: the next build removes it, and nothing else.
TEST_F(PruneInASiteTest, ListsEachPageAsTheFileItWrote) {
  Put(site / "template.xml", "<t><page><paste value=\"output\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /><page output=\"b.html\" /></p>");
  struct Case {
    const char* name;
    bool keep;
    int jobs;
  };
  const Case cases[] = {
      {"each as it is built", false, 1},
      {"on threads", false, 3},
      {"kept, each as it is built", true, 1},
      {"kept, on threads", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twice, so that the second keeps the pages the first wrote.
    for (int run = 0; run != 2; ++run) {
      BuildRecord record;
      record.Digests = true;
      BuildSettings settings;
      settings.Record = &record;
      settings.KeepUnchanged = c.keep;
      settings.Jobs = c.jobs;
      PrunePages(RunBuild(settings), record);
      ManifestFile list = LoadManifest(ManifestName);
      ASSERT_EQ(list.State, ManifestState::Read);
      ASSERT_EQ(list.Entries.size(), 2u);
      for (const ManifestEntry& entry : list.Entries) {
        SCOPED_TRACE(entry.Name);
        FileStatus look;
        ASSERT_TRUE(LookAtFile(entry.Name.c_str(), look));
        EXPECT_EQ(entry.Device, look.Device);
        EXPECT_EQ(entry.Inode, look.Inode);
        EXPECT_EQ(entry.ChangedNs, look.ChangedNs);
        EXPECT_NE(entry.ChangedNs, 0);
      }
    }
  }
  Put(site / "page.xml", "<p><page output=\"a.html\" /></p>");
  console.str("");
  BuildRecord record;
  PrunePages(Build(record), record);
  EXPECT_EQ(Told("Removed 'b.html', which no page writes any more"), 1u) << console.str();
}

// More files nested past their bound leave the deepest unread: its pages were never seen.
TEST_F(PruneInASiteTest, RemovesNothingWhenMoreFilesNestPastTheirBound) {
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /><more value=\"m0.xml\" /></p>");
  for (int i = 0; i <= MaxMoreDepth; ++i)
    Put(site / ("m" + std::to_string(i) + ".xml"),
        "<m><more value=\"m" + std::to_string(i + 1) + ".xml\" /></m>");
  Put(site / "old.html", "[old]");
  ListAs(site / "old.html", {"old.html"});
  const std::string list = ReadAll(site / ManifestName);
  BuildRecord record;
  PrunePages(Build(record), record);
  EXPECT_NE(console.str().find("More files nest too deeply"), std::string::npos);
  EXPECT_EQ(ReadAll(site / "old.html"), "[old]");
  EXPECT_EQ(ReadAll(site / ManifestName), list);
}

// What no longer stands where the list says is passed over as gone, whatever stands in the
// way: a missing file or folder, or a folder replaced by a file. Nothing is told, and the
// entry is no longer listed.
TEST_F(PruneInASiteTest, PassesOverAFileGoneWhateverStandsInItsWay) {
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /></p>");
  Put(site / "written.html", "[gone]");
  ListAs(site / "written.html", {"gone.html", "missing/gone.html", "sub/gone.html"});
  Put(site / "sub", "a file where the folder stood");
  BuildRecord record;
  PrunePages(Build(record), record);
  EXPECT_EQ(console.str(),
            "go\nTemplate Loaded...\nPages Loaded...\nBuilding page 'a.html'... done\n"
            "Pages Written... Done!\n");
  EXPECT_EQ(Listed(), std::vector<std::string>{"a.html"});
  EXPECT_EQ(ReadAll(site / "sub"), "a file where the folder stood");
}

// The list names only files the next build may remove: none outside the folder, and none
// reached through a symbolic link, whose target the link's name could never remove.
TEST_F(PruneInASiteTest, ListsNoPageOutsideTheFolderNorWrittenThroughALink) {
  fs::create_directories(site / "sub");
  std::error_code failed;
  fs::create_directory_symlink("../outside", site / "linked", failed);
  bool links = !failed;
  std::string pages =
      "<p><page output=\"a.html\" /><page output=\"../outside/x.html\" />"
      "<page output=\"" + (outside / "z.html").generic_string() + "\" />"
      "<page output=\"sub/b.html\" />";
  std::vector<std::string> listed = {"a.html", "sub/b.html"};
  if (links) {
    fs::create_symlink("target.html", site / "link.html");
    fs::create_directory_symlink("sub", site / "inner");
    pages += "<page output=\"link.html\" /><page output=\"linked/y.html\" />"
             "<page output=\"inner/c.html\" />";
    listed.push_back("inner/c.html");
  }
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", pages + "</p>");
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    BuildRecord record;
    record.Digests = true;
    BuildSettings settings;
    settings.Record = &record;
    settings.Jobs = jobs;
    PrunePages(RunBuild(settings), record);
    EXPECT_EQ(ReadAll(outside / "x.html"), "[a]");
    EXPECT_EQ(ReadAll(outside / "z.html"), "[a]");
    if (links) {
      EXPECT_EQ(ReadAll(site / "target.html"), "[a]");
      EXPECT_EQ(ReadAll(outside / "y.html"), "[a]");
    }
    EXPECT_EQ(Listed(), listed);
  }
  if (!links)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
}

// A named pipe in a page's place is no file pagebuilder wrote: it is told as changed, and never
// opened, not even to look at it, as opening it would let a writer waiting on it go on.
TEST_F(PruneInASiteTest, NeverOpensANamedPipeInAPagesPlace) {
#ifndef __linux__
  GTEST_SKIP() << "only Linux tells when a named pipe is opened (inotify)";
#else
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /></p>");
  Put(site / "old.html", "[old]");
  ListAs(site / "old.html", {"old.html"});
  fs::remove(site / "old.html");
  ASSERT_EQ(mkfifo("old.html", 0666), 0);
  int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(inotify_add_watch(events, "old.html", IN_OPEN), 0);
  BuildRecord record;
  PrunePages(Build(record), record);
  char event[4096];
  EXPECT_LT(read(events, event, sizeof event), 0) << "the pipe was opened";
  close(events);
  EXPECT_EQ(Told("Left 'old.html' as it is: it changed since pagebuilder wrote it"), 1u)
      << console.str();
  EXPECT_EQ(fs::status(site / "old.html").type(), fs::file_type::fifo);
  EXPECT_EQ(Listed(), std::vector<std::string>{"a.html"});
#endif
}

// A file that could not be removed is told, and stays listed: once it can be, the next build
// removes it. Root removes files from a folder whatever its mode, but not from a folder marked
// immutable, which Linux lets root alone do.
TEST_F(PruneInASiteTest, KeepsListingAFileThatCouldNotBeRemoved) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's mode does not keep its files from being removed on Windows";
#else
  Put(site / "template.xml", "<t><page><raw value=\"[a]\" /></page></t>");
  Put(site / "page.xml", "<p><page output=\"a.html\" /></p>");
  fs::create_directories(site / "sub");
  Put(site / "sub" / "old.html", "[old]");
  ListAs(site / "sub" / "old.html", {"sub/old.html"});
  // Sets the folder's mode, and as root its immutable flag, to keep its files or let them go.
  // An immutable folder's mode cannot change: the flag is set last and cleared first.
  auto hold = [this](bool held) {
    if (held)
      fs::permissions(site / "sub", fs::perms::owner_read | fs::perms::owner_exec);
#ifdef __linux__
    if (geteuid() == 0) {
      int descriptor = open((site / "sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = held ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
      }
      if (descriptor >= 0)
        close(descriptor);
    }
#endif
    if (!held)
      fs::permissions(site / "sub", fs::perms::owner_all);
  };
  hold(true);
  // Made writable again whatever the test finds, so that the folder can be removed after it.
  struct Release {
    std::function<void()> Undo;
    ~Release() { Undo(); }
  } release{[&hold] { hold(false); }};
  int probe = open((site / "sub" / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (probe >= 0) {
    close(probe);
    fs::remove(site / "sub" / "probe");
    GTEST_SKIP() << "no folder can be kept from changing here (root without an immutable flag)";
  }
  BuildRecord record;
  PrunePages(Build(record), record);
  EXPECT_EQ(ReadAll(site / "sub" / "old.html"), "[old]");
  EXPECT_EQ(Told("Couldn't remove 'sub/old.html', which no page writes any more"), 1u)
      << console.str();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a.html", "sub/old.html"}));
  hold(false);
  console.str("");
  PrunePages(Build(record), record);
  EXPECT_FALSE(fs::exists(site / "sub" / "old.html"));
  EXPECT_EQ(Told("Removed 'sub/old.html', which no page writes any more"), 1u) << console.str();
  EXPECT_EQ(Listed(), std::vector<std::string>{"a.html"});
#endif
}

}  // namespace
