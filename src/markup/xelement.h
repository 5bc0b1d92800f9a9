#pragma once

#include "strings/str.h"

// One attribute of a node: a name and its value, escapes already resolved.
class XElement {
 public:
  Str Name;
  Str Value;

  XElement() = default;
  // An attribute of the first `nameLength` characters of `name` and the first `valueLength`
  // of `value`, each text's buffer made once, at its size.
  XElement(const char* name, int nameLength, const char* value, int valueLength)
      : Name(name, nameLength), Value(value, valueLength) {}
  XElement(const XElement&) = delete;
  XElement& operator=(const XElement&) = delete;
};
