#pragma once

#include <string>

#include "markup/xnode.h"

// A compact one-line picture of a tree for comparing in tests:
//   name{attribute=value;...}"text"[child;child]
// where each part after the name is left out when it is empty.
inline std::string DumpTree(XNode& node) {
  std::string dump = node.Name.Chars;
  if (node.Elements.MemberCount > 0) {
    dump += '{';
    for (int i = 0; i != node.Elements.MemberCount; ++i) {
      if (i > 0)
        dump += ';';
      dump += std::string(node.Elements[i].Name.Chars) + "=" + node.Elements[i].Value.Chars;
    }
    dump += '}';
  }
  if (node.Text != "")
    dump += std::string("\"") + node.Text.Chars + "\"";
  if (node.SubNodes.MemberCount > 0) {
    dump += '[';
    for (int i = 0; i != node.SubNodes.MemberCount; ++i) {
      if (i > 0)
        dump += ';';
      dump += DumpTree(node.SubNodes[i]);
    }
    dump += ']';
  }
  return dump;
}
