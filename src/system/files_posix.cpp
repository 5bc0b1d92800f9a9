// Files as POSIX systems tell them: stat and fstat give a file's device and inode, its size
// and its times of last writing and of last status change, to the nanosecond. Linux lets a
// file's owner read it without changing its time of last access.
#include "system/access_time.h"
#include "system/file_key.h"
#include "system/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const bool FileKeysJoinHardLinks = true;

namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void Tell(const struct stat& info, FileStatus& status) {
  status.Regular = S_ISREG(info.st_mode);
  status.Identified = true;
  status.Device = static_cast<std::uint64_t>(info.st_dev);
  status.Inode = static_cast<std::uint64_t>(info.st_ino);
  status.Size = static_cast<std::uint64_t>(info.st_size);
#if defined(__APPLE__)
  status.ModifiedNs = Nanoseconds(info.st_mtimespec);
  status.ChangedNs = Nanoseconds(info.st_ctimespec);
#else
  status.ModifiedNs = Nanoseconds(info.st_mtim);
  status.ChangedNs = Nanoseconds(info.st_ctim);
#endif
}

}  // namespace

std::string FileKey(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0)
    return std::string();
  std::string key(sizeof info.st_dev + sizeof info.st_ino, '\0');
  std::memcpy(&key[0], &info.st_dev, sizeof info.st_dev);
  std::memcpy(&key[sizeof info.st_dev], &info.st_ino, sizeof info.st_ino);
  return key;
}

bool LookAtFile(const char* path, FileStatus& status) {
  struct stat info;
  if (stat(path, &info) != 0)
    return false;
  Tell(info, status);
  return true;
}

bool LookAtOpenFile(std::FILE* stream, FileStatus& status) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0)
    return false;
  Tell(info, status);
  return true;
}

std::int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

std::FILE* OpenLeavingAccessTime(const char* path) {
#ifdef O_NOATIME
  int descriptor = open(path, O_RDONLY | O_NOATIME);
  // Only the file's owner may ask it; anyone else reads it as usual.
  if (descriptor < 0 && errno == EPERM)
    descriptor = open(path, O_RDONLY);
  if (descriptor < 0)
    return nullptr;
  std::FILE* stream = fdopen(descriptor, "rb");
  if (stream == nullptr)
    close(descriptor);
  return stream;
#else
  return std::fopen(path, "rb");
#endif
}
