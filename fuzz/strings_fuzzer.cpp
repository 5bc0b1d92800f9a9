// The string routines on arbitrary bytes, each against a plain reference: escaping and escape
// decoding as inverses, escaping in pieces, Compare, Find, removal, FromFragment, widths and
// number checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "strings/chars.h"
#include "strings/str.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "strings fuzzer: " << what << "\n";
    std::abort();
  }
}

// Copies through a C string, so text must hold no NUL if the Str is to have all of it.
Str Make(const std::string& text) {
  Str s;
  s = text.c_str();
  return s;
}

// The reference for RemoveBackSlashes: an escaped n or t becomes a newline or tab, another escaped
// character stands for itself, and a lone backslash at the end is dropped.
std::string Decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the escaped character, so the second of two backslashes is text and starts no
    // escape.
    if (++i == text.size())
      break;
    out += text[i] == 'n' ? '\n' : text[i] == 't' ? '\t' : text[i];
  }
  return out;
}

// Bytes compare as signed and a missing one counts as 0. Byte 0xE9 is -23, so it sorts before "a",
// and "a" followed by 0xE9 sorts before "a" alone.
int SignedCompare(const std::string& a, const std::string& b) {
  for (size_t i = 0;; ++i) {
    signed char x = i < a.size() ? static_cast<signed char>(a[i]) : 0;
    signed char y = i < b.size() ? static_cast<signed char>(b[i]) : 0;
    if (x != y)
      return x < y ? -1 : 1;
    if (x == 0)
      return 0;
  }
}

// Asks for no digit: an empty text, "-" and "." all pass, while "1.2.3" fails on its second point.
bool ReferenceIsFloat(const std::string& text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  int points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '.')
      ++points;
    else if (text[i] < '0' || text[i] > '9')
      return false;
  }
  return points <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3)
    return 0;
  // The first bytes steer the checks; the rest is split into two texts at the first NUL.
  unsigned char at = data[0];
  unsigned char count = data[1];
  char sought = static_cast<char>(data[2]);
  std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::string a = rest.substr(0, rest.find('\0'));
  std::string b = rest.size() > a.size() ? rest.substr(a.size() + 1) : std::string();
  // Both texts end up without a NUL, as the C string calls below need. Bytes after a second NUL
  // are used by the fragment check alone.
  b = b.substr(0, b.find('\0'));

  Str escaped = Make(a);
  escaped.InsertBackSlashes();
  Str back = Make(escaped.Chars);
  back.RemoveBackSlashes();
  Check(back == a.c_str(), "escaping and decoding are not inverses");
  // Escaped piece by piece into a room of 2 to 9 characters, it is the same text.
  std::string pieces;
  char room[9];
  // EscapeInto has to move from onward, or the loop would not end. The room is at least 2 because
  // an escaped character takes two places.
  for (const char *from = a.data(), *end = from + a.size(); from != end;)
    pieces.append(room, EscapeInto(room, count % 8 + 2, from, end));
  Check(pieces == escaped.Chars, "escaping in pieces");
  Check(EscapedLength(a.data(), a.size()) == pieces.size(), "EscapedLength");
  Str decoded = Make(b);
  decoded.RemoveBackSlashes();
  Check(decoded == Decoded(b).c_str(), "escape decoding");

  Str sa = Make(a);
  int order = sa.Compare(b.c_str());
  Check(order == SignedCompare(a, b), "Compare");
  Check(order == -Make(b).Compare(a.c_str()), "Compare is not antisymmetric");
  Check((order == 0) == IsEqual(a.c_str(), b.c_str()), "Compare and IsEqual disagree");

  size_t c = a.find(sought);
  Check(sa.Find(sought) == (sought == '\0' || c == std::string::npos ? -1 : static_cast<int>(c)),
        "Find of a character");
  size_t t = a.find(b);
  // std::string finds an empty text at 0, but Find must answer -1 for it.
  Check(sa.Find(b.c_str()) == (b.empty() || t == std::string::npos ? -1 : static_cast<int>(t)),
        "Find of a text");

  Str removed = Make(a);
  removed -= b.c_str();
  std::string expected = a;
  // Only the first occurrence goes, and removing an empty or absent text changes nothing.
  if (!b.empty() && t != std::string::npos)
    expected.erase(t, b.size());
  Check(removed == expected.c_str(), "removal");

  // A fragment anywhere in the whole input, NUL bytes included.
  size_t index = at % (rest.size() + 1);
  // Adding 1 keeps the divisor above zero and allows an empty fragment at the very end. With 10
  // bytes, at 12 and count 25, index is 1 and length 5.
  size_t length = count % (rest.size() - index + 1);
  Str fragment;
  fragment.FromFragment(rest.data(), static_cast<int>(index), static_cast<int>(length));
  // Compared as C strings, so only up to the fragment's first NUL.
  Check(fragment == std::string(rest, index, length).c_str(), "FromFragment");

  Str sized = Make(a);
  // Width cuts as well as pads: "abcde" becomes "abc" at 3 and "abcde**" at 7.
  sized.Width(count, '*');
  std::string padded = a.substr(0, count);
  padded.resize(count, '*');
  Check(sized == padded.c_str() && sized.Length() == count, "Width");

  Str lower = Make(a);
  lower.ToLower();
  std::string folded = a;
  // Only A to Z change; bytes outside ASCII must stay as they are.
  for (char& ch : folded)
    if (ch >= 'A' && ch <= 'Z')
      ch = static_cast<char>(ch + 32);
  Check(lower == folded.c_str(), "ToLower");

  Check(sa.IsFloat() == ReferenceIsFloat(a), "IsFloat");
  // An empty text and "-" count as integers too.
  Check(sa.IsInt() == (ReferenceIsFloat(a) && a.find('.') == std::string::npos), "IsInt");
  (void)sa.ToInt();
  (void)sa.ToFloat();
  Str word = Make(a);
  word.AddThisBefore(b.c_str());
  Check(word == (b + a).c_str(), "AddThisBefore");
  return 0;
}
