#include "cli/whole_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

bool WriteFileWhole(const std::string& path, const std::string& text) {
  // Both names go through std::filesystem, so that on Windows the file made and the file
  // renamed are named alike. Its rename replaces a file that is there, on Windows too.
  std::filesystem::path target(path);
  std::filesystem::path temporary(path + ".tmp");
  std::error_code ignored;
  {
    std::ofstream file(temporary);
    if (!file)
      return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}
