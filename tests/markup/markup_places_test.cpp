/*
 * Checks the places that reading a markup text can record beside the tree: where each node starts,
 * and which tags are to blame when the nesting goes wrong. A closing tag closes the innermost open
 * node whatever name it bears, so one wrong tag shifts all later closings outward and the trouble
 * shows far from its cause. The cases pin down that the cause is told as well as the spot where
 * reading noticed it.
 */
#include "markup/markup_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/xnode.h"

namespace {

struct Read {
  XNode Root;
  ReadReport Report;
  MarkupPlaces Places;
  explicit Read(const char* text) { Root.LoadFromText(text, 0, Report, &Places); }
};

// End is the index just past the last node of the subtree: a is node 1 and holds b, node 2, so its
// End is 3, while b, without sub-nodes, ends at 3 too.
TEST(MarkupPlaces, EachNodeIsPlacedInPreOrderWithTheEndOfItsSubtree) {
  //                 0         1         2         3
  //                 0123456789012345678901234567890123456789
  Read read("<r><a x=\"1\"><b /></a>\n  <c>w</c><d/></d></r>");
  // r, a, b, c, d: d/ is a node named "d/" that the closing tag "</d>" closes.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0, 5}, {3, 3}, {12, 3}, {24, 4}, {32, 5}};
  ASSERT_EQ(read.Places.Nodes.Count(), expected.size());
  for (std::size_t i = 0; i != expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.Places.Nodes[i].Offset, expected[i].first);
    EXPECT_EQ(read.Places.Nodes[i].End, expected[i].second);
  }
  EXPECT_FALSE(read.Places.Unclosed.Known);
}

TEST(MarkupPlaces, NothingIsKeptWithoutBeingAsked) {
  XNode root;
  ReadReport report;
  // The text has six characters, so its end is told as column 7, one past the last.
  root.LoadFromText("<r><a>", 0, report);
  EXPECT_EQ(report.Problem, ReadProblem::EndsEarly);
  EXPECT_EQ(report.Line, 1);
  EXPECT_EQ(report.Column, 7);
}

TEST(MarkupPlaces, ANodeNeverClosedIsTheOneThatAClosingTagOfAnotherNameClosed) {
  const char* text =
      "<pages>\r\n"
      "  <page output=\"a.html\">\r\n"
      "    <item />\r\n"
      "  <page output=\"b.html\">\r\n"
      "    <p>x</p>\r\n"
      "  </page>\r\n"
      "</pages>\r\n";
  Read read(text);
  ASSERT_EQ(read.Report.Problem, ReadProblem::EndsEarly);
  EXPECT_EQ(read.Report.Line, 8);
  ASSERT_TRUE(read.Places.Unclosed.Known);
  EXPECT_EQ(read.Places.Unclosed.Name, "page");
  EXPECT_EQ(read.Places.Unclosed.Line, 2);
  EXPECT_EQ(read.Places.Unclosed.Column, 3);
  EXPECT_FALSE(read.Places.UnclosedInStartTag);
  ASSERT_TRUE(read.Places.Stray.Known);
  EXPECT_EQ(read.Places.Stray.Name, "pages");
  EXPECT_EQ(read.Places.Stray.Line, 7);
  EXPECT_EQ(read.Places.Stray.Column, 1);
  EXPECT_EQ(read.Places.StrayCloses.Name, "page");
  EXPECT_EQ(read.Places.StrayCloses.Line, 2);
}

TEST(MarkupPlaces, WithoutAClosingTagOfAnotherNameTheInnermostOpenNodeIsNeverClosed) {
  const struct {
    const char* Text;
    const char* Name;
    long long Line;
    long long Column;
    bool InStartTag;
  } cases[] = {
      {"<r>\n <a>\n  <b></b>\n", "a", 2, 2, false},
      // A closing tag with blanks before its ">" names the node it closes.
      {"<r>\n <a>\n  <b></b >\n", "a", 2, 2, false},
      {"<r>\n <a v=\"x>\n</a></r>\n", "a", 2, 2, true},
      {"<r v=\"x></r>", "r", 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Read read(c.Text);
    ASSERT_EQ(read.Report.Problem, ReadProblem::EndsEarly);
    ASSERT_TRUE(read.Places.Unclosed.Known);
    EXPECT_EQ(read.Places.Unclosed.Name, c.Name);
    EXPECT_EQ(read.Places.Unclosed.Line, c.Line);
    EXPECT_EQ(read.Places.Unclosed.Column, c.Column);
    EXPECT_EQ(read.Places.UnclosedInStartTag, c.InStartTag);
    // In the cases with an open quote the later tags are part of the value, so they close nothing.
    EXPECT_FALSE(read.Places.Stray.Known);
  }
}

TEST(MarkupPlaces, MoreAfterTheRootIsPlacedWhereTheRootClosedAndByWhatClosedItEarly) {
  Read read("<pages>\n <page>\n  </p>\n </page>\n <page />\n</pages>\n");
  ASSERT_EQ(read.Report.Slip, ReadSlip::MoreAfterRoot);
  EXPECT_EQ(read.Report.SlipLine, 5);
  EXPECT_EQ(read.Report.SlipColumn, 2);
  ASSERT_TRUE(read.Places.RootClose.Known);
  EXPECT_EQ(read.Places.RootClose.Name, "page");
  EXPECT_EQ(read.Places.RootClose.Line, 4);
  EXPECT_EQ(read.Places.RootClose.Column, 2);
  ASSERT_TRUE(read.Places.Stray.Known);
  EXPECT_EQ(read.Places.Stray.Name, "p");
  EXPECT_EQ(read.Places.Stray.Line, 3);
  EXPECT_EQ(read.Places.StrayCloses.Name, "page");
  EXPECT_EQ(read.Places.StrayCloses.Line, 2);
  EXPECT_FALSE(read.Places.Unclosed.Known);
}

TEST(MarkupPlaces, SlipsAndCutsAreToldWithTheirColumn) {
  XNode root;
  ReadReport report;
  root.LoadFromText("<r>\r\n  <a b c=\"1\" /></r>", 0, report);
  ASSERT_EQ(report.Slip, ReadSlip::BlankInAttributeName);
  EXPECT_EQ(report.SlipLine, 2);
  // The name "b c" begins at column 6; the slip is placed there, not at the blank in column 7.
  EXPECT_EQ(report.SlipColumn, 6);
}

}  // namespace
