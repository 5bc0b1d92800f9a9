#include "walk/tree_digest.h"

#include <cstring>

namespace {

// Each text with its NUL, which no text holds, and each list after its count, so that two
// trees digest alike only when they are alike.
void Add(ContentHasher& hasher, const Str& text) {
  hasher.Add(text.Chars, std::strlen(text.Chars) + 1);
}

void AddTree(ContentHasher& hasher, const XNode& node) {
  Add(hasher, node.Name);
  hasher.AddNumber(static_cast<std::uint64_t>(node.Elements.MemberCount));
  for (int i = 0; i != node.Elements.MemberCount; ++i) {
    Add(hasher, node.Elements.Members[i]->Name);
    Add(hasher, node.Elements.Members[i]->Value);
  }
  hasher.AddNumber(static_cast<std::uint64_t>(node.SubNodes.MemberCount));
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    AddTree(hasher, *node.SubNodes.Members[i]);
}

}  // namespace

ContentDigest DigestTree(const XNode& node) {
  ContentHasher hasher;
  AddTree(hasher, node);
  return hasher.Digest();
}
