// Runs a command and prints its wall seconds, user and system CPU seconds and peak resident
// memory, then its exit status, on one line of standard error once the command has ended. User
// and system time stand apart because they tell whether the program or the kernel (creating and
// writing the files) holds a run. A process this small starts the command, so the peak is the
// command's own. POSIX only, like the benchmark.
//
// usage: measure COMMAND [ARGUMENT...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure COMMAND [ARGUMENT...]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
  double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::fprintf(stderr, "measure %.6f %.6f %.6f %ld %d\n", wall.count(), user, system,
               usage.ru_maxrss, code);
  return code;
}
