// Arbitrary bytes handed to the reader; the tree it makes is walked with every query, written
// as markup and read back, which must give the same tree wherever the writer can.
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

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "reader fuzzer: " << what << "\n";
    std::abort();
  }
}

// Every node of the tree in pre-order, with its depth, walked without recursion.
void Collect(XNode& root, std::vector<XNode*>& nodes, int& deepest) {
  std::vector<std::pair<XNode*, int>> pending{{&root, 1}};
  deepest = 0;
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    nodes.push_back(node);
    if (depth > deepest)
      deepest = depth;
    for (int i = node->SubNodes.MemberCount; i-- > 0;)
      pending.push_back({node->SubNodes.Axs(i), depth + 1});
  }
}

void CheckQueries(XNode& root) {
  std::vector<XNode*> nodes;
  int deepest = 0;
  Collect(root, nodes, deepest);
  Check(deepest <= MaxNestingDepth, "tree deeper than the nesting limit");
  for (XNode* node : nodes) {
    Check(node->SubNodes.Members[node->SubNodes.MemberCount] == nullptr, "no null slot");
    for (int i = 0; i != node->Elements.MemberCount; ++i) {
      const char* name = node->Elements[i].Name;
      int first = 0;
      while (!(node->Elements[first].Name == name))
        ++first;
      Check(node->GetElement(name) == node->Elements.Axs(first), "GetElement is not the first");
      Check((*node >> name) == &node->Elements[first].Value, "operator>>");
    }
  }
  // GetNode gives the first of a name in pre-order, and GetNextNode visits them all in order.
  // Each step searches from the root, so large trees are probed less, to keep runs fast.
  const int probes = nodes.size() > 300 ? 1 : nodes.size() < 4 ? static_cast<int>(nodes.size()) : 4;
  for (int p = 0; p < probes; ++p) {
    const char* name = nodes[p]->Name;
    std::vector<XNode*> matching;
    for (XNode* node : nodes)
      if (node->Name == name)
        matching.push_back(node);
    Check(root.GetNode(name) == matching.front(), "GetNode is not the first in pre-order");
    if (matching.size() > 300)
      continue;
    XNode* at = nullptr;
    for (XNode* expected : matching) {
      at = root.GetNextNode(name, at);
      Check(at == expected, "GetNextNode out of order");
    }
    Check(root.GetNextNode(name, at) == nullptr, "GetNextNode past the last");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int length = static_cast<int>(std::strlen(text.c_str()));

  XNode root;
  ReadReport report;
  int end = root.LoadFromText(text.c_str(), 0, report);
  Check(end >= 0 && end <= length, "read past the end of the text");
  if (report.Problem == ReadProblem::EndsEarly)
    Check(end == length && report.Offset == length, "stopped early but not at the end");
  if (report.Problem != ReadProblem::None)
    Check(report.Line >= 1, "no line for a problem");

  CheckQueries(root);

  std::ostringstream written;
  root.TextOutput(written, 0);
  if (end > 0 && !HasWriterException(root)) {
    XNode back;
    ReadReport again;
    back.LoadFromText(written.str().c_str(), 0, again);
    Check(again.Problem == ReadProblem::None, "written markup did not read cleanly");
    Check(SameTree(root, back), "written markup read back as another tree");
  }
  return 0;
}
