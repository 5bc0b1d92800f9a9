#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <memory>

#include "system/file_status.h"

// Reads and writes of a stream are made in pieces no larger than this: some C libraries count
// the bytes of one call in an int, and fail a call of 2 GiB or more.
constexpr std::streamsize LargestStreamCall = std::streamsize(1) << 30;

// A file open for reading, byte for byte. Its bytes are what reading it to its end gives:
// the size a look at its name gave only sizes the first read, as the file may have changed
// since, or never have been as long as it said (a sysfs file says 4096 bytes whatever it
// holds, a file under /proc says 0).
struct InputFile {
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::FILE* Stream = nullptr;
  // The size the look gave: a plain file's length, or where a seek to a device's end landed.
  std::uintmax_t Looked = 0;
  // A device is read up to where a seek to its end landed and must end there: some devices
  // never end (/dev/zero), and would otherwise be read until memory runs out.
  bool Device = false;
  // Bytes read so far.
  std::uintmax_t Read = 0;
  // Reading reached the end of the file.
  bool Ended = false;
  // A read failed before the end, or a device went on past its end: the file cannot be read
  // whole.
  bool Failed = false;
};

// Opens the file at `path` for reading; false when it cannot be opened, or cannot be read
// whole at all: a folder, a pipe or a socket (which are never opened, as opening a pipe
// waits for a writer, perhaps for ever), or a device that cannot be sought. Never creates
// the file.
bool OpenInputFile(const char* path, InputFile& file);

// What reading a file does to its time of last access: updates it, as any reading does, or,
// for a file read only to compare it, leaves it as it was where the system allows.
enum class AccessTime { Updated, Left };

// The same after a look at `path` that found a plain file: the look sizes the first read, and
// no other look is taken.
bool OpenInputFile(const char* path, const FileStatus& look, InputFile& file,
                   AccessTime access = AccessTime::Updated);

// Seeks `stream` to `offset` bytes from its start, however far; false when a seek fails.
bool SeekTo(std::FILE* stream, std::uint64_t offset);

// Reads up to `size` bytes of `file` into `bytes` and gives the number read. Fewer than
// `size` come only when Ended or Failed is set.
std::size_t ReadInputFile(InputFile& file, char* bytes, std::size_t size);

// A file's bytes as read whole, followed by a null character so that they read as text.
struct FileBytes {
  std::unique_ptr<char[]> Bytes;
  // Number of bytes read.
  std::size_t Size = 0;
};

// Reads what is left of `file` to its end; false when it cannot be read whole. Memory for
// the bytes is taken as a file of that size needs it: when there is none, std::bad_alloc.
bool ReadRest(InputFile& file, FileBytes& bytes);

// Opens the file at `path` and reads it whole; false when it cannot be opened or cannot be
// read whole.
bool ReadFileBytes(const char* path, FileBytes& bytes);
