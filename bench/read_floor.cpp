// The read floor: reads every input file of a site once, whole, and prints the seconds that
// took.
//
// usage: read_floor FILE...
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  auto start = std::chrono::steady_clock::now();
  long long total = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    std::unique_ptr<char[]> bytes(new char[size]);
    file.read(bytes.get(), size);
    total += file.gcount();
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << "seconds " << took.count() << "\nbytes " << total << "\n";
  return 0;
}
