#include "site/whole_file.h"

#include "system/replacement_file.h"

bool WriteFileWhole(const std::string& path, const std::string& text) {
  Replacement replacement;
  if (OpenReplacement(path.c_str(), ReplaceAs::New, replacement) != ReplacementOpen::Opened)
    return false;
  WritePageFile(replacement.File, text.data(), text.size());
  return FinishReplacement(replacement, path.c_str()) == ReplacementEnd::Replaced;
}
