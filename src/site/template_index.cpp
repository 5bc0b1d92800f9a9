#include "site/template_index.h"

#include <string_view>
#include <unordered_map>

#include "site/build.h"

namespace {

struct Index {
  bool Built = false;
  // Keys are views of the names in Templates, which stay put while it does not change.
  std::unordered_map<std::string_view, XNode*> ByName;
  // Elements of an unordered map never move, so a layout handed out stays where it is.
  std::unordered_map<const XNode*, Layout> Layouts;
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

// The five names are told apart by their first letters before one comparison settles it.
bool KindOf(const Str& name, DirectiveKind& kind) {
  switch (name.Chars[0]) {
    case 'r':
      kind = DirectiveKind::Raw;
      return name == "raw";
    case 'p':
      kind = DirectiveKind::Paste;
      return name == "paste";
    case 'i':
      kind = DirectiveKind::If;
      return name == "if";
    case 'd':
      kind = name.Chars[1] == 'o' ? DirectiveKind::DoSubs : DirectiveKind::Date;
      return name == "dosubs" || name == "date";
    default:
      return false;
  }
}

Layout Compile(XNode& templateNode) {
  Layout layout;
  for (int i = 0; i != templateNode.SubNodes.MemberCount; ++i) {
    XNode* node = templateNode.SubNodes.Axs(i);
    DirectiveKind kind;
    if (!KindOf(node->Name, kind))
      continue;
    Str* value = *node >> "value";
    bool needsValue = kind == DirectiveKind::Raw || kind == DirectiveKind::Paste ||
                      kind == DirectiveKind::If;
    // A raw, paste or if without its value writes nothing; such an if is false.
    if (needsValue && value == nullptr)
      continue;
    std::size_t length = kind == DirectiveKind::Raw ? value->Length() : 0;
    if (kind == DirectiveKind::Raw && length == 0)
      continue;
    XNode* block = kind == DirectiveKind::If ? node : nullptr;
    layout.Directives.push_back(
        Directive{kind, value ? value->Chars : nullptr, length, block, node});
  }
  return layout;
}

}  // namespace

void IndexTemplates() {
  ForgetTemplates();
  Add(TheIndex(), Templates);
  TheIndex().Built = true;
}

void ForgetTemplates() {
  TheIndex().ByName.clear();
  TheIndex().Layouts.clear();
  TheIndex().Built = false;
}

XNode* FindTemplate(const char* name) {
  const Index& index = TheIndex();
  if (!index.Built)
    return Templates.GetNode(name);
  auto found = index.ByName.find(name);
  return found == index.ByName.end() ? nullptr : found->second;
}

const Layout& LayoutOf(XNode* templateNode) {
  auto& layouts = TheIndex().Layouts;
  auto found = layouts.find(templateNode);
  if (found == layouts.end())
    found = layouts.emplace(templateNode, Compile(*templateNode)).first;
  return found->second;
}
