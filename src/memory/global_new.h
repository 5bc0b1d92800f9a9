#pragma once

#include "memory/block_pool.h"

// The pool that serves the program's operator new and operator delete, for its figures. It
// serves the thread that made the first allocation; other threads are served by the system
// allocator, and the pool's blocks that they release come back to it on that thread.
const BlockPool& GlobalBlockPool();
