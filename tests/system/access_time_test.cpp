#include "system/access_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using OpenLeavingAccessTimeTest = TempFolderTest;

// Only a file's owner may ask that reading it leave its time of last access: anyone else gets
// the file as any reader would, or a page file of another owner would never be seen to hold
// its page, and would be rewritten on every run.
TEST_F(OpenLeavingAccessTimeTest, OpensAFileOfAnotherOwnerAsUsual) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no owner's right to ask it";
#else
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can become another user, to open a file it does not own";
  const std::string bytes = "a page of root's";
  std::string path = Write("page.html", bytes);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  const passwd* nobody = getpwnam("nobody");
  uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
  gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;

  // What the child found, as its exit status.
  enum { Read = 0, NotOpened = 1, OtherBytes = 2, StillRoot = 3 };
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(group) != 0 || setuid(user) != 0 || geteuid() == 0)
      _exit(StillRoot);
    std::FILE* stream = OpenLeavingAccessTime(path.c_str());
    if (stream == nullptr)
      _exit(NotOpened);
    char got[64];
    std::size_t size = std::fread(got, 1, sizeof got, stream);
    _exit(std::string(got, size) == bytes ? Read : OtherBytes);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), StillRoot) << "the child could not become user " << user;
  EXPECT_NE(WEXITSTATUS(status), NotOpened) << "user " << user << " could not open it";
  EXPECT_EQ(WEXITSTATUS(status), Read);
#endif
}

}  // namespace
