#pragma once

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

// Where and why the reader stopped short, and where it first cut a text too long to keep.
// Positions are wide, as a file may be larger than an int can count; lines are counted only
// when there is something to tell.
struct ReadReport {
  ReadProblem Problem = ReadProblem::None;
  // Index into the text where reading stopped (or where the left-out subtree began).
  long long Offset = 0;
  // Line of that index, counting from 1.
  long long Line = 0;

  // Whether a name, a value or a node's words were longer than MaxTextLength and cut to it.
  bool Cut = false;
  // Index and line where the first such text began.
  long long CutOffset = 0;
  long long CutLine = 0;
};

// Nesting deeper than this is read past and dropped. It is far beyond any real document
// but keeps the depth of every tree the reader builds, and of each walk over it, well
// within a 1 MiB stack.
constexpr int MaxNestingDepth = 1000;
