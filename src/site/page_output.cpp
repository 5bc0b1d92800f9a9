#include "site/page_output.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "markup/file_bytes.h"
#include "site/build.h"
#include "site/include_cache.h"
#include "system/file_status.h"
#include "system/text_streams.h"

namespace {

struct Gathered {
  static constexpr std::size_t Size = GatheredPageBytes;
  char Bytes[Size];
  std::size_t Length = 0;
};

// A page begun and not ended yet.
struct BegunPage {
  std::string Path;
  // Its bytes gather whole in Bytes until it ends, CurOut not open for it (unchanged pages
  // kept, and the page not larger than LargestWholePage so far).
  bool Whole = false;
  std::string Bytes;
  // Whether the stream of the page around it was set aside.
  bool OuterSetAside = false;
};

struct Pages {
  bool KeepUnchanged = false;
  Gathered Pending;
  // The pages begun, outermost first; the first Depth of them are open. Kept, as are the
  // streams set aside, for the next page at the same depth: a stream costs more to make than
  // to reuse. Kept on the heap, so that pages nested in pages keep a small stack frame.
  std::vector<BegunPage> Begun;
  std::size_t Depth = 0;
  std::vector<std::unique_ptr<std::ofstream>> SetAside;
  std::size_t Outer = 0;
};

Pages& ThePages() {
  static Pages pages;
  return pages;
}

void Put(const char* bytes, std::size_t length) {
  std::streamsize left = static_cast<std::streamsize>(length);
  while (left > 0) {
    std::streamsize piece = std::min(left, LargestStreamCall);
    if (CurOut.rdbuf()->sputn(bytes, piece) != piece) {
      CurOut.setstate(std::ios::badbit);
      return;
    }
    bytes += piece;
    left -= piece;
  }
}

// Tells whether bytes read from a page file, piece by piece, are what writing `Page` into
// that file as text stores.
struct StoredMatch {
  const std::string& Page;
  // Where in the page the bytes read so far end.
  std::size_t At = 0;
  // Whether the last byte read was the carriage return of a stored line feed.
  bool InLineEnd = false;

  bool Matches(const char* stored, std::size_t length) {
    if (!TextStreamsStoreCrLf) {
      if (Page.size() - At < length || std::memcmp(Page.data() + At, stored, length) != 0)
        return false;
      At += length;
      return true;
    }
    for (std::size_t i = 0; i != length; ++i) {
      char c = stored[i];
      if (InLineEnd) {
        if (c != '\n')
          return false;
        InLineEnd = false;
        ++At;
      } else if (At == Page.size()) {
        return false;
      } else if (Page[At] == '\n') {
        if (c != '\r')
          return false;
        InLineEnd = true;
      } else if (c == Page[At]) {
        ++At;
      } else {
        return false;
      }
    }
    return true;
  }

  bool Whole() const { return At == Page.size() && !InLineEnd; }
};

// Whether the file at `path` is a plain file that holds exactly what writing `page` into it
// would store.
bool FileHolds(const char* path, const std::string& page) {
  FileStatus look;
  if (!LookAtFile(path, look) || !look.Regular)
    return false;
  std::size_t stored = page.size();
  if (TextStreamsStoreCrLf)
    stored += static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
  if (look.Size != stored)
    return false;
  // Read only to be compared, and left untouched when it holds the page: its time of last
  // access too.
  InputFile file;
  if (!OpenInputFile(path, look, file, AccessTime::Left))
    return false;
  // The look's size is read and no more: a file that holds the page's bytes is seen to hold
  // them with one read, and one that grows after the look was changed after it, by another.
  std::unique_ptr<char[]> piece(new char[GatheredPageBytes]);
  StoredMatch match{page};
  for (std::uintmax_t left = look.Size; left > 0 && !file.Ended;) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(left, GatheredPageBytes));
    std::size_t got = ReadInputFile(file, piece.get(), wanted);
    if (file.Failed || !match.Matches(piece.get(), got))
      return false;
    left -= got;
  }
  return match.Whole();
}

// The page, gathered whole so far, goes to its file now and is written as it goes from here.
void ToFile(BegunPage& page) {
  page.Whole = false;
  ForgetInclude(page.Path.c_str());
  CurOut.open(page.Path, std::ios::out | std::ios::trunc);
  Put(page.Bytes.data(), page.Bytes.size());
  page.Bytes.clear();
}

// Ends a page gathered whole: its file is left alone when it holds the page already, and is
// written in one piece otherwise.
bool EndWhole(BegunPage& page) {
  page.Whole = false;
  bool written = FileHolds(page.Path.c_str(), page.Bytes);
  if (!written) {
    // Read by an include inside the page, the file's old bytes may have been kept.
    ForgetInclude(page.Path.c_str());
    CurOut.open(page.Path, std::ios::out | std::ios::trunc);
    bool opened = CurOut.is_open();
    Put(page.Bytes.data(), page.Bytes.size());
    CurOut.close();
    written = opened && !CurOut.fail();
  }
  page.Bytes.clear();
  return written;
}

// The page being built, when it gathers whole; null otherwise.
BegunPage* WholePage(Pages& pages) {
  if (pages.Depth == 0)
    return nullptr;
  BegunPage& page = pages.Begun[pages.Depth - 1];
  return page.Whole ? &page : nullptr;
}

// Adds bytes to a page gathered whole; false when that would make it too large to gather,
// and it has gone to its file.
bool AddWhole(BegunPage& page, const char* bytes, std::size_t length) {
  if (length > LargestWholePage - page.Bytes.size()) {
    ToFile(page);
    return false;
  }
  page.Bytes.append(bytes, length);
  return true;
}

// Hands bytes to where the page's bytes go: its whole bytes while it gathers whole, its
// stream otherwise.
void Deliver(Pages& pages, const char* bytes, std::size_t length) {
  if (BegunPage* page = WholePage(pages)) {
    if (AddWhole(*page, bytes, length))
      return;
  }
  Put(bytes, length);
}

}  // namespace

void KeepUnchangedPages(bool keep) {
  ThePages().KeepUnchanged = keep;
}

bool BeginPage(const char* path, bool write) {
  Pages& pages = ThePages();
  // What the page around this one wrote so far is its own.
  FlushPage();
  if (pages.Begun.size() == pages.Depth)
    pages.Begun.emplace_back();
  BegunPage& page = pages.Begun[pages.Depth++];
  page.Path = path;
  page.Whole = false;
  page.Bytes.clear();
  // A page met while another is being written (a page sub-entry) gets a stream of its own:
  // the outer page's stream is set aside and handed back afterwards, so neither is lost.
  page.OuterSetAside = CurOut.is_open();
  if (page.OuterSetAside) {
    if (pages.SetAside.size() == pages.Outer)
      pages.SetAside.push_back(std::make_unique<std::ofstream>());
    pages.SetAside[pages.Outer++]->swap(CurOut);
  }
  CurOut.clear();
  if (!write)
    return false;
  // What is kept of the file as an include no longer holds once the page is written.
  ForgetInclude(path);
  if (pages.KeepUnchanged) {
    page.Whole = true;
    return true;
  }
  CurOut.open(path, std::ios::out | std::ios::trunc);
  return CurOut.is_open();
}

bool EndPage() {
  Pages& pages = ThePages();
  BegunPage& page = pages.Begun[pages.Depth - 1];
  // What is gathered may take a page gathered whole past what it can hold, to its file.
  FlushPage();
  bool written;
  if (page.Whole) {
    written = EndWhole(page);
  } else {
    CurOut.close();
    // A stream that failed while writing or closing (a full disk) lost part of the page.
    written = !CurOut.fail();
  }
  if (page.OuterSetAside)
    CurOut.swap(*pages.SetAside[--pages.Outer]);
  --pages.Depth;
  return written;
}

void WriteToPage(const char* bytes, std::size_t length) {
  Pages& pages = ThePages();
  Gathered& pending = pages.Pending;
  if (length > Gathered::Size - pending.Length) {
    FlushPage();
    if (length > Gathered::Size / 2) {
      Deliver(pages, bytes, length);
      return;
    }
  }
  std::memcpy(pending.Bytes + pending.Length, bytes, length);
  pending.Length += length;
}

void WriteBlockToPage(const char* bytes, std::size_t length) {
  FlushPage();
  Deliver(ThePages(), bytes, length);
}

void FlushPage() {
  Pages& pages = ThePages();
  Gathered& pending = pages.Pending;
  if (pending.Length == 0)
    return;
  Deliver(pages, pending.Bytes, pending.Length);
  pending.Length = 0;
}
