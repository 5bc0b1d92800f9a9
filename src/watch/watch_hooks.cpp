/*
 * Compares the pages recorded by two builds, matching them by name: one function tells those that
 * are new or whose bytes differ, the other those that dropped out and left no file behind.
 */
#include "watch/watch_hooks.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

std::vector<std::string> ChangedPages(const std::vector<BuildRecord::WrittenPage>& before,
                                      const std::vector<BuildRecord::WrittenPage>& after) {
  // A name that `before` holds twice keeps its last size and digest, as each assignment overwrites
  // the one before.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> held;
  for (const BuildRecord::WrittenPage& page : before)
    held[page.Name] = {page.Size, page.Digest};
  std::vector<std::string> changed;
  for (const BuildRecord::WrittenPage& page : after) {
    auto found = held.find(page.Name);
    if (found == held.end() || found->second != std::make_pair(page.Size, page.Digest))
      changed.push_back(page.Name);
  }
  return changed;
}

std::vector<std::string> GonePages(const std::vector<BuildRecord::WrittenPage>& before,
                                   const std::vector<BuildRecord::WrittenPage>& after) {
  std::set<std::string> kept;
  for (const BuildRecord::WrittenPage& page : after)
    kept.insert(page.Name);
  std::vector<std::string> gone;
  for (const BuildRecord::WrittenPage& page : before) {
    // A missing file leaves `error` clear; a name the system cannot look at sets it, and is not
    // told as gone.
    std::error_code error;
    // A page no longer built whose file stays (not pruned) still holds what a tab shows.
    if (kept.count(page.Name) == 0 && !std::filesystem::exists(page.Name, error) && !error)
      gone.push_back(page.Name);
  }
  return gone;
}
