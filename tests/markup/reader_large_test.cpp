// Texts at the longest a Str holds, and one past it: over 2 GiB each, so these cases carry the
// label large and run on their own.
#include "markup/xnode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

constexpr std::size_t Bound = static_cast<std::size_t>(MaxTextLength);
// Room before the long run of x's for the markup that opens it.
constexpr std::size_t Head = 8;
// Room after it for the markup that closes it, a byte past the bound included.
constexpr std::size_t Tail = 16;

// One buffer serves every case, as each needs a text of over 2 GiB: the run of x's stays
// where it is, and each case writes its markup around it.
class LongText {
 public:
  LongText() : Bytes(Head + Bound + Tail, 'x') {}

  // The markup `head`, `length` x's and `tail`, terminated; gives the index where it begins.
  std::size_t Frame(const std::string& head, std::size_t length, const std::string& tail) {
    std::fill(Bytes.begin() + Head + Bound - 1, Bytes.end(), 'x');
    std::size_t start = Head - head.size();
    std::copy(head.begin(), head.end(), Bytes.begin() + start);
    std::copy(tail.begin(), tail.end(), Bytes.begin() + Head + length);
    Bytes[Head + length + tail.size()] = '\0';
    return start;
  }

  const char* Chars() const { return Bytes.c_str(); }

 private:
  std::string Bytes;
};

struct LongCase {
  const char* name;
  const char* head;
  std::size_t length;  // of the run of x's
  const char* tail;
  bool words;  // the text lands in the node's words, not in its first attribute
  bool cut;
};

// A text exactly as long as a Str holds is kept whole and not told as cut; one byte more is
// cut to that length and told, at the index where the text begins.
TEST(ReaderLarge, CutsATextOnlyPastTheLongestAStrHolds) {
  const LongCase cases[] = {
      {"a quoted value at the bound", "<a b=\"", Bound, "\" />", false, false},
      {"a quoted value one past it", "<a b=\"", Bound + 1, "\" />", false, true},
      {"an unquoted value at the bound", "<a b=", Bound, " />", false, false},
      {"an unquoted value one past it", "<a b=", Bound + 1, " />", false, true},
      {"a word at the bound", "<a>", Bound, "</a>", true, false},
      {"a word one past it", "<a>", Bound + 1, "</a>", true, true},
      // A backslash before an x is dropped: the markup is one past the bound, the value not.
      {"an escaped value that decodes to the bound", "<a b=\"\\", Bound, "\" />", false, false},
      {"an escaped value that decodes to one past it", "<a b=\"\\", Bound + 1, "\" />", false,
       true},
  };
  LongText text;
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string head = c.head;
    std::size_t start = text.Frame(head, c.length, c.tail);
    XNode node;
    ReadReport report;
    node.LoadFromText(text.Chars(), static_cast<int>(start), report);
    EXPECT_EQ(report.Problem, ReadProblem::None);
    // Words between tags are a slip of their own, told apart from the cut.
    EXPECT_EQ(report.Slip, c.words ? ReadSlip::TextBetweenTags : ReadSlip::None);
    EXPECT_EQ(report.Cut, c.cut);
    if (c.cut) {
      // The text begins after the quote, the "=" or the ">" that opens it.
      std::size_t begins = start + head.find_last_of("\"=>") + 1;
      EXPECT_EQ(report.CutOffset, static_cast<long long>(begins));
      EXPECT_EQ(report.CutLine, 1);
    }
    ASSERT_TRUE(node.Name == "a");
    const Str* kept = &node.Text;
    if (!c.words) {
      ASSERT_EQ(node.Elements.MemberCount, 1);
      EXPECT_TRUE(node.Elements[0].Name == "b");
      kept = &node.Elements[0].Value;
    }
    ASSERT_EQ(static_cast<std::size_t>(kept->Length()), std::min(c.length, Bound));
    EXPECT_EQ(kept->Chars[0], 'x');
    EXPECT_EQ(kept->Chars[Bound - 1], 'x');
  }
}

}  // namespace
