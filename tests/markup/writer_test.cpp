/*
 * Checks the text that nodes are written as, from single quoted values up to whole files. Most
 * cases compare the output with exact text, line ends and tabs included; others read it back and
 * compare the trees through DumpTree. Two stream buffers stand in for a real target where the text
 * alone would not tell enough: one shows how the output was split into writes, the other how often
 * it was flushed.
 */
#include "markup/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "markup/tree_dump.h"
#include "markup/xnode.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Written(XNode& node, int depth = 0) {
  std::ostringstream out;
  node.TextOutput(out, depth);
  return out.str();
}

TEST(Writer, Tab) {
  for (int count : {0, 1, 3, 31, 32, 33, 100}) {
    std::ostringstream out;
    Tab(out, count);
    EXPECT_EQ(out.str(), std::string(count, '\t'));
  }
}

// A quote, a backslash, a tab and a line feed each become two characters, while a carriage return
// goes out as it is. The last value so grows from 5 characters to 11, its quotes included.
TEST(Writer, ProperOutputQuotesAndEscapes) {
  const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"\"\\\t\n\r", "\"\\\"\\\\\\t\\n\r\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::ostringstream out;
    ProperOutput(out, c.value);
    EXPECT_EQ(out.str(), c.written);
  }
}

// A stream that keeps each write apart, to see the pieces a value is written in.
class PieceBuffer : public std::streambuf {
 public:
  std::vector<std::string> Pieces;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Pieces.emplace_back(s, static_cast<std::size_t>(n));
    return n;
  }
  // The buffer has no room of its own, so a character put singly arrives here and counts as a
  // piece. A call with eof brings no character and must not add one.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      Pieces.emplace_back(1, traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
};

// Written in pieces, a value comes out escaped, each piece as full as whole escapes let it be.
TEST(Writer, WriteEscapedInPieces) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"plain letters, and more of them", "plain letters, and more of them"},
      {"\"q\" \\ b\ts\nl\r", "\\\"q\\\" \\\\ b\\ts\\nl\r"},
      {"\"\"\"\"\"\"\"", "\\\"\\\"\\\"\\\"\\\"\\\"\\\""},
      {std::string("a\0b\"", 4), std::string("a\0b\\\"", 5)},  // a NUL is a character here
      {"", ""},
  };
  for (const auto& c : cases) {
    // An escape is two characters and stays whole, so 2 is the smallest size that can work.
    for (std::size_t pieceSize : {2, 3, 4, 7, 1000}) {
      SCOPED_TRACE(c.text + " in pieces of " + std::to_string(pieceSize));
      PieceBuffer buffer;
      std::ostream out(&buffer);
      WriteEscaped(out, c.text.data(), c.text.size(), pieceSize);
      std::string written;
      for (std::size_t i = 0; i != buffer.Pieces.size(); ++i) {
        const std::string& piece = buffer.Pieces[i];
        EXPECT_LE(piece.size(), pieceSize);
        // A piece may fall one short when the next escape would not fit: in pieces of 3, seven
        // quotes give seven pieces of 2. The last piece holds whatever is left.
        if (i + 1 != buffer.Pieces.size()) {
          EXPECT_GE(piece.size() + 1, pieceSize) << "piece " << i;
        }
        written += piece;
      }
      EXPECT_EQ(written, c.escaped);
      // A Str is set here from a terminated string, which would end at the NUL, so that case
      // cannot be compared with InsertBackSlashes.
      if (c.text.find('\0') == std::string::npos) {
        Str s;
        s = c.text.c_str();
        s.InsertBackSlashes();
        EXPECT_EQ(written, s.Chars);
      }
    }
  }
}

// The four shapes a node takes, by whether it has sub-nodes and text.
TEST(Writer, Shapes) {
  const struct {
    const char* markup;
    int depth;
    const char* written;
  } cases[] = {
      {"<a />", 0, "<a />\n"},
      {"<a b=1 d=\"\" />", 0, "<a b=\"1\" d=\"\" />\n"},
      {"<p>one two</p>", 0, "<p> one two </p>\n"},
      {"<p k=v><x /><y>t</y></p>", 0, "<p k=\"v\">\n\t<x />\n\t<y> t </y>\n</p>\n"},
      {"<p>text<x /></p>", 0, "<p> text \n\t<x />\n</p>\n"},
      {"<p><x><y /></x></p>", 2, "\t\t<p>\n\t\t\t<x>\n\t\t\t\t<y />\n\t\t\t</x>\n\t\t</p>\n"},
      {"<a />", 2, "\t\t<a />\n"},
      {"<>x</>", 0, "<> x </>\n"},
  };
  // A node without sub-nodes stays on one line; with them, its closing tag gets a line of its own.
  // The depth indents the node's own lines, and each level below adds one tab.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    XNode node;
    node.LoadFromText(c.markup, 0);
    EXPECT_EQ(Written(node, c.depth), c.written);
  }
}

// A stream that counts its flushes, to see that every line end flushes.
class CountingBuffer : public std::stringbuf {
 public:
  int Flushes = 0;

 protected:
  // A flush of the stream ends up here, so the count does not depend on what was written.
  int sync() override {
    ++Flushes;
    return std::stringbuf::sync();
  }
};

TEST(Writer, EveryLineEndFlushes) {
  XNode node;
  node.LoadFromText("<p><x /><y>t</y><z><w /></z></p>", 0);
  CountingBuffer buffer;
  std::ostream out(&buffer);
  node.TextOutput(out, 0);
  // One for each line: p, x, y, z and w, then the closing tags of z and p.
  EXPECT_EQ(buffer.Flushes, 7);
  EXPECT_EQ(buffer.str(), "<p>\n\t<x />\n\t<y> t </y>\n\t<z>\n\t\t<w />\n\t</z>\n</p>\n");
}

XNode* WorkedExample(XNode& root) {
  root.MakeRoot();
  XNode* page = root.AddSubNode("page");
  page->AddElement("output", "index.html");
  page->AddElement("title", "A \"B\"");
  page->Text = "Hello world";
  page->AddSubNode("raw")->AddElement("value", "x");
  return page;
}

// The page has both text and a sub-node, so its text stays on the line of the start tag and the
// sub-node begins the next.
const char* const WorkedExampleText =
    "<xml version=\"1.0\" standalone=\"yes\">\n"
    "\t<page output=\"index.html\" title=\"A \\\"B\\\"\"> Hello world \n"
    "\t\t<raw value=\"x\" />\n"
    "\t</page>\n"
    "</xml>\n";

// Each test writes in a fresh folder of its own, so that test runs at once never meet.
class SaveToFile : public TempFolderTest {
 protected:
  static std::string Bytes(const fs::path& path) { return ReadAll(path); }
};

TEST_F(SaveToFile, WritesTheWorkedExample) {
  XNode root;
  WorkedExample(root);
  fs::path path = folder / "site.xml";
  EXPECT_EQ(root.SaveToFile(path.string().c_str()), 1);
  // A copy, as Windows needs it changed: inserting the CR moves the LF to at + 1, so the search
  // goes on from at + 2 and does not find the same LF again.
  std::string expected = WorkedExampleText;
#ifdef _WIN32
  // A text file there ends its lines with CR LF.
  for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
    expected.insert(at, "\r");
#endif
  EXPECT_EQ(Bytes(path), expected);
  // In memory the lines end in a plain LF on every system.
  EXPECT_EQ(Written(root), WorkedExampleText);

  XNode back;
  EXPECT_TRUE(back.LoadFromFile(path.string().c_str()));
  EXPECT_EQ(DumpTree(back), DumpTree(root));
}

TEST_F(SaveToFile, ReplacesTheWholeContentOfAnExistingFile) {
  fs::path path = folder / "old.xml";
  std::ofstream(path) << std::string(10000, 'o');
  XNode node;
  node.Name = "a";
  EXPECT_EQ(node.SaveToFile(path.string().c_str()), 1);
  EXPECT_EQ(Bytes(path).substr(0, 5), "<a />");
  // Five characters and a line end of one or two: nothing of the 10000 old bytes may remain.
  EXPECT_LE(Bytes(path).size(), 7u);
}

TEST_F(SaveToFile, GivesZeroWhereTheFileCannotBeCreated) {
  XNode node;
  node.Name = "a";
  fs::path missing = folder / "no such folder" / "a.xml";
  EXPECT_EQ(node.SaveToFile(missing.string().c_str()), 0);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  // A folder cannot be written as a file, and the attempt must leave it in place.
  EXPECT_EQ(node.SaveToFile(folder.string().c_str()), 0);
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(Writer, MakeRootKeepsTextAndSubNodesAndIsIdempotent) {
  XNode node;
  node.LoadFromText("<page a=1 b=2 c=3>words<x /><y /></page>", 0);
  // The name and all three attributes give way to those of the root; the text and sub-nodes stay.
  node.MakeRoot();
  std::string once = DumpTree(node);
  EXPECT_EQ(once, "xml{version=1.0;standalone=yes}\"words\"[x;y]");
  node.MakeRoot();
  EXPECT_EQ(DumpTree(node), once);
  // An attribute added after the replacement must land behind the two new ones.
  node.AddElement("later", "1");
  EXPECT_EQ(DumpTree(node), "xml{version=1.0;standalone=yes;later=1}\"words\"[x;y]");
}

TEST(Writer, NumbersAsAttributes) {
  XNode node;
  node.AddElement("zero", 0);
  node.AddElement("negative", -42);
  node.AddElement("half", 2.5);
  node.AddElement("third", 1.0 / 3.0);
  node.AddElement("million", 1000000.0);
  node.AddElement("small", 0.00001);
  // Fractional numbers keep six significant digits, so a third is cut to 0.333333 and a million,
  // which has seven digits, takes an exponent.
  EXPECT_EQ(DumpTree(node),
            "{zero=0;negative=-42;half=2.5;third=0.333333;million=1e+06;small=1e-05}");
  // Until now the node had no name, and a nameless node with attributes does not read back.
  node.Name = "n";
  XNode back;
  back.LoadFromText(Written(node).c_str(), 0);
  EXPECT_TRUE(*(back >> "third") == "0.333333");
  EXPECT_TRUE(*(back >> "negative") == "-42");
}

TEST(Writer, OutputAtDepthDoesNotReadBackFromItsStart) {
  XNode node;
  node.Name = "a";
  XNode back;
  // The text starts with the tab of depth 1, not with "<", so reading from index 0 finds no node
  // and gives 0.
  EXPECT_EQ(back.LoadFromText(Written(node, 1).c_str(), 0), 0);
}

}  // namespace
