// Programs as POSIX systems run them: fork and exec, the console and standard error each
// through a pipe, kill and waitpid.
#include "watched_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

bool WatchedProgram::Spawn(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder, bool errorsInConsole) {
  int ends[2];
  int errorEnds[2];
  if (pipe(ends) != 0)
    return false;
  if (pipe(errorEnds) != 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  // No end reaches another program started later: its console ends with its own program.
  for (int end : {ends[0], ends[1], errorEnds[0], errorEnds[1]})
    fcntl(end, F_SETFD, FD_CLOEXEC);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const std::string where = folder.string();
  pid_t child = fork();
  if (child < 0) {
    for (int end : {ends[0], ends[1], errorEnds[0], errorEnds[1]})
      close(end);
    return false;
  }
  if (child == 0) {
    // Only calls that are safe after fork, until exec.
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0)
      dup2(nothing, 0);
    dup2(ends[1], 1);
    dup2(errorsInConsole ? ends[1] : errorEnds[1], 2);
    // The test runner may ignore these; the program must start with their defaults.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (chdir(where.c_str()) == 0)
      execv(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  close(errorEnds[1]);
  process_ = child;
  console_ = ends[0];
  errors_ = errorEnds[0];
  return true;
}

void WatchedProgram::ReadOutput(bool errors) {
  int from = static_cast<int>(errors ? errors_ : console_);
  char block[4096];
  for (;;) {
    ssize_t got = read(from, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    Append(errors, block, static_cast<std::size_t>(got));
  }
  Ended(errors);
}

bool WatchedProgram::Signal(int signal) {
  return running_ && kill(static_cast<pid_t>(process_), signal) == 0;
}

bool WatchedProgram::Reap(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t ended = waitpid(static_cast<pid_t>(process_), &status, WNOHANG);
    if (ended == static_cast<pid_t>(process_)) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      return true;
    }
    if (ended < 0 && errno != EINTR)
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void WatchedProgram::Kill() {
  kill(static_cast<pid_t>(process_), SIGKILL);
}

void WatchedProgram::CloseHandles() {
  for (std::intptr_t end : {console_, errors_})
    if (end >= 0)
      close(static_cast<int>(end));
  console_ = -1;
  errors_ = -1;
}
