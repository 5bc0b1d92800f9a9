#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "markup/markup_places.h"
#include "markup/xnode.h"

// Where each entry the walk handles stands in its markup file, for the lines that tell where a
// problem lies. The reader keeps the places of a file's nodes in pre-order beside its tree (see
// markup_places.h); the walk goes down the tree entry by entry, and each sub-entry's place
// follows from its parent's and from its elder sibling's, so a place costs a step of the walk
// and no search. Nothing is kept when the files are read without their places.

// A node's number in its file's pre-order that is not known.
constexpr std::uint32_t NoIndex = UINT32_MAX;

// Where an entry stands: its file, as the markup names it, the size it was read as, and its
// offset there. Unknown when File is empty or Offset is NoOffset.
struct EntryPlace {
  std::string File;
  std::uint64_t Size = 0;
  std::uint64_t Offset = NoOffset;
  // The node's number in the file's pre-order, when known.
  std::uint32_t Index = NoIndex;
};

// The entries of the file `name`, read into the tree `root` with `places` (null when they were
// not kept), are walked for as long as this lives. Instances nest like the walk.
class PlacedFile {
 public:
  PlacedFile(const char* name, XNode* root, const MarkupPlaces* places);
  PlacedFile(const PlacedFile&) = delete;
  PlacedFile& operator=(const PlacedFile&) = delete;
  ~PlacedFile();
};

// The sub-entries of `parent`, walked in order: Next tells the place of each before the walk
// handles it.
class SubEntries {
 public:
  explicit SubEntries(XNode* parent);
  // Sub-entry `index` of the parent is handled next.
  void Next(int index);

 private:
  XNode* Parent;
  // The file of the parent, when its place is known, and the place of the sub-entry told last.
  std::size_t File;
  int Told = -1;
  std::uint32_t Place = 0;
};

// The walk handles `entry` for as long as this lives; it stands where the last SubEntries::Next
// said, when that was about this entry, and at no known place otherwise.
class PlacedEntry {
 public:
  explicit PlacedEntry(XNode* entry);
  PlacedEntry(const PlacedEntry&) = delete;
  PlacedEntry& operator=(const PlacedEntry&) = delete;
  ~PlacedEntry();
};

// The walk handles, for as long as this lives, an entry that stands at `place`, whose tree
// was not read: a `more` at the top of a file that is as the last build read it.
class PlacedAt {
 public:
  explicit PlacedAt(const EntryPlace& place);
  PlacedAt(const PlacedAt&) = delete;
  PlacedAt& operator=(const PlacedAt&) = delete;
  ~PlacedAt();
};

// The entry handled next stands at the root of the file placed last: a tree read alone from
// its file (see PlacedFile), whose places are those of its nodes in that file.
void PlaceNextAtRoot(XNode* entry);

// Where the entry that the last SubEntries::Next or PlaceNextAtRoot told stands; unknown when
// it told none.
EntryPlace NextEntryPlace();

// Where the entry handled last stands, the innermost of those being handled.
EntryPlace CurrentEntryPlace();
// That entry; null when none is being handled.
XNode* CurrentEntry();

// The places of template.xml's nodes (null when they were not kept), kept while `templates`, its
// tree, holds what was read with them.
void KeepTemplatePlaces(const XNode& templates, std::unique_ptr<MarkupPlaces> places);
// The tree of template.xml that KeepTemplatePlaces was given; null before.
const XNode* PlacedTemplates();
// Where `node`, a node of Templates, stands in template.xml.
EntryPlace TemplatePlace(const XNode* node);

// Forgets every place, at the start of a build.
void ForgetPlaces();
