#include "inputs/include_cache.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace {

// A file changed this recently might be changed again, by this run or another program, within
// the same tick of the file system's clock: FAT's is two seconds, and the clock that stamps
// files runs behind the clock that tells the time by a tick.
constexpr std::int64_t RecentNs = std::int64_t{5} * 1000000000;

struct KeptFile {
  FileStatus Look;
  std::string Bytes;
  bool Digested = false;
  ContentDigest Content;
};

struct Includes {
  std::unordered_map<std::string, KeptFile> ByName;
  std::size_t Held = 0;
};

// Kept for the length of the run.
Includes& TheIncludes() {
  static Includes includes;
  return includes;
}

}  // namespace

const std::string* KeptInclude(const char* name, const FileStatus& look, ContentDigest* content) {
  Includes& includes = TheIncludes();
  if (includes.ByName.empty())
    return nullptr;
  auto found = includes.ByName.find(name);
  if (found == includes.ByName.end() || !SameLook(found->second.Look, look))
    return nullptr;
  KeptFile& kept = found->second;
  if (content != nullptr) {
    if (!kept.Digested) {
      kept.Content = DigestOf(kept.Bytes.data(), kept.Bytes.size());
      kept.Digested = true;
    }
    *content = kept.Content;
  }
  return &kept.Bytes;
}

namespace {

// Whether a look tells of a file that may be kept, beside `held` bytes kept already. Its time
// of last writing may have been set back, so the later of its two times is the one that
// tells how recently it changed.
bool MayKeep(const FileStatus& look, std::size_t held) {
  return look.Identified && look.Regular && look.Size <= MaxKeptIncludeSize &&
         held + look.Size <= MaxKeptIncludesSize &&
         std::max(look.ModifiedNs, look.ChangedNs) <= NowNs() - RecentNs;
}

}  // namespace

bool MayKeepInclude(const FileStatus& look) {
  return MayKeep(look, TheIncludes().Held);
}

bool KeepInclude(const char* name, const FileStatus& read, const char* bytes, std::size_t size) {
  Includes& includes = TheIncludes();
  auto found = includes.ByName.find(name);
  // What is kept for the name now gives way to what is read of it.
  std::size_t replaced = found == includes.ByName.end() ? 0 : found->second.Bytes.size();
  if (read.Size != size || !MayKeep(read, includes.Held - replaced))
    return false;
  // Keeping only saves later reads: with no memory left to keep the file in, it is read again
  // at its next include, and the build goes on.
  try {
    if (found == includes.ByName.end())
      found = includes.ByName.emplace(name, KeptFile()).first;
    found->second.Bytes.assign(bytes, size);
  } catch (const std::bad_alloc&) {
    if (found != includes.ByName.end()) {
      includes.Held -= replaced;
      includes.ByName.erase(found);
    }
    return false;
  }
  found->second.Look = read;
  found->second.Digested = false;
  includes.Held += size - replaced;
  return true;
}

void ForgetInclude(const char* name) {
  Includes& includes = TheIncludes();
  if (includes.ByName.empty())
    return;
  auto found = includes.ByName.find(name);
  if (found == includes.ByName.end())
    return;
  includes.Held -= found->second.Bytes.size();
  includes.ByName.erase(found);
}

void ForgetAllIncludes() {
  Includes& includes = TheIncludes();
  includes.ByName.clear();
  includes.Held = 0;
}
