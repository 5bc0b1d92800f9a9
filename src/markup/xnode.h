#pragma once

#include <cstddef>
#include <iosfwd>

#include "markup/markup_places.h"
#include "markup/read_report.h"
#include "markup/sarray.h"
#include "markup/xelement.h"
#include "strings/str.h"

// One node of a markup tree; it owns its attributes and its whole subtree.
class XNode {
 public:
  // The tag name.
  Str Name;
  // The node's words in document order, joined by single blanks.
  Str Text;
  // The attributes in document order; a name may repeat.
  SArray<XElement> Elements;
  // The child nodes in document order.
  SArray<XNode> SubNodes;

  XNode() = default;
  // A node named by the first `nameLength` characters of `name`, with no text and no
  // sub-nodes, and `elementCount` attributes, the one at each index given by
  // `makeElement(index)`, allocated with new: every buffer made once, at its size. Should
  // making one fail, what was made is destroyed and the failure goes on.
  template <typename MakeElement>
  XNode(const char* name, int nameLength, int elementCount, MakeElement makeElement)
      : Name(name, nameLength), Elements(elementCount, makeElement) {}
  XNode(const XNode&) = delete;
  XNode& operator=(const XNode&) = delete;

  // Appends a new empty child node.
  XNode* AddSubNode();
  // Appends a new child node named `name`.
  XNode* AddSubNode(const char* name);
  // Appends a new empty attribute.
  XElement* AddElement();
  // Appends an attribute; an existing one of that name is not looked for.
  XElement* AddElement(const char* name, const char* value);

  // The first attribute named `name`, or null.
  XElement* GetElement(const char* name);
  // The value of the first attribute named `name`, or null.
  Str* operator>>(const char* name);

  // The first node named `name` in this subtree in pre-order, this node first; or null.
  XNode* GetNode(const char* name);
  // The next node named `name` after `after` in pre-order (the first when `after` is
  // null); null after the last one, or when `after` is not in this tree.
  XNode* GetNextNode(const char* name, XNode* after);
  // The recursive step of GetNextNode: a following match, `after` itself when `after` is
  // in this subtree but no match follows it here, or null when `after` is not here.
  XNode* _GetNextNode(const char* name, XNode* after);

  // Appends an attribute whose value is the number as "%d" formats it.
  XElement* AddElement(const char* name, int value);
  // Appends an attribute whose value is the number as "%g" formats it.
  XElement* AddElement(const char* name, double value);
  // Makes this node a document root: named xml, with exactly the attributes version="1.0"
  // and standalone="yes"; its text and sub-nodes stay.
  void MakeRoot();

  // Writes this node and its subtree as markup, indented by `depth` tabs and one more per
  // level; every line end flushes the stream.
  void TextOutput(std::ostream& out, int depth);
  // Writes this tree as markup into the file at `path`, created or emptied, as text.
  // 1 when the file opened, 0 when it could not; nothing is reported.
  int SaveToFile(const char* path);

  // Reads the node that begins at `start` into this node and returns the index just past
  // it, or `start` when no node begins there. Text that ends early keeps what was read.
  int LoadFromText(const char* text, int start);
  // The same, telling in `report` where and why reading stopped short, and the first slip
  // in the text from `start` on, read as a document of one node.
  int LoadFromText(const char* text, int start, ReadReport& report);
  // The same, noting in `places`, when it is not null, where each node begins and where the
  // faults told lie.
  int LoadFromText(const char* text, int start, ReadReport& report, MarkupPlaces* places);
  // Reads the whole file at `path` as markup; false, leaving the node as it is, when it
  // cannot be read whole: missing, unreadable, a folder, a pipe, a device that does not end
  // where a seek to its end lands, or a read that fails partway. Never creates the file.
  bool LoadFromFile(const char* path);
  // The same, telling in `report` where and why reading stopped short, and the first slip
  // in the file.
  bool LoadFromFile(const char* path, ReadReport& report);
  // The same, noting in `places`, when it is not null, where each node begins and where the
  // faults told lie.
  bool LoadFromFile(const char* path, ReadReport& report, MarkupPlaces* places);
  // The same for a file's bytes read already, `size` of them followed by a NUL byte, as
  // ReadFileBytes reads them: a whole file, or the bytes of one node cut from it.
  void LoadFromBytes(const char* bytes, std::size_t size, ReadReport& report, MarkupPlaces* places);
};
