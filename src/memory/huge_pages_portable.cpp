// Where the system offers no advice for fresh memory, memory comes in its ordinary pages.
#include "memory/huge_pages.h"

void AdviseHugePages(void*, std::size_t) noexcept {}
