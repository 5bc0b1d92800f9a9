/*
 * Appends to and searches a node tree through its two arrays, handing out pointers to members the
 * tree still owns. Searches recurse depth-first, and GetNextNode keeps no cursor: each call walks
 * again from this node to find `after`.
 */
#include "markup/xnode.h"

XNode* XNode::AddSubNode() {
  return SubNodes.AddMember();
}

XNode* XNode::AddSubNode(const char* name) {
  XNode* node = SubNodes.AddMember();
  node->Name = name;
  return node;
}

XElement* XNode::AddElement() {
  return Elements.AddMember();
}

XElement* XNode::AddElement(const char* name, const char* value) {
  XElement* element = Elements.AddMember();
  element->Name = name;
  element->Value = value;
  return element;
}

XElement* XNode::GetElement(const char* name) {
  for (int i = 0; i != Elements.MemberCount; ++i)
    if (Elements[i].Name == name)
      return Elements.Axs(i);
  return nullptr;
}

Str* XNode::operator>>(const char* name) {
  XElement* element = GetElement(name);
  // Points into the attribute itself, so writing through it changes the tree.
  return element ? &element->Value : nullptr;
}

XNode* XNode::GetNode(const char* name) {
  if (Name == name)
    return this;
  for (int i = 0; i != SubNodes.MemberCount; ++i)
    if (XNode* found = SubNodes.Axs(i)->GetNode(name))
      return found;
  return nullptr;
}

XNode* XNode::GetNextNode(const char* name, XNode* after) {
  XNode* next = _GetNextNode(name, after);
  return next == after ? nullptr : next;
}

XNode* XNode::_GetNextNode(const char* name, XNode* after) {
  if (after == nullptr)
    return GetNode(name);
  if (this == after) {
    for (int i = 0; i != SubNodes.MemberCount; ++i)
      if (XNode* found = SubNodes.Axs(i)->GetNode(name))
        return found;
    // Tells the caller that `after` was passed, so the search goes on among later siblings.
    return after;
  }
  // Once `after` has been passed, every later sub-node is searched from its own start.
  XNode* target = after;
  for (int i = 0; i != SubNodes.MemberCount; ++i) {
    XNode* result = SubNodes.Axs(i)->_GetNextNode(name, target);
    if (result == nullptr)
      continue;
    if (result != after)
      return result;
    // With children b, c, b and `after` the first b, child 0 returns `after`, c gives null, and
    // the second b is returned.
    target = nullptr;
  }
  return target == after ? nullptr : after;
}
