#pragma once

#include <memory>

#include "markup/xnode.h"

// Page trees (page.xml's and each more file's) that the walk has finished with. Releasing a
// large tree block by block costs a tenth of a run, so a tree is released only when the walk
// goes on to another entry, which may need its memory; one that the run ends with is left to
// the system when the process is about to end, where nothing can see it go.

// Takes a tree that the walk is done with.
void DoneWithTree(std::unique_ptr<XNode> tree);

// Releases the trees done with. The walk calls it before each entry.
void ReleaseDoneTrees();

// Whether the trees still held when the run ends stay for the system to take back at the
// process's end, rather than being released; the program sets it, a caller that goes on
// after the run (a test, a fuzzer) does not.
void LeaveTreesAtExit(bool leave);

// Whether LeaveTreesAtExit asked for it.
bool TreesLeftAtExit();
