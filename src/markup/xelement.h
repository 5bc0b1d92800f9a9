#pragma once

#include "strings/str.h"

// One attribute of a node: a name and its value, escapes already resolved.
class XElement {
 public:
  Str Name;
  Str Value;

  XElement() = default;
  XElement(const XElement&) = delete;
  XElement& operator=(const XElement&) = delete;
};
