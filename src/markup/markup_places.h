#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where the nodes of a tree read from markup begin, kept beside the tree rather than in it: a
// node is a block of the pool's 48-byte class, and a field more would move every node up a
// class. The reader fills it only when asked, for a build that tells where its problems stand.

// An offset that 32 bits cannot count: the node's place is not known.
constexpr std::uint32_t NoOffset = UINT32_MAX;

// Where one node begins, and where its subtree ends in the list.
struct NodePlace {
  // The offset of the node's "<" in its text; NoOffset past what 32 bits count.
  std::uint32_t Offset = 0;
  // The index in the list just past the node's subtree: that of its next sibling, when it
  // has one.
  std::uint32_t End = 0;
};

// The places of a tree's nodes, in pieces of a fixed size: growing never copies them, and no
// more than a piece is taken ahead of what is used, so that they cost the memory they hold.
class NodePlaceList {
 public:
  // Places a piece holds: 32 KiB of them.
  static constexpr std::size_t PieceCount = 4096;

  // How many places it holds.
  std::size_t Count() const { return Held; }
  // Appends a place and gives its index.
  std::size_t Add(const NodePlace& place) {
    if (Held % PieceCount == 0) {
      Pieces.emplace_back(new NodePlace[PieceCount]);
      Newest = Pieces.back().get();
    }
    Newest[Held % PieceCount] = place;
    return Held++;
  }
  // The place at `index`, below Count().
  NodePlace& operator[](std::size_t index) { return Pieces[index / PieceCount][index % PieceCount]; }
  const NodePlace& operator[](std::size_t index) const {
    return Pieces[index / PieceCount][index % PieceCount];
  }
  // The bytes its pieces take.
  std::size_t Bytes() const { return Pieces.size() * PieceCount * sizeof(NodePlace); }

 private:
  std::vector<std::unique_ptr<NodePlace[]>> Pieces;
  // The last of the pieces, which places are added to.
  NodePlace* Newest = nullptr;
  std::size_t Held = 0;
};

// A place in the text, by line (counted from 1, a line feed ending a line, so that CR LF is
// one line end) and column (in bytes, from 1), with the name of what stands there.
struct TextPlace {
  bool Known = false;
  long long Line = 0;
  long long Column = 0;
  // The name of the node, or the name a closing tag gives, cut to MaxToldNameLength bytes.
  std::string Name;
};

// The places of a tree's nodes, and what the reader saw that tells where a fault lies.
struct MarkupPlaces {
  // Every node read into the tree, in pre-order: the root first, then each node before its
  // sub-nodes, in the order of their start tags. A subtree read past, too deep, has none.
  NodePlaceList Nodes;
  // The size of the text read.
  std::uint64_t Size = 0;

  // Found only when the text ends early or goes on after its root, where they are told.
  // The node left open that most likely lacks its closing tag: the one that the first closing
  // tag naming another node closed, or else the innermost node open at the end.
  TextPlace Unclosed;
  // Whether reading stopped inside that node's start tag (a quote never closed, say).
  bool UnclosedInStartTag = false;
  // The first closing tag that names another node than the one it closes, and that node.
  TextPlace Stray;
  TextPlace StrayCloses;
  // The closing tag that closed the root.
  TextPlace RootClose;
};
