// Transparent huge pages, which Linux gives a range of anonymous memory once advised to.
#include "system/huge_pages.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

void AdviseHugePages(void* start, std::size_t size) noexcept {
  // Inward to whole huge pages: madvise wants a start on a page, and a part of a huge page can
  // never be one.
  auto begin = reinterpret_cast<std::uintptr_t>(start);
  std::uintptr_t first = (begin + HugePageSize - 1) & ~(HugePageSize - 1);
  std::uintptr_t end = (begin + size) & ~(HugePageSize - 1);
  if (start == nullptr || end <= first)
    return;
  // Only advice: a kernel without huge pages says EINVAL, and the memory is as good as before.
  int saved = errno;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  errno = saved;
}
