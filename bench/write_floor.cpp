// The write floor: the least work that leaves the same pages on disk. It loads every expected
// page into memory first, then times creating each file with one open, one write and one
// close, and prints the seconds that took. Timed from outside as a whole, it is the least a
// builder can do: start, read the pages' bytes, write each page.
//
// usage: write_floor EXPECTED_FOLDER OUTPUT_FOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The bytes of a file, read with one open, reads until the end, and one close.
bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr)
    return false;
  std::setvbuf(file, nullptr, _IONBF, 0);  // read straight into the string
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_floor EXPECTED_FOLDER OUTPUT_FOLDER\n";
    return 2;
  }
  fs::path expected = argv[1];
  fs::path output = argv[2];
  // The pages lie in one folder, as the generated sites have them.
  std::vector<std::pair<std::string, std::string>> pages;
  for (const auto& entry : fs::directory_iterator(expected)) {
    std::string bytes;
    if (!ReadWhole(entry.path(), bytes)) {
      std::cerr << "cannot read " << entry.path().string() << "\n";
      return 1;
    }
    pages.emplace_back((output / entry.path().filename()).string(), std::move(bytes));
  }

  auto start = std::chrono::steady_clock::now();
  for (const auto& [path, bytes] : pages) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      std::cerr << "cannot create " << path << "\n";
      return 1;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);  // so the one fwrite is the one write
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << "seconds " << took.count() << "\n";
  return 0;
}
