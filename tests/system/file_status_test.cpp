#include "system/file_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "temp_folder.h"

namespace {

constexpr std::int64_t Second = 1000000000;
// 2009-02-13 23:31:30 UTC and some nanoseconds: a time long past, with a digit in each place.
constexpr std::int64_t LongAgoNs = std::int64_t{1234567890} * Second + 123456789;

#ifdef _WIN32
// FILETIME counts 100 ns from 1601; the day 1970 began is this many of them later.
constexpr std::int64_t UnixEpochTicks = 116444736000000000LL;
// Windows keeps a file's times to 100 ns.
constexpr std::int64_t TimeStep = 100;

// Sets the time the file at `path` was last written to `ns` since 1970, to the system's step;
// false when it cannot.
bool SetWriteTime(const std::string& path, std::int64_t ns) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  std::int64_t ticks = ns / TimeStep + UnixEpochTicks;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  BOOL set = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return set != 0;
}

// The time of last writing that the file system kept, as the system's own call tells it.
std::int64_t KeptWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return 0;
  std::int64_t ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
  return (ticks - UnixEpochTicks) * TimeStep;
}
#else
constexpr std::int64_t TimeStep = 1;

bool SetWriteTime(const std::string& path, std::int64_t ns) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ns / Second), ns % Second}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::int64_t KeptWriteTime(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return 0;
#if defined(__APPLE__)
  return static_cast<std::int64_t>(info.st_mtimespec.tv_sec) * Second + info.st_mtimespec.tv_nsec;
#else
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * Second + info.st_mtim.tv_nsec;
#endif
}
#endif

// The time of last writing set to the step the system keeps.
constexpr std::int64_t LongAgoKeptNs = LongAgoNs / TimeStep * TimeStep;

using FileStatusTest = TempFolderTest;

// A time set to the nanosecond comes back so: an include replaced within the second it was
// read is then still told apart.
TEST_F(FileStatusTest, GivesTheTimeOfLastWritingAsTheFileSystemKeepsIt) {
  std::string path = Write("a.txt", "abc");
  ASSERT_TRUE(SetWriteTime(path, LongAgoNs));
  if (KeptWriteTime(path) != LongAgoKeptNs)
    GTEST_SKIP() << "the file system keeps coarser times: " << KeptWriteTime(path);
  FileStatus look;
  ASSERT_TRUE(LookAtFile(path.c_str(), look));
  EXPECT_EQ(look.ModifiedNs, LongAgoKeptNs);
  EXPECT_TRUE(look.Regular);
  EXPECT_EQ(look.Size, 3u);
}

// Setting a file's time of last writing is itself a change of its status, which takes the
// system's now: the look tells both, by name and open alike.
TEST_F(FileStatusTest, GivesTheChangeTimeApartFromTheTimeOfLastWriting) {
  std::string path = Write("a.txt", "abc");
  std::int64_t before = NowNs();
  ASSERT_TRUE(SetWriteTime(path, LongAgoNs));
  std::int64_t after = NowNs();
  FileStatus look;
  ASSERT_TRUE(LookAtFile(path.c_str(), look));
  // The clock that stamps files may run behind the one that tells the time by a tick; FAT's
  // tick is two seconds.
  EXPECT_GE(look.ChangedNs, before - 3 * Second);
  EXPECT_LE(look.ChangedNs, after + Second);
  EXPECT_LT(look.ModifiedNs, before - Second);

  std::FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  FileStatus open;
  bool looked = LookAtOpenFile(stream, open);
  std::fclose(stream);
  ASSERT_TRUE(looked);
  EXPECT_TRUE(SameLook(look, open));
  EXPECT_EQ(open.ChangedNs, look.ChangedNs);
}

}  // namespace
