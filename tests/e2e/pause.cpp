#include "pause.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "generated_site.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace fs = std::filesystem;

bool ReadPause(const fs::path& file, Pause& pause, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    std::istringstream words(line);
    std::string verb;
    std::string path;
    words >> verb >> path;
    bool first = pause.Kind.empty();
    if (path.empty() || (first && verb != "pipe" && verb != "open") ||
        (!first && verb != "rewrite" && verb != "cut")) {
      error = first ? "during: the first line is no pause: " + line
                    : "during: no change in: " + line;
      return false;
    }
    if (first) {
      pause.Kind = verb;
      pause.Path = path;
    } else {
      pause.Changes.push_back(line);
    }
  }
  if (pause.Kind.empty()) {
    error = "during: no pause";
    return false;
  }
  return true;
}

#ifdef _WIN32

bool HoldPause(Pause&, const fs::path&, std::string& error, bool& unsupported) {
  error = "a pause needs a POSIX system";
  unsupported = true;
  return false;
}

bool RunPause(Pause&, const fs::path&, const std::atomic<bool>&, std::string& error) {
  error = "a pause needs a POSIX system";
  return false;
}

#else

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a slow machine to reach the pause, or to write its page on; far short of
// the test's time limit.
const Clock::duration PauseTimeout = std::chrono::seconds(60);

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The lease's holder is told of an opening that breaks it by SIGIO, which would end the
// runner. Caught rather than ignored, so that the run, which exec resets to the usual
// disposition, is not left ignoring it.
void LeaseBroken(int) {}

// Whether the run has reached the pause: the pipe holds the first bytes of its page, or an
// opening of the file waits for the lease to be given up.
bool AtPause(const Pause& pause) {
  if (pause.Kind == "open") {
#ifdef F_GETLEASE
    // A lease being broken tells what it must give way to (a read lease, for a reader).
    int lease = fcntl(pause.Descriptor, F_GETLEASE);
    return lease >= 0 && lease != F_WRLCK;
#else
    return false;
#endif
  }
  pollfd ready{pause.Descriptor, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

// Waits till the run reaches the pause; false when it ends first, or takes too long.
bool WaitForPause(const Pause& pause, const std::atomic<bool>& ended, std::string& error) {
  Clock::time_point deadline = Clock::now() + PauseTimeout;
  for (;;) {
    // Looked at before the pause, so that a run that reached it and then ended is not
    // missed.
    bool endedBefore = ended;
    if (AtPause(pause))
      return true;
    if (endedBefore) {
      error = "the run ended without reaching the pause at " + pause.Path.generic_string();
      return false;
    }
    if (Clock::now() > deadline) {
      error = "the run did not reach the pause at " + pause.Path.generic_string() +
              " within a minute";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The time the file open at `descriptor` was last written.
bool WriteTime(int descriptor, timespec& time) {
  struct stat info;
  if (fstat(descriptor, &info) != 0)
    return false;
#if defined(__APPLE__)
  time = info.st_mtimespec;
#else
  time = info.st_mtim;
#endif
  return true;
}

// Makes the change of one line of the `during` file.
bool MakeChange(const Pause& pause, const fs::path& site, const std::string& line,
                std::string& error) {
  std::istringstream words(line);
  std::string verb;
  std::string path;
  words >> verb >> path;
  // The leased file is changed through the lease's own descriptor: another opening of it,
  // even by the runner, would wait for the lease too.
  bool leased = pause.Kind == "open" && fs::path(path) == pause.Path;
  int descriptor = leased ? pause.Descriptor : open((site / path).c_str(), O_WRONLY);
  if (descriptor < 0) {
    error = Reason("during: cannot open " + path);
    return false;
  }
  bool made = false;
  if (verb == "rewrite") {
    std::string text;
    std::getline(words, text);
    if (!text.empty() && text[0] == ' ')
      text.erase(0, 1);
    timespec written;
    made = WriteTime(descriptor, written) &&
           pwrite(descriptor, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
           ftruncate(descriptor, static_cast<off_t>(text.size())) == 0;
    const timespec times[2] = {{0, UTIME_OMIT}, written};
    made = made && futimens(descriptor, times) == 0;
  } else {
    long long bytes = -1;
    words >> bytes;
    made = bytes >= 0 && ftruncate(descriptor, static_cast<off_t>(bytes)) == 0;
  }
  if (!made)
    error = Reason("during: cannot make the change: " + line);
  if (!leased)
    close(descriptor);
  return made;
}

// Reads the pipe to its end, which comes when the run closes it, into the pause's size and
// digest; false when the run stops writing for too long.
bool ReadPipe(Pause& pause, std::string& error) {
  pause.WrittenSize = 0;
  pause.WrittenDigest = EmptyDigest;
  static char block[1 << 16];
  Clock::time_point deadline = Clock::now() + PauseTimeout;
  for (;;) {
    pollfd ready{pause.Descriptor, POLLIN, 0};
    if (poll(&ready, 1, 100) < 0 && errno != EINTR) {
      error = Reason("cannot wait on " + pause.Path.generic_string());
      return false;
    }
    ssize_t got = read(pause.Descriptor, block, sizeof block);
    if (got == 0)
      return true;
    if (got > 0) {
      pause.WrittenDigest = Fnv1aDigest(pause.WrittenDigest, block, static_cast<std::size_t>(got));
      pause.WrittenSize += static_cast<std::uintmax_t>(got);
      deadline = Clock::now() + PauseTimeout;
    } else if (errno != EAGAIN && errno != EINTR) {
      error = Reason("cannot read " + pause.Path.generic_string());
      return false;
    } else if (Clock::now() > deadline) {
      error = "the run wrote nothing into " + pause.Path.generic_string() + " for a minute";
      return false;
    }
  }
}

// Gives up what the pause held; a pipe the run never opened goes too.
void Release(Pause& pause, const fs::path& site, bool reached) {
  if (pause.Descriptor < 0)
    return;
#ifdef F_SETLEASE
  if (pause.Kind == "open")
    fcntl(pause.Descriptor, F_SETLEASE, F_UNLCK);
#endif
  if (pause.Kind == "pipe" && !reached)
    unlink((site / pause.Path).c_str());
  close(pause.Descriptor);
  pause.Descriptor = -1;
}

}  // namespace

bool HoldPause(Pause& pause, const fs::path& site, std::string& error, bool& unsupported) {
  unsupported = false;
  fs::path path = site / pause.Path;
  if (pause.Kind == "pipe") {
    // Opening to read without waiting for a writer; the run's opening to write then goes
    // straight on.
    pause.Descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (pause.Descriptor < 0)
      error = Reason("during: cannot open " + pause.Path.generic_string());
    return pause.Descriptor >= 0;
  }
#ifdef F_SETLEASE
  struct sigaction caught {};
  caught.sa_handler = LeaseBroken;
  sigemptyset(&caught.sa_mask);
  caught.sa_flags = SA_RESTART;
  sigaction(SIGIO, &caught, nullptr);
  // A write lease is taken on a file open for writing, and breaks at any other opening.
  pause.Descriptor = open(path.c_str(), O_RDWR);
  if (pause.Descriptor < 0) {
    error = Reason("during: cannot open " + pause.Path.generic_string());
    return false;
  }
  if (fcntl(pause.Descriptor, F_SETLEASE, F_WRLCK) == 0)
    return true;
  error = Reason("no lease can be taken on " + pause.Path.generic_string() + " here");
  close(pause.Descriptor);
  pause.Descriptor = -1;
#else
  error = "this system has no leases on files";
#endif
  unsupported = true;
  return false;
}

bool RunPause(Pause& pause, const fs::path& site, const std::atomic<bool>& ended,
              std::string& error) {
  if (!WaitForPause(pause, ended, error)) {
    Release(pause, site, false);
    return false;
  }
  bool changed = true;
  for (const std::string& line : pause.Changes)
    changed = changed && MakeChange(pause, site, line, error);
  bool read = pause.Kind != "pipe" || ReadPipe(pause, error);
  Release(pause, site, true);
  return changed && read;
}

#endif
