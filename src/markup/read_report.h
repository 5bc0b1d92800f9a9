#pragma once

#include <cstddef>
#include <string>

// What kept the reader from reading a whole, well-formed node.
enum class ReadProblem {
  None,
  // The text ended (at its terminating null) inside a node.
  EndsEarly,
  // A file held a NUL byte before its end, inside a node; reading stopped there.
  NulByte,
  // Nodes were nested deeper than MaxNestingDepth; the deeper subtree was left out.
  TooDeep,
};

// A slip that people often make in this markup. The reader reads it as the markup says, which
// is seldom what was meant, so it is noted for the user to hear of.
enum class ReadSlip {
  None,
  // The text does not begin with a node, so nothing in it is read; `Begins` says what it
  // begins with.
  NoNode,
  // A node's name begins with "?" or "!", as a declaration or a comment would elsewhere;
  // such a node is read as any other. `Mark` holds that first character.
  MarkedName,
  // A node's name ends in "/", as in <a/>, which does not end the node: the name is "a/" and
  // the node's content runs on to the next closing tag. `Name` holds the name before the "/".
  NameEndsInSlash,
  // An attribute name holds white space or ">": it ran on to an "=" further on, as after
  // a name with no value or with blanks before its "=".
  BlankInAttributeName,
  // A word of text between tags, or a "<" followed by white space there, where no node can
  // begin: it is kept as the node's words, which the build never uses.
  TextBetweenTags,
  // Something other than white space follows the node, which is never read: in a file, a
  // NUL byte too, where the reader's text ends.
  MoreAfterRoot,
};

// What a text begins with when it does not begin with a node.
enum class TextStart {
  Node,
  // Nothing: the text is empty.
  Empty,
  // A NUL byte, as the first byte of a file.
  NulByte,
  // A byte-order mark (UTF-8, or either form of UTF-16).
  ByteOrderMark,
  // A blank, a tab or a line end.
  WhiteSpace,
  // "<" followed by white space, where no node can begin.
  LessThanAndWhiteSpace,
  // Any other text.
  Text,
};

// Where and why the reader stopped short, where it first cut a text too long to keep, and
// the first slip in the text. Positions are wide, as a file may be larger than an int can
// count; lines are counted only when there is something to tell.
struct ReadReport {
  ReadProblem Problem = ReadProblem::None;
  // Index into the text where reading stopped (or where the left-out subtree began).
  long long Offset = 0;
  // Line of that index, counting from 1, and its column, in bytes from 1.
  long long Line = 0;
  long long Column = 0;

  // Whether a name, a value or a node's words were longer than MaxTextLength and cut to it.
  bool Cut = false;
  // Index and line where the first such text began.
  long long CutOffset = 0;
  long long CutLine = 0;
  long long CutColumn = 0;

  // The first slip in the text, only the first being told.
  ReadSlip Slip = ReadSlip::None;
  // Index and line where it begins: the start of the text, the "<" of the node, the first
  // character of the attribute name or of the word, or the first character after the node
  // that is not white space.
  long long SlipOffset = 0;
  long long SlipLine = 0;
  long long SlipColumn = 0;
  // For NoNode, what the text begins with; Node otherwise.
  TextStart Begins = TextStart::Node;
  // For MarkedName, the "?" or "!" after the "<"; a NUL character otherwise.
  char Mark = '\0';
  // For NameEndsInSlash, the node's name without its last "/", cut to MaxToldNameLength
  // bytes with "..." after it when it is longer; empty otherwise.
  std::string Name;
};

// A name told in a report is cut to this many bytes: a name may be as long as its file, and a
// line on the console should stay a line.
constexpr std::size_t MaxToldNameLength = 64;

// Nesting deeper than this is read past and dropped. It is far beyond any real document
// but keeps the depth of every tree the reader builds, and of each walk over it, well
// within a 1 MiB stack.
constexpr int MaxNestingDepth = 1000;
