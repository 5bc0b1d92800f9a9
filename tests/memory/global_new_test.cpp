// The program's operator new and delete in place: everything here, GoogleTest included,
// allocates from the global block pool.
#include "memory/global_new.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "markup/xnode.h"
#include "strings/str.h"

namespace {

// A tree built during static initialisation and released during static destruction, after
// main has returned.
const char EarlyText[] = "<early a=\"1\"><late b=\"two\" /></early>";
XNode EarlyTree;
const int EarlyEnd = EarlyTree.LoadFromText(EarlyText, 0);

std::uintptr_t AddressOf(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block);
}

// Keeps a result that the test only passes on, so that the call stays.
void* volatile Kept;

TEST(GlobalNew, ServesTreesBuiltBeforeMain) {
  EXPECT_EQ(EarlyEnd, static_cast<int>(sizeof EarlyText) - 1);
  EXPECT_EQ(EarlyTree.Name, "early");
  ASSERT_EQ(EarlyTree.SubNodes.MemberCount, 1);
  Str* value = *EarlyTree.SubNodes.Axs(0) >> "b";
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, "two");
}

TEST(GlobalNew, NewAndDeleteGoThroughThePool) {
  const BlockPool& pool = GlobalBlockPool();
  const int count = 20000;
  std::vector<char*> blocks;
  blocks.reserve(count);
  const std::size_t before = pool.PagesInUse();
  for (int i = 0; i < count; ++i) {
    blocks.push_back(new char[24]);
    blocks.back()[0] = static_cast<char>(i);
    blocks.back()[23] = static_cast<char>(i + 1);
  }
  EXPECT_GE(pool.PagesInUse(), before + count * 24 / BlockPool::PageSize);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(blocks[i][0], static_cast<char>(i));
    EXPECT_EQ(blocks[i][23], static_cast<char>(i + 1));
    delete[] blocks[i];
  }
  EXPECT_EQ(pool.PagesInUse(), before);
}

struct Sample {
  double Number;
  int Values[5];
};

struct alignas(64) Wide {
  char Bytes[64];
};

TEST(GlobalNew, EveryFormTakesItsBlockBack) {
  const BlockPool& pool = GlobalBlockPool();
  const std::size_t before = pool.PagesInUse();
  Sample* single = new Sample{1.5, {1, 2, 3, 4, 5}};
  Sample* several = new Sample[7]();
  several[6].Values[4] = 9;
  Sample* quiet = new (std::nothrow) Sample{2.5, {}};
  Sample* quietSeveral = new (std::nothrow) Sample[3]();
  void* sized = ::operator new(100);
  void* sizedArray = ::operator new[](300);
  void* nothrowDeleted = ::operator new(50);
  void* nothrowArrayDeleted = ::operator new[](70);
  void* empty = ::operator new(0);
  void* otherEmpty = ::operator new[](0);
  // Aligned forms are the standard library's own, paired with each other.
  Wide* wide = new Wide();
  ASSERT_NE(quiet, nullptr);
  ASSERT_NE(quietSeveral, nullptr);
  EXPECT_NE(empty, otherEmpty);
  EXPECT_EQ(AddressOf(wide) % 64, 0u);
  EXPECT_EQ(single->Values[4], 5);
  EXPECT_EQ(several[6].Values[4], 9);
  EXPECT_EQ(quiet->Number, 2.5);
  EXPECT_EQ(AddressOf(several) % alignof(Sample), 0u);
  delete single;
  delete[] several;
  delete quiet;
  delete[] quietSeveral;
#if __cpp_sized_deallocation
  ::operator delete(sized, 100);
  ::operator delete[](sizedArray, 300);
#else
  // The compiler declares no sized forms (clang without -fsized-deallocation).
  ::operator delete(sized);
  ::operator delete[](sizedArray);
#endif
  ::operator delete(nothrowDeleted, std::nothrow);
  ::operator delete[](nothrowArrayDeleted, std::nothrow);
  ::operator delete(empty);
  ::operator delete[](otherEmpty);
  delete wide;
  EXPECT_EQ(pool.PagesInUse(), before);
}

// 24 bytes, which a compiler may take to be 16-aligned when a new-expression makes them.
struct ThreeLongs {
  long A, B, C;
};

TEST(GlobalNew, BlocksOf16BytesOrMoreAre16Aligned) {
  // Each is cleared by its new-expression, which clang does with aligned 16-byte stores: a
  // block 8 bytes off ends the program here.
  std::vector<ThreeLongs*> objects;
  for (int i = 0; i < 4; ++i)
    objects.push_back(new ThreeLongs());
  for (ThreeLongs* object : objects) {
    EXPECT_EQ(object->A + object->B + object->C, 0);
    delete object;
  }
  // Through pointers the compiler cannot see through, so that it assumes nothing of the
  // addresses.
  void* (*volatile single)(std::size_t) = &::operator new;
  void* (*volatile array)(std::size_t) = &::operator new[];
  std::vector<void*> blocks;
  for (std::size_t size = 16; size <= 2 * BlockPool::MaxBlockSize; ++size) {
    SCOPED_TRACE(size);
    for (int i = 0; i < 2; ++i) {
      blocks.push_back(single(size));
      EXPECT_EQ(AddressOf(blocks.back()) % 16, 0u);
      blocks.push_back(array(size));
      EXPECT_EQ(AddressOf(blocks.back()) % 16, 0u);
    }
  }
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    ::operator delete(blocks[i]);
    ::operator delete[](blocks[i + 1]);
  }
}

int HandlerCalls = 0;

void CountAndGiveUp() {
  ++HandlerCalls;
  std::set_new_handler(nullptr);
}

TEST(GlobalNew, AFailedRequestThrowsOrGivesNull) {
  // More than any system gives, yet a size that std::malloc is asked for.
  volatile std::size_t huge = std::numeric_limits<std::size_t>::max() / 4;
  EXPECT_THROW(Kept = ::operator new(huge), std::bad_alloc);
  EXPECT_THROW(Kept = ::operator new[](huge), std::bad_alloc);
  EXPECT_EQ(Kept = ::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(Kept = ::operator new[](huge, std::nothrow), nullptr);
  // The new-handler is called before the request fails.
  HandlerCalls = 0;
  std::set_new_handler(CountAndGiveUp);
  EXPECT_THROW(Kept = ::operator new(huge), std::bad_alloc);
  EXPECT_EQ(HandlerCalls, 1);
  std::set_new_handler(CountAndGiveUp);
  EXPECT_EQ(Kept = ::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(HandlerCalls, 2);
}

// Another thread is served by the system allocator, and the pool's blocks that it releases
// come back to the pool on the pool's own thread; the pool is never called from two threads.
TEST(GlobalNew, ServesAnotherThreadBesideThePool) {
  const BlockPool& pool = GlobalBlockPool();
  // Blocks of a size class the rest of the test leaves alone, a page of them and more.
  const std::size_t size = 720;
  const std::size_t count = 2 * BlockPool::PageSize / BlockPool::BlockSize(size) + 3;
  std::size_t pagesBefore = pool.PagesInUse();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i != count; ++i)
    blocks.push_back(::operator new(size));
  std::size_t pagesWithBlocks = pool.PagesInUse();
  ASSERT_GT(pagesWithBlocks, pagesBefore);
  std::thread other([&blocks, &pool, pagesWithBlocks] {
    // Its own blocks take nothing from the pool, and giving the pool's back touches it not.
    for (int i = 0; i != 1000; ++i) {
      std::vector<std::string> texts(10, std::string(size, 'x'));
      Kept = new char[40];
      delete[] static_cast<char*>(Kept);
    }
    for (void* block : blocks)
      ::operator delete(block);
    EXPECT_EQ(pool.PagesInUse(), pagesWithBlocks);
  });
  other.join();
  EXPECT_EQ(pool.PagesInUse(), pagesWithBlocks);
  // The next release on this thread takes the other's back.
  Kept = ::operator new(8);
  ::operator delete(Kept);
  EXPECT_EQ(pool.PagesInUse(), pagesBefore);
}

// A page file of `entries` pages, its texts depending on `seed`.
std::string PageMarkup(int entries, int seed) {
  std::string text = "<pages>\n";
  for (int i = 0; i < entries; ++i) {
    std::string n = std::to_string(seed) + "-" + std::to_string(i);
    text += "  <page output=\"p" + n + ".html\" title=\"Title \\\"" + n + "\\\"\">\n";
    for (int j = 0; j < i % 4; ++j)
      text += "    <para text=\"" + std::string(j * 37 % 200, 'a' + j) + "\" />\n";
    text += "    word" + n + " more words\n  </page>\n";
  }
  return text + "</pages>\n";
}

// Whether `root` is the tree of PageMarkup(entries, seed) with " (seen)" appended to each
// title.
bool IsChangedPageTree(XNode& root, int entries, int seed) {
  if (root.Name != "pages" || root.SubNodes.MemberCount != entries)
    return false;
  for (int i = 0; i < entries; ++i) {
    XNode& page = root.SubNodes[i];
    std::string n = std::to_string(seed) + "-" + std::to_string(i);
    Str* output = page >> "output";
    Str* title = page >> "title";
    if (output == nullptr || *output != ("p" + n + ".html").c_str() || title == nullptr ||
        *title != ("Title \"" + n + "\" (seen)").c_str())
      return false;
    if (page.Text != ("word" + n + " more words").c_str() || page.SubNodes.MemberCount != i % 4)
      return false;
    for (int j = 0; j < i % 4; ++j) {
      Str* para = page.SubNodes[j] >> "text";
      if (para == nullptr || *para != std::string(j * 37 % 200, 'a' + j).c_str())
        return false;
    }
  }
  return true;
}

TEST(GlobalNew, TreesBuiltAndReleasedInRoundsGiveTheirPagesBack) {
  const BlockPool& pool = GlobalBlockPool();
  const int trees = 2000;
  const int rounds = 5;
  std::vector<std::string> markups;
  for (int seed = 0; seed < 10; ++seed)
    markups.push_back(PageMarkup(10 + seed * 3, seed));
  std::vector<std::unique_ptr<XNode>> built;
  built.reserve(trees);
  std::vector<std::size_t> inUse(rounds), taken(rounds);
  std::vector<int> right(rounds);
  const std::size_t start = pool.PagesInUse();
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < trees; ++i) {
      built.emplace_back(new XNode);
      built.back()->LoadFromText(markups[i % 10].c_str(), 0);
      for (int j = 0; j != built.back()->SubNodes.MemberCount; ++j)
        *(built.back()->SubNodes[j] >> "title") += " (seen)";
    }
    for (int i = 0; i < trees; ++i)
      right[round] += IsChangedPageTree(*built[i], 10 + i % 10 * 3, i % 10);
    built.clear();
    inUse[round] = pool.PagesInUse();
    taken[round] = pool.PagesTaken();
  }
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(right[round], trees);
    EXPECT_EQ(inUse[round], start);
    EXPECT_LE(taken[round], taken[0]);
  }
  // The trees took pages of their own.
  EXPECT_GT(taken[0], start + 100);
}

TEST(GlobalNew, StandardContainersWorkAndGiveTheirPagesBack) {
  const BlockPool& pool = GlobalBlockPool();
  const std::size_t start = pool.PagesInUse();
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> texts;
    std::map<int, std::string> byNumber;
    std::list<std::string> listed;
    std::unordered_map<std::string, int> numbers;
    for (int i = 0; i < 20000; ++i) {
      std::string text = "text number " + std::to_string(i) + std::string(i % 50, 'x');
      texts.push_back(text);
      byNumber[i] = text;
      listed.push_front(text);
      numbers[text] = i;
    }
    ASSERT_EQ(texts.size(), 20000u);
    ASSERT_EQ(numbers.size(), 20000u);
    int wrong = 0;
    auto back = listed.rbegin();
    for (int i = 0; i < 20000; ++i, ++back) {
      const std::string& text = texts[i];
      wrong += byNumber[i] != text || *back != text || numbers[text] != i ||
               text.compare(0, 12, "text number ") != 0;
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(pool.PagesInUse(), start);
}

}  // namespace
