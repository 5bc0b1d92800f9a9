// Files as Windows tells them: a handle's file information gives the volume and file index,
// the size and the time of the last write, of a file or of a folder.
#include "system/access_time.h"
#include "system/file_status.h"
#include "system/name_look.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>

// NTFS and FAT compare names without regard to case.
const bool NamesFoldCaseByDefault = true;

namespace {

// FILETIME counts 100 ns from 1601; the day 1970 began is this many of them later.
constexpr std::int64_t UnixEpochTicks = 116444736000000000LL;

std::uint64_t Joined(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

void Tell(const BY_HANDLE_FILE_INFORMATION& info, FileStatus& status) {
  status.Regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  status.Identified = true;
  status.Device = info.dwVolumeSerialNumber;
  status.Inode = Joined(info.nFileIndexHigh, info.nFileIndexLow);
  status.Size = Joined(info.nFileSizeHigh, info.nFileSizeLow);
  std::int64_t ticks = static_cast<std::int64_t>(
      Joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  status.ModifiedNs = (ticks - UnixEpochTicks) * 100;
}

// Opens `path` for no access at all, only to ask what it is, so that no other opener's sharing
// stands in the way; backup semantics let a folder be opened too.
HANDLE OpenToLook(const char* path) {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool LookAtFile(const char* path, FileStatus& status) {
  HANDLE file = OpenToLook(path);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  // A device or a pipe is no plain file, whatever its attributes say.
  bool disk = GetFileType(file) == FILE_TYPE_DISK;
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) {
    status = FileStatus();
    return true;
  }
  Tell(info, status);
  status.Regular = status.Regular && disk;
  return true;
}

bool LookAtOpenFile(std::FILE* stream, FileStatus& status) {
  auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info))
    return false;
  Tell(info, status);
  status.Regular = status.Regular && GetFileType(file) == FILE_TYPE_DISK;
  return true;
}

std::int64_t NowNs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  std::int64_t ticks = static_cast<std::int64_t>(Joined(now.dwHighDateTime, now.dwLowDateTime));
  return (ticks - UnixEpochTicks) * 100;
}

std::FILE* OpenLeavingAccessTime(const char* path) {
  // Read as usual: Windows updates access times lazily if at all, and a C stream cannot ask
  // otherwise.
  return std::fopen(path, "rb");
}

bool LookAtName(const char* path, NameLook& look) {
  look = NameLook();
  HANDLE file = OpenToLook(path);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A name that reaches nothing yet; opening follows links, whose targets are not told.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool disk = GetFileType(file) == FILE_TYPE_DISK;
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  look.Exists = true;
  if (known) {
    Tell(info, look.Status);
    look.Status.Regular = look.Status.Regular && disk;
  }
  return true;
}

bool LookAtFolder(const char* folder, FolderLook& look) {
  look = FolderLook();
  HANDLE file = OpenToLook(*folder != '\0' ? folder : ".");
  if (file == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return false;
  look.Identified = true;
  look.Device = info.dwVolumeSerialNumber;
  look.Inode = Joined(info.nFileIndexHigh, info.nFileIndexLow);
  look.FoldsCase = true;
  return true;
}
