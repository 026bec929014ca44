/*
 * Walks and copies item-identifier lists. ItemBytes steps from item to item by the 16-bit size
 * each one starts with and counts their bytes. JoinLists copies the counted bytes of one or two
 * lists into a block from the caller's allocator and adds two zero bytes. PidlSize, PidlCopy and
 * PidlConcat all rest on these two, so every list built here ends in a terminator.
 */
#include "PidlGeometry.h"

#include <cstring>

namespace lv {

namespace {

constexpr std::size_t kTerminatorSize = 2;

// The bytes of the items before the terminator.
std::size_t ItemBytes(const void* list) {
  std::size_t total = 0;
  for (const auto* item = static_cast<const std::uint8_t*>(list);;) {
    const std::uint16_t size = PidlItemSize(item);
    // A size of 0 or 1 ends the walk, because a 1-byte item would never advance the pointer. For
    // example, items of 5 and 7 bytes give 12, and PidlSize gives 14.
    if (size < kTerminatorSize) return total;
    total += size;
    item += size;
  }
}

// Copies the items of each list (nullptr: none) one after the other into a
// new block and ends it with a terminator.
void* JoinLists(const void* first, const void* second, TPidlAlloc alloc) {
  const std::size_t firstBytes = first != nullptr ? ItemBytes(first) : 0;
  const std::size_t secondBytes = second != nullptr ? ItemBytes(second) : 0;
  auto* joined = static_cast<std::uint8_t*>(alloc(firstBytes + secondBytes + kTerminatorSize));
  if (joined == nullptr) return nullptr;
  if (firstBytes != 0) std::memcpy(joined, first, firstBytes);
  if (secondBytes != 0) std::memcpy(joined + firstBytes, second, secondBytes);
  // The terminator is written even when both lists are empty, giving a 2-byte list.
  std::memset(joined + firstBytes + secondBytes, 0, kTerminatorSize);
  return joined;
}

}  // namespace

std::uint16_t PidlItemSize(const void* list) {
  if (list == nullptr) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(list);
  // The size is read little-endian one byte at a time, so the list needs no alignment.
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

const void* PidlNext(const void* list) {
  if (list == nullptr) return nullptr;
  return static_cast<const std::uint8_t*>(list) + PidlItemSize(list);
}

std::size_t PidlSize(const void* list) { return list == nullptr ? 0 : ItemBytes(list) + kTerminatorSize; }

void* PidlCopy(const void* list, TPidlAlloc alloc) {
  if (list == nullptr) return nullptr;
  return JoinLists(list, nullptr, alloc);
}

void* PidlConcat(const void* first, const void* second, TPidlAlloc alloc) { return JoinLists(first, second, alloc); }

}  // namespace lv
