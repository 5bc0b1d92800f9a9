/*
 * Checks when the bytes of an included file may be kept and when they are served again. A
 * FileStatus, the look at a file, goes in with the bytes under a name, and a later look under that
 * name must agree with it to get them back. What is kept outlives a test, so each test has to
 * forget the names it used, or the bound on the total size would be met too early in another.
 */
#include "inputs/include_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A look at a plain file last written an hour ago.
FileStatus OldFile(std::uint64_t inode, std::uint64_t size) {
  FileStatus look;
  look.Regular = true;
  look.Identified = true;
  look.Device = 7;
  look.Inode = inode;
  look.Size = size;
  // The product, 3.6e12, does not fit 32 bits, hence the 64-bit first factor.
  look.ModifiedNs = NowNs() - std::int64_t{3600} * 1000000000;
  look.ChangedNs = look.ModifiedNs;
  return look;
}

class IncludeCacheTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Names made up inside a test are not listed here; that test forgets them itself.
    for (const char* name : {"a.html", "b.html", "big.html"})
      ForgetInclude(name);
  }
};

TEST_F(IncludeCacheTest, ServesWhatWasKeptWhileTheLookTellsTheSame) {
  FileStatus read = OldFile(1, 3);
  ASSERT_TRUE(KeepInclude("a.html", read, "abc", 3));
  const std::string* kept = KeptInclude("a.html", read);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(*kept, "abc");
  // Another name of the same file is a name of its own.
  EXPECT_EQ(KeptInclude("./a.html", read), nullptr);

  struct Case {
    const char* change;
    void (*apply)(FileStatus&);
  };
  const Case changes[] = {
      {"another file under the name", [](FileStatus& look) { ++look.Inode; }},
      {"another device", [](FileStatus& look) { ++look.Device; }},
      {"another size", [](FileStatus& look) { ++look.Size; }},
      {"written since, to the nanosecond", [](FileStatus& look) { ++look.ModifiedNs; }},
      {"rewritten with its time put back", [](FileStatus& look) { ++look.ChangedNs; }},
      {"no plain file now", [](FileStatus& look) { look.Regular = false; }},
      {"a look that cannot say which file", [](FileStatus& look) { look.Identified = false; }},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.change);
    // Each case changes a fresh copy of the look, so one field alone must be enough to refuse the
    // kept bytes.
    FileStatus now = read;
    c.apply(now);
    EXPECT_EQ(KeptInclude("a.html", now), nullptr);
  }
}

TEST_F(IncludeCacheTest, KeepsOnlyWhatALaterWriteMustShowAndWhatFitsTheBounds) {
  struct Case {
    const char* name;
    FileStatus read;
    std::size_t size;
    bool kept;
  };
  FileStatus recent = OldFile(2, 3);
  recent.ModifiedNs = NowNs() - 1000000000;  // a second ago: a write now may leave it so
  recent.ChangedNs = recent.ModifiedNs;
  // Its time set back a second ago: a write now may leave both times so.
  FileStatus setBack = OldFile(10, 3);
  setBack.ChangedNs = NowNs() - 1000000000;
  FileStatus unidentified = OldFile(3, 3);
  unidentified.Identified = false;
  FileStatus device = OldFile(4, 3);
  device.Regular = false;
  const Case cases[] = {
      {"an old plain file", OldFile(5, 3), 3, true},
      {"written a second ago", recent, 3, false},
      {"written a second ago, its time set back", setBack, 3, false},
      {"a look that cannot say which file", unidentified, 3, false},
      {"no plain file", device, 3, false},
      {"fewer bytes read than the look said", OldFile(6, 4), 3, false},
      {"as large as a kept file may be", OldFile(7, MaxKeptIncludeSize), MaxKeptIncludeSize,
       true},
      {"larger", OldFile(8, MaxKeptIncludeSize + 1), MaxKeptIncludeSize + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, 'x');
    // MayKeepInclude sees the look but not the bytes. With a look of 4 bytes and 3 read it still
    // says yes, and it is KeepInclude that refuses; in the other refused cases the look alone
    // decides.
    EXPECT_EQ(MayKeepInclude(c.read), c.kept || c.read.Size != c.size);
    EXPECT_EQ(KeepInclude("b.html", c.read, bytes.data(), bytes.size()), c.kept);
    EXPECT_EQ(KeptInclude("b.html", c.read) != nullptr, c.kept);
    // The next case uses the same name and must not find this one's bytes.
    ForgetInclude("b.html");
  }
}

TEST_F(IncludeCacheTest, APageWrittenToTheNameDropsWhatWasKept) {
  FileStatus read = OldFile(9, 1);
  ASSERT_TRUE(KeepInclude("a.html", read, "x", 1));
  // Forgetting a name that holds nothing leaves the others as they were.
  ForgetInclude("b.html");
  EXPECT_NE(KeptInclude("a.html", read), nullptr);
  ForgetInclude("a.html");
  EXPECT_EQ(KeptInclude("a.html", read), nullptr);
}

TEST_F(IncludeCacheTest, HoldsNoMoreThanItsBoundInAll) {
  // Files of the largest size kept, under one name after another, till the bound is met.
  std::string bytes(MaxKeptIncludeSize, 'y');
  // The division rounds down, so what is left of the bound is less than one more file of this
  // size, and the next one must be refused. This counts on nothing else being kept when the test
  // starts.
  std::size_t fit = MaxKeptIncludesSize / MaxKeptIncludeSize;
  std::vector<std::string> names;
  for (std::size_t i = 0; i != fit; ++i) {
    names.push_back("kept" + std::to_string(i));
    EXPECT_TRUE(KeepInclude(names.back().c_str(), OldFile(100 + i, bytes.size()), bytes.data(),
                            bytes.size()));
  }
  EXPECT_FALSE(KeepInclude("big.html", OldFile(99, bytes.size()), bytes.data(), bytes.size()));
  // A name kept anew gives back what it held first.
  EXPECT_TRUE(KeepInclude(names[0].c_str(), OldFile(98, bytes.size()), bytes.data(),
                          bytes.size()));
  // This frees the room of exactly one file, which big.html then takes.
  ForgetInclude(names[1].c_str());
  EXPECT_TRUE(KeepInclude("big.html", OldFile(97, bytes.size()), bytes.data(), bytes.size()));
  // TearDown does not know these names; it does forget big.html.
  for (const std::string& name : names)
    ForgetInclude(name.c_str());
}

}  // namespace
