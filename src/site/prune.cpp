#include "site/prune.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "site/console.h"
#include "site/file_identity.h"
#include "site/page_digest.h"
#include "site/page_manifest.h"
#include "site/site_bounds.h"
#include "system/file_removal.h"
#include "system/name_look.h"

namespace {

// Files are read for their digest a piece of this size at a time.
constexpr std::size_t ReadPiece = std::size_t{1} << 16;

// Some files of the build, known by name at once and by identity once asked: most old entries
// are pages of this build under the same name, and need no look at all.
struct KnownFiles {
  const std::vector<std::string>* Names = nullptr;
  std::unordered_set<std::string> ByName;
  bool Identified = false;
  std::unordered_set<std::string> Existing;
  std::unordered_set<std::string> Places;
};

void Know(KnownFiles& files, const std::vector<std::string>& names) {
  files.Names = &names;
  files.ByName.insert(names.begin(), names.end());
}

// What is known of an old entry's name, looked at once asked.
struct EntryLook {
  bool Looked = false;
  // The name is a symbolic link itself, which pruning never follows: it is no other name of a
  // file of the build, even when it leads to one.
  bool Linked = false;
  FileIdentity Identity;
};

// Whether the file named `name`, looked at as `look` (once asked), is one of `files`: under
// the same name, or another name of the same file, such as About.html for about.html where
// names fold case.
bool Holds(KnownFiles& files, const std::string& name, EntryLook& look) {
  if (files.ByName.count(name) > 0)
    return true;
  if (!look.Looked) {
    look.Looked = true;
    NameLook itself;
    look.Linked = LookAtName(name.c_str(), itself) && !itself.Resolved.empty();
    if (!look.Linked)
      look.Identity = IdentifyFile(name.c_str());
  }
  if (look.Linked)
    return false;
  const FileIdentity& identity = look.Identity;
  if (!files.Identified) {
    for (const std::string& known : *files.Names) {
      FileIdentity file = IdentifyFile(known.c_str());
      std::string existing = ExistingKey(file);
      if (!existing.empty())
        files.Existing.insert(std::move(existing));
      std::string place = PlaceKey(file);
      if (!place.empty())
        files.Places.insert(std::move(place));
    }
    files.Identified = true;
  }
  std::string existing = ExistingKey(identity);
  std::string place = PlaceKey(identity);
  return (!existing.empty() && files.Existing.count(existing) > 0) ||
         (!place.empty() && files.Places.count(place) > 0);
}

// What became of an old page file that no page of the build has.
enum class Fate { Removed, Gone, Changed, NotTheFile, NotRemoved };

// Removes the file `entry` names if it is still a plain file that holds what `entry` says, and
// the very file written: the same file, its status unchanged since.
Fate RemoveIfUnchanged(const ManifestEntry& entry, std::vector<char>& piece) {
  RemovableFile file;
  switch (OpenRemovable(entry.Name.c_str(), file)) {
    case RemovableOpen::Opened:
      break;
    case RemovableOpen::Missing:
      return Fate::Gone;
    case RemovableOpen::NotPlain:
      return Fate::Changed;
    case RemovableOpen::Failed:
      return Fate::NotRemoved;
  }
  if (file.Size != entry.Size) {
    CloseRemovable(file);
    return Fate::Changed;
  }
  Digest digest;
  // A file that grows while it is read is read no further than past its size.
  while (digest.Size <= entry.Size) {
    long long got = ReadRemovable(file, piece.data(), piece.size());
    if (got < 0) {
      CloseRemovable(file);
      return Fate::NotRemoved;
    }
    if (got == 0)
      break;
    DigestBytes(digest, piece.data(), static_cast<std::size_t>(got));
  }
  if (digest.Size != entry.Size || digest.Value != entry.Digest) {
    CloseRemovable(file);
    return Fate::Changed;
  }
  const FileStatus& status = file.Status;
  if (!status.Identified || status.Device != entry.Device || status.Inode != entry.Inode ||
      status.ChangedNs != entry.ChangedNs) {
    CloseRemovable(file);
    return Fate::NotTheFile;
  }
  return RemoveRemovable(entry.Name.c_str(), file) ? Fate::Removed : Fate::NotRemoved;
}

// The pages the build wrote or kept, each file once, in the order the build began them: a
// file written twice, under one name or two, holds what was written last, under that name. A
// page that is no plain file of its own (/dev/null, a symbolic link to a file elsewhere), one
// that could not be looked at once written, or one outside the folder the build runs in is
// left out, as it could never be removed.
std::vector<ManifestEntry> PagesWritten(const BuildRecord& record, SiteBounds& bounds) {
  std::unordered_map<std::string, std::size_t> begun;
  for (std::size_t i = 0; i != record.Pages.size(); ++i)
    begun.emplace(record.Pages[i], i);
  struct Listed {
    std::size_t Order;
    ManifestEntry Entry;
  };
  std::vector<Listed> listed;
  std::unordered_map<std::string, std::size_t> byFile;
  for (const BuildRecord::WrittenPage& page : record.Written) {
    if (page.Name.empty() || !page.Looked || !page.Look.Identified || !page.Look.Regular)
      continue;
    NameLook look;
    if (!LookAtName(page.Name.c_str(), look) || !look.Exists || !look.Status.Regular ||
        !look.Resolved.empty() || PlaceOf(bounds, page.Name) != Placement::Inside)
      continue;
    std::string key = "name:" + page.Name;
    if (look.Status.Identified)
      key = "file:" + std::to_string(look.Status.Device) + ":" + std::to_string(look.Status.Inode);
    auto order = begun.find(page.Name);
    Listed entry{order != begun.end() ? order->second : record.Pages.size(),
                 ManifestEntry{page.Name, page.Size, page.Digest, page.Look.Device,
                               page.Look.Inode, page.Look.ChangedNs}};
    auto known = byFile.find(key);
    if (known != byFile.end()) {
      // In the place of the first of its names that the build began.
      entry.Order = std::min(entry.Order, listed[known->second].Order);
      listed[known->second] = std::move(entry);
    } else {
      byFile.emplace(key, listed.size());
      listed.push_back(std::move(entry));
    }
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.Order < b.Order; });
  std::vector<ManifestEntry> entries;
  entries.reserve(listed.size());
  for (Listed& page : listed)
    entries.push_back(std::move(page.Entry));
  return entries;
}

}  // namespace

void PrunePages(const BuildOutcome& outcome, const BuildRecord& record) {
  // A fault in reading a page file leaves its pages, or those after it, unseen: what the
  // build began cannot tell which pages left the site.
  if (outcome.OutOfMemory || outcome.Stopped || outcome.PageFileFault || record.Pages.empty())
    return;
  ManifestFile old = LoadManifest(ManifestName);
  if (old.State == ManifestState::Unreadable || old.State == ManifestState::Malformed) {
    TellPageListNotRead(ManifestName, old.BadLine);
    return;
  }
  SiteBounds bounds = BoundsOfWorkingFolder();
  // No file of a list of the earlier version can be told to be the one written; the list
  // written now tells them, for the next build.
  if (old.State == ManifestState::Outdated)
    TellPageListOutdated(ManifestName);
  KnownFiles pages;
  Know(pages, record.Pages);
  // Nor is a file that the build read removed, whoever wrote it: a page turned into an
  // include, say, is the site's source now. The list itself is one.
  std::vector<std::string> read = record.Inputs;
  read.push_back(ManifestName);
  KnownFiles inputs;
  Know(inputs, read);
  std::vector<ManifestEntry> kept;
  std::vector<char> piece(ReadPiece);
  for (const ManifestEntry& entry : old.Entries) {
    switch (PlaceOf(bounds, entry.Name)) {
      case Placement::Inside:
        break;
      case Placement::Outside:
        TellPageOutsideLeft(entry.Name.c_str());
        continue;
      case Placement::NoFolder:
        // Gone, with its folder.
        continue;
      case Placement::Unknown:
        TellPageNotRemoved(entry.Name.c_str());
        kept.push_back(entry);
        continue;
    }
    EntryLook look;
    if (Holds(pages, entry.Name, look) || Holds(inputs, entry.Name, look))
      continue;
    switch (RemoveIfUnchanged(entry, piece)) {
      case Fate::Removed:
        TellPageRemoved(entry.Name.c_str());
        break;
      case Fate::Gone:
        break;
      case Fate::Changed:
        TellPageChangedLeft(entry.Name.c_str());
        break;
      case Fate::NotTheFile:
        TellPageNotTheFileWritten(entry.Name.c_str());
        break;
      case Fate::NotRemoved:
        // Still as written: the next build tries again.
        TellPageNotRemoved(entry.Name.c_str());
        kept.push_back(entry);
        break;
    }
  }
  std::vector<ManifestEntry> entries = PagesWritten(record, bounds);
  entries.insert(entries.end(), kept.begin(), kept.end());
  if (!SaveManifest(ManifestName, entries))
    TellPageListNotWritten(ManifestName);
}
