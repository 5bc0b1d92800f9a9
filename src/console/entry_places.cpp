#include "console/entry_places.h"

#include <unordered_map>
#include <vector>


namespace {

struct WalkedFile {
  std::string Name;
  XNode* Root = nullptr;
  const MarkupPlaces* Places = nullptr;
};

// An entry being handled: its file (an index into Files) and its place there, or NoFile;
// or, for an entry whose tree was not read, its place as told.
struct Handled {
  XNode* Entry = nullptr;
  std::size_t File = 0;
  std::uint32_t Place = 0;
  bool Given = false;
  EntryPlace At;
};

constexpr std::size_t NoFile = static_cast<std::size_t>(-1);

Handled InFile(XNode* entry, std::size_t file, std::uint32_t place) {
  Handled handled;
  handled.Entry = entry;
  handled.File = file;
  handled.Place = place;
  return handled;
}

struct Places {
  // The files being walked, outermost first, and the entries being handled, innermost last.
  std::vector<WalkedFile> Files;
  std::vector<Handled> Entries;
  // Told by SubEntries::Next for the entry handled next.
  Handled Next;
  std::unique_ptr<MarkupPlaces> Templates;
  // The tree those places are of.
  const XNode* TemplateTree = nullptr;
  // The templates' nodes by their place in pre-order, listed when first asked.
  std::unordered_map<const XNode*, std::uint32_t> TemplateNodes;
};

// Only the thread that builds the pages walks them.
Places& ThePlaces() {
  static Places places;
  return places;
}

// Whether `file` has a place for the node at `place`.
bool Holds(const WalkedFile& file, std::uint32_t place) {
  return file.Places != nullptr && place < file.Places->Nodes.Count();
}

EntryPlace PlaceIn(const std::string& name, const MarkupPlaces& places, std::uint32_t place) {
  EntryPlace at;
  at.File = name;
  at.Size = places.Size;
  at.Offset = places.Nodes[place].Offset;
  at.Index = place;
  return at;
}

void ListTemplates(std::unordered_map<const XNode*, std::uint32_t>& nodes, const XNode& node) {
  nodes.emplace(&node, static_cast<std::uint32_t>(nodes.size()));
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    ListTemplates(nodes, node.SubNodes[i]);
}

}  // namespace

PlacedFile::PlacedFile(const char* name, XNode* root, const MarkupPlaces* places) {
  ThePlaces().Files.push_back(WalkedFile{name, root, places});
}

PlacedFile::~PlacedFile() {
  ThePlaces().Files.pop_back();
}

SubEntries::SubEntries(XNode* parent) : Parent(parent), File(NoFile) {
  Places& places = ThePlaces();
  if (places.Files.empty())
    return;
  // The root of the file walked last, or the entry being handled.
  if (places.Files.back().Root == parent && places.Files.back().Places != nullptr) {
    File = places.Files.size() - 1;
    Place = 0;
  } else if (!places.Entries.empty() && places.Entries.back().Entry == parent) {
    File = places.Entries.back().File;
    Place = places.Entries.back().Place;
  }
}

void SubEntries::Next(int index) {
  Places& places = ThePlaces();
  places.Next = Handled();
  if (File == NoFile)
    return;
  const WalkedFile& file = places.Files[File];
  // A sub-entry follows its parent, and each next one follows the subtree of the one before.
  if (index == Told + 1 && Holds(file, Place)) {
    Place = Told < 0 ? Place + 1 : file.Places->Nodes[Place].End;
    Told = index;
  } else {
    // Out of turn, which the walk never is: no place rather than a wrong one.
    File = NoFile;
    return;
  }
  if (Holds(file, Place))
    places.Next = InFile(Parent->SubNodes.Axs(index), File, Place);
}

PlacedEntry::PlacedEntry(XNode* entry) {
  Places& places = ThePlaces();
  Handled handled = InFile(entry, NoFile, 0);
  if (places.Next.Entry == entry)
    handled = places.Next;
  places.Next = Handled();
  places.Entries.push_back(handled);
}

PlacedEntry::~PlacedEntry() {
  ThePlaces().Entries.pop_back();
}

PlacedAt::PlacedAt(const EntryPlace& place) {
  Places& places = ThePlaces();
  Handled handled;
  handled.File = NoFile;
  handled.Given = true;
  handled.At = place;
  places.Next = Handled();
  places.Entries.push_back(handled);
}

PlacedAt::~PlacedAt() {
  ThePlaces().Entries.pop_back();
}

void PlaceNextAtRoot(XNode* entry) {
  Places& places = ThePlaces();
  places.Next = Handled();
  if (places.Files.empty() || places.Files.back().Root != entry ||
      !Holds(places.Files.back(), 0))
    return;
  places.Next = InFile(entry, places.Files.size() - 1, 0);
}

namespace {

EntryPlace PlaceOf(const Handled& handled) {
  const Places& places = ThePlaces();
  if (handled.Given)
    return handled.At;
  if (handled.File == NoFile)
    return EntryPlace();
  const WalkedFile& file = places.Files[handled.File];
  if (!Holds(file, handled.Place))
    return EntryPlace();
  return PlaceIn(file.Name, *file.Places, handled.Place);
}

}  // namespace

EntryPlace NextEntryPlace() {
  return PlaceOf(ThePlaces().Next);
}

EntryPlace CurrentEntryPlace() {
  const Places& places = ThePlaces();
  if (places.Entries.empty())
    return EntryPlace();
  return PlaceOf(places.Entries.back());
}

XNode* CurrentEntry() {
  const Places& places = ThePlaces();
  return places.Entries.empty() ? nullptr : places.Entries.back().Entry;
}

void KeepTemplatePlaces(const XNode& templates, std::unique_ptr<MarkupPlaces> places) {
  ThePlaces().TemplateTree = &templates;
  ThePlaces().Templates = std::move(places);
  ThePlaces().TemplateNodes.clear();
}

EntryPlace TemplatePlace(const XNode* node) {
  Places& places = ThePlaces();
  if (places.Templates == nullptr || places.TemplateTree == nullptr)
    return EntryPlace();
  if (places.TemplateNodes.empty())
    ListTemplates(places.TemplateNodes, *places.TemplateTree);
  auto found = places.TemplateNodes.find(node);
  if (found == places.TemplateNodes.end() || found->second >= places.Templates->Nodes.Count())
    return EntryPlace();
  return PlaceIn("template.xml", *places.Templates, found->second);
}

const XNode* PlacedTemplates() {
  return ThePlaces().TemplateTree;
}

void ForgetPlaces() {
  Places& places = ThePlaces();
  places.Files.clear();
  places.Entries.clear();
  places.Next = Handled();
  places.Templates.reset();
  places.TemplateTree = nullptr;
  places.TemplateNodes.clear();
}
