// Files as Windows tells them: a handle's file information gives the volume and file index,
// the size and the time of the last write, of a file or of a folder, and its basic information
// the time of the last change to the file or its attributes.
#include "system/access_time.h"
#include "system/file_status.h"
#include "system/file_status_windows.h"
#include "system/name_look.h"

#include <windows.h>

#include <io.h>

#include <string>

// NTFS and FAT compare names without regard to case.
const bool NamesFoldCaseByDefault = true;

namespace {

// FILETIME counts 100 ns from 1601; the day 1970 began is this many of them later.
constexpr std::int64_t UnixEpochTicks = 116444736000000000LL;

std::uint64_t Joined(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::int64_t Nanoseconds(std::int64_t ticks) {
  return (ticks - UnixEpochTicks) * 100;
}

// Tells what `file` is; false when the system cannot say.
bool Tell(HANDLE file, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info))
    return false;
  // A device or a pipe is no plain file, whatever its attributes say.
  status.Regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   GetFileType(file) == FILE_TYPE_DISK;
  status.Identified = true;
  status.Device = info.dwVolumeSerialNumber;
  status.Inode = Joined(info.nFileIndexHigh, info.nFileIndexLow);
  status.Size = Joined(info.nFileSizeHigh, info.nFileSizeLow);
  status.ModifiedNs = Nanoseconds(static_cast<std::int64_t>(
      Joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)));
  // Only the basic information has the change time; a file system that keeps none gives 0.
  FILE_BASIC_INFO basic;
  status.ChangedNs = 0;
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
      basic.ChangeTime.QuadPart != 0)
    status.ChangedNs = Nanoseconds(basic.ChangeTime.QuadPart);
  return true;
}

// Opens `path` for no access at all, only to ask what it is, so that no other opener's sharing
// stands in the way; backup semantics let a folder be opened too.
HANDLE OpenToLook(const char* path) {
  return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool TellHandleStatus(void* handle, FileStatus& status) {
  return Tell(static_cast<HANDLE>(handle), status);
}

bool LookAtFile(const char* path, FileStatus& status) {
  HANDLE file = OpenToLook(path);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  // Something is there, even when the system tells nothing of it.
  if (!Tell(file, status))
    status = FileStatus();
  CloseHandle(file);
  return true;
}

bool LookAtOpenFile(std::FILE* stream, FileStatus& status) {
  auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return file != INVALID_HANDLE_VALUE && Tell(file, status);
}

std::int64_t NowNs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Nanoseconds(static_cast<std::int64_t>(Joined(now.dwHighDateTime, now.dwLowDateTime)));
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
  look.Exists = true;
  // Something is there, even when the system tells nothing of it.
  if (!Tell(file, look.Status))
    look.Status = FileStatus();
  CloseHandle(file);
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

bool ListFolder(const char* folder, std::vector<std::string>& names, std::size_t most) {
  names.clear();
  std::string pattern = *folder != '\0' ? folder : ".";
  if (pattern.back() != '/' && pattern.back() != '\\' && pattern.back() != ':')
    pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA entry;
  HANDLE listing = FindFirstFileA(pattern.c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool whole = true;
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..")
      continue;
    if (names.size() == most) {
      whole = false;
      break;
    }
    names.push_back(std::move(name));
  } while (FindNextFileA(listing, &entry));
  if (whole && GetLastError() != ERROR_NO_MORE_FILES)
    whole = false;
  FindClose(listing);
  return whole;
}
