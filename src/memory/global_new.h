#pragma once

#include "memory/block_pool.h"

// The pool that serves the program's operator new and operator delete, for its figures. It
// serves one thread only: every allocation and release must come from the thread that made the
// first (debug builds end the program otherwise).
const BlockPool& GlobalBlockPool();
