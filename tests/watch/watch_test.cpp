#include "watch/watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class WatchInputsTest : public TempFolderTest {
 public:
  // For the changes in the table below.
  using TempFolderTest::folder;
  using TempFolderTest::Write;

  // The inputs of a small site, written an hour ago, as files stand long before they are
  // edited: an edit then has a time of its own, whatever the file system's clock ticks by.
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(folder / "sub");
    for (const char* name : {"a.html", "b.html", "sub/c.html"})
      Age(Write(name, "one\n"));
  }

  static void Age(const fs::path& path) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
  }

  // The names in the folder, as a build records them.
  Names Inputs(const Names& names) {
    Names paths;
    for (const std::string& name : names)
      paths.push_back((folder / name).string());
    return paths;
  }

  std::string Path(const char* name) { return (folder / name).string(); }
};

struct ChangeCase {
  const char* name;
  std::function<void(WatchInputsTest&)> change;
  // The inputs told as changed, of a.html, b.html, sub/c.html, missing.html and
  // new/d.html, in that order.
  Names changed;
};

TEST_F(WatchInputsTest, TellsEachWayAnInputChanges) {
  const ChangeCase cases[] = {
      {"nothing done", [](WatchInputsTest&) {}, {}},
      {"edited in place, to as many bytes",
       [](WatchInputsTest& t) { std::ofstream(t.Path("b.html"), std::ios::binary) << "two\n"; },
       {"b.html"}},
      {"grown",
       [](WatchInputsTest& t) {
         std::ofstream(t.Path("a.html"), std::ios::binary | std::ios::app) << "more\n";
       },
       {"a.html"}},
      {"touched alone",
       [](WatchInputsTest& t) {
         fs::last_write_time(t.Path("sub/c.html"), fs::file_time_type::clock::now());
       },
       {"sub/c.html"}},
      {"removed", [](WatchInputsTest& t) { fs::remove(t.Path("a.html")); }, {"a.html"}},
      {"made where it was missing",
       [](WatchInputsTest& t) { t.Write("missing.html", "now\n"); },
       {"missing.html"}},
      {"made with the folder it stands in",
       [](WatchInputsTest& t) {
         fs::create_directory(t.folder / "new");
         t.Write("new/d.html", "now\n");
       },
       {"new/d.html"}},
      {"replaced by a rename, with the same bytes and time",
       [](WatchInputsTest& t) {
         fs::copy_file(t.Path("b.html"), t.Path("b.html.tmp"),
                       fs::copy_options::overwrite_existing);
         fs::last_write_time(t.Path("b.html.tmp"), fs::last_write_time(t.Path("b.html")));
         fs::rename(t.Path("b.html.tmp"), t.Path("b.html"));
       },
       {"b.html"}},
      {"edited to as many bytes, its time of last writing put back",
       [](WatchInputsTest& t) {
         const fs::file_time_type old = fs::last_write_time(t.Path("a.html"));
         std::ofstream(t.Path("a.html"), std::ios::binary) << "two\n";
         fs::last_write_time(t.Path("a.html"), old);
       },
       {"a.html"}},
      {"several at once, told in the order read",
       [](WatchInputsTest& t) {
         t.Write("missing.html", "now\n");
         fs::remove(t.Path("sub/c.html"));
         std::ofstream(t.Path("a.html"), std::ios::binary) << "three\n";
       },
       {"a.html", "sub/c.html", "missing.html"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Names names = {"a.html", "b.html", "sub/c.html", "missing.html", "new/d.html"};
    const std::vector<InputLook> before = LookAtInputs(Inputs(names));
    c.change(*this);
    Names changed;
    for (const std::string& name : ChangedInputs(before, LookAtInputs(Inputs(names))))
      changed.push_back(fs::relative(name, folder).generic_string());
    EXPECT_EQ(changed, c.changed);
  }
}

// A link retargeted to a file of the same size and time reaches another file all the same.
TEST_F(WatchInputsTest, TellsALinkRetargeted) {
  std::error_code failed;
  fs::create_symlink("a.html", folder / "link.html", failed);
  if (failed)
    GTEST_SKIP() << "symbolic links cannot be made here: " << failed.message();
  fs::last_write_time(Path("b.html"), fs::last_write_time(Path("a.html")));
  const std::vector<InputLook> before = LookAtInputs({Path("link.html")});
  fs::remove(folder / "link.html");
  fs::create_symlink("b.html", folder / "link.html");
  EXPECT_EQ(ChangedInputs(before, LookAtInputs({Path("link.html")})), Names{Path("link.html")});
}

// Hand-made looks, for what a build's pages do to its inputs.
InputLook Seen(const char* name, std::uint64_t inode, std::int64_t time) {
  InputLook look;
  look.Name = name;
  look.Looked = true;
  look.Look.Exists = true;
  look.Look.Status.Regular = true;
  look.Look.Status.Identified = true;
  look.Look.Status.Device = 1;
  look.Look.Status.Inode = inode;
  look.Look.Status.Size = 10;
  look.Look.Status.ModifiedNs = time;
  return look;
}

InputLook Unseen(const char* name) {
  InputLook look;
  look.Name = name;
  look.Looked = true;
  return look;
}

// Where a look tells no identity, what else it tells is compared: the kind, the size, the time
// of last writing and the time of the last change to the file's status, which no call sets, so
// that an edit to as many bytes with its time put back is told too.
TEST(WatchInputs, ComparesWhatALookWithoutIdentityTells) {
  struct Case {
    const char* name;
    void (*change)(FileStatus&);
    bool same;
  };
  const Case cases[] = {
      {"nothing", [](FileStatus&) {}, true},
      {"the kind", [](FileStatus& s) { s.Regular = false; }, false},
      {"the size", [](FileStatus& s) { s.Size = 11; }, false},
      {"the time of last writing", [](FileStatus& s) { s.ModifiedNs = 8; }, false},
      {"the time of the last change", [](FileStatus& s) { s.ChangedNs = 9; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputLook before = Seen("a.html", 0, 7);
    before.Look.Status.Identified = false;
    before.Look.Status.ChangedNs = 7;
    InputLook now = before;
    c.change(now.Look.Status);
    EXPECT_EQ(SameInput(before, now), c.same);
    EXPECT_EQ(ChangedInputs({before}, {now}), c.same ? Names{} : Names{"a.html"});
  }
}

TEST(WatchInputs, TellsTheInputsThatChangedWhileABuildRan) {
  struct Case {
    const char* name;
    std::vector<InputLook> before;
    std::vector<InputLook> after;
    std::vector<InputLook> pages;
    Names changed;
  };
  // The build ran from time 100 to time 200; Seen's last number is a file's time.
  const Case cases[] = {
      {"an input edited meanwhile, to an older time",
       {Seen("a", 1, 5), Seen("b", 2, 5)},
       {Seen("a", 1, 5), Seen("b", 2, 6)},
       {},
       {"b"}},
      {"nothing changed", {Seen("a", 1, 5)}, {Seen("a", 1, 5)}, {Seen("p", 9, 150)}, {}},
      {"an input made meanwhile", {Unseen("a")}, {Seen("a", 1, 5)}, {}, {"a"}},
      {"an input the last build did not read, written meanwhile",
       {Seen("a", 1, 5)},
       {Seen("a", 1, 5), Seen("new", 2, 150)},
       {},
       {"new"}},
      {"the first build, an input written meanwhile",
       {},
       {Seen("a", 1, 100), Seen("b", 2, 200)},
       {},
       {"a", "b"}},
      {"inputs written before the build began and after its end",
       {},
       {Seen("a", 1, 99), Seen("b", 2, 201)},
       {},
       {}},
      {"a page of the build that is also an input",
       {Seen("a", 1, 5), Unseen("out")},
       {Seen("a", 1, 5), Seen("out", 3, 150)},
       {Seen("out", 3, 150)},
       {}},
      {"a page written under another name of the input",
       {Seen("out", 3, 5)},
       {Seen("out", 3, 150)},
       {Seen("./out", 3, 150)},
       {}},
      {"an input beside a page",
       {Seen("a", 1, 5), Seen("out", 3, 5)},
       {Seen("a", 1, 6), Seen("out", 3, 150)},
       {Seen("out", 3, 150)},
       {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangedMeanwhile(c.before, c.after, c.pages, 100, 200), c.changed);
  }
}

TEST(WatchInputs, WatchesEveryFolderOnTheWayToAnInput) {
  struct Case {
    const char* name;
    Names inputs;
    // The name a link at the end of the first input leads to, if any.
    const char* resolved;
    Names folders;
  };
  const Case cases[] = {
      {"a name in the working folder", {"page.xml"}, "", {"."}},
      {"a name in folders", {"a/b/c.html"}, "", {"a/b", "a", "."}},
      {"each folder once", {"a/x.html", "a/y.html", "z.html"}, "", {"a", "."}},
      {"a name above the working folder", {"../up.html"}, "", {"..", "."}},
      {"a name from the root", {"/srv/inc/h.html"}, "", {"/srv/inc", "/srv", "/"}},
      {"a link at the end of a name", {"link.html"}, "../other/x.html", {".", "../other", ".."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<InputLook> inputs;
    for (const std::string& name : c.inputs) {
      InputLook input;
      input.Name = name;
      inputs.push_back(input);
    }
    inputs.front().Look.Resolved = c.resolved;
    EXPECT_EQ(FoldersOnTheWay(inputs), c.folders);
  }
}

}  // namespace
