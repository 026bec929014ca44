#include "PidlGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace lv;
using Bytes = std::vector<std::uint8_t>;

// A list from item payloads: each item its 16-bit size (little-endian), then
// the payload; the terminator last.
Bytes MakeList(const std::vector<Bytes>& items) {
  Bytes list;
  for (const Bytes& payload : items) {
    const size_t size = payload.size() + 2;
    list.push_back(static_cast<std::uint8_t>(size & 0xFF));
    list.push_back(static_cast<std::uint8_t>(size >> 8));
    list.insert(list.end(), payload.begin(), payload.end());
  }
  list.push_back(0);
  list.push_back(0);
  return list;
}

// Blocks of exactly the size asked for, so that the sanitizer sees any byte
// read or written past a list's end.
void* ExactAlloc(std::size_t size) { return std::malloc(size); }
void* NoAlloc(std::size_t) { return nullptr; }

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, FreeBlock>;

// The list's bytes, read from a heap block of exactly its size.
Bytes Read(const void* list) {
  const auto* bytes = static_cast<const std::uint8_t*>(list);
  return Bytes(bytes, bytes + PidlSize(list));
}

// A heap copy of exactly the vector's bytes (at an odd address when asked).
Block OnHeap(const Bytes& bytes, bool odd = false) {
  auto* block = static_cast<std::uint8_t*>(std::malloc(bytes.size() + (odd ? 1 : 0)));
  std::memcpy(block + (odd ? 1 : 0), bytes.data(), bytes.size());
  return Block(block);
}

TEST(PidlGeometry, SizeAndNextWalkTheItems) {
  const Bytes two = MakeList({{1, 2, 3}, {9}});
  EXPECT_EQ(PidlSize(nullptr), 0u);
  EXPECT_EQ(PidlSize(MakeList({}).data()), 2u);
  EXPECT_EQ(PidlSize(two.data()), two.size());
  EXPECT_EQ(PidlNext(nullptr), nullptr);
  EXPECT_EQ(PidlNext(two.data()), two.data() + 5);
  EXPECT_EQ(PidlSize(PidlNext(two.data())), 5u);
  EXPECT_EQ(PidlNext(PidlNext(PidlNext(two.data()))), PidlNext(PidlNext(two.data()))) << "the terminator answers itself";

  // A list at an odd address, and an item larger than 255 bytes.
  const Bytes big = MakeList({Bytes(300, 7), {1}});
  Block odd = OnHeap(big, true);
  const auto* start = static_cast<const std::uint8_t*>(odd.get()) + 1;
  EXPECT_EQ(PidlItemSize(start), 302);
  EXPECT_EQ(PidlSize(start), big.size());
}

TEST(PidlGeometry, ABrokenItemSizeEndsTheList) {
  // Size 1 cannot be stepped over: the walk stops there instead of crawling
  // on byte by byte past the block.
  Bytes broken = MakeList({{5, 6}});
  broken.insert(broken.end() - 2, {1, 0});
  Block onHeap = OnHeap(broken);
  EXPECT_EQ(PidlSize(onHeap.get()), 4u + 2u);
  Block copy(PidlCopy(onHeap.get(), ExactAlloc));
  EXPECT_EQ(Read(copy.get()), MakeList({{5, 6}}));
}

TEST(PidlGeometry, CopyAndConcatMakeWholeLists) {
  const Bytes a = MakeList({{1, 2}, {3}});
  const Bytes b = MakeList({{4, 5, 6}});
  const Bytes empty = MakeList({});
  Block ha = OnHeap(a), hb = OnHeap(b), he = OnHeap(empty);

  struct Case {
    const char* name;
    const void* first;
    const void* second;
    Bytes expected;
  };
  const Case cases[] = {
      {"both", ha.get(), hb.get(), MakeList({{1, 2}, {3}, {4, 5, 6}})},
      {"no first: a copy of the second", nullptr, hb.get(), b},
      {"no second: the first, still terminated", ha.get(), nullptr, a},
      {"neither: an empty list", nullptr, nullptr, empty},
      {"empty first", he.get(), hb.get(), b},
      {"empty second", ha.get(), he.get(), a},
  };
  for (const Case& c : cases) {
    Block joined(PidlConcat(c.first, c.second, ExactAlloc));
    ASSERT_NE(joined, nullptr) << c.name;
    EXPECT_EQ(Read(joined.get()), c.expected) << c.name;
  }

  Block copy(PidlCopy(ha.get(), ExactAlloc));
  EXPECT_NE(copy.get(), ha.get());
  EXPECT_EQ(Read(copy.get()), a);
  EXPECT_EQ(PidlCopy(nullptr, ExactAlloc), nullptr) << "nothing to copy gives no block (not a block of 0 bytes)";
  EXPECT_EQ(PidlCopy(ha.get(), NoAlloc), nullptr);
  EXPECT_EQ(PidlConcat(ha.get(), hb.get(), NoAlloc), nullptr);
}

}  // namespace
