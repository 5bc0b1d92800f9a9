/*
 * Checks a growing array that creates its own members: pointers from AddMember stay valid through
 * 5000 additions, a null slot follows the last member, and an emptied array can be filled again.
 */
#include "markup/sarray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Member {
  int Value = 0;
};

TEST(SArray, StartsEmptyWithANullSlot) {
  SArray<Member> array;
  EXPECT_EQ(array.MemberCount, 0);
  ASSERT_NE(array.Members, nullptr);
  EXPECT_EQ(array.Members[0], nullptr);
}

TEST(SArray, MembersNeverMoveAndAreFollowedByNull) {
  SArray<Member> array;
  std::vector<Member*> added;
  for (int i = 0; i < 5000; ++i) {
    Member* member = array.AddMember();
    ASSERT_EQ(member->Value, 0);  // default-constructed
    member->Value = i;
    added.push_back(member);
    ASSERT_EQ(array.MemberCount, i + 1);
    ASSERT_EQ(array.Members[array.MemberCount], nullptr);
    ASSERT_EQ(array.Axs(i), member);
  }
  // A second pass once the array is full-grown catches a member moved or overwritten by a later
  // addition, which the checks made while adding would miss.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(array.Axs(i), added[i]);
    ASSERT_EQ(&array[i], added[i]);
    ASSERT_EQ(added[i]->Value, i);
  }
}

TEST(SArray, DelAllEmptiesAndCanBeFilledAgain) {
  SArray<Member> array;
  for (int i = 0; i < 10; ++i)
    array.AddMember();
  array.DelAll();
  EXPECT_EQ(array.MemberCount, 0);
  EXPECT_EQ(array.Members[0], nullptr);
  for (int i = 0; i < 3; ++i)
    array.AddMember()->Value = i + 1;
  EXPECT_EQ(array.MemberCount, 3);
  EXPECT_EQ(array[2].Value, 3);
  EXPECT_EQ(array.Members[3], nullptr);
}

}  // namespace
