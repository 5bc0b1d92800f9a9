#pragma once

#include <cstddef>

// The size of the huge pages that AdviseHugePages asks for: x86-64's, and arm64's with pages of
// 4 KiB. Memory meant for them is best aligned to it.
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// Advises the system that the memory from `start` for `size` bytes, fresh and soon used whole,
// may come in huge pages, so that touching it costs a page fault every 2 MiB rather than every
// 4 KiB. Only the huge pages that lie whole within the range are asked for, and none for a
// range that holds none. The bytes, errno and everything else the program sees stay as they
// are: where the system has no such advice (Windows), or refuses it, nothing happens.
void AdviseHugePages(void* start, std::size_t size) noexcept;
