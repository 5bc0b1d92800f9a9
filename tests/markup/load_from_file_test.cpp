/*
 * Checks how an XNode is loaded from a path, by comparing the dumped tree and the ReadReport with
 * what the file's bytes should give. The returned bool tells only whether the file could be read:
 * a file with no node, or one that stops inside its root, still loads with true. What is wrong
 * with the markup is told in the report, as a Problem when the root is left unfinished and as a
 * Slip when something around or between the tags is passed over.
 */
#include "markup/xnode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "markup/tree_dump.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using LoadFromFile = TempFolderTest;

TEST_F(LoadFromFile, ReadsTheWholeFileByteForByte) {
  std::string path = Write("a.xml", "<a k=\"v\">\r\none\r\n<b>two</b>\r\n</a>\r\n");
  XNode node;
  ReadReport report;
  EXPECT_TRUE(node.LoadFromFile(path.c_str(), report));
  // The line breaks around "one" and after "</b>" are absent from the dump, so the words of a node
  // are expected without the white space at their ends.
  EXPECT_EQ(DumpTree(node), "a{k=v}\"one\"[b\"two\"]");
  EXPECT_EQ(report.Problem, ReadProblem::None);
}

TEST_F(LoadFromFile, AMissingFileIsNotCreated) {
  fs::path path = folder / "missing.xml";
  XNode node;
  // A marker: if the failed load had cleared or refilled the node, this name would be gone.
  node.Name = "unchanged";
  EXPECT_FALSE(node.LoadFromFile(path.string().c_str()));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(node.Name == "unchanged");
}

TEST_F(LoadFromFile, AFolderCannotBeRead) {
  XNode node;
  EXPECT_FALSE(node.LoadFromFile(folder.string().c_str()));
}

// What cannot be read whole is not read at all: a part of a file is not the file.
TEST_F(LoadFromFile, WhatCannotBeReadWholeIsNotRead) {
  // Holds only the paths this system can offer, so the test runs with one of them and is skipped
  // with none.
  std::vector<std::string> paths;
  if (fs::is_character_file("/dev/zero"))
    paths.push_back("/dev/zero");  // never ends
  fs::path pipe = folder / "pipe.xml";
  std::string command = "mkfifo \"" + pipe.string() + "\" 2>/dev/null";
  if (std::system(command.c_str()) == 0)
    paths.push_back(pipe.string());  // would wait for a writer
  if (paths.empty())
    GTEST_SKIP() << "neither /dev/zero nor a named pipe here";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    XNode node;
    node.Name = "unchanged";
    ReadReport report;
    EXPECT_FALSE(node.LoadFromFile(path.c_str(), report));
    EXPECT_TRUE(node.Name == "unchanged");
    // The false result alone tells that the file was not read; Problem speaks of markup, and none
    // was parsed.
    EXPECT_EQ(report.Problem, ReadProblem::None);
  }
}

TEST_F(LoadFromFile, AnEmptyDeviceGivesAnEmptyTree) {
  if (!fs::is_character_file("/dev/null"))
    GTEST_SKIP() << "no /dev/null here";
  XNode node;
  // Reading no bytes is a success, unlike the endless device above, which fails.
  EXPECT_TRUE(node.LoadFromFile("/dev/null"));
  EXPECT_EQ(DumpTree(node), "");
}

TEST_F(LoadFromFile, AFileWithoutANodeGivesAnEmptyTree) {
  // The first byte decides: " <a />" holds a node, yet gives an empty tree because it does not
  // begin with "<". The NUL case passes its length, 6, since a string built from the bare literal
  // would stop at the NUL and become the Empty case.
  const std::pair<std::string, TextStart> cases[] = {
      {"", TextStart::Empty},
      {std::string("\0<a />", 6), TextStart::NulByte},
      {" <a />", TextStart::WhiteSpace},
      {"\n<a />", TextStart::WhiteSpace},
      {"text", TextStart::Text},
      {"\xEF\xBB\xBF<a />", TextStart::ByteOrderMark},
  };
  for (const auto& [text, begins] : cases) {
    SCOPED_TRACE(text);
    std::string path = Write("empty.xml", text);
    XNode node;
    ReadReport report;
    EXPECT_TRUE(node.LoadFromFile(path.c_str(), report));
    EXPECT_EQ(DumpTree(node), "");
    EXPECT_EQ(report.Problem, ReadProblem::None);
    EXPECT_EQ(report.Slip, ReadSlip::NoNode);
    EXPECT_EQ(report.Begins, begins);
    EXPECT_EQ(report.SlipLine, 1);
  }
}

TEST_F(LoadFromFile, IgnoresWhatFollowsTheFirstNode) {
  std::string path = Write("two.xml", "<a />\n<b />");
  XNode node;
  ReadReport report;
  EXPECT_TRUE(node.LoadFromFile(path.c_str(), report));
  EXPECT_EQ(DumpTree(node), "a");
  EXPECT_EQ(report.Slip, ReadSlip::MoreAfterRoot);
  EXPECT_EQ(report.SlipLine, 2);
  EXPECT_EQ(report.Problem, ReadProblem::None);
}

TEST_F(LoadFromFile, TellsANulByteFromTheEndOfTheFile) {
  std::string withNul("<a>\none\n\0<b /></a>", 18);
  std::string path = Write("stops.xml", withNul);
  XNode node;
  ReadReport report;
  EXPECT_TRUE(node.LoadFromFile(path.c_str(), report));
  EXPECT_EQ(DumpTree(node), "a\"one\"");
  EXPECT_EQ(report.Problem, ReadProblem::NulByte);
  EXPECT_EQ(report.Line, 3);

  // The very last byte is a NUL: still a NUL byte, not the end of the file.
  path = Write("last.xml", std::string("<a>\none\n\0", 9));
  XNode last;
  EXPECT_TRUE(last.LoadFromFile(path.c_str(), report));
  EXPECT_EQ(DumpTree(last), "a\"one\"");
  EXPECT_EQ(report.Problem, ReadProblem::NulByte);
  EXPECT_EQ(report.Line, 3);

  // The same text without the NUL stops on the same line, so only Problem tells the two apart. The
  // report still holds NulByte from the load before, which this load has to replace.
  path = Write("short.xml", "<a>\none\n");
  XNode cut;
  EXPECT_TRUE(cut.LoadFromFile(path.c_str(), report));
  EXPECT_EQ(report.Problem, ReadProblem::EndsEarly);
  EXPECT_EQ(report.Line, 3);
}

// The reader's text ends at its first NUL byte, but a file's does not: a NUL after the root
// is more after it, told at the NUL, and what follows it is never read.
TEST_F(LoadFromFile, TellsANulByteAfterTheRootAsMoreAfterIt) {
  struct NulCase {
    std::string bytes;
    std::string tree;
    ReadSlip slip;
    long long offset;
    long long line;
  };
  const NulCase cases[] = {
      {std::string("<a />\0junk", 10), "a", ReadSlip::MoreAfterRoot, 5, 1},
      {std::string("<p>\n</p>\n\0<page output=\"b.html\" />", 34), "p", ReadSlip::MoreAfterRoot,
       9, 3},
      {std::string("<a />\n\t\0", 8), "a", ReadSlip::MoreAfterRoot, 7, 2},
      {std::string("<a />\0\n", 7), "a", ReadSlip::MoreAfterRoot, 5, 1},
      {std::string("<a />\0", 6), "a", ReadSlip::MoreAfterRoot, 5, 1},
      // Only the first slip is told.
      {std::string("<a>\nx</a>\0<b />", 15), "a\"x\"", ReadSlip::TextBetweenTags, 4, 2},
      {std::string("<a />\n<b />\0<c />", 17), "a", ReadSlip::MoreAfterRoot, 6, 2},
      // Nothing after the root, or only white space.
      {"<a />\n \t\r\n", "a", ReadSlip::None, 0, 0},
      {"<a></a>", "a", ReadSlip::None, 0, 0},
  };
  for (const NulCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string path = Write("after.xml", c.bytes);
    XNode node;
    ReadReport report;
    EXPECT_TRUE(node.LoadFromFile(path.c_str(), report));
    EXPECT_EQ(DumpTree(node), c.tree);
    // The root was closed before the NUL, so it is a slip here, while a NUL inside the root is a
    // Problem.
    EXPECT_EQ(report.Problem, ReadProblem::None);
    EXPECT_EQ(report.Slip, c.slip);
    // With no slip to place, the offset and the line are both 0, as the last two cases expect.
    EXPECT_EQ(report.SlipOffset, c.offset);
    EXPECT_EQ(report.SlipLine, c.line);
  }
}

}  // namespace
