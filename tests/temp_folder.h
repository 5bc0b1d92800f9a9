#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

// A test with a folder of its own, made fresh under the system's temporary folder before it
// and removed after it, and the files it writes there.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named by the test and a random number, so that test programs run at once, from one
    // checkout or several, never share one.
    std::random_device seed;
    folder = std::filesystem::temp_directory_path() /
             ("pagebuilder-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
              std::to_string(seed()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Writes `bytes` into the file `name` of the folder and gives its path.
  std::string Write(const char* name, const std::string& bytes) {
    std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // What the file at `path` holds, read to its end.
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path folder;
};
