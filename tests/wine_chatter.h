#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// Under wine, a Windows program's standard error holds wine's own lines as well as the
// program's: its debug channels ("0048:fixme:ntdll:init_cpu_info ...", "err:winediag:..."),
// which WINEDEBUG=-all turns off but a setting of the user's or a process of wine's own may
// turn on, and the loader's notes ("wine: created the configuration directory ..."), which
// nothing turns off. A test compares the program's own lines alone. Neither form begins a
// line of pagebuilder's: its own lines on standard error begin with "pagebuilder: ".

// Whether `line` (without its line end) is one of wine's own.
inline bool IsWineChatter(const std::string& line) {
  if (line.compare(0, 6, "wine: ") == 0 || line.compare(0, 12, "wineserver: ") == 0)
    return true;
  // A debug line: optional fields of a timestamp ("123.456:") and of the process and thread
  // ("0048:", in hex), then the class, the channel and the function, each ending in ':'.
  std::size_t at = 0;
  for (;;) {
    std::size_t field = at;
    while (field < line.size() &&
           (std::isxdigit(static_cast<unsigned char>(line[field])) || line[field] == '.'))
      ++field;
    if (field == at || field == line.size() || line[field] != ':')
      break;
    at = field + 1;
  }
  for (const char* kind : {"fixme:", "err:", "warn:", "trace:"}) {
    std::string prefix = kind;
    if (line.compare(at, prefix.size(), prefix) != 0)
      continue;
    std::size_t channel = at + prefix.size();
    std::size_t end = channel;
    while (end < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
      ++end;
    return end > channel && end < line.size() && line[end] == ':';
  }
  return false;
}

// `text` without wine's own lines, each of the others as it was, line end and all.
inline std::string WithoutWineChatter(const std::string& text) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
      bare.pop_back();
    if (!IsWineChatter(bare))
      kept += line;
    start = end;
  }
  return kept;
}
