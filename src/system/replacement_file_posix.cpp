// Replacements as POSIX systems make them: open(2) with O_CREAT | O_EXCL | O_NOFOLLOW, which
// makes a new file or fails, and never opens what stands at the name, a link least of all;
// the old file's bits and owner set with fchmod and fchown; rename(2), which moves the name to
// the new file at once for every reader, while one that holds the old file open reads it on.
#include "system/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Names tried before the folder is taken to refuse new files: a name is taken only when a file
// of that very name stands there, which 64 random bits make all but never.
constexpr int NamesTried = 16;

int Open(const char* name) {
  int descriptor;
  do {
    // Made with the mode a C stream gives a new file, before the umask, as a page's file is.
    descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

ReplacementOpen OpenReplacement(const char* target, ReplaceAs as, Replacement& replacement) {
  replacement.File = PageFile();
  replacement.Name[0] = '\0';
  struct stat standing;
  bool stands = false;
  if (as == ReplaceAs::Same) {
    if (lstat(target, &standing) == 0) {
      // A link's bytes go to the file it leads to, a rename would cut another hard link's
      // name from the file, and a device or a pipe is no file to rename over.
      if (!S_ISREG(standing.st_mode) || standing.st_nlink != 1)
        return ReplacementOpen::Unfit;
      stands = true;
    } else if (errno != ENOENT) {
      return ReplacementOpen::Refused;
    }
  }
  int descriptor = -1;
  for (int tried = 0; descriptor < 0; ++tried) {
    if (tried == NamesTried || !NameReplacement(target, replacement.Name))
      return ReplacementOpen::Refused;
    descriptor = Open(replacement.Name);
    // Something stands at the name (ELOOP: a link, on systems that tell it so): another name.
    if (descriptor < 0 && errno != EEXIST && errno != ELOOP)
      return ReplacementOpen::Refused;
  }
  replacement.File.Handle = descriptor;
  if (stands) {
    // The owner first, as a change of owner may clear the set-user-ID bits. Only root may
    // give a file away: anyone else's replacement stays theirs (EPERM).
    [[maybe_unused]] int owned = fchown(descriptor, standing.st_uid, standing.st_gid);
    if (fchmod(descriptor, standing.st_mode & 07777) != 0) {
      ClosePageFile(replacement.File);
      unlink(replacement.Name);
      return ReplacementOpen::Refused;
    }
  }
  return ReplacementOpen::Opened;
}

ReplacementEnd FinishReplacement(Replacement& replacement, const char* target) {
  if (!ClosePageFile(replacement.File)) {
    unlink(replacement.Name);
    return ReplacementEnd::NotWritten;
  }
  if (rename(replacement.Name, target) != 0) {
    unlink(replacement.Name);
    return ReplacementEnd::NotRenamed;
  }
  return ReplacementEnd::Replaced;
}
