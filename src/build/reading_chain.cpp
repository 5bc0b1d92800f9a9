#include "build/reading_chain.h"

#include <system_error>
#include <vector>

namespace {

// The page files being walked, outermost first. It belongs to the walk alone and is kept
// here because the walk's functions take nothing but an entry.
std::vector<std::filesystem::path>& Chain() {
  static std::vector<std::filesystem::path> chain;
  return chain;
}

// The one name of a file whatever way it was written (./a.xml, a.xml, through links).
bool CanonicalPath(const char* path, std::filesystem::path& canonical) {
  std::error_code error;
  canonical = std::filesystem::canonical(path, error);
  return !error;
}

}  // namespace

ReadingFile::ReadingFile(const char* path) : Marked(false) {
  std::filesystem::path canonical;
  if (CanonicalPath(path, canonical)) {
    Chain().push_back(canonical);
    Marked = true;
  }
}

ReadingFile::~ReadingFile() {
  if (Marked)
    Chain().pop_back();
}

bool IsBeingRead(const char* path) {
  std::filesystem::path canonical;
  if (!CanonicalPath(path, canonical))
    return false;
  for (const std::filesystem::path& reading : Chain())
    if (reading == canonical)
      return true;
  return false;
}
