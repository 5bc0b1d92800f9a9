#include "walk/done_trees.h"

#include <utility>
#include <vector>

namespace {

struct DoneTrees {
  std::vector<std::unique_ptr<XNode>> Trees;
  bool LeaveAtExit = false;
};

// Held here for as long as the run goes on; what is left at the process's end stays reachable.
DoneTrees& Done() {
  static DoneTrees* done = new DoneTrees();
  return *done;
}

}  // namespace

void DoneWithTree(std::unique_ptr<XNode> tree) {
  Done().Trees.push_back(std::move(tree));
}

void ReleaseDoneTrees() {
  std::vector<std::unique_ptr<XNode>>& trees = Done().Trees;
  if (!trees.empty())
    trees.clear();
}

void LeaveTreesAtExit(bool leave) {
  Done().LeaveAtExit = leave;
}

bool TreesLeftAtExit() {
  return Done().LeaveAtExit;
}
