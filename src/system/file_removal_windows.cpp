// Files removed as Windows lets them be: opened with FILE_FLAG_OPEN_REPARSE_POINT, so that a
// symbolic link or junction is opened as itself and refused rather than followed, with DELETE
// access and no sharing but for reading, so that no one writes, renames or removes the file
// while it is read; then removed through that handle, so that the file removed is the one
// read whatever its name reaches by then.
#include "system/file_removal.h"

#include <windows.h>

#include "system/file_status_windows.h"

#include <algorithm>

namespace {

HANDLE HandleOf(const RemovableFile& file) {
  return reinterpret_cast<HANDLE>(file.Handle);
}

// Reads are asked in pieces that a DWORD counts.
constexpr std::size_t LargestRead = std::size_t{1} << 30;

}  // namespace

RemovableOpen OpenRemovable(const char* path, RemovableFile& file) {
  file = RemovableFile();
  // Backup semantics let a folder be opened too, so that it is told as no plain file.
  HANDLE handle = CreateFileA(path, GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return RemovableOpen::Missing;
    // A folder or link that someone holds open is still no plain file.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      return RemovableOpen::NotPlain;
    return RemovableOpen::Failed;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return RemovableOpen::Failed;
  }
  const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                         FILE_ATTRIBUTE_DEVICE;
  if ((info.dwFileAttributes & notPlain) != 0 || GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return RemovableOpen::NotPlain;
  }
  if (!TellHandleStatus(handle, file.Status)) {
    CloseHandle(handle);
    return RemovableOpen::Failed;
  }
  file.Handle = reinterpret_cast<std::intptr_t>(handle);
  file.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return RemovableOpen::Opened;
}

long long ReadRemovable(RemovableFile& file, char* bytes, std::size_t length) {
  DWORD got = 0;
  if (!ReadFile(HandleOf(file), bytes, static_cast<DWORD>(std::min(length, LargestRead)), &got,
                nullptr))
    return -1;
  return static_cast<long long>(got);
}

bool RemoveRemovable(const char* /*path*/, RemovableFile& file) {
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = TRUE;
  bool removed = SetFileInformationByHandle(HandleOf(file), FileDispositionInfo, &disposition,
                                            sizeof disposition) != 0;
  // The file goes once its last handle, this one, is closed.
  CloseRemovable(file);
  return removed;
}

void CloseRemovable(RemovableFile& file) {
  if (file.Handle != RemovableFile::Closed) {
    CloseHandle(HandleOf(file));
    file.Handle = RemovableFile::Closed;
  }
}
