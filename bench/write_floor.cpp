// The write floor: the least work that leaves the same pages on disk. It loads every expected
// page into memory first, then times creating each file with one open, one write and one
// close, and prints the seconds that took. Timed from outside as a whole, it is the least a
// builder can do: start, read the pages' bytes, write each page.
//
// Given a count of threads above 1, it writes the same files from that many threads, the pages
// dealt out in turn (thread k takes pages k, k + T, k + 2T ...), so that the floor of a builder
// that writes on other threads can be seen beside the single-threaded one. With 1, or none, the
// main thread writes them all and no thread is started.
//
// usage: write_floor EXPECTED_FOLDER OUTPUT_FOLDER [THREADS]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Page = std::pair<std::string, std::string>;  // its file's path and its bytes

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

// Writes every `step`th page from `first` on; false at the first file that cannot be created.
bool WriteShare(const std::vector<Page>& pages, std::size_t first, std::size_t step) {
  for (std::size_t i = first; i < pages.size(); i += step) {
    const auto& [path, bytes] = pages[i];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      // Several threads may fail at once; cerr writes each whole line in one call.
      std::cerr << "cannot create " + path + "\n";
      return false;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);  // so the one fwrite is the one write
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
  if ((argc != 3 && argc != 4) || threads == 0) {
    std::cerr << "usage: write_floor EXPECTED_FOLDER OUTPUT_FOLDER [THREADS]\n";
    return 2;
  }
  fs::path expected = argv[1];
  fs::path output = argv[2];
  // The pages lie in one folder, as the generated sites have them.
  std::vector<Page> pages;
  for (const auto& entry : fs::directory_iterator(expected)) {
    std::string bytes;
    if (!ReadWhole(entry.path(), bytes)) {
      std::cerr << "cannot read " << entry.path().string() << "\n";
      return 1;
    }
    pages.emplace_back((output / entry.path().filename()).string(), std::move(bytes));
  }

  auto start = std::chrono::steady_clock::now();
  bool written = true;
  if (threads == 1) {
    written = WriteShare(pages, 0, 1);
  } else {
    // Starting the threads is part of the time, as it would be for a builder.
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k)
      workers.emplace_back([&, k] {
        if (!WriteShare(pages, k, threads))
          failed = true;
      });
    for (auto& worker : workers)
      worker.join();
    written = !failed;
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!written)
    return 1;
  std::cout << "seconds " << took.count() << "\n";
  return 0;
}
