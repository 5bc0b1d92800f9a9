#include "markup/xnode.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(report.Problem, ReadProblem::None);
}

TEST(Reader, ReadsTheMarkup) {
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
  XNode node;
  EXPECT_EQ(node.LoadFromText("<a></a> <b/>", 7), 7);
  EXPECT_EQ(node.LoadFromText("<a></a><b />", 7), 12);
  EXPECT_EQ(DumpTree(node), "b");
}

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

int Depth(XNode& node) {
  int depth = 1;
  for (XNode* n = &node; n->SubNodes.MemberCount > 0; n = n->SubNodes.Axs(0))
    ++depth;
  return depth;
}

TEST(Reader, KeepsNestingUpToTheLimit) {
  XNode node;
  ReadReport report;
  node.LoadFromText(Nested(MaxNestingDepth, "<leaf />").c_str(), 0, report);
  EXPECT_EQ(report.Problem, ReadProblem::TooDeep);
  EXPECT_EQ(Depth(node), MaxNestingDepth);

  XNode fits;
  fits.LoadFromText(Nested(MaxNestingDepth - 1, "<leaf />").c_str(), 0, report);
  EXPECT_EQ(report.Problem, ReadProblem::None);
  EXPECT_EQ(Depth(fits), MaxNestingDepth);
}

TEST(Reader, DropsWhatIsNestedTooDeepAndReadsOn) {
  std::string text = "<r>\n<before />\n" + Nested(1000000, "<deep a=\"1\">words</deep>") +
                     "\n<after k=\"v\">text</after>\n</r>";
  XNode node;
  ReadReport report;
  int end = node.LoadFromText(text.c_str(), 0, report);
  EXPECT_EQ(end, static_cast<int>(text.size()));
  EXPECT_EQ(report.Problem, ReadProblem::TooDeep);
  EXPECT_EQ(report.Line, 3);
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
  EXPECT_EQ(report.Problem, ReadProblem::EndsEarly);
  EXPECT_EQ(Depth(node), MaxNestingDepth);
}

}  // namespace
