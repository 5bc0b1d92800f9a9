// Attribute values of a gigabyte and more: gigabytes of memory, so labelled large.
#include "markup/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "markup/xnode.h"

namespace {

// Compares what is written with the expected text as it arrives, so that gigabytes of output
// need no memory: a head, then a unit repeated a number of times, then a tail.
class PatternSink : public std::streambuf {
 public:
  PatternSink(std::string head, std::string unit, std::size_t repeats, std::string tail)
      : Head(std::move(head)),
        Unit(std::move(unit)),
        Tail(std::move(tail)),
        BodyEnd(Head.size() + Unit.size() * repeats) {
    while (Units.size() < 65536)
      Units += Unit;
  }

  // Characters written so far.
  std::size_t Written = 0;
  // Where the output first differed from the expected text; -1 while it has not.
  std::size_t FirstDifference = static_cast<std::size_t>(-1);

  bool Complete() const { return Written == BodyEnd + Tail.size(); }
  bool Differed() const { return FirstDifference != static_cast<std::size_t>(-1); }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      char one = traits_type::to_char_type(c);
      Take(&one, 1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Take(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  // The expected character at Written.
  char Expected() const {
    if (Written < Head.size())
      return Head[Written];
    if (Written < BodyEnd)
      return Unit[(Written - Head.size()) % Unit.size()];
    return Written - BodyEnd < Tail.size() ? Tail[Written - BodyEnd] : '\0';
  }
  void Take(const char* s, std::size_t n) {
    while (n > 0 && !Differed()) {
      // Through the body a run at a time, against the unit repeated; elsewhere one by one.
      std::size_t run = 0;
      if (Written >= Head.size() && Written < BodyEnd) {
        std::size_t offset = (Written - Head.size()) % Unit.size();
        run = std::min({n, BodyEnd - Written, Units.size() - offset});
        if (std::memcmp(s, Units.data() + offset, run) != 0)
          run = 0;  // somewhere in it: found one by one
      }
      if (run == 0) {
        if (Written >= BodyEnd + Tail.size() || *s != Expected())
          FirstDifference = Written;
        run = 1;
      }
      s += run;
      n -= run;
      Written += run;
    }
    Written += n;  // past a difference, only counted
  }

  std::string Head, Unit, Tail;
  std::size_t BodyEnd;
  std::string Units;  // the unit repeated, for comparing runs of the body
};

// The values that once wrote past the scratch buffer: their quoted form either still fits a
// Str, or is written escaped in pieces.
TEST(WriterLarge, WritesValuesOfAGigabyteAndMoreEscaped) {
  const struct {
    char c;
    std::size_t count;
    const char* escaped;
  } cases[] = {
      {'"', std::size_t(1) << 30, "\\\""},                  // escaped, twice as long as a Str
      // Escaped, exactly as long as a Str: with its quotes, two characters too long for one.
      {'"', static_cast<std::size_t>(MaxTextLength) / 2, "\\\""},
      {'a', std::size_t(1) << 30, "a"},                     // quoted, still fits a Str
      {'a', static_cast<std::size_t>(MaxTextLength), "a"},  // the longest value a file gives
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.c) + " x " + std::to_string(c.count));
    XNode node;
    node.Name = "n";
    node.AddElement("v", "")->Value.Width(static_cast<int>(c.count), c.c);
    PatternSink sink("<n v=\"", c.escaped, c.count, "\" />\n");
    std::ostream out(&sink);
    node.TextOutput(out, 0);
    EXPECT_TRUE(out.good());
    EXPECT_FALSE(sink.Differed()) << "first difference at " << sink.FirstDifference;
    EXPECT_TRUE(sink.Complete()) << sink.Written << " characters written";
  }
}

}  // namespace
