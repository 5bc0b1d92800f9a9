// Reading back what the writer wrote gives the same tree, checked over many trees made from
// a fixed seed. A failure is shrunk to the smallest tree that still breaks it.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "markup/tree_compare.h"
#include "markup/xnode.h"

namespace {

// A tree as plain values, easy to generate, shrink and compare.
struct Tree {
  std::string Name;
  std::string Text;
  std::vector<std::pair<std::string, std::string>> Attributes;
  std::vector<Tree> Children;

  bool operator==(const Tree& other) const {
    return Name == other.Name && Text == other.Text && Attributes == other.Attributes &&
           Children == other.Children;
  }
};

void Build(const Tree& tree, XNode& node) {
  node.Name = tree.Name.c_str();
  node.Text = tree.Text.c_str();
  for (const auto& attribute : tree.Attributes)
    node.AddElement(attribute.first.c_str(), attribute.second.c_str());
  for (const Tree& child : tree.Children)
    Build(child, *node.AddSubNode());
}

Tree FromNode(XNode& node) {
  Tree tree{node.Name.Chars, node.Text.Chars, {}, {}};
  for (int i = 0; i != node.Elements.MemberCount; ++i)
    tree.Attributes.emplace_back(node.Elements[i].Name.Chars, node.Elements[i].Value.Chars);
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    tree.Children.push_back(FromNode(node.SubNodes[i]));
  return tree;
}

std::string Written(const Tree& tree) {
  XNode node;
  Build(tree, node);
  std::ostringstream out;
  node.TextOutput(out, 0);
  return out.str();
}

// The returned index and any problem are ignored: random markup can end early, and the tree is
// then whatever was read up to there. Text with no node at its start gives an empty tree.
Tree ReadBack(const std::string& text) {
  XNode node;
  node.LoadFromText(text.c_str(), 0);
  return FromNode(node);
}

bool ReadsBack(const Tree& tree) {
  return ReadBack(Written(tree)) == tree;
}

bool IsException(const Tree& tree) {
  XNode node;
  Build(tree, node);
  return HasWriterException(node);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a tree keeps to what the reader can give back: names without white space or ">",
// sub-node names not beginning with "/", attribute names without "=" that do not begin with
// white space, ">" or "/>", and texts of words joined by single blanks, without "<" but for
// "<" as a word of its own.
bool IsReadable(const Tree& tree, bool isRoot) {
  for (char c : tree.Name)
    if (IsBlank(c) || c == '>')
      return false;
  // With "/" in front, a sub-node would read as a closing tag. The root has no open node to close,
  // so it may begin that way.
  if (!isRoot && !tree.Name.empty() && tree.Name[0] == '/')
    return false;
  for (const auto& attribute : tree.Attributes) {
    const std::string& name = attribute.first;
    if (name.find('=') != std::string::npos)
      return false;
    if (!name.empty() && (IsBlank(name[0]) || name[0] == '>' || name.compare(0, 2, "/>") == 0))
      return false;
  }
  // Splitting at white space and joining with single blanks restores the text only if it had that
  // form already: two blanks between a and b come back as one, so such a tree is refused.
  std::istringstream words(tree.Text);
  std::string word;
  std::string joined;
  while (words >> word) {
    if (word.find('<') != std::string::npos && word != "<")
      return false;
    joined += (joined.empty() ? "" : " ") + word;
  }
  if (joined != tree.Text)
    return false;
  for (const Tree& child : tree.Children)
    if (!IsReadable(child, false))
      return false;
  return true;
}

// Every tree one step smaller than `tree`: a part removed or a text shortened.
std::vector<Tree> Smaller(const Tree& tree) {
  std::vector<Tree> smaller;
  // Two candidates come from each child: the tree without it, and the child alone, which drops
  // everything around it in one step.
  for (size_t i = 0; i < tree.Children.size(); ++i) {
    Tree without = tree;
    without.Children.erase(without.Children.begin() + i);
    smaller.push_back(without);
    smaller.push_back(tree.Children[i]);
  }
  for (size_t i = 0; i < tree.Attributes.size(); ++i) {
    Tree without = tree;
    without.Attributes.erase(without.Attributes.begin() + i);
    smaller.push_back(without);
  }
  // Adds one candidate per character of a field, so "abc" gives "bc", "ac" and "ab". The accessor
  // finds the same field in the tree and in its copy. It takes a non-const Tree, hence the cast,
  // but the original is only read through it.
  auto shorten = [&](const std::function<std::string&(Tree&)>& field) {
    const std::string& text = field(const_cast<Tree&>(tree));
    for (size_t i = 0; i < text.size(); ++i) {
      Tree shorter = tree;
      field(shorter).erase(i, 1);
      smaller.push_back(shorter);
    }
  };
  shorten([](Tree& t) -> std::string& { return t.Name; });
  shorten([](Tree& t) -> std::string& { return t.Text; });
  for (size_t a = 0; a < tree.Attributes.size(); ++a) {
    shorten([a](Tree& t) -> std::string& { return t.Attributes[a].first; });
    shorten([a](Tree& t) -> std::string& { return t.Attributes[a].second; });
  }
  for (size_t i = 0; i < tree.Children.size(); ++i)
    for (Tree& child : Smaller(tree.Children[i])) {
      Tree replaced = tree;
      replaced.Children[i] = child;
      smaller.push_back(replaced);
    }
  return smaller;
}

// Shrinks a tree that fails `breaks` until no smaller tree fails it.
Tree Shrink(Tree tree, const std::function<bool(const Tree&)>& breaks) {
  // Each candidate has fewer nodes, attributes or characters, so the loop must end. After a hit
  // the candidates are made anew from the smaller tree; a full pass without a hit stops it.
  for (bool shrunk = true; shrunk;) {
    shrunk = false;
    for (Tree& candidate : Smaller(tree)) {
      if (breaks(candidate)) {
        tree = candidate;
        shrunk = true;
        break;
      }
    }
  }
  return tree;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : Random(seed) {}

  // A readable tree (see IsReadable) that is not one of the exceptions.
  Tree Make(int depth, bool isRoot) {
    Tree tree;
    // Bytes are picked singly, so the two bytes of the last character can come apart and invalid
    // UTF-8 is tried too.
    tree.Name = Chars(1 + Below(6), "abcXYZ09_-:.!?\"'/=&\\\xC3\xA9");
    if (!isRoot && tree.Name[0] == '/')
      tree.Name[0] = 'n';
    if (Below(20) == 0 && depth > 0)
      tree.Name.clear();
    int attributes = Below(4);
    if (tree.Name.empty())
      attributes = 0;
    for (int i = 0; i < attributes; ++i) {
      std::string name = Chars(Below(5), "abc-_:\"'/> \t\n\\\xC3\xA9");
      // Repeats because erasing one character can bring another forbidden one to the front. The
      // name may end up empty, which is allowed.
      while (!name.empty() && (name[0] == ' ' || name[0] == '\t' || name[0] == '\n' ||
                               name[0] == '>' || name.compare(0, 2, "/>") == 0))
        name.erase(0, 1);
      std::string value = Chars(Below(12), "ab \"\\\t\n\r<>/=&'\xC3\xA9");
      while (!value.empty() && value.back() == '\\')
        value.pop_back();
      tree.Attributes.emplace_back(name, value);
    }
    // About 47% of trees get no words: a third from the first draw, and a fifth of the others when
    // Below(5) gives 0.
    int words = Below(3) == 0 ? 0 : Below(5);
    for (int i = 0; i < words; ++i) {
      if (!tree.Text.empty())
        tree.Text += ' ';
      tree.Text += Below(10) == 0 ? std::string("<") : Chars(1 + Below(6), "ab>/=\"\\&'\xC3\xA9");
    }
    int children = depth > 0 ? Below(4) : 0;
    for (int i = 0; i < children; ++i)
      tree.Children.push_back(Make(depth - 1, false));
    // Has to come after the text and children are made, since a nameless node is an exception only
    // when it has neither.
    if (tree.Name.empty() && tree.Text.empty() && tree.Children.empty())
      tree.Text = "t";
    return tree;
  }

 private:
  // Gives 0 to n - 1 and needs n above 0. The standard fixes the sequence of mt19937, so with a
  // plain remainder a seed gives the same numbers everywhere, which std::uniform_int_distribution
  // does not promise.
  int Below(int n) { return static_cast<int>(Random() % static_cast<unsigned>(n)); }
  std::string Chars(int count, const std::string& alphabet) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += alphabet[Below(static_cast<int>(alphabet.size()))];
    return text;
  }
  std::mt19937 Random;
};

TEST(RoundTrip, TreesBuiltInMemoryReadBack) {
  Generator generator(20261222);
  for (int i = 0; i < 3000; ++i) {
    Tree tree = generator.Make(1 + i % 4, true);
    ASSERT_TRUE(IsReadable(tree, true) && !IsException(tree)) << Written(tree);
    if (!ReadsBack(tree)) {
      // The first two conditions keep the shrinking from sliding to a tree that fails for an
      // already known reason.
      Tree smallest = Shrink(tree, [](const Tree& t) {
        return IsReadable(t, true) && !IsException(t) && !ReadsBack(t);
      });
      FAIL() << "tree " << i << " does not read back; the smallest such tree is written as\n"
             << Written(smallest);
    }
  }
}

// Random markup, read, written and read again, must give the tree the reader first made.
TEST(RoundTrip, TreesTheReaderMadeReadBack) {
  std::mt19937 random(42);
  const std::string pieces[] = {"<", ">", "</", "/>", "=", "\"", "\\", " ", "\t", "\n", "\r",
                                "a", "b", "x=", "=\"", "\\\"", "\\n", "<a>", "</a>", "<b ",
                                "c=1", "d=\"v w\"", " />", "\xC3\xA9", "&", "'"};
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds start inside a tag named r, ready for attributes. Even rounds leave the name to
    // chance, and a blank as the next piece means no node at all.
    std::string text = i % 2 ? "<r " : "<";
    int length = 1 + static_cast<int>(random() % 40);
    for (int j = 0; j < length; ++j)
      text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    Tree first = ReadBack(text);
    // An empty tree, from text without a node, also counts as an exception and is skipped.
    if (IsException(first))
      continue;
    ++compared;
    Tree second = ReadBack(Written(first));
    ASSERT_TRUE(second == first) << "markup: " << text << "\nwritten: " << Written(first);
  }
  // Without this the test could pass by skipping; more than a quarter of the 20000 texts must
  // really have been compared.
  EXPECT_GT(compared, 5000);
}

TEST(RoundTrip, TheExceptions) {
  // Pins the limits as they stand: if the writer came to handle one of these trees, this test
  // would fail, and HasWriterException and the generator would have to follow.
  Tree backslash{"a", "", {{"k", "ends\\"}}, {}};
  EXPECT_FALSE(ReadsBack(backslash));
  Tree unnamedWithAttribute{"", "t", {{"k", "v"}}, {}};
  EXPECT_FALSE(ReadsBack(unnamedWithAttribute));
  Tree unnamedEmpty{"", "", {}, {}};
  Tree parent{"p", "", {}, {unnamedEmpty}};
  EXPECT_FALSE(ReadsBack(parent));
  // A missing name alone is no exception while the node has text.
  Tree unnamedWithText{"", "t", {}, {}};
  EXPECT_TRUE(ReadsBack(unnamedWithText));
}

TEST(RoundTrip, ALongValueWrittenAndReadBack) {
  std::string value;
  // A thousand rounds of six characters, five of them a quote, a backslash or white space; the x
  // then makes 6001 and keeps the value from ending in one of these.
  for (int i = 0; i < 6000; ++i)
    value += "v\"\\\t\n\r"[i % 6];
  value += 'x';
  Tree tree{"a", "", {{"long", value}}, {}};
  EXPECT_TRUE(ReadsBack(tree));
}

}  // namespace
