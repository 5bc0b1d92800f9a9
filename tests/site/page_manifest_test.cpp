/*
 * Checks the text form of a page list and its file. ManifestText and ReadManifestText turn entries
 * into text and back, and SaveManifest and LoadManifest do the same through a file. The reading
 * tests look at the state, the number of the failing line and the entries together, since a list
 * that fails anywhere must give no entries. The file tests also check that a save replaces the old
 * list whole or leaves it untouched.
 */
#include "site/page_manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "temp_folder.h"

// Found by argument-dependent lookup, beside the entry's own namespace.
static bool operator==(const ManifestEntry& a, const ManifestEntry& b) {
  // Compares all six fields. A field added to ManifestEntry has to be added here too, or the round
  // trips below would pass even if it were lost.
  return a.Name == b.Name && a.Size == b.Size && a.Digest == b.Digest && a.Device == b.Device &&
         a.Inode == b.Inode && a.ChangedNs == b.ChangedNs;
}

// An entry shown in a failure as its line would be.
static void PrintTo(const ManifestEntry& entry, std::ostream* out) {
  *out << ManifestText({entry}).substr(20);
}

// The text of a list's first line, as this version writes it.
static std::string Head() {
  // Twenty bytes with the line feed, the number PrintTo cuts off to show the entry's line alone. A
  // longer version number would need that count changed.
  return "pagebuilder-pages 2\n";
}

namespace {

namespace fs = std::filesystem;

TEST(PageManifest, WritesALineForEachPage) {
  // The last entry stands at the ends of the ranges: the largest unsigned 64-bit size, device and
  // inode, and the smallest signed change time. Its digest of 0 shows the padding to sixteen hex
  // digits. The name comes first in the struct but last in the line.
  const std::vector<ManifestEntry> entries = {
      {"index.html", 5, 0x0123456789abcdefULL, 2049, 131, 1704067200123456789LL},
      {"blog/a b.html", 0, 0xcbf29ce484222325ULL, 0, 0, -1},
      {"x", 18446744073709551615ULL, 0, 18446744073709551615ULL, 18446744073709551615ULL,
       INT64_MIN},
  };
  EXPECT_EQ(ManifestText(entries),
            "pagebuilder-pages 2\n"
            "5\t0123456789abcdef\t2049\t131\t1704067200123456789\tindex.html\n"
            "0\tcbf29ce484222325\t0\t0\t-1\tblog/a b.html\n"
            "18446744073709551615\t0000000000000000\t18446744073709551615\t"
            "18446744073709551615\t-9223372036854775808\tx\n");
  EXPECT_EQ(ManifestText({}), "pagebuilder-pages 2\n");
  std::vector<ManifestEntry> read = ReadManifestText(ManifestText(entries)).Entries;
  EXPECT_EQ(read, entries);
}

// Every name a page can have comes back as it was written, whatever it holds.
TEST(PageManifest, ReadsBackEveryName) {
  struct Case {
    const char* name;
    std::string page;
    // How the name stands in its line.
    const char* written;
  };
  // Only the backslash, tab, line feed and carriage return are escaped; blanks and UTF-8 bytes
  // stay as they are. A name holding a backslash and the letter n is written with two backslashes
  // and the n, so a reader must take escapes from left to right or it would find a line feed
  // there.
  const Case cases[] = {
      {"plain", "a.html", "a.html"},
      {"blanks, inside and around", " a b.html ", " a b.html "},
      {"a backslash", "a\\b.html", "a\\\\b.html"},
      {"backslashes before a letter of an escape", "\\n\\t\\r\\\\", "\\\\n\\\\t\\\\r\\\\\\\\"},
      {"a tab, the separator", "a\tb.html", "a\\tb.html"},
      {"a line feed", "a\nb.html", "a\\nb.html"},
      {"a carriage return", "a\rb.html", "a\\rb.html"},
      {"a line end at the end", "a.html\r\n", "a.html\\r\\n"},
      {"a Windows path", "C:\\site\\a.html", "C:\\\\site\\\\a.html"},
      {"UTF-8", "caf\xC3\xA9.html", "caf\xC3\xA9.html"},
      {"one backslash alone", "\\", "\\\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second entry shows that a line end within the first name neither splits its line nor
    // disturbs the next one.
    const std::vector<ManifestEntry> entries = {{c.page, 7, 42, 1, 2, 3},
                                                {"after.html", 1, 2, 4, 5, 6}};
    std::string text = ManifestText(entries);
    // The tab before and the line feed after make this match the whole name field, not a part of
    // it.
    EXPECT_NE(text.find(std::string("\t") + c.written + "\n"), std::string::npos) << text;
    ManifestFile read = ReadManifestText(text);
    ASSERT_EQ(read.State, ManifestState::Read);
    EXPECT_EQ(read.BadLine, 0);
    EXPECT_EQ(read.Entries, entries);
  }
}

TEST(PageManifest, ReadsCrLfLineEnds) {
  // The carriage return that belongs to the line end is dropped, while the escaped one inside the
  // second name is kept.
  ManifestFile read = ReadManifestText(
      "pagebuilder-pages 2\r\n3\tffffffffffffffff\t7\t8\t9\ta.html\r\n"
      "4\t0000000000000001\t1\t2\t-3\tb\\r.html\r\n");
  ASSERT_EQ(read.State, ManifestState::Read);
  const std::vector<ManifestEntry> expected = {{"a.html", 3, 0xffffffffffffffffULL, 7, 8, 9},
                                               {"b\r.html", 4, 1, 1, 2, -3}};
  EXPECT_EQ(read.Entries, expected);
  // The first line alone is a valid list of no pages, unlike an empty text.
  read = ReadManifestText("pagebuilder-pages 2\n");
  ASSERT_EQ(read.State, ManifestState::Read);
  EXPECT_TRUE(read.Entries.empty());
}

// A list of the earlier version tells no file's identity: it is read whole, to be told for
// what it is, and none of its entries is kept. One that is no such list is told as any other.
TEST(PageManifest, TellsAListOfTheEarlierVersion) {
  // Spelled out because Head gives the current version's line.
  const std::string head = "pagebuilder-pages 1\n";
  struct Case {
    const char* name;
    std::string text;
    ManifestState state;
    long long badLine;
  };
  const Case cases[] = {
      {"entries", head + "5\t0123456789abcdef\ta.html\n3\t0000000000000001\tb\\tc\n",
       ManifestState::Outdated, 0},
      {"no entries", head, ManifestState::Outdated, 0},
      {"CR LF line ends", "pagebuilder-pages 1\r\n5\t0123456789abcdef\ta.html\r\n",
       ManifestState::Outdated, 0},
      {"a line of this version in it", head + "5\t0123456789abcdef\t1\t2\t3\ta.html\n",
       ManifestState::Malformed, 2},
      {"a line that is none", head + "5\t0123456789abcdef\ta.html\n5 0123456789abcdef a\n",
       ManifestState::Malformed, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestFile read = ReadManifestText(c.text);
    EXPECT_EQ(read.State, c.state);
    EXPECT_EQ(read.BadLine, c.badLine);
    EXPECT_TRUE(read.Entries.empty());
  }
}

// Anything but a list as written here is none, and says where it fails.
TEST(PageManifest, TellsWhereATextIsNoList) {
  const std::string head = Head();
  // A valid line; most rows below differ from it in one respect, so that a refusal points to that
  // one rule.
  const std::string good = "5\t0123456789abcdef\t1\t2\t3\ta.html\n";
  struct Case {
    const char* name;
    std::string text;
    long long badLine;
  };
  const Case cases[] = {
      {"empty", "", 1},
      {"another format", "<pages>\n", 1},
      {"another version", "pagebuilder-pages 3\n" + good, 1},
      {"a blank after the version", "pagebuilder-pages 2 \n" + good, 1},
      {"the first line cut short", "pagebuilder-pages 2", 1},
      {"the last line cut short", head + good + "5\t0123456789abcdef\t1\t2\t3\ta.ht", 3},
      {"a blank line", head + "\n" + good, 2},
      {"one field", head + "a.html\n", 2},
      {"two fields", head + "5\ta.html\n", 2},
      {"the fields of the earlier version", head + "5\t0123456789abcdef\ta.html\n", 2},
      {"no change time", head + "5\t0123456789abcdef\t1\t2\ta.html\n", 2},
      {"no name", head + "5\t0123456789abcdef\t1\t2\t3\t\n", 2},
      {"a tab in the name", head + "5\t0123456789abcdef\t1\t2\t3\ta\tb\n", 2},
      {"a carriage return in the name", head + "5\t0123456789abcdef\t1\t2\t3\ta\rb\n", 2},
      {"a NUL byte in the name",
       head + std::string("5\t0123456789abcdef\t1\t2\t3\ta\0b\n", 30), 2},
      {"a backslash at the end", head + "5\t0123456789abcdef\t1\t2\t3\ta\\\n", 2},
      {"an unknown escape", head + "5\t0123456789abcdef\t1\t2\t3\ta\\x\n", 2},
      {"no size", head + "\t0123456789abcdef\t1\t2\t3\ta\n", 2},
      {"a sign before the size", head + "+5\t0123456789abcdef\t1\t2\t3\ta\n", 2},
      {"a blank before the size", head + " 5\t0123456789abcdef\t1\t2\t3\ta\n", 2},
      {"a size past 64 bits", head + "18446744073709551616\t0123456789abcdef\t1\t2\t3\ta\n", 2},
      {"a short digest", head + "5\t123456789abcdef\t1\t2\t3\ta\n", 2},
      {"a long digest", head + "5\t00123456789abcdef\t1\t2\t3\ta\n", 2},
      {"a digest in capitals", head + "5\t0123456789ABCDEF\t1\t2\t3\ta\n", 2},
      {"a digest that is no hex", head + "5\t0123456789abcdeg\t1\t2\t3\ta\n", 2},
      {"no device", head + "5\t0123456789abcdef\t\t2\t3\ta\n", 2},
      {"a sign before the device", head + "5\t0123456789abcdef\t-1\t2\t3\ta\n", 2},
      {"an inode past 64 bits",
       head + "5\t0123456789abcdef\t1\t18446744073709551616\t3\ta\n", 2},
      {"a hex inode", head + "5\t0123456789abcdef\t1\t0x2\t3\ta\n", 2},
      {"no change time, only a sign", head + "5\t0123456789abcdef\t1\t2\t-\ta\n", 2},
      {"a plus sign before the change time", head + "5\t0123456789abcdef\t1\t2\t+3\ta\n", 2},
      {"a minus sign before a zero", head + "5\t0123456789abcdef\t1\t2\t-0\ta\n", 2},
      {"a change time past 63 bits",
       head + "5\t0123456789abcdef\t1\t2\t9223372036854775808\ta\n", 2},
      {"a change time before the earliest 64 bits hold",
       head + "5\t0123456789abcdef\t1\t2\t-9223372036854775809\ta\n", 2},
      {"a fault after good lines", head + good + good + "x\n" + good, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestFile read = ReadManifestText(c.text);
    EXPECT_EQ(read.State, ManifestState::Malformed);
    EXPECT_EQ(read.BadLine, c.badLine);
    EXPECT_TRUE(read.Entries.empty());
  }
}

class PageManifestFile : public TempFolderTest {
 protected:
  // Returns a temporary string, so its c_str() may be used within the same call only; tests that
  // need the path longer keep it in a variable.
  std::string PathOf(const char* name) { return (folder / name).string(); }
};

TEST_F(PageManifestFile, WritesAndReadsBackTheFile) {
  // The line feed in the first name takes the escapes through a real file as well.
  const std::vector<ManifestEntry> entries = {{"a\nb.html", 7, 42, 1, 2, 3}, {"c.html", 0, 9, 4, 5, 6}};
  std::string path = PathOf("list");
  ASSERT_TRUE(SaveManifest(path.c_str(), entries));
  ManifestFile read = LoadManifest(path.c_str());
  EXPECT_EQ(read.State, ManifestState::Read);
  EXPECT_EQ(read.Entries, entries);
  // Replaced whole, and nothing left beside it.
  ASSERT_TRUE(SaveManifest(path.c_str(), {{"d.html", 1, 1}}));
  // The second list is shorter than the first, so an entry left over from the old file would show
  // in the count.
  read = LoadManifest(path.c_str());
  ASSERT_EQ(read.Entries.size(), 1u);
  EXPECT_EQ(read.Entries[0].Name, "d.html");
  // The list is the only entry in the folder; a working file left behind would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(PageManifestFile, TellsAFileThatIsMissingUnreadableOrNoList) {
  EXPECT_EQ(LoadManifest(PathOf("missing").c_str()).State, ManifestState::Missing);
  // A folder under the list's name exists but cannot be read as a file, which must be told apart
  // from a missing one. No text was parsed, so no line is blamed.
  fs::create_directories(folder / "folder");
  ManifestFile folderRead = LoadManifest(PathOf("folder").c_str());
  EXPECT_EQ(folderRead.State, ManifestState::Unreadable);
  EXPECT_EQ(folderRead.BadLine, 0);
  Write("other", Head() + "5\t0123456789abcdef\t1\t2\t3\ta.html\nnot a page\n");
  ManifestFile other = LoadManifest(PathOf("other").c_str());
  EXPECT_EQ(other.State, ManifestState::Malformed);
  // The version line is 1, the good entry 2 and the stray text 3.
  EXPECT_EQ(other.BadLine, 3);
  EXPECT_TRUE(other.Entries.empty());
}

TEST_F(PageManifestFile, LeavesTheFileAsItWasWhenItCannotBeWritten) {
  std::string path = PathOf("list");
  // Written before the limit is set, since these nine bytes are themselves over the limit of 8.
  Write("list", "as it was");
  {
    // A write that fails partway, as on a full disk.
    FileSizeLimit limit(8);
    // Where no limit can be set, only this part is passed over. The first line of a list alone
    // takes 20 bytes, so under the limit the save must fail partway, keep the old text and leave
    // no second file.
    if (limit.Held()) {
      EXPECT_FALSE(SaveManifest(path.c_str(), {{"a.html", 1, 1}}));
      EXPECT_EQ(ReadAll(path), "as it was");
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
  }
  // Saving into a folder that does not exist fails and does not create the folder.
  EXPECT_FALSE(SaveManifest(PathOf("missing/list").c_str(), {{"a.html", 1, 1}}));
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

}  // namespace
