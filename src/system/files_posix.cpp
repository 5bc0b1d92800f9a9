// Files as POSIX systems tell them: stat and fstat give a file's device and inode, its size
// and its times of last writing and of last status change, to the nanosecond, and lstat
// follows a name to its file a link at a time, so that a link to a file not made yet still
// tells where that file will land. Linux lets a file's owner read it without changing its
// time of last access.
#include "system/access_time.h"
#include "system/file_status.h"
#include "system/file_status_posix.h"
#include "system/name_look.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
// Folders whose names fold case (ext4 and f2fs with casefold) carry this flag; older headers
// lack its name.
#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif
#endif

const bool NamesFoldCaseByDefault = false;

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

void TellFileStatus(const struct stat& info, FileStatus& status) {
  Tell(info, status);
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

namespace {

// Symbolic links followed before a name is taken to loop, as the system itself counts.
constexpr int MaxLinksFollowed = 40;

// The target of the link `name`, as a name from the working folder.
bool FollowLink(std::string& name) {
  char target[4096];
  ssize_t length = readlink(name.c_str(), target, sizeof target);
  if (length < 0 || static_cast<std::size_t>(length) == sizeof target)
    return false;
  std::string followed(target, static_cast<std::size_t>(length));
  if (followed.empty() || followed[0] != '/') {
    std::string::size_type slash = name.rfind('/');
    followed.insert(0, slash == std::string::npos ? std::string() : name.substr(0, slash + 1));
  }
  name = std::move(followed);
  return true;
}

}  // namespace

bool LookAtName(const char* path, NameLook& look) {
  look = NameLook();
  std::string name = path;
  struct stat info;
  for (int followed = 0;; ++followed) {
    if (lstat(name.c_str(), &info) != 0) {
      if (errno != ENOENT && errno != ENOTDIR)
        return false;
      // A link whose target is no name (the system's own links, such as /dev/stdout's) is
      // still followed by the system.
      if (followed > 0 && stat(path, &info) == 0) {
        look.Exists = true;
        Tell(info, look.Status);
      }
      break;
    }
    if (S_ISLNK(info.st_mode) && followed < MaxLinksFollowed && FollowLink(name))
      continue;
    // A link that cannot be followed further: what opening the name would reach, if any.
    if (S_ISLNK(info.st_mode) && stat(path, &info) != 0)
      break;
    look.Exists = true;
    Tell(info, look.Status);
    break;
  }
  if (name != path)
    look.Resolved = std::move(name);
  return true;
}

bool LookAtFolder(const char* folder, FolderLook& look) {
  look = FolderLook();
  const char* name = *folder != '\0' ? folder : ".";
  struct stat info;
  if (stat(name, &info) != 0 || !S_ISDIR(info.st_mode))
    return false;
  look.Identified = true;
  look.Device = static_cast<std::uint64_t>(info.st_dev);
  look.Inode = static_cast<std::uint64_t>(info.st_ino);
#if defined(__linux__)
  int descriptor = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    int flags = 0;
    if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0)
      look.FoldsCase = (flags & FS_CASEFOLD_FL) != 0;
    close(descriptor);
  }
#elif defined(__APPLE__)
  look.FoldsCase = pathconf(name, _PC_CASE_SENSITIVE) == 0;
#endif
  return true;
}

bool ListFolder(const char* folder, std::vector<std::string>& names, std::size_t most) {
  names.clear();
  DIR* listing = opendir(*folder != '\0' ? folder : ".");
  if (listing == nullptr)
    return false;
  bool whole = true;
  errno = 0;
  while (dirent* entry = readdir(listing)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    if (names.size() == most) {
      whole = false;
      break;
    }
    names.emplace_back(name);
  }
  if (errno != 0)
    whole = false;
  closedir(listing);
  return whole;
}
