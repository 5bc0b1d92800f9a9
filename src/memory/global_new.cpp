// Replaces the global allocation functions with one BlockPool: the program makes and releases
// very many small blocks (texts, nodes, attributes, member arrays), which the system allocator
// serves slowly and with more memory.
// The forms with std::align_val_t stay the standard library's: they pair with each other.
//
// The pool takes no lock: it serves one thread, the first to call it (the one that makes the
// static objects and runs main). Any other thread (one that writes pages) is served by the
// system allocator, and what it releases goes back to the thread that owns it through a
// queue: a block the pool gave, released on another thread, returns to the pool at the owner's
// next release.
#include "memory/global_new.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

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

// Kept out of line, so that the requests and releases of the pool's own thread stay short.
#if defined(__GNUC__) || defined(__clang__)
#define POOL_OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define POOL_OUT_OF_LINE __declspec(noinline)
#else
#define POOL_OUT_OF_LINE
#endif

namespace {

// Constant-initialised, so that it serves the allocations of static initialisation whatever
// the order of it; trivially destructible, so that it still takes back the blocks that static
// destruction releases.
BlockPool Pool;
static_assert(std::is_trivially_destructible<BlockPool>::value, "the pool outlives main");
static_assert((BlockPool(), true), "the pool is built at compile time");

// Whether the calling thread is the pool's: the first to ask is.
std::atomic<bool> OwnerTaken{false};
thread_local signed char Role = 0;  // 1 for the pool's thread, -1 for any other, 0 not asked

inline bool IsPoolsThread() noexcept {
  // Only the first thread finds the pool not taken yet.
  if (Role == 0)
    Role = OwnerTaken.exchange(true) ? -1 : 1;
  return Role > 0;
}

// Blocks released by other threads, each holding the address of the next, for the pool's
// thread to take back.
std::atomic<void*> HandedBack{nullptr};

void HandBack(void* block) noexcept {
  void* next = HandedBack.load(std::memory_order_relaxed);
  do {
    std::memcpy(block, &next, sizeof next);
  } while (!HandedBack.compare_exchange_weak(next, block, std::memory_order_release,
                                             std::memory_order_relaxed));
}

// On the pool's thread: the blocks other threads released, back where they came from.
POOL_OUT_OF_LINE void TakeAllBack() noexcept {
  void* block = HandedBack.exchange(nullptr, std::memory_order_acquire);
  while (block != nullptr) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    Pool.Release(block);
    block = next;
  }
}

inline void TakeBack() noexcept {
  if (HandedBack.load(std::memory_order_relaxed) != nullptr)
    TakeAllBack();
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

// Another thread's request, the first request of all, or one the pool cannot serve.
POOL_OUT_OF_LINE void* AllocateSlowly(std::size_t size) {
  if (!IsPoolsThread()) {
    // The new-handler belongs to the pool's thread too: another thread only asks once.
    if (void* block = std::malloc(size != 0 ? size : 1))
      return block;
    throw std::bad_alloc();
  }
  if (void* block = Pool.Allocate(size))
    return block;
  return RetryOrThrow(size);
}

// The pool's own thread, as nearly every request comes, asks the pool and nothing else.
inline void* AllocateOrThrow(std::size_t size) {
  if (Role > 0)
    if (void* block = Pool.Allocate(size))
      return block;
  return AllocateSlowly(size);
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return AllocateOrThrow(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Another thread's release, the first of all, or one after others handed blocks back.
POOL_OUT_OF_LINE void ReleaseSlowly(void* block) noexcept {
  if (!IsPoolsThread()) {
    if (block != nullptr)
      HandBack(block);
    return;
  }
  TakeBack();
  Pool.Release(block);
}

inline void Release(void* block) noexcept {
  if (Role > 0 && HandedBack.load(std::memory_order_relaxed) == nullptr) {
    Pool.Release(block);
    return;
  }
  ReleaseSlowly(block);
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
