// Where the system offers no advice for fresh memory, memory comes in its ordinary pages.
#include "system/huge_pages.h"

void AdviseHugePages(void*, std::size_t) noexcept {}
