/*
 * Exercises XNode trees built call by call, by a constructor that takes a callback, or from
 * markup, and then searched by name. Attribute lookup looks at one node only, while node lookup
 * walks the whole subtree, starting with the node it is called on. The walk can be resumed by
 * passing the previous match back in, until null ends it.
 */
#include "markup/xnode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(XNode, BuildersCopyNamesAndValues) {
  XNode root;
  char name[] = "child";
  XNode* child = root.AddSubNode(name);
  // Changing the buffer after the call shows that the node holds its own copy of the name.
  name[0] = 'X';
  EXPECT_TRUE(child->Name == "child");
  EXPECT_EQ(root.SubNodes.MemberCount, 1);
  XNode* empty = root.AddSubNode();
  EXPECT_TRUE(empty->Name == "");
  EXPECT_EQ(root.SubNodes.Axs(1), empty);

  XElement* element = root.AddElement("a", "1");
  EXPECT_TRUE(element->Name == "a");
  EXPECT_TRUE(element->Value == "1");
  XElement* blank = root.AddElement();
  EXPECT_TRUE(blank->Name == "" && blank->Value == "");
  EXPECT_EQ(root.Elements.MemberCount, 2);
}

TEST(XNode, MadeWhole) {
  const char text[] = "name-and-more";
  const char* values[] = {"1", "", "three"};
  // The name is the first 4 characters of text, and the callback makes each of the 3 elements from
  // its index: i = 2 takes 3 characters from offset 2, "me-".
  XNode node(text, 4, 3, [&](int i) {
    return new XElement(text + i, 1 + i, values[i], static_cast<int>(std::strlen(values[i])));
  });
  EXPECT_STREQ(node.Name.Chars, "name");
  EXPECT_STREQ(node.Text.Chars, "");
  EXPECT_EQ(node.SubNodes.MemberCount, 0);
  ASSERT_EQ(node.Elements.MemberCount, 3);
  EXPECT_STREQ(node.Elements[0].Name.Chars, "n");
  EXPECT_STREQ(node.Elements[1].Name.Chars, "am");
  EXPECT_STREQ(node.Elements[2].Name.Chars, "me-");
  EXPECT_STREQ(node.Elements[2].Value.Chars, "three");
  EXPECT_TRUE(*(node >> "am") == "");
  // It goes on as any node does.
  node.AddElement("x", "y");
  node.AddSubNode("child");
  EXPECT_EQ(node.Elements.MemberCount, 4);
  // Three elements made plus one added fill indexes 0 to 3, so the slot after the last must hold
  // null.
  EXPECT_EQ(node.Elements.Members[4], nullptr);
  EXPECT_TRUE(node.GetNode("child") == node.SubNodes.Axs(0));
}

TEST(XNode, AttributeLookupFindsTheFirstOfAName) {
  XNode node;
  XElement* first = node.AddElement("a", "first");
  node.AddElement("b", "");
  node.AddElement("a", "second");
  EXPECT_EQ(node.GetElement("a"), first);
  ASSERT_NE(node >> "a", nullptr);
  EXPECT_TRUE(*(node >> "a") == "first");
  // An empty value still gives a pointer; null means that the attribute is absent.
  ASSERT_NE(node >> "b", nullptr);
  EXPECT_TRUE(*(node >> "b") == "");
  EXPECT_EQ(node >> "c", nullptr);
  EXPECT_EQ(node.GetElement("A"), nullptr);
  // Only the node's own attributes count.
  node.AddSubNode("child")->AddElement("c", "x");
  EXPECT_EQ(node >> "c", nullptr);
}

TEST(XNode, GetNodeSearchesInPreOrderFromItself) {
  XNode root;
  root.LoadFromText("<r><a><b i=\"1\" /></a><b i=\"2\" /><r /></r>", 0);
  EXPECT_EQ(root.GetNode("r"), &root);
  // The b inside a comes before the shallower b with i="2", which a level-by-level search would
  // find first.
  XNode* b = root.GetNode("b");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(*(*b >> "i") == "1");
  EXPECT_EQ(root.GetNode("B"), nullptr);
  EXPECT_EQ(root.GetNode("missing"), nullptr);
  EXPECT_EQ(root.GetNode("a")->GetNode("a"), root.SubNodes.Axs(0));
}

class NextNode : public ::testing::Test {
 protected:
  void SetUp() override {
    root.LoadFromText("<r><x i=\"1\"><x i=\"2\" /></x><y><x i=\"3\" /></y></r>", 0);
  }
  // A non-null node must have an attribute i, since the lookup's result is dereferenced unchecked.
  std::string Index(XNode* node) { return node ? (*node >> "i")->Chars : "null"; }
  XNode root;
};

TEST_F(NextNode, VisitsEveryMatchInDocumentOrder) {
  XNode* node = nullptr;
  std::string visited;
  // Three matches and the closing null take four steps; the bound stops a search that never ends.
  for (int step = 0; step < 5; ++step) {
    node = root.GetNextNode("x", node);
    visited += Index(node) + " ";
    if (node == nullptr)
      break;
  }
  EXPECT_EQ(visited, "1 2 3 null ");
}

TEST_F(NextNode, StartsWithTheNodeItself) {
  EXPECT_EQ(root.GetNextNode("r", nullptr), &root);
  EXPECT_EQ(root.GetNextNode("r", &root), nullptr);
}

TEST_F(NextNode, SearchesFromANodeWithoutMatchesAfterIt) {
  XNode* y = root.GetNode("y");
  EXPECT_EQ(Index(root.GetNextNode("x", y)), "3");
  EXPECT_EQ(root.GetNextNode("y", y), nullptr);
}

TEST_F(NextNode, GivesNullForANodeOutsideTheTree) {
  XNode stranger;
  stranger.Name = "x";
  // A matching name is not enough: the node passed in must itself be in the tree.
  EXPECT_EQ(root.GetNextNode("x", &stranger), nullptr);
  EXPECT_EQ(root.GetNextNode("y", &stranger), nullptr);
}

}  // namespace
