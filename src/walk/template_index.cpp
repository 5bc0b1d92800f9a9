#include "walk/template_index.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "record/recording_units.h"
#include "walk/build.h"
#include "walk/tree_digest.h"

namespace {

// A template by its name, and what the record being made notes of it: its number there, and
// the unit that noted it last, so that a unit notes each name once.
struct Named {
  XNode* Node = nullptr;
  bool Digested = false;
  ContentDigest Tree;
  std::uint32_t Number = NoUnit;
  std::uint32_t NotedIn = NoUnit;
};

struct Index {
  bool Built = false;
  // Keys are views of the names in Templates, which stay put while it does not change.
  std::unordered_map<std::string_view, Named> ByName;
  // Names looked up and found in none, for the record.
  std::unordered_map<std::string, Named> Missing;
  // Elements of an unordered map never move, so a layout handed out stays where it is.
  std::unordered_map<const XNode*, Layout> Layouts;
};

// Kept beside Templates for the length of a run; see IndexTemplates.
Index& TheIndex() {
  static Index index;
  return index;
}

void Add(Index& index, XNode& node) {
  Named named;
  named.Node = &node;
  index.ByName.emplace(node.Name.Chars, named);  // keeps an earlier node of the same name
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

// The lookup of `name`, found or not, as the record notes it.
Named& Lookup(Index& index, const char* name) {
  auto found = index.ByName.find(name);
  if (found != index.ByName.end())
    return found->second;
  return index.Missing[name];
}

// The digest of what `named` found, worked out once a build.
const ContentDigest& TreeOf(Named& named) {
  if (!named.Digested && named.Node != nullptr) {
    named.Tree = DigestTree(*named.Node);
    named.Digested = true;
  }
  return named.Tree;
}

// The open unit of the record being made rests on the lookup of `name`.
void Note(Named& named, const char* name) {
  std::uint32_t unit = OpenUnitNumber();
  if (named.NotedIn == unit)
    return;
  if (named.Number == NoUnit) {
    RecordedTemplate found;
    found.Name = name;
    found.Found = named.Node != nullptr;
    found.Tree = TreeOf(named);
    named.Number = InternTemplate(found);
  }
  named.NotedIn = unit;
  NoteTemplate(named.Number);
}

}  // namespace

void IndexTemplates() {
  ForgetTemplates();
  Add(TheIndex(), Templates);
  TheIndex().Built = true;
}

void ForgetTemplates() {
  TheIndex().ByName.clear();
  TheIndex().Missing.clear();
  TheIndex().Layouts.clear();
  TheIndex().Built = false;
}

XNode* FindTemplate(const char* name) {
  Index& index = TheIndex();
  if (!index.Built)
    return Templates.GetNode(name);
  if (OpenUnitNumber() != NoUnit) {
    Named& named = Lookup(index, name);
    Note(named, name);
    return named.Node;
  }
  auto found = index.ByName.find(name);
  return found == index.ByName.end() ? nullptr : found->second.Node;
}

bool TemplateNow(const char* name, ContentDigest& tree) {
  Index& index = TheIndex();
  if (!index.Built)
    return false;
  Named& named = Lookup(index, name);
  tree = TreeOf(named);
  return named.Node != nullptr;
}

const Layout& LayoutOf(XNode* templateNode) {
  auto& layouts = TheIndex().Layouts;
  auto found = layouts.find(templateNode);
  if (found == layouts.end())
    found = layouts.emplace(templateNode, Compile(*templateNode)).first;
  return found->second;
}
