#pragma once

#include "markup/xnode.h"

// Whether two trees hold the same names, texts, attributes (in order) and sub-nodes.
inline bool SameTree(XNode& a, XNode& b) {
  if (a.Name != b.Name || a.Text != b.Text || a.Elements.MemberCount != b.Elements.MemberCount ||
      a.SubNodes.MemberCount != b.SubNodes.MemberCount)
    return false;
  for (int i = 0; i != a.Elements.MemberCount; ++i)
    if (a.Elements[i].Name != b.Elements[i].Name || a.Elements[i].Value != b.Elements[i].Value)
      return false;
  for (int i = 0; i != a.SubNodes.MemberCount; ++i)
    if (!SameTree(a.SubNodes[i], b.SubNodes[i]))
      return false;
  return true;
}

// Whether the tree holds one of the two things the writer cannot give back to the reader: a
// value that ends in a backslash, or a node without a name that has attributes or neither
// text nor sub-nodes.
inline bool HasWriterException(XNode& node) {
  for (int i = 0; i != node.Elements.MemberCount; ++i) {
    const Str& value = node.Elements[i].Value;
    int length = value.Length();
    if (length > 0 && value.Chars[length - 1] == '\\')
      return true;
  }
  if (node.Name == "" && (node.Elements.MemberCount > 0 ||
                          (node.Text == "" && node.SubNodes.MemberCount == 0)))
    return true;
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    if (HasWriterException(node.SubNodes[i]))
      return true;
  return false;
}
