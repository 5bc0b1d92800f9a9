#include "markup/file_bytes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "system/access_time.h"
#include "system/huge_pages.h"

namespace {

// Reads up to `size` bytes of `in` into `bytes`, in pieces one call can take, and gives the
// number read.
std::size_t ReadUpTo(std::FILE* in, char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    std::size_t piece = std::min<std::size_t>(size - got, LargestStreamCall);
    std::size_t read = std::fread(bytes + got, 1, piece, in);
    got += read;
    if (read != piece)
      break;
  }
  return got;
}

// Opens `path` for reading, byte for byte; a C stream rather than a file stream, as files are
// read for every include and a file stream costs more to set up (its locale) than the reading
// of a usual file. Unbuffered, so that the bytes go straight where they are read to.
std::FILE* OpenToRead(const char* path, AccessTime access = AccessTime::Updated) {
  std::FILE* in =
      access == AccessTime::Left ? OpenLeavingAccessTime(path) : std::fopen(path, "rb");
  if (in != nullptr)
    std::setvbuf(in, nullptr, _IONBF, 0);
  return in;
}

// Where a seek to the end of `in` lands, the stream then back at its start; false when it
// cannot be sought.
bool SeekEnd(std::FILE* in, std::uintmax_t& end) {
  if (std::fseek(in, 0, SEEK_END) != 0)
    return false;
  long position = std::ftell(in);
  if (position < 0 || std::fseek(in, 0, SEEK_SET) != 0)
    return false;
  end = static_cast<std::uintmax_t>(position);
  return true;
}

// The most bytes a buffer is asked to read: room for a null character stays beyond it.
constexpr std::size_t LargestRoom = std::numeric_limits<std::size_t>::max() - 2;

}  // namespace

InputFile::~InputFile() {
  if (Stream != nullptr)
    std::fclose(Stream);
}

bool OpenInputFile(const char* path, InputFile& file) {
  // One look at the file gives the size of a plain file, and tells everything else apart.
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  bool device = false;
  if (error) {
    std::filesystem::file_status status = std::filesystem::status(path, error);
    // Some systems open a folder for reading as if it were a file, with an absurd size.
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
      return false;
    // Neither can be sought, so neither can be read whole; opening a pipe would wait for
    // a writer.
    if (std::filesystem::is_fifo(status) || std::filesystem::is_socket(status))
      return false;
    device = true;
  }
  std::FILE* in = OpenToRead(path);
  if (in == nullptr)
    return false;
  if (device && !SeekEnd(in, size)) {
    // A terminal, say: what it holds has no end to read to.
    std::fclose(in);
    return false;
  }
  file.Stream = in;
  file.Looked = size;
  file.Device = device;
  return true;
}

bool OpenInputFile(const char* path, const FileStatus& look, InputFile& file,
                   AccessTime access) {
  if (!look.Regular)
    return OpenInputFile(path, file);
  std::FILE* in = OpenToRead(path, access);
  if (in == nullptr)
    return false;
  file.Stream = in;
  file.Looked = look.Size;
  file.Device = false;
  return true;
}

bool SeekTo(std::FILE* stream, std::uint64_t offset) {
  if (std::fseek(stream, 0, SEEK_SET) != 0)
    return false;
  // In steps a long can hold, as it may be 32 bits wide.
  for (std::uint64_t left = offset; left > 0;) {
    long step = static_cast<long>(std::min<std::uint64_t>(left, std::uint64_t{1} << 30));
    if (std::fseek(stream, step, SEEK_CUR) != 0)
      return false;
    left -= static_cast<std::uint64_t>(step);
  }
  return true;
}

std::size_t ReadInputFile(InputFile& file, char* bytes, std::size_t size) {
  if (file.Ended || file.Failed || size == 0)
    return 0;
  std::size_t wanted = size;
  if (file.Device)
    wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(size, file.Looked - file.Read));
  std::size_t got = ReadUpTo(file.Stream, bytes, wanted);
  file.Read += got;
  if (got < wanted) {
    // A short read is the end of the file, or an error before it.
    if (std::ferror(file.Stream))
      file.Failed = true;
    else
      file.Ended = true;
  } else if (got < size) {
    // At a device's end, with room for more: it must end here.
    char beyond;
    if (std::fread(&beyond, 1, 1, file.Stream) == 1 || std::ferror(file.Stream))
      file.Failed = true;
    else
      file.Ended = true;
  }
  return got;
}

bool ReadRest(InputFile& file, FileBytes& bytes) {
  // One byte more than the look said, so that a file of that size is seen to end with the
  // first read.
  std::uintmax_t left = file.Looked > file.Read ? file.Looked - file.Read : 0;
  if (left >= LargestRoom)
    throw std::bad_alloc();
  std::size_t room = static_cast<std::size_t>(left) + 1;
  std::unique_ptr<char[]> buffer(new char[room + 1]);
  // Fresh memory that the read fills whole: in huge pages, a page fault every 2 MiB.
  AdviseHugePages(buffer.get(), room + 1);
  std::size_t size = 0;
  for (;;) {
    size += ReadInputFile(file, buffer.get() + size, room - size);
    if (file.Failed)
      return false;
    if (file.Ended)
      break;
    // Longer than the look said: twice the room, and read on.
    if (room == LargestRoom)
      throw std::bad_alloc();
    std::size_t larger = room <= LargestRoom / 2 ? room * 2 : LargestRoom;
    std::unique_ptr<char[]> grown(new char[larger + 1]);
    AdviseHugePages(grown.get(), larger + 1);
    std::memcpy(grown.get(), buffer.get(), size);
    buffer = std::move(grown);
    room = larger;
  }
  buffer[size] = '\0';
  bytes.Bytes = std::move(buffer);
  bytes.Size = size;
  return true;
}

bool ReadFileBytes(const char* path, FileBytes& bytes) {
  InputFile file;
  return OpenInputFile(path, file) && ReadRest(file, bytes);
}
