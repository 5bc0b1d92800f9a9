// Replaces the global allocation functions with one BlockPool: the program makes and releases
// very many small blocks (texts, nodes, attributes, member arrays), which the system allocator
// serves slowly and with more memory.
// The forms with std::align_val_t stay the standard library's: they pair with each other.
//
// The pool takes no lock, so every allocation and release of the program must come from one
// thread: pagebuilder has only the one. A program that starts another thread which allocates
// cannot link this. Debug builds check it (PAGEBUILDER_POOL_CHECKS_THREAD, on without NDEBUG).
#include "memory/global_new.h"

#include <cstdlib>
#include <new>
#include <type_traits>

#ifndef PAGEBUILDER_POOL_CHECKS_THREAD
#ifdef NDEBUG
#define PAGEBUILDER_POOL_CHECKS_THREAD 0
#else
#define PAGEBUILDER_POOL_CHECKS_THREAD 1
#endif
#endif
#if PAGEBUILDER_POOL_CHECKS_THREAD
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#endif

// A sanitizer must see every block and the bounds of each, which the pool would hide from it
// (a write past a block lands in its neighbour unseen). CMake refuses the flags it can see;
// this stops a build whose compiler says that it instruments the program all the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(__SANITIZE_HWADDRESS__)
#error "A sanitizer build needs the system allocator: configure with -DPAGEBUILDER_BLOCK_POOL=OFF"
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(dataflow_sanitizer)
#error "A sanitizer build needs the system allocator: configure with -DPAGEBUILDER_BLOCK_POOL=OFF"
#endif
#endif

namespace {

// Constant-initialised, so that it serves the allocations of static initialisation whatever
// the order of it; trivially destructible, so that it still takes back the blocks that static
// destruction releases.
BlockPool Pool;
static_assert(std::is_trivially_destructible<BlockPool>::value, "the pool outlives main");
static_assert((BlockPool(), true), "the pool is built at compile time");

// Ends the program when a thread other than the first to call the pool calls it; nothing in a
// build without the check.
inline void CheckThread() noexcept {
#if PAGEBUILDER_POOL_CHECKS_THREAD
  static std::atomic<std::thread::id> owner{std::thread::id()};
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id first;
  if (owner.compare_exchange_strong(first, self) || first == self)
    return;
  // Nothing here may allocate: the pool is the allocator.
  std::fputs("The block pool serves one thread, and a second thread called it\n", stderr);
  std::abort();
#endif
}

// After the pool found no memory: the system allocator may still serve a small request when
// no chunk can be had (a chunk is megabytes, and the first is taken while static objects are
// made, before main), then the new-handler may free some, else the request fails. A block the
// system allocator gave goes back to it, as any that is not the pool's.
void* RetryOrThrow(std::size_t size) {
  if (void* block = std::malloc(size != 0 ? size : 1))
    return block;
  for (;;) {
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
    if (void* block = Pool.Allocate(size))
      return block;
  }
}

void* AllocateOrThrow(std::size_t size) {
  CheckThread();
  if (void* block = Pool.Allocate(size))
    return block;
  return RetryOrThrow(size);
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return AllocateOrThrow(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Release(void* block) noexcept {
  CheckThread();
  Pool.Release(block);
}

}  // namespace

const BlockPool& GlobalBlockPool() {
  return Pool;
}

void* operator new(std::size_t size) {
  return AllocateOrThrow(size);
}

void* operator new[](std::size_t size) {
  return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}

void operator delete(void* block) noexcept {
  Release(block);
}

void operator delete[](void* block) noexcept {
  Release(block);
}

// The size is not needed: a block's page tells its class.
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
