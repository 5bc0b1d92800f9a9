#pragma once

// POSIX systems alone make named pipes.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

// A named pipe as a page's file: opening it waits for a reader, and writing into it waits
// once the pipe is full. Read by a test, it tells when the build is in that page.
class Fifo {
 public:
  explicit Fifo(const std::filesystem::path& path) : path_(path) {
    created_ = mkfifo(path.c_str(), 0666) == 0;
  }
  ~Fifo() { Close(); }
  bool Created() const { return created_; }

  // Opens the reading end, which takes no writer.
  bool Open() {
    descriptor_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return descriptor_ >= 0;
  }

  // Waits up to `timeout` for the writer to have written something.
  bool AwaitBytes(std::chrono::milliseconds timeout) {
    pollfd wait = {descriptor_, POLLIN, 0};
    return poll(&wait, 1, static_cast<int>(timeout.count())) == 1 && (wait.revents & POLLIN) != 0;
  }

  // Reads until the writer closes its end, up to `timeout` in all; the bytes, and whether it
  // closed. Linux tells a reader that the writer left only once one came.
  bool ReadToEnd(std::chrono::milliseconds timeout, std::string& bytes) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return false;
      pollfd wait = {descriptor_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
        continue;
      char block[65536];
      ssize_t got = read(descriptor_, block, sizeof block);
      if (got > 0)
        bytes.append(block, static_cast<std::size_t>(got));
      else if (got == 0 || (wait.revents & POLLHUP) != 0)
        return true;
    }
  }

  // Opens, reads to the end and closes: one build's page.
  bool ReadPage(std::chrono::milliseconds timeout, std::string& bytes) {
    bool read = Open() && ReadToEnd(timeout, bytes);
    Close();
    return read;
  }

  void Close() {
    if (descriptor_ >= 0)
      close(descriptor_);
    descriptor_ = -1;
  }

 private:
  std::filesystem::path path_;
  bool created_ = false;
  int descriptor_ = -1;
};
#endif
