#include "markup/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>("0123456789abcdef\n\r\0\xff"[i % 20]);
  return bytes;
}


using FileBytesTest = TempFolderTest;

// A file that changes between the look at its name and the reading is what reading it gives,
// whether it was cut (as if the look had said too much, like a sysfs file) or grew.
TEST_F(FileBytesTest, GivesWhatReadingTheOpenFileToItsEndGives) {
  struct Case {
    const char* name;
    std::size_t looked;
    // The file's size once it has been opened: cut or grown, or as it was.
    std::size_t read;
  };
  const Case cases[] = {
      {"empty", 0, 0},
      {"one byte", 1, 1},
      {"as it looked", 5000, 5000},
      {"cut to nothing", 100, 0},
      {"cut by one byte", 100, 99},
      {"cut to a tenth", 100000, 10000},
      {"grown from nothing", 0, 3},
      {"grown by one byte", 100, 101},
      {"grown to twice and one more, so read in several steps", 100, 201},
      {"grown by far", 10, 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Pattern(c.read);
    std::string path = Write("changing.txt", Pattern(c.looked));
    InputFile file;
    ASSERT_TRUE(OpenInputFile(path.c_str(), file));
    EXPECT_EQ(file.Looked, c.looked);
    EXPECT_FALSE(file.Device);
    if (c.read < c.looked) {
      fs::resize_file(path, c.read);
    } else if (c.read > c.looked) {
      std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(c.looked);
    }
    FileBytes read;
    ASSERT_TRUE(ReadRest(file, read));
    EXPECT_TRUE(file.Ended);
    EXPECT_FALSE(file.Failed);
    ASSERT_EQ(read.Size, bytes.size());
    EXPECT_EQ(std::string(read.Bytes.get(), read.Size), bytes);
    EXPECT_EQ(read.Bytes[read.Size], '\0');
  }
}

// Read a piece at a time, a file gives each byte once, and fewer bytes than asked only with
// its end.
TEST_F(FileBytesTest, ReadsInPiecesToTheEnd) {
  const std::string bytes = Pattern(1000);
  std::string path = Write("pieces.txt", bytes);
  InputFile file;
  ASSERT_TRUE(OpenInputFile(path.c_str(), file));
  std::string read;
  char piece[300];
  while (!file.Ended) {
    std::size_t got = ReadInputFile(file, piece, sizeof piece);
    read.append(piece, got);
    EXPECT_TRUE(got == sizeof piece || file.Ended);
    ASSERT_FALSE(file.Failed);
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(file.Read, bytes.size());
  EXPECT_EQ(ReadInputFile(file, piece, sizeof piece), 0u);
}

TEST_F(FileBytesTest, WhatCannotBeOpenedIsNotCreated) {
  FileBytes read;
  fs::path missing = folder / "missing.txt";
  EXPECT_FALSE(ReadFileBytes(missing.string().c_str(), read));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(ReadFileBytes(folder.string().c_str(), read));
  EXPECT_EQ(read.Bytes, nullptr);
}

// Files that say one size and read as another (sysfs files say 4096 bytes; files under /proc
// say 0) are what a stream reads from them.
TEST_F(FileBytesTest, ReadsSystemFilesThatMisstateTheirSize) {
  const char* paths[] = {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled",
                         "/proc/version", "/proc/self/cmdline"};
  int read = 0;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    std::error_code error;
    std::uintmax_t looked = fs::file_size(path, error);
    std::string expected = TempFolderTest::ReadAll(path);
    if (error || expected.empty() || looked == expected.size())
      continue;
    FileBytes bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(std::string(bytes.Bytes.get(), bytes.Size), expected);
    ++read;
  }
  if (read == 0)
    GTEST_SKIP() << "no file here misstates its size";
}

// A device is read up to where a seek to its end lands, and must end there.
TEST_F(FileBytesTest, ReadsADeviceOnlyWhenItEndsWhereItSeeksTo) {
  if (!fs::is_character_file("/dev/null") || !fs::is_character_file("/dev/zero"))
    GTEST_SKIP() << "no /dev/null and /dev/zero here";
  FileBytes bytes;
  ASSERT_TRUE(ReadFileBytes("/dev/null", bytes));
  EXPECT_EQ(bytes.Size, 0u);
  EXPECT_EQ(bytes.Bytes[0], '\0');
  // It never ends, so it cannot be read whole, and reading it stops at once.
  InputFile zero;
  ASSERT_TRUE(OpenInputFile("/dev/zero", zero));
  EXPECT_TRUE(zero.Device);
  FileBytes none;
  EXPECT_FALSE(ReadRest(zero, none));
  EXPECT_TRUE(zero.Failed);
  EXPECT_EQ(zero.Read, 0u);
}

TEST_F(FileBytesTest, NeverOpensAPipe) {
  fs::path pipe = folder / "pipe";
  std::string command = "mkfifo \"" + pipe.string() + "\" 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    GTEST_SKIP() << "no named pipe can be made here";
  // Opening it would wait for a writer, and the test would never end.
  InputFile file;
  EXPECT_FALSE(OpenInputFile(pipe.string().c_str(), file));
  EXPECT_EQ(file.Stream, nullptr);
}

// A read that fails is not the end of the file: what was read is not the file.
TEST_F(FileBytesTest, AFailedReadIsNotTheEnd) {
  InputFile file;
  // Some systems open a folder as a stream, and fail its reads.
  file.Stream = std::fopen(folder.string().c_str(), "rb");
  if (file.Stream == nullptr)
    GTEST_SKIP() << "a folder cannot be opened as a stream here";
  file.Looked = 100;
  FileBytes bytes;
  EXPECT_FALSE(ReadRest(file, bytes));
  EXPECT_TRUE(file.Failed);
  EXPECT_FALSE(file.Ended);
}

}  // namespace
