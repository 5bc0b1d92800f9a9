#pragma once

#include "identity/content_digest.h"
#include "markup/xnode.h"

// A digest of a node's subtree as the build reads it: its name, its attributes in order, and
// its sub-nodes, each in turn. The words between tags are left out, as no build reads them.
ContentDigest DigestTree(const XNode& node);
