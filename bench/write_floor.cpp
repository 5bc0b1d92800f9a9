// The write floor: the least work that leaves the same pages on disk. It loads every expected
// page into memory first, then times creating each file with one open, one write and one
// close, and prints the seconds that took.
//
// usage: write_floor EXPECTED_FOLDER OUTPUT_FOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_floor EXPECTED_FOLDER OUTPUT_FOLDER\n";
    return 2;
  }
  fs::path expected = argv[1];
  fs::path output = argv[2];
  std::vector<std::pair<std::string, std::string>> pages;
  for (const auto& entry : fs::recursive_directory_iterator(expected)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    pages.emplace_back((output / fs::relative(entry.path(), expected)).string(), bytes);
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
