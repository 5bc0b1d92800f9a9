// The name of a replacement, alike on every system: only how the file is made differs.
#include "system/replacement_file.h"

#include <cstring>
#include <exception>
#include <random>

#include "system/name_look.h"

bool NameReplacement(const char* target,
                     char (&name)[LongestReplacedName + ReplacementLeafLength + 1]) {
  std::size_t length = std::strlen(target);
  if (length > LongestReplacedName)
    return false;
  std::size_t folder = length;
  while (folder > 0 && !IsPathSeparator(target[folder - 1]))
    --folder;
  // A device that the system reads for randomness may be missing (a bare chroot), which the
  // standard library tells by throwing; the name is then not made at all, rather than made
  // of a number anyone could work out.
  // Made once a thread, as making one costs more than writing a usual page; its numbers are
  // as unforeseeable each time.
  std::uint64_t random;
  try {
    thread_local std::random_device device;
    random = static_cast<std::uint64_t>(device()) << 32 ^ device();
  } catch (const std::exception&) {
    return false;
  }
  std::memcpy(name, target, folder);
  char* leaf = name + folder;
  const char* head = ".pagebuilder-";
  std::memcpy(leaf, head, std::strlen(head));
  leaf += std::strlen(head);
  const char* digits = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4)
    *leaf++ = digits[(random >> shift) & 0xf];
  std::memcpy(leaf, ".tmp", 5);
  return true;
}
