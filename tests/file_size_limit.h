#pragma once

#include <cstdint>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

// While it lives, a file this process writes may hold at most `bytes` bytes: a write past
// that fails as on a full disk, where the system would otherwise end the program (SIGXFSZ is
// ignored meanwhile). POSIX systems alone: elsewhere, and where the system will not set it,
// Held() is false.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) {
#ifndef _WIN32
    if (getrlimit(RLIMIT_FSIZE, &before_) != 0)
      return;
    rlimit limited = before_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    held_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!held_)
      std::signal(SIGXFSZ, signal_);
#else
    (void)bytes;
#endif
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
#ifndef _WIN32
    if (held_) {
      setrlimit(RLIMIT_FSIZE, &before_);
      std::signal(SIGXFSZ, signal_);
    }
#endif
  }
  bool Held() const { return held_; }

 private:
  bool held_ = false;
#ifndef _WIN32
  rlimit before_{};
  void (*signal_)(int) = SIG_DFL;
#endif
};
