// Arbitrary bytes handed to the reader; the tree it makes is walked with every query, written
// as markup and read back, which must give the same tree wherever the writer can.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "markup/tree_compare.h"
#include "markup/xnode.h"
#include "strings/chars.h"

namespace {

// A broken rule ends the process through abort, so it shows as a crash under the fuzzer and in a
// replay alike, and the code after a check may rely on what it tested.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "reader fuzzer: " << what << "\n";
    std::abort();
  }
}

// Every node of the tree in pre-order, with its depth, walked without recursion.
void Collect(XNode& root, std::vector<XNode*>& nodes, int& deepest) {
  // The vector serves as a stack, so a deep tree cannot exhaust the call stack here. The root
  // counts as depth 1, the measure that MaxNestingDepth is held against.
  std::vector<std::pair<XNode*, int>> pending{{&root, 1}};
  deepest = 0;
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    nodes.push_back(node);
    if (depth > deepest)
      deepest = depth;
    // Children go on last to first so that the first is popped next. With children a and b, b is
    // pushed before a, and a's whole subtree is listed before b.
    for (int i = node->SubNodes.MemberCount; i-- > 0;)
      pending.push_back({node->SubNodes.Axs(i), depth + 1});
  }
}

// Holds the tree's own lookups against the plain list that Collect makes. That list must be in
// pre-order, because both node queries are judged by it.
void CheckQueries(XNode& root) {
  std::vector<XNode*> nodes;
  int deepest = 0;
  Collect(root, nodes, deepest);
  Check(deepest <= MaxNestingDepth, "tree deeper than the nesting limit");
  for (XNode* node : nodes) {
    // One null stands past the last child, at Members[0] for a node without children.
    Check(node->SubNodes.Members[node->SubNodes.MemberCount] == nullptr, "no null slot");
    for (int i = 0; i != node->Elements.MemberCount; ++i) {
      const char* name = node->Elements[i].Name;
      int first = 0;
      // Ends at i at the latest, since that element bears the name. With elements a, b, a the
      // third stops at index 0, so a repeated name must give its first element.
      while (!(node->Elements[first].Name == name))
        ++first;
      Check(node->GetElement(name) == node->Elements.Axs(first), "GetElement is not the first");
      Check((*node >> name) == &node->Elements[first].Value, "operator>>");
    }
  }
  // GetNode gives the first of a name in pre-order, and GetNextNode visits them all in order.
  // Each step searches from the root, so large trees are probed less, to keep runs fast.
  const int probes = nodes.size() > 300 ? 1 : nodes.size() < 4 ? static_cast<int>(nodes.size()) : 4;
  // Trees of up to three nodes are probed at each node, those of 4 to 300 at their first four, and
  // larger ones at the root alone, so p stays within nodes.
  for (int p = 0; p < probes; ++p) {
    const char* name = nodes[p]->Name;
    std::vector<XNode*> matching;
    for (XNode* node : nodes)
      if (node->Name == name)
        matching.push_back(node);
    // The list holds at least nodes[p] itself, so front() is valid. The root is a candidate for
    // its own name too.
    Check(root.GetNode(name) == matching.front(), "GetNode is not the first in pre-order");
    // Only a tree of more than 300 nodes, nearly all named like its root or at least 301 of them,
    // gets here; its full walk would cost a search for each match.
    if (matching.size() > 300)
      continue;
    // Null asks for the first match, and each answer is passed back in to get the next.
    XNode* at = nullptr;
    for (XNode* expected : matching) {
      at = root.GetNextNode(name, at);
      Check(at == expected, "GetNextNode out of order");
    }
    Check(root.GetNextNode(name, at) == nullptr, "GetNextNode past the last");
  }
}

// The slip the report notes must stand in the text where it says, and be the first one.
void CheckSlip(const std::string& text, int length, int end, const ReadReport& report) {
  const char* at = text.c_str();
  Check((report.Slip == ReadSlip::NoNode) == (end == 0), "a node read, or none, unlike the slip");
  // This check and the two after it work both ways: a field set without its slip fails, and so
  // does the slip without its field.
  Check((report.Begins != TextStart::Node) == (report.Slip == ReadSlip::NoNode),
        "what the text begins with told without its slip");
  Check((report.Mark != '\0') == (report.Slip == ReadSlip::MarkedName),
        "a mark told without its slip");
  Check(report.Name.empty() == (report.Slip != ReadSlip::NameEndsInSlash),
        "a name told without its slip");
  // What the text plainly holds is told: a root named with "?" or "!" as the first slip,
  // and some slip, at the latest the first byte after it, where more follows a root.
  if (end > 0 && (at[1] == '?' || at[1] == '!'))
    Check(report.Slip == ReadSlip::MarkedName && report.SlipOffset == 0,
          "the root's marked name not told first");
  // The slip need not be MoreAfterRoot, as an earlier one inside the root takes its place. A root
  // that ends the text leaves an empty range, for which all_of is true.
  if (end > 0 && report.Problem != ReadProblem::EndsEarly &&
      !std::all_of(at + end, at + length, IsWhiteSpace))
    Check(report.Slip != ReadSlip::None && report.SlipOffset < length,
          "more after the root not told");
  if (report.Slip == ReadSlip::None)
    return;
  Check(report.SlipLine >= 1, "no line for a slip");
  Check(report.SlipOffset >= 0 && report.SlipOffset <= length, "a slip outside the text");
  Check(report.SlipLine == 1 + std::count(at, at + report.SlipOffset, '\n'),
        "a slip on another line than its index");
  long long pos = report.SlipOffset;
  switch (report.Slip) {
    case ReadSlip::None:
      break;
    case ReadSlip::NoNode:
      Check(pos == 0, "no node told elsewhere than at the start");
      Check(report.Problem == ReadProblem::None, "a problem where nothing was read");
      Check((report.Begins == TextStart::Empty) == (length == 0), "an empty text told wrong");
      Check(report.Begins != TextStart::WhiteSpace || IsWhiteSpace(at[0]),
            "white space told where there is none");
      Check(report.Begins != TextStart::LessThanAndWhiteSpace ||
                (at[0] == '<' && IsWhiteSpace(at[1])),
            "'<' and white space told where they are not");
      // The reader gets a C string, so a leading NUL is simply the end of an empty text and must
      // be told as Empty.
      Check(report.Begins != TextStart::NulByte, "a NUL byte told of a text");
      break;
    case ReadSlip::MarkedName:
      // Reading one past pos is within bounds, because a '<' at pos means the terminator lies
      // further on.
      Check(at[pos] == '<' && at[pos + 1] == report.Mark &&
                (report.Mark == '?' || report.Mark == '!'),
            "a marked name told where there is none");
      break;
    case ReadSlip::NameEndsInSlash: {
      Check(at[pos] == '<', "a name ending in '/' told where no tag begins");
      const char* name = at + pos + 1;
      const char* nameEnd = name;
      while (*nameEnd != '\0' && *nameEnd != '>' && !IsWhiteSpace(*nameEnd))
        ++nameEnd;
      // In "<br/>" the name runs up to '>' and is "br/", which leaves "br" to be told. A slash
      // alone after '<' is too short to count.
      Check(nameEnd - name >= 2 && nameEnd[-1] == '/', "a name ending in '/' told of another");
      std::string before(name, nameEnd - 1);
      const std::string& told = report.Name;
      if (before.size() <= MaxToldNameLength) {
        Check(told == before, "a name ending in '/' told as another name");
      } else {
        // Wraps to a huge value if fewer than three characters were told, so the size test must
        // come first in the condition below. The part kept before the dots may fall at most three
        // bytes short of MaxToldNameLength.
        std::size_t kept = told.size() - 3;
        Check(told.size() >= 3 && told.compare(kept, 3, "...") == 0 && kept <= MaxToldNameLength &&
                  kept + 4 > MaxToldNameLength && before.compare(0, kept, told, 0, kept) == 0,
              "a long name ending in '/' cut wrong");
      }
      break;
    }
    case ReadSlip::TextBetweenTags:
      Check(pos > 0 && pos < end, "text between tags told outside the root");
      // A '<' followed by white space opens no tag and so counts as text.
      Check(!IsWhiteSpace(at[pos]) && (at[pos] != '<' || IsWhiteSpace(at[pos + 1])),
            "text between tags told where there is none");
      break;
    case ReadSlip::BlankInAttributeName: {
      const char* equals = std::strchr(at + pos, '=');
      Check(equals != nullptr, "a blank in an attribute name that has no '='");
      // The search stops at the first '=' after pos, so a result other than equals means that
      // white space or a '>' comes before it.
      Check(std::find_if(at + pos, equals, [](char c) { return IsWhiteSpace(c) || c == '>'; }) !=
                equals,
            "a blank in an attribute name that holds none");
      break;
    }
    case ReadSlip::MoreAfterRoot:
      Check(report.Problem != ReadProblem::EndsEarly, "more after a root that never ended");
      Check(pos >= end && pos < length && !IsWhiteSpace(at[pos]),
            "more after the root told where there is none");
      Check(std::all_of(at + end, at + pos, IsWhiteSpace), "more after the root told too late");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The input may hold NUL bytes, and the reader stops at the first. Every index in the report is
  // therefore measured against this length, not against size.
  int length = static_cast<int>(std::strlen(text.c_str()));

  XNode root;
  ReadReport report;
  int end = root.LoadFromText(text.c_str(), 0, report);
  Check(end >= 0 && end <= length, "read past the end of the text");
  if (report.Problem == ReadProblem::EndsEarly)
    Check(end == length && report.Offset == length, "stopped early but not at the end");
  if (report.Problem != ReadProblem::None)
    Check(report.Line >= 1, "no line for a problem");
  CheckSlip(text, length, end, report);

  CheckQueries(root);

  std::ostringstream written;
  // Every tree is written, even one that is not compared afterwards, so the writer is exercised on
  // all of them.
  root.TextOutput(written, 0);
  if (end > 0 && !HasWriterException(root)) {
    XNode back;
    ReadReport again;
    back.LoadFromText(written.str().c_str(), 0, again);
    Check(again.Problem == ReadProblem::None, "written markup did not read cleanly");
    // Other slips are let through here; these two alone would mean that the output is not exactly
    // one node.
    Check(again.Slip != ReadSlip::NoNode && again.Slip != ReadSlip::MoreAfterRoot,
          "written markup is not one node");
    Check(SameTree(root, back), "written markup read back as another tree");
  }
  return 0;
}
