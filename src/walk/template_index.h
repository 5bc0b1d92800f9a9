#pragma once

#include <cstddef>
#include <vector>

#include "identity/content_digest.h"
#include "markup/xnode.h"

// Template lookup by name, and what each template's directives do. Templates does not change
// once loaded, so a run indexes it once: each lookup is then a hash lookup rather than a walk
// over the template tree, and each template node's directives are worked out once, the first
// time it is expanded, rather than each time.

struct Layout;

// What a directive does.
enum class DirectiveKind { Raw, Paste, If, DoSubs, Date };

// One directive of a template, in document order; sub-nodes of other names, and those that
// could do nothing (a raw, paste or if without its value), are left out.
struct Directive {
  DirectiveKind Kind;
  // The directive's value: the text of a raw, the attribute of a paste or an if.
  const char* Value;
  // Its length, for a raw.
  std::size_t Length;
  // The if node itself, whose sub-nodes are its block.
  XNode* Block;
  // The directive's node, for telling where it stands.
  const XNode* Node;
};

// The directives of one template node, or of one if block.
struct Layout {
  std::vector<Directive> Directives;
};

// Indexes Templates by name, the first node of a name in pre-order winning, as GetNode does.
void IndexTemplates();
// Drops the index and the layouts, before Templates changes or goes.
void ForgetTemplates();
// The template named `name`, or null; the same node as Templates.GetNode(name). Inside a unit
// of the record being made, the unit rests on the lookup.
XNode* FindTemplate(const char* name);
// Whether a template is named `name`, and the digest of its subtree into `tree` when one is.
bool TemplateNow(const char* name, ContentDigest& tree);
// The directives of `templateNode`, a node of Templates, worked out on first use and kept
// until ForgetTemplates.
const Layout& LayoutOf(XNode* templateNode);
