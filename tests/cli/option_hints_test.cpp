#include "cli/option_hints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(OptionHints, TheNamesAreEachFormOfEachListedOptionWithoutItsValue) {
  const std::vector<std::string> names = OptionNames();
  for (const char* name :
       {"-C", "--directory", "--strict", "--keep-unchanged", "-h", "--help", "--version"})
    EXPECT_TRUE(Lists(names, name)) << name;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_GE(name.size(), 2u);
    EXPECT_EQ(name[0], '-');
    EXPECT_EQ(name.find_first_of(" =[,"), std::string::npos);
  }
}

TEST(OptionHints, FindsTheNameASlipIsOf) {
  const std::vector<std::string> names = {"-C", "--directory", "--strict", "--keep-unchanged",
                                          "-h", "--help",      "--version"};
  const std::pair<const char*, const char*> cases[] = {
      // Letter case, in a short name and a long one.
      {"-c", "-C"},
      {"-H", "-h"},
      {"--STRICT", "--strict"},
      // One letter swapped with its neighbour, dropped, added or changed, anywhere.
      {"--strcit", "--strict"},
      {"--tsrict", "--strict"},
      {"--stricT", "--strict"},
      {"--keep-unchaged", "--keep-unchanged"},
      {"--keep-unchangedd", "--keep-unchanged"},
      {"--kep-unchanged", "--keep-unchanged"},
      {"--verzion", "--version"},
      {"--versio", "--version"},
      {"--hlep", "--help"},
      // A dash too few or too many is a letter like any other.
      {"-strict", "--strict"},
      {"---help", "--help"},
      // Case and a slip together.
      {"--Strcit", "--strict"},
      // The name is what comes before a value.
      {"--directroy=site", "--directory"},
      {"--strcit=yes", "--strict"},
      // Another letter is another short option, and a longer word another long one.
      {"-x", ""},
      {"-c1", ""},
      {"--c", ""},
      {"-hv", ""},
      {"--helpme", ""},
      {"--stirct-", ""},
      // Two edits are too many, whichever they are: two letters changed, a swap of letters
      // that are not neighbours, a swap and a change, a change and a letter added.
      {"--srxict", ""},
      {"--sxtict", ""},
      {"--scritt", ""},
      {"--stcirt", ""},
      {"--srtice", ""},
      {"--tsricx", ""},
      {"--strixtx", ""},
      {"--strctx", ""},
      {"--frobnicate", ""},
      {"--", ""},
      {"", ""},
  };
  for (const auto& [typed, meant] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(ClosestOption(typed, names), meant);
  }
}

TEST(OptionHints, TheClosestNameWinsAndThenTheFirstListed) {
  const std::pair<const char*, const char*> cases[] = {
      // The same but for case beats one edit away.
      {"--Prunes", "--prunes"},
      // Among names as close, the first listed.
      {"--prunex", "--prune"},
  };
  const std::vector<std::string> names = {"--prune", "--prunes"};
  for (const auto& [typed, meant] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(ClosestOption(typed, names), meant);
  }
  EXPECT_EQ(ClosestOption("--x", {}), "");
}

}  // namespace
