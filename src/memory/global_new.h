#pragma once

#include "memory/block_pool.h"

// The pool that serves the program's operator new and operator delete, for its figures.
const BlockPool& GlobalBlockPool();
