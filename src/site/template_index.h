#pragma once

#include "markup/xnode.h"

// Template lookup by name. Templates does not change once loaded, so a run indexes it once
// and each lookup is then a hash lookup rather than a walk over the template tree.

// Indexes Templates by name, the first node of a name in pre-order winning, as GetNode does.
void IndexTemplates();
// Drops the index, before Templates changes or goes.
void ForgetTemplates();
// The template named `name`, or null; the same node as Templates.GetNode(name).
XNode* FindTemplate(const char* name);
