// Replacements as Windows makes them: CreateFileA with CREATE_NEW, which makes a new file or
// fails with ERROR_FILE_EXISTS, and FILE_FLAG_OPEN_REPARSE_POINT, so that a symbolic link or
// junction at the name is never followed, whatever CREATE_NEW would do with one; written as a
// page's file is, through a C runtime descriptor in text mode; then MoveFileExA with
// MOVEFILE_REPLACE_EXISTING. The new file takes the permissions its folder gives new files.
// Windows refuses to rename over a file that another program holds open without sharing its
// deletion, as most do: the caller is told NotRenamed.
#include "system/replacement_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace {

// Names tried before the folder is taken to refuse new files: a name is taken only when a file
// of that very name stands there, which 64 random bits make all but never.
constexpr int NamesTried = 16;

// Whether the file at `target` is one a rename may replace, ReplaceAs::Same: none, or a plain
// file with no other name that may be written. Looked at as itself, not through a link.
ReplacementOpen LookAtTarget(const char* target) {
  HANDLE standing = CreateFileA(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (standing == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? ReplacementOpen::Opened
                                                  : ReplacementOpen::Refused;
  BY_HANDLE_FILE_INFORMATION info;
  // A read-only file takes no rename over it, and a device (NUL, CON) is no disk file.
  const DWORD unfit = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                      FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
  bool fit = GetFileInformationByHandle(standing, &info) && (info.dwFileAttributes & unfit) == 0 &&
             info.nNumberOfLinks == 1 && GetFileType(standing) == FILE_TYPE_DISK;
  CloseHandle(standing);
  return fit ? ReplacementOpen::Opened : ReplacementOpen::Unfit;
}

}  // namespace

ReplacementOpen OpenReplacement(const char* target, ReplaceAs as, Replacement& replacement) {
  replacement.File = PageFile();
  replacement.Name[0] = '\0';
  if (as == ReplaceAs::Same) {
    ReplacementOpen look = LookAtTarget(target);
    if (look != ReplacementOpen::Opened)
      return look;
  }
  HANDLE made = INVALID_HANDLE_VALUE;
  for (int tried = 0; made == INVALID_HANDLE_VALUE; ++tried) {
    if (tried == NamesTried || !NameReplacement(target, replacement.Name))
      return ReplacementOpen::Refused;
    made = CreateFileA(replacement.Name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return ReplacementOpen::Refused;
  }
  // The descriptor owns the handle from here: closing it closes both.
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(made), _O_WRONLY | _O_TEXT);
  if (descriptor < 0) {
    CloseHandle(made);
    DeleteFileA(replacement.Name);
    return ReplacementOpen::Refused;
  }
  replacement.File.Handle = descriptor;
  return ReplacementOpen::Opened;
}

ReplacementEnd FinishReplacement(Replacement& replacement, const char* target) {
  if (!ClosePageFile(replacement.File)) {
    DeleteFileA(replacement.Name);
    return ReplacementEnd::NotWritten;
  }
  if (!MoveFileExA(replacement.Name, target, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(replacement.Name);
    return ReplacementEnd::NotRenamed;
  }
  return ReplacementEnd::Replaced;
}
