/*
 * Tests a byte ring through Write, Read, GetDataSize, GetFreeSize and Clear. A table of write and
 * read steps checks which calls the ring accepts, that bytes come back in order across the end of
 * the ring, and the counts left afterwards. Every step writes or reads the next part of one
 * running byte sequence, so a read can check each byte against its position. A separate test
 * empties a ring with Clear. A last test streams 50 MB from a writer thread to a reader thread
 * through a small ring.
 */
#include "CircularBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using lv::TCircularBuffer;

// One step on a ring: write or read n bytes of a running byte sequence, and
// whether the ring takes (or gives) them.
struct Step {
  // Step kind: 'w' calls Write with the next n bytes of the sequence; any other value calls Read
  // for n bytes.
  char op;  // 'w' or 'r'
  int n;
  // The result Write or Read must return; false also means the ring's contents stay as they were.
  bool ok;
};

// Each case starts from a new ring of the given size; name labels failures through SCOPED_TRACE.
struct RingCase {
  const char* name;
  int size;
  std::vector<Step> steps;
  // Expected GetDataSize() and GetFreeSize() once all steps have run.
  int dataAfter, freeAfter;
};

TEST(CircularBufferTest, HoldsAtMostSizeLessOneAndKeepsTheOrderAcrossTheEnd) {
  // Worked case: with size 8, writing 6 bytes and reading them back leaves 8 free, yet the next 5
  // bytes still come back in order, which is the "across the end" case. Size 8 takes at most 7
  // bytes, so after 7 a 1-byte write is refused.
  const std::vector<RingCase> cases = {
      {"new ring", 8, {}, 0, 8},
      {"a write of the whole size is refused", 8, {{'w', 8, false}}, 0, 8},
      {"a write of size less one is taken", 8, {{'w', 7, true}, {'w', 1, false}}, 7, 1},
      {"a read of more than is waiting takes nothing", 8, {{'w', 3, true}, {'r', 4, false}, {'r', 3, true}}, 0, 8},
      {"a write across the end, read at once", 8, {{'w', 6, true}, {'r', 6, true}, {'w', 5, true}, {'r', 5, true}}, 0,
       8},
      {"a read that ends at the end of the ring, then one from its start", 8,
       {{'w', 6, true}, {'r', 6, true}, {'w', 5, true}, {'r', 2, true}, {'r', 3, true}}, 0, 8},
      {"read position at the end of the ring", 10,
       {{'w', 6, true}, {'r', 6, true}, {'w', 4, true}, {'r', 4, true}, {'w', 9, true}, {'r', 9, true}}, 0, 10},
      {"data waiting while the read position is at the end", 10,
       {{'w', 6, true}, {'r', 6, true}, {'w', 4, true}, {'r', 4, true}, {'w', 3, true}}, 3, 7},
      {"nothing written or read", 4, {{'w', 0, true}, {'r', 0, true}}, 0, 4},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCircularBuffer ring(c.size);
    // Both counters are uint8_t, so they wrap at 256. The byte at stream position p is p mod 256,
    // and any lost, repeated or reordered byte fails the compare below.
    uint8_t written = 0, read = 0;
    for (const Step& step : c.steps) {
      // One byte longer than n and filled with 0xEE. The extra byte is a guard that shows whether
      // Read stored more than it was asked for.
      std::vector<uint8_t> bytes(static_cast<size_t>(step.n) + 1, 0xEE);
      if (step.op == 'w') {
        for (int i = 0; i < step.n; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(written + i);
        ASSERT_EQ(ring.Write(bytes.data(), step.n), step.ok) << "write " << step.n;
        // The counter moves only on an accepted write, so a refused write leaves no gap in the
        // sequence the reads expect.
        if (step.ok) written = static_cast<uint8_t>(written + step.n);
      } else {
        ASSERT_EQ(ring.Read(bytes.data(), step.n), step.ok) << "read " << step.n;
        // A refused read must consume nothing: the next read still compares from the same value of
        // read.
        if (step.ok) {
          for (int i = 0; i < step.n; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], static_cast<uint8_t>(read + i));
          read = static_cast<uint8_t>(read + step.n);
        }
        EXPECT_EQ(bytes[static_cast<size_t>(step.n)], 0xEE) << "wrote past what was asked";
      }
    }
    EXPECT_EQ(ring.GetDataSize(), c.dataAfter);
    EXPECT_EQ(ring.GetFreeSize(), c.freeAfter);
    // With false passed, the two counts must add up to exactly the size the ring was built with,
    // in every case.
    EXPECT_EQ(ring.GetDataSize(false) + ring.GetFreeSize(false), c.size);
  }
}

// After Clear the ring reports no data and its full size free, and even a 1-byte read is refused.
TEST(CircularBufferTest, ClearEmptiesTheRing) {
  TCircularBuffer ring(16);
  const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(ring.Write(bytes, 10));
  ring.Clear();
  EXPECT_EQ(ring.GetDataSize(), 0);
  EXPECT_EQ(ring.GetFreeSize(), 16);
  uint8_t one = 0;
  EXPECT_FALSE(ring.Read(&one, 1));
}

// 50 MB from a writer thread to a reader thread through a small ring, in
// pieces of changing sizes: every byte arrives once, in order.
TEST(CircularBufferTest, TwoThreadsPassFiftyMegabytesIntact) {
  constexpr int64_t kTotal = 50 * 1024 * 1024;
  // The odd size keeps the piece boundaries of both threads shifting against the ring's length.
  TCircularBuffer ring(64 * 1024 + 7);
  // The byte depends only on its absolute index, so the reader can check each byte without sharing
  // state with the writer.
  const auto byteAt = [](int64_t i) { return static_cast<uint8_t>((i * 131) ^ (i >> 11)); };

  std::thread writer([&] {
    std::vector<uint8_t> piece(8192);
    int64_t sent = 0;
    for (int round = 0; sent < kTotal; ++round) {
      // Piece sizes cycle through 1..8192: round 0 writes 1 byte, round 1 writes 978. The last
      // piece is cut to what remains of kTotal. A refused Write is retried with the same piece
      // after a yield.
      const int n = static_cast<int>(std::min<int64_t>(1 + (round * 977) % 8192, kTotal - sent));
      for (int i = 0; i < n; ++i) piece[static_cast<size_t>(i)] = byteAt(sent + i);
      while (!ring.Write(piece.data(), n)) std::this_thread::yield();
      sent += n;
    }
  });

  std::vector<uint8_t> piece(6000);
  int64_t received = 0, wrong = 0;
  for (int round = 0; received < kTotal; ++round) {
    // Read sizes cycle through 1..6000 (round 1 reads 614). A refused read is retried after a
    // yield until that many bytes are waiting.
    const int n = static_cast<int>(std::min<int64_t>(1 + (round * 613) % 6000, kTotal - received));
    while (!ring.Read(piece.data(), n)) std::this_thread::yield();
    // Mismatches are counted here and checked once after the loop.
    for (int i = 0; i < n; ++i) wrong += piece[static_cast<size_t>(i)] != byteAt(received + i);
    received += n;
  }
  // Joined before the checks so the writer has finished. A data size of 0 then shows that nothing
  // is left in the ring.
  writer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(ring.GetDataSize(), 0);
}

}  // namespace
