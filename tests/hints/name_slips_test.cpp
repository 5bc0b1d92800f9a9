#include "hints/name_slips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameSlips, CountsLetterCaseAsNoEditAndOneSlipAsOne) {
  const struct {
    const char* Typed;
    const char* Meant;
    int Edits;
  } cases[] = {
      {"Page", "page", 0},
      {"LINK", "link", 0},
      {"lnk", "link", 1},      // one dropped
      {"linkk", "link", 1},    // one added
      {"lonk", "link", 1},     // one changed
      {"lnik", "link", 1},     // two swapped
      {"titel", "title", 1},   // two swapped, at the end
      {"Lnik", "link", 1},     // case and a slip together
      {"lk", "link", SlipTooFar},
      {"knil", "link", SlipTooFar},
      {"item", "link", SlipTooFar},
      {"", "a", 1},
      {"", "ab", SlipTooFar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " / " + c.Meant);
    EXPECT_EQ(SlipEdits(c.Typed, c.Meant), c.Edits);
    EXPECT_EQ(SlipEdits(c.Meant, c.Typed), c.Edits);
  }
}

TEST(NameSlips, TheClosestNameWinsAndTheFirstAmongEquals) {
  const std::vector<std::string> names = {"page", "item", "link", "Link", "lint"};
  EXPECT_EQ(ClosestName("Page", names), "page");
  // "Link" differs from "link" in case alone, nearer than "lint", one letter away.
  EXPECT_EQ(ClosestName("LINK", names), "link");
  EXPECT_EQ(ClosestName("lnk", names), "link");
  // The same name is no slip of itself; its other case is.
  EXPECT_EQ(ClosestName("link", names), "Link");
  EXPECT_EQ(ClosestName("header", names), "");
  EXPECT_EQ(ClosestName("lnk", {}), "");
}

}  // namespace
