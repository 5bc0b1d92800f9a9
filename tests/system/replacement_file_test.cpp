#include "system/replacement_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_size_limit.h"
#include "temp_folder.h"
#include "text_stream.h"

namespace {

namespace fs = std::filesystem;

class ReplacementTest : public TempFolderTest {
 protected:
  std::string PathOf(const char* name) { return (folder / name).string(); }

  // The names of the entries of the folder, in order.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Replaces `target` with `text` as `as` asks, when a replacement can be opened.
  static ReplacementEnd Replace(const std::string& target, ReplaceAs as, const std::string& text) {
    Replacement replacement;
    EXPECT_EQ(OpenReplacement(target.c_str(), as, replacement), ReplacementOpen::Opened);
    WritePageFile(replacement.File, text.data(), text.size());
    return FinishReplacement(replacement, target.c_str());
  }
};

// Whether `leaf` is ".pagebuilder-", 16 lowercase hex digits and ".tmp".
bool IsReplacementLeaf(const std::string& leaf) {
  const std::string head = ".pagebuilder-";
  if (leaf.size() != ReplacementLeafLength || leaf.compare(0, head.size(), head) != 0 ||
      leaf.compare(leaf.size() - 4, 4, ".tmp") != 0)
    return false;
  return std::all_of(leaf.begin() + static_cast<long>(head.size()), leaf.end() - 4,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(ReplacementName, StandsInTheTargetsFolderAndIsFreshEachTime) {
  struct Case {
    const char* target;
    const char* folder;
  };
  std::vector<Case> cases = {
      {"site.d", ""},
      {"sub/dir/a.html", "sub/dir/"},
      {"/abs/a", "/abs/"},
      {"dir/", "dir/"},
#ifdef _WIN32
      {"C:a.html", "C:"},
      {"sub\\a.html", "sub\\"},
#endif
  };
  char name[LongestReplacedName + ReplacementLeafLength + 1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(NameReplacement(c.target, name));
    std::string spelled = name;
    std::size_t folder = std::strlen(c.folder);
    EXPECT_EQ(spelled.substr(0, folder), c.folder);
    EXPECT_TRUE(IsReplacementLeaf(spelled.substr(folder))) << spelled;
  }
  std::set<std::string> names;
  for (int i = 0; i != 100; ++i) {
    ASSERT_TRUE(NameReplacement("site.d", name));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 100u);
  // The longest folder fills the room for the name.
  std::string longest = std::string(LongestReplacedName - 1, 'd') + "/";
  EXPECT_TRUE(NameReplacement(longest.c_str(), name));
  EXPECT_EQ(std::strlen(name), LongestReplacedName + ReplacementLeafLength);
  EXPECT_FALSE(NameReplacement((longest + "a").c_str(), name));
}

TEST_F(ReplacementTest, PutsWhatWasWrittenInTheTargetsPlace) {
  struct Case {
    const char* name;
    ReplaceAs as;
    bool before;
  };
  const Case cases[] = {
      {"a new file", ReplaceAs::New, false},
      {"a new file over one", ReplaceAs::New, true},
      {"the same file, made", ReplaceAs::Same, false},
      {"the same file over one", ReplaceAs::Same, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = PathOf("a.html");
    fs::remove(target);
    if (c.before)
      Write("a.html", "the old page, longer than the new one\n");
    Replacement replacement;
    ASSERT_EQ(OpenReplacement(target.c_str(), c.as, replacement), ReplacementOpen::Opened);
    // Made beside the target, which stays as it was until the rename.
    fs::path made(replacement.Name);
    EXPECT_EQ(made.parent_path(), folder);
    EXPECT_TRUE(IsReplacementLeaf(made.filename().string())) << made.string();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made)));
    EXPECT_EQ(fs::exists(target), c.before);
    ASSERT_TRUE(WritePageFile(replacement.File, "new\n", 4));
    EXPECT_EQ(FinishReplacement(replacement, target.c_str()), ReplacementEnd::Replaced);
    EXPECT_EQ(ReadAll(target), AsTextStream("new\n"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.html"});
  }
}

// What a rename cannot replace as the same file is left to be written in place, and whatever
// stands at the target's name gives way to a new file.
TEST_F(ReplacementTest, TellsWhatARenameCannotReplaceAsTheSameFile) {
  Write("real.html", "real");
  std::error_code made;
  fs::create_symlink("real.html", folder / "link.html", made);
  bool links = !made;
  if (links)
    fs::create_symlink("vanished.html", folder / "dangling.html");
  fs::create_hard_link(folder / "real.html", folder / "hard.html", made);
  bool hardLinks = !made;
#ifdef PORTABLE_REPLACEMENT
  // The standard library counts a file's names only where the system tells it (not under
  // mingw-w64, which says 1).
  hardLinks = hardLinks && fs::hard_link_count(folder / "hard.html") == 2;
#endif
  fs::create_directory(folder / "folder.html");
  struct Case {
    const char* name;
    bool here;
    ReplacementOpen same;
  };
  std::vector<Case> cases = {
      {"link.html", links, ReplacementOpen::Unfit},
      {"dangling.html", links, ReplacementOpen::Unfit},
      {"hard.html", hardLinks, ReplacementOpen::Unfit},
      {"folder.html", true, ReplacementOpen::Unfit},
      {"missing/a.html", true, ReplacementOpen::Refused},
  };
#ifndef _WIN32
  bool fifos = mkfifo(PathOf("fifo.html").c_str(), 0600) == 0;
  cases.push_back({"fifo.html", fifos, ReplacementOpen::Unfit});
#endif
  std::vector<std::string> before = Entries();
  for (const Case& c : cases) {
    if (!c.here)
      continue;
    SCOPED_TRACE(c.name);
    Replacement replacement;
    EXPECT_EQ(OpenReplacement(PathOf(c.name).c_str(), ReplaceAs::Same, replacement), c.same);
    EXPECT_EQ(replacement.File.Handle, PageFile::Closed);
    EXPECT_EQ(Entries(), before);
  }
  EXPECT_EQ(ReadAll(folder / "real.html"), "real");
  if (links) {
    EXPECT_EQ(Replace(PathOf("link.html"), ReplaceAs::New, "new"), ReplacementEnd::Replaced);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "link.html")));
    EXPECT_EQ(ReadAll(folder / "real.html"), "real");
  }
}

TEST_F(ReplacementTest, LeavesTheTargetAsItWasWhenItCannotReplaceIt) {
  std::string target = Write("a.html", "old");
  {
    // A write that fails partway, as on a full disk.
    FileSizeLimit limit(4);
    if (limit.Held()) {
      Replacement replacement;
      ASSERT_EQ(OpenReplacement(target.c_str(), ReplaceAs::Same, replacement),
                ReplacementOpen::Opened);
      EXPECT_FALSE(WritePageFile(replacement.File, "longer than the limit", 21));
      EXPECT_EQ(FinishReplacement(replacement, target.c_str()), ReplacementEnd::NotWritten);
      EXPECT_EQ(ReadAll(target), "old");
      EXPECT_EQ(Entries(), std::vector<std::string>{"a.html"});
    }
  }
  // A folder at the name takes no file's rename over it.
  fs::create_directories(folder / "folder.html" / "inside");
  EXPECT_EQ(Replace(PathOf("folder.html"), ReplaceAs::New, "new"), ReplacementEnd::NotRenamed);
  EXPECT_TRUE(fs::is_directory(folder / "folder.html" / "inside"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.html", "folder.html"}));
}

// A reader that opened the old file before the rename. Elsewhere it reads on the old file
// whole, as the name moves to the new one; Windows will not rename over a file held open
// without its deletion shared, as the C runtime opens files.
TEST_F(ReplacementTest, AReaderOfTheOldFileReadsItWhole) {
  std::string old(100000, 'o');
  std::string target = Write("a.html", old);
  std::ifstream reader(target, std::ios::binary);
  ASSERT_TRUE(reader);
  char first[10];
  reader.read(first, sizeof first);
  ReplacementEnd end = Replace(target, ReplaceAs::Same, "new");
  std::string rest((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(first, sizeof first) + rest, old);
#ifdef _WIN32
  EXPECT_EQ(end, ReplacementEnd::NotRenamed);
  EXPECT_EQ(ReadAll(target), old);
#else
  EXPECT_EQ(end, ReplacementEnd::Replaced);
  EXPECT_EQ(ReadAll(target), "new");
#endif
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.html"});
}

#ifndef _WIN32
// The mode of the file at `path`: its permission bits.
mode_t ModeOf(const std::string& path) {
  struct stat look;
  EXPECT_EQ(stat(path.c_str(), &look), 0);
  return look.st_mode & 07777;
}

// Sets the umask for as long as it lives.
struct UmaskHeld {
  explicit UmaskHeld(mode_t mask) : Before(umask(mask)) {}
  ~UmaskHeld() { umask(Before); }
  mode_t Before;
};

// The same file keeps its bits, whatever the umask; a new one, and one made as new over an
// older one, takes those of any new file: 0666 less the umask.
TEST_F(ReplacementTest, KeepsTheOldFilesPermissionBits) {
  UmaskHeld mask(002);
  struct Case {
    mode_t before;
    ReplaceAs as;
    mode_t after;
  };
  const Case cases[] = {
      {0600, ReplaceAs::Same, 0600}, {0640, ReplaceAs::Same, 0640},
      {0444, ReplaceAs::Same, 0444}, {0755, ReplaceAs::Same, 0755},
      {0666, ReplaceAs::Same, 0666}, {0600, ReplaceAs::New, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.before << " to " << c.after);
    std::string target = Write("a.html", "old");
    ASSERT_EQ(chmod(target.c_str(), c.before), 0);
    EXPECT_EQ(Replace(target, c.as, "new"), ReplacementEnd::Replaced);
    EXPECT_EQ(ModeOf(target), c.after);
    fs::remove(target);
  }
  std::string made = PathOf("made.html");
  EXPECT_EQ(Replace(made, ReplaceAs::Same, "new"), ReplacementEnd::Replaced);
  EXPECT_EQ(ModeOf(made), 0664u);
}

#ifndef PORTABLE_REPLACEMENT
TEST_F(ReplacementTest, KeepsTheOldFilesOwnerWhereTheSystemLetsIt) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another owner";
  std::string target = Write("a.html", "old");
  ASSERT_EQ(chown(target.c_str(), 4242, 4343), 0);
  EXPECT_EQ(Replace(target, ReplaceAs::Same, "new"), ReplacementEnd::Replaced);
  struct stat look;
  ASSERT_EQ(stat(target.c_str(), &look), 0);
  EXPECT_EQ(look.st_uid, 4242u);
  EXPECT_EQ(look.st_gid, 4343u);
}
#endif

TEST_F(ReplacementTest, IsRefusedWhereTheFolderTakesNoNewFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root may make a file in any folder";
  std::string target = Write("a.html", "old");
  ASSERT_EQ(chmod(folder.string().c_str(), 0555), 0);
  Replacement replacement;
  EXPECT_EQ(OpenReplacement(target.c_str(), ReplaceAs::Same, replacement),
            ReplacementOpen::Refused);
  chmod(folder.string().c_str(), 0755);
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.html"});
}
#endif

}  // namespace
