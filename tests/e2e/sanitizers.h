#pragma once

// Which sanitizer the tests, and the programs they run, are built with: each changes what a
// test can ask of a program (the memory it may reserve, when a signal reaches its handler).
#if defined(__SANITIZE_THREAD__)
#define UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNDER_THREAD_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(UNDER_THREAD_SANITIZER)
#define UNDER_A_SANITIZER_OF_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_A_SANITIZER_OF_MEMORY 1
#endif
#endif
