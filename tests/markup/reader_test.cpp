/*
 * Runs LoadFromText over tables of markup and checks the tree, drawn as one line by DumpTree, the
 * index where reading stopped, and the ReadReport. The report carries two separate findings:
 * Problem for text that ends early or nests too deep, and Slip for the first likely mistake in the
 * markup, so a case can have either, both or neither. The Slip function turns the second into a
 * short string that the tables can state. Each table row gets a fresh XNode, since a read adds to
 * what the node already holds.
 */
#include "markup/xnode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "markup/tree_dump.h"

namespace {

struct Case {
  std::string text;
  std::string tree;  // as DumpTree draws it
  int end;           // the index LoadFromText returns; -1 for the text's length
};

void ExpectRead(const Case& c) {
  SCOPED_TRACE(c.text);
  XNode node;
  ReadReport report;
  int end = node.LoadFromText(c.text.c_str(), 0, report);
  EXPECT_EQ(DumpTree(node), c.tree);
  EXPECT_EQ(end, c.end < 0 ? static_cast<int>(c.text.size()) : c.end);
  // Only Problem is checked here, not the slip: the row with the attribute name "x y" passes
  // although a blank in an attribute name is a slip.
  EXPECT_EQ(report.Problem, ReadProblem::None);
}

TEST(Reader, ReadsTheMarkup) {
  // An unquoted value runs up to white space or ">", so b=1/ gives the value "1/" and the node
  // still needs a closing tag. The name in a closing tag is not compared, so </b> closes a. Quoted
  // values have \" and \n unescaped, while \n in text stays two characters. White space in text
  // shrinks to one blank, also around a sub-node, as in "one two" with b between the words.
  const Case cases[] = {
      {"<a />", "a", -1},
      {"<a b=\"1\"/>", "a{b=1}", -1},
      {"<a b=1 c=\"x y\" d=\"\"></a>", "a{b=1;c=x y;d=}", -1},
      {"<a b=\"x\"c=\"y\"></a>", "a{b=x;c=y}", -1},
      {"<a/></a>", "a/", -1},
      {"<a b=1/></a>", "a{b=1/}", -1},
      {"<a b=></a>", "a{b=}", -1},
      {"<a\r\n\tb=1\n/>", "a{b=1}", -1},
      {"<a b=\"say \\\"hi\\\"\\n\"></a>", "a{b=say \"hi\"\n}", -1},
      {"<a b=\"\\\\\\\"\" c=1 />", "a{b=\\\";c=1}", -1},
      {"<a b=\"x>y z\"/>", "a{b=x>y z}", -1},
      {"<a>one\n   two  three\n</a>", "a\"one two three\"", -1},
      {"<a>one\r\n   two  three\r\n</a>", "a\"one two three\"", -1},
      {"<p>one <b>x</b> two</p>", "p\"one two\"[b\"x\"]", -1},
      {"<a>x</b>", "a\"x\"", -1},
      {"<a>=> / \" & \\n</a>", "a\"=> / \" & \\n\"", -1},
      {"<a b=1 b=2 />", "a{b=1;b=2}", -1},
      {"<>x</>", "\"x\"", -1},
      {"<?xml v=1?></?xml>", "?xml{v=1?}", -1},
      {"<!-->x</!-->", "!--\"x\"", -1},
      {"<a x y=1 />", "a{x y=1}", -1},
      {"<a>x < y</a>", "a\"x < y\"", -1},
      {"<a></a><b></b>", "a", 7},
      {"<r><x><y /></x><z>t</z></r>", "r[x[y];z\"t\"]", -1},
  };
  for (const Case& c : cases)
    ExpectRead(c);
}

TEST(Reader, FindsNoNodeWhereNoneBegins) {
  const char* texts[] = {"", " <a />", "a", "< a />", "<\ta>", "\xEF\xBB\xBF<a />"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    XNode node;
    EXPECT_EQ(node.LoadFromText(text, 0), 0);
    EXPECT_EQ(DumpTree(node), "");
  }
  // One node serves both reads: the first meets a blank at index 7 and must add nothing, or the
  // dump would show more than b. The second starts on "<" and ends at 7 + 5 = 12.
  XNode node;
  EXPECT_EQ(node.LoadFromText("<a></a> <b/>", 7), 7);
  EXPECT_EQ(node.LoadFromText("<a></a><b />", 7), 12);
  EXPECT_EQ(DumpTree(node), "b");
}

// The first slip of a report as a short line: what, then line:offset where it begins.
std::string Slip(const ReadReport& report) {
  std::string where =
      " at " + std::to_string(report.SlipLine) + ":" + std::to_string(report.SlipOffset);
  switch (report.Slip) {
    case ReadSlip::None:
      return "";
    case ReadSlip::NoNode:
      switch (report.Begins) {
        case TextStart::Node:
          return "no node, yet a node at the start" + where;
        case TextStart::Empty:
          return "no node: empty" + where;
        case TextStart::NulByte:
          return "no node: NUL byte" + where;
        case TextStart::ByteOrderMark:
          return "no node: byte-order mark" + where;
        case TextStart::WhiteSpace:
          return "no node: white space" + where;
        case TextStart::LessThanAndWhiteSpace:
          return "no node: < and white space" + where;
        case TextStart::Text:
          return "no node: text" + where;
      }
      break;
    case ReadSlip::MarkedName:
      return std::string("<") + report.Mark + where;
    case ReadSlip::NameEndsInSlash:
      return "name " + report.Name + "/" + where;
    case ReadSlip::BlankInAttributeName:
      return "blank in attribute name" + where;
    case ReadSlip::TextBetweenTags:
      return "text" + where;
    case ReadSlip::MoreAfterRoot:
      return "more after the root" + where;
  }
  return "unknown slip";
}

// Reads from a start inside a larger text: the index returned is into the whole text, and
// what stands before the start is no part of the node.
TEST(Reader, ReadsFromAStartInsideTheText) {
  struct StartCase {
    std::string text;
    int start;
    std::string tree;
    int end;
    std::string slip;  // as Slip draws it; "" for none
  };
  const StartCase cases[] = {
      {" <a>w</a>", 1, "a\"w\"", 9, "text at 1:4"},
      {"<a></a><b k=v />", 7, "b{k=v}", 16, ""},
      {"x\n<a>\n<b />\n</a>\n", 2, "a[b]", 16, ""},
      {"<a>  <b>w</b>", 5, "b\"w\"", 13, "text at 1:8"},
      {"w\n<a>\n<b />\n</a>\nw", 2, "a[b]", 16, "more after the root at 4:17"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.text);
    XNode node;
    ReadReport report;
    EXPECT_EQ(node.LoadFromText(c.text.c_str(), c.start, report), c.end);
    EXPECT_EQ(DumpTree(node), c.tree);
    EXPECT_EQ(report.Problem, ReadProblem::None);
    EXPECT_EQ(Slip(report), c.slip);
    EXPECT_FALSE(report.Cut);
  }
}

// A second read into the same node replaces the name and adds the rest: k=2 goes after k=1, "two"
// joins "one" with a blank between, and d follows c.
TEST(Reader, AddsToANodeThatHoldsData) {
  XNode node;
  node.LoadFromText("<a k=1>one<c /></a>", 0);
  node.LoadFromText("<b k=2>two<d /></b>", 0);
  EXPECT_EQ(DumpTree(node), "b{k=1;k=2}\"one two\"[c;d]");
}

struct StopCase {
  std::string text;
  std::string tree;
  int line;
};

TEST(Reader, KeepsWhatItReadOfTextThatEndsEarly) {
  // An attribute name that has not reached its "=" is dropped, while a value cut off inside its
  // quotes is kept. A lone "<" inside a node has already added a nameless sub-node, drawn as empty
  // brackets or as nothing after the semicolon.
  const StopCase cases[] = {
      {"<", "", 1},
      {"<a", "a", 1},
      {"<a b=1", "a{b=1}", 1},
      {"<a\n b", "a", 2},
      {"<a b=\"x\n", "a{b=x\n}", 2},
      {"<a b=\"x\\\"", "a{b=x\"}", 1},
      {"<a>one\ntwo", "a\"one two\"", 2},
      {"<a>one<b>two\n<c k=v>three", "a\"one\"[b\"two\"[c{k=v}\"three\"]]", 2},
      {"<a>x</a", "a\"x\"", 1},
      {"<a>\n\n<", "a[]", 3},
      {"<a><b /><", "a[b;]", 1},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.text);
    XNode node;
    ReadReport report;
    int end = node.LoadFromText(c.text.c_str(), 0, report);
    EXPECT_EQ(end, static_cast<int>(c.text.size()));
    EXPECT_EQ(DumpTree(node), c.tree);
    EXPECT_EQ(report.Problem, ReadProblem::EndsEarly);
    // The problem is placed at the end of the text, where something was still missing, not at the
    // node left open.
    EXPECT_EQ(report.Offset, static_cast<int>(c.text.size()));
    EXPECT_EQ(report.Line, c.line);
  }
}

std::string Nested(int depth, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "<n>";
  text += inner;
  for (int i = 0; i < depth; ++i)
    text += "</n>";
  return text;
}

// Counts the node itself, so one without sub-nodes has depth 1. Following the first sub-node at
// each level is enough for the chains that Nested builds.
int Depth(XNode& node) {
  int depth = 1;
  for (XNode* n = &node; n->SubNodes.MemberCount > 0; n = n->SubNodes.Axs(0))
    ++depth;
  return depth;
}

TEST(Reader, KeepsNestingUpToTheLimit) {
  XNode node;
  ReadReport report;
  // MaxNestingDepth nodes named n plus the leaf make one level too many, so the leaf is dropped.
  // With one n fewer, as below, the leaf is the last level that fits.
  node.LoadFromText(Nested(MaxNestingDepth, "<leaf />").c_str(), 0, report);
  EXPECT_EQ(report.Problem, ReadProblem::TooDeep);
  EXPECT_EQ(Depth(node), MaxNestingDepth);

  XNode fits;
  fits.LoadFromText(Nested(MaxNestingDepth - 1, "<leaf />").c_str(), 0, report);
  EXPECT_EQ(report.Problem, ReadProblem::None);
  EXPECT_EQ(Depth(fits), MaxNestingDepth);
}

TEST(Reader, DropsWhatIsNestedTooDeepAndReadsOn) {
  // The reader has to keep matching closing tags through the dropped levels, or "after" would not
  // end up as a sub-node of r. Calling itself once per level would risk running out of stack at a
  // million levels.
  std::string text = "<r>\n<before />\n" + Nested(1000000, "<deep a=\"1\">words</deep>") +
                     "\n<after k=\"v\">text</after>\n</r>";
  XNode node;
  ReadReport report;
  int end = node.LoadFromText(text.c_str(), 0, report);
  EXPECT_EQ(end, static_cast<int>(text.size()));
  EXPECT_EQ(report.Problem, ReadProblem::TooDeep);
  EXPECT_EQ(report.Line, 3);
  // The root takes level 1, which leaves MaxNestingDepth - 1 levels for the n tags of three
  // characters each. The first tag dropped therefore begins that many tags after the 15 characters
  // of the two opening lines.
  EXPECT_EQ(report.Offset, static_cast<int>(std::string("<r>\n<before />\n").size() +
                                            3 * (MaxNestingDepth - 1)));
  ASSERT_EQ(node.SubNodes.MemberCount, 3);
  EXPECT_EQ(DumpTree(node.SubNodes[0]), "before");
  EXPECT_EQ(Depth(node.SubNodes[1]), MaxNestingDepth - 1);
  EXPECT_EQ(DumpTree(node.SubNodes[2]), "after{k=v}\"text\"");
  EXPECT_EQ(node.GetNode("deep"), nullptr);
}

TEST(Reader, ReportsEndingEarlyOverNestingTooDeep) {
  std::string text = "<r>";
  for (int i = 0; i < 1000000; ++i)
    text += "<n>";
  XNode node;
  ReadReport report;
  node.LoadFromText(text.c_str(), 0, report);
  // Both problems occur in this text, since no tag is closed. Ending early is the one reported,
  // though the nesting limit was passed first.
  EXPECT_EQ(report.Problem, ReadProblem::EndsEarly);
  EXPECT_EQ(Depth(node), MaxNestingDepth);
}

struct SlipCase {
  std::string text;
  std::string slip;  // as Slip draws it; "" for none
  ReadProblem problem;
};

// The slips people make most, each beside markup like it that is read as meant. Each is read
// as before; the report only notes the first.
TEST(Reader, NotesTheFirstSlip) {
  const ReadProblem none = ReadProblem::None;
  const ReadProblem early = ReadProblem::EndsEarly;
  const SlipCase cases[] = {
      // No node at the start.
      {"", "no node: empty at 1:0", none},
      {"\xEF\xBB\xBF<a />", "no node: byte-order mark at 1:0", none},
      {"\xFF\xFE<", "no node: byte-order mark at 1:0", none},
      {"\xFE\xFF", "no node: byte-order mark at 1:0", none},
      {"\xEF\xBB<a />", "no node: text at 1:0", none},
      {" <a />", "no node: white space at 1:0", none},
      {"\n<a />", "no node: white space at 1:0", none},
      {"\r\n<a />", "no node: white space at 1:0", none},
      {"\t<a />", "no node: white space at 1:0", none},
      {"< a />", "no node: < and white space at 1:0", none},
      {"<\n", "no node: < and white space at 1:0", none},
      {"plain text", "no node: text at 1:0", none},
      {"a<b />", "no node: text at 1:0", none},
      {"<a />", "", none},
      {"<", "", early},
      {"<>", "", early},
      // A node named as a declaration or a comment would be elsewhere.
      {"<?xml version=\"1.0\"?>\n<pages></pages>", "<? at 1:0", early},
      {"<r>\n<!-- note -->\n<a /></r>", "<! at 2:4", early},
      {"<r><!DOCTYPE html></r>", "<! at 1:3", early},
      {"<r>\n<a>\n<b /><!x /></a></r>", "<! at 3:13", none},
      {"<r>Why? Not! <a b=\"<!x\" c=\"?\" d=!>?!</a></r>", "text at 1:3", none},
      {"<r><a b=\"<!x\" c=\"?\" d=!></a></r>", "", none},
      {"<r><a!></a!><a? /></r>", "", none},
      {"<r><?a /><!b /></r>", "<? at 1:3", none},
      {"<r><a /><?b /></r>", "<? at 1:8", none},
      // A name that ends in "/", which does not end the node; "/" elsewhere, as markup may
      // hold it. In <a b=1/> the "/" ends an unquoted value, "1/", as the markup allows it to.
      {"<a/>", "name a/ at 1:0", early},
      {"<t>\n<page>\n<dosubs/>\n<date/>\n</page>\n</t>", "name dosubs/ at 3:11", early},
      {"<r>\n<a/ b=1>x</a/></r>", "name a/ at 2:4", none},
      {"<r><a/ /></r>", "name a/ at 1:3", none},
      {"<r><a//></a></r>", "name a// at 1:3", none},
      {"<a />", "", none},
      {"<a b=\"1\"/>", "", none},
      {"<a b=1/>", "", early},
      {"<a b=1/></a>", "", none},
      {"<a b=\"x/\" c=\"/\"/>", "", none},
      {"<r><a/b /><c /></r>", "", none},
      {"</a>", "", early},
      {"</>", "", early},
      // Text between tags, where the build never looks; a "<" and white space is text there.
      {"<page output=\"a.html\">Some body text.</page>", "text at 1:22", none},
      {"<r>\n<raw>TEXT</raw>\n</r>", "text at 2:9", none},
      {"<r><a /> after</r>", "text at 1:9", none},
      {"<r>\n  <a>\n  </a>\n  x</r>", "text at 4:19", none},
      {"<r> < <a /></r>", "text at 1:4", none},
      {"<r>\n<\n</r>", "text at 2:4", none},
      {"<r>\n<a />\n\t\r\n <b>  </b>\n</r>", "", none},
      {"<r>one", "text at 1:3", early},
      // An attribute name that holds white space or ">".
      {"<p o=\"a.html\" updated>\n<b k=\"v\" />\n</p>", "blank in attribute name at 1:14", none},
      {"<a title = \"Home\" />", "blank in attribute name at 1:3", early},
      {"<a\n  x\n  y=1 />", "blank in attribute name at 2:5", none},
      {"<a b=1\tc>d=2></a>", "blank in attribute name at 1:7", none},
      {"<a b=1 c></a>", "", early},
      {"<a b=\"x>y\" c=1 />", "", none},
      {"<a b=\"x y\"c=\"z\" />", "", none},
      {"<a b=\"\" c=\"\"/>", "", none},
      {"<a b=1>x = y</a>", "text at 1:7", none},
      // More after the root.
      {"<a />\n<b />", "more after the root at 2:6", none},
      {"<a></a>x", "more after the root at 1:7", none},
      {"<a><b></b></a>\r\n  <!-- c -->", "more after the root at 2:18", none},
      {"<pages>\n</pages>\n</pages>\n", "more after the root at 3:17", none},
      {"<a />\n \r\n\t", "", none},
      {"<a></a>\n", "", none},
      {"<a>\n<b /> x\n</a>", "text at 2:10", none},
      // Only the first slip is told.
      {"<r>\n<!-- a -->\n<p x y=1 />\n</r>\n<s />", "<! at 2:4", none},
      {"<r x y=1>\n<!x />\n</r>\n<s />", "blank in attribute name at 1:3", none},
      {"<r>\nwords\n<a/>\n</r>", "text at 2:4", early},
      {"<r>\n<a/>words\n</r>", "name a/ at 2:4", early},
      {"<r x y=1>text</r>", "blank in attribute name at 1:3", none},
      {"<r>text<p o=1 x y=2>\n</p></r>", "text at 1:3", none},
      {"<?x>text</?x>", "<? at 1:0", none},
      {"<a/>\n</a/>\n<b />", "name a/ at 1:0", none},
  };
  for (const SlipCase& c : cases) {
    SCOPED_TRACE(c.text);
    XNode node;
    ReadReport report;
    node.LoadFromText(c.text.c_str(), 0, report);
    EXPECT_EQ(Slip(report), c.slip);
    EXPECT_EQ(report.Problem, c.problem);
  }
}

// A slip is read as the markup says: a declaration is the root, a comment swallows what
// follows it, a bare attribute takes the next one's name and ends its node early.
TEST(Reader, ReadsASlipAsItStands) {
  // In the first row the value 1.0 ends at its quote, and the next attribute name runs from "?" to
  // the "=" after o. The "/>" then ends the root at 21 + 1 + 7 + 12 = 41, before the closing pages
  // tag. In the third row the "/>" of b ends p in the same way, so the closing p tag ends r at 37
  // and q stays unread.
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<pages><page o=1 /></pages>",
       "?xml{version=1.0;?>\n<pages><page o=1}", 41},
      {"<r>\n<!-- note -->\n<a /></r>", "r[!--]", -1},
      {"<r><p o=\"a\" updated>\n<b k=\"v\" />\n</p><q /></r>", "r[p{o=a;updated>\n<b k=v}]", 37},
      {"<a title = \"Home\" />", "a{title =}", -1},
      {"<a />\n<b />", "a", 5},
      {"<t><page><dosubs/><raw value=1 /></page><foot /></t>",
       "t[page[dosubs/[raw{value=1}];foot]]", -1},
      {"<r><a b=1/><c /></a><d /></r>", "r[a{b=1/}[c];d]", -1},
      {"<page output=\"a.html\">Some body text.</page>", "page{output=a.html}\"Some body text.\"",
       -1},
      {"<r>one <a /> two < three</r>", "r\"one two < three\"[a]", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    XNode node;
    int end = node.LoadFromText(c.text.c_str(), 0);
    EXPECT_EQ(DumpTree(node), c.tree);
    EXPECT_EQ(end, c.end < 0 ? static_cast<int>(c.text.size()) : c.end);
  }
}

// The name told with a "/" at its end is cut to a line's worth, never inside a UTF-8
// character.
TEST(Reader, CutsTheNameItTellsToALine) {
  const std::string longest(MaxToldNameLength, 'n');
  const std::string shorter(MaxToldNameLength - 1, 'n');
  // The limit counts bytes without the final "/", and a name of exactly that length is told whole.
  // After `shorter`, the limit falls between the two bytes of the next character, so both go; with
  // an e in between, it falls just before the character and the e stays. The four-byte character
  // has three bytes within the limit, and those are given back.
  const std::pair<std::string, std::string> cases[] = {
      {longest, longest},
      {longest + "x", longest + "..."},
      {shorter + "\xC3\xA9", shorter + "..."},
      {shorter + "e\xC3\xA9", shorter + "e..."},
      {longest.substr(3) + "\xF0\x9F\x99\x82x", longest.substr(3) + "..."},
      // Not UTF-8: no more than three bytes are given back.
      {std::string(53, 'n') + std::string(15, '\x80'),
       std::string(53, 'n') + std::string(8, '\x80') + "..."},
  };
  for (const auto& [name, told] : cases) {
    SCOPED_TRACE(name);
    // The "/" belongs to the name and leaves the node open, so the first closing tag ends it and
    // the second ends the outer r.
    std::string text = "<r><" + name + "/></r></r>";
    XNode node;
    ReadReport report;
    node.LoadFromText(text.c_str(), 0, report);
    EXPECT_EQ(report.Slip, ReadSlip::NameEndsInSlash);
    EXPECT_EQ(report.Name, told);
    EXPECT_EQ(DumpTree(node), "r[" + name + "/]");
  }
}

TEST(Reader, JudgesSlipsInTheTextFromItsStart) {
  XNode node;
  // One report serves all three reads. As it tells only the first slip, the later checks would
  // fail if a read did not start it afresh.
  ReadReport report;
  EXPECT_EQ(node.LoadFromText("x\n<a />\n<b />", 2, report), 7);
  EXPECT_EQ(Slip(report), "more after the root at 2:8");
  XNode none;
  EXPECT_EQ(none.LoadFromText("<a></a> <b />", 7, report), 7);
  EXPECT_EQ(Slip(report), "no node: white space at 1:7");
  XNode empty;
  EXPECT_EQ(empty.LoadFromText("<a></a>", 7, report), 7);
  EXPECT_EQ(Slip(report), "no node: empty at 1:7");
}

}  // namespace
