#include "site/template_index.h"

#include <string>
#include <unordered_map>

#include "site/build.h"

namespace {

struct Index {
  bool Built = false;
  std::unordered_map<std::string, XNode*> ByName;
};

// Kept beside Templates for the length of a run; see IndexTemplates.
Index& TheIndex() {
  static Index index;
  return index;
}

void Add(Index& index, XNode& node) {
  index.ByName.emplace(node.Name.Chars, &node);  // keeps an earlier node of the same name
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    Add(index, node.SubNodes[i]);
}

}  // namespace

void IndexTemplates() {
  ForgetTemplates();
  Add(TheIndex(), Templates);
  TheIndex().Built = true;
}

void ForgetTemplates() {
  TheIndex().ByName.clear();
  TheIndex().Built = false;
}

XNode* FindTemplate(const char* name) {
  const Index& index = TheIndex();
  if (!index.Built)
    return Templates.GetNode(name);
  auto found = index.ByName.find(name);
  return found == index.ByName.end() ? nullptr : found->second;
}
