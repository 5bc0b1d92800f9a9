#pragma once

// One level more of a depth that the walk bounds (expansions, more files), counted for as
// long as it lives.
class Deeper {
 public:
  explicit Deeper(int& depth) : Depth(depth) { ++Depth; }
  ~Deeper() { --Depth; }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;

 private:
  int& Depth;
};
