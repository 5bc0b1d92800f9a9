// Files removed as POSIX systems let them be: looked at with lstat, then opened with
// O_NOFOLLOW, so that a symbolic link is refused rather than followed, and non-blocking, so
// that a pipe put in the file's place since the look cannot hold the open up; then removed by
// name only while lstat finds there the very file opened, by device and inode.
#include "system/file_removal.h"

#include "system/file_status_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int DescriptorOf(const RemovableFile& file) {
  return static_cast<int>(file.Handle);
}

}  // namespace

RemovableOpen OpenRemovable(const char* path, RemovableFile& file) {
  file = RemovableFile();
  // Looked at first, so that no device is ever opened: opening some does something.
  struct stat named;
  if (lstat(path, &named) != 0)
    return errno == ENOENT || errno == ENOTDIR ? RemovableOpen::Missing : RemovableOpen::Failed;
  if (!S_ISREG(named.st_mode))
    return RemovableOpen::NotPlain;
  int descriptor;
  do {
    descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    if (errno == ENOENT)
      return RemovableOpen::Missing;
    // Put in the file's place since the look: a link (ELOOP, or EMLINK or EFTYPE on the BSDs).
    if (lstat(path, &named) == 0 && !S_ISREG(named.st_mode))
      return RemovableOpen::NotPlain;
    return RemovableOpen::Failed;
  }
  struct stat opened;
  if (fstat(descriptor, &opened) != 0) {
    close(descriptor);
    return RemovableOpen::Failed;
  }
  // Another file put in the place of the one looked at is no plain file of this look.
  if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino) {
    close(descriptor);
    return RemovableOpen::NotPlain;
  }
  file.Handle = descriptor;
  file.Size = static_cast<std::uint64_t>(opened.st_size);
  TellFileStatus(opened, file.Status);
  return RemovableOpen::Opened;
}

long long ReadRemovable(RemovableFile& file, char* bytes, std::size_t length) {
  for (;;) {
    ssize_t got = read(DescriptorOf(file), bytes, length);
    if (got < 0 && errno == EINTR)
      continue;
    return got < 0 ? -1 : static_cast<long long>(got);
  }
}

bool RemoveRemovable(const char* path, RemovableFile& file) {
  struct stat opened;
  struct stat named;
  bool same = fstat(DescriptorOf(file), &opened) == 0 && lstat(path, &named) == 0 &&
              S_ISREG(named.st_mode) && named.st_dev == opened.st_dev &&
              named.st_ino == opened.st_ino;
  // The file goes by its name while it is still open: the name is what is checked.
  bool removed = same && unlink(path) == 0;
  CloseRemovable(file);
  return removed;
}

void CloseRemovable(RemovableFile& file) {
  if (file.Handle != RemovableFile::Closed) {
    close(DescriptorOf(file));
    file.Handle = RemovableFile::Closed;
  }
}
