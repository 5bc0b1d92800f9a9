#include "markup/sarray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Member {
  int Value = 0;
};

// Counts its living instances, to see what a failure destroys.
struct Counted {
  static int Living;
  int Value;
  explicit Counted(int value) : Value(value) { ++Living; }
  ~Counted() { --Living; }
};
int Counted::Living = 0;

struct MakeFailed {};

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

// Made at once, an array holds its members in order with the null slot after them, and keeps
// growing from there as one filled member by member would: none of them moves.
TEST(SArray, MadeAtOnceHoldsTheMembersAndGrowsOn) {
  for (int count : {0, 1, 2, 3, 4, 7, 8, 9, 100}) {
    SCOPED_TRACE(count);
    SArray<Member> array(count, [](int i) { return new Member{i * 10}; });
    ASSERT_EQ(array.MemberCount, count);
    std::vector<Member*> made;
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(array[i].Value, i * 10);
      made.push_back(array.Axs(i));
    }
    ASSERT_EQ(array.Members[count], nullptr);
    for (int i = count; i < count + 40; ++i) {
      array.AddMember()->Value = i * 10;
      made.push_back(array.Axs(i));
      ASSERT_EQ(array.Members[i + 1], nullptr);
    }
    for (int i = 0; i < count + 40; ++i) {
      ASSERT_EQ(array.Axs(i), made[i]);
      ASSERT_EQ(array[i].Value, i * 10);
    }
  }
}

TEST(SArray, AFailedMakingLeavesNothingBehind) {
  ASSERT_EQ(Counted::Living, 0);
  auto failAtThree = [](int i) -> Counted* {
    if (i == 3)
      throw MakeFailed();
    return new Counted(i);
  };
  EXPECT_THROW((SArray<Counted>(5, failAtThree)), MakeFailed);
  EXPECT_EQ(Counted::Living, 0);

  // Appending: what could not be made is not added, and the array goes on as it was.
  SArray<Counted> array;
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(array.AddMade([i] { return new Counted(i); })->Value, i);
  EXPECT_THROW(array.AddMade([]() -> Counted* { throw MakeFailed(); }), MakeFailed);
  EXPECT_EQ(array.MemberCount, 3);
  EXPECT_EQ(array.Members[3], nullptr);
  Counted* added = array.AddMade([] { return new Counted(7); });
  EXPECT_EQ(added, array.Axs(3));
  EXPECT_EQ(array.Members[4], nullptr);
  EXPECT_EQ(Counted::Living, 4);
  array.DelAll();
  EXPECT_EQ(Counted::Living, 0);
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
