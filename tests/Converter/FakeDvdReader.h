// A DVD reader for tests: one title of chapters of equal length whose blocks
// are given bytes (or made up), with
// switches for the ways a disc can misbehave. Chapter numbers are 1, 2, ...;
// positions are block numbers from the start of the title.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "DvdReader.h"

namespace lv::test {

struct TFakeDisc {
  int titles = 1;              // titles 2.. are copies of title 1
  int unreadableTitle = 0;     // a title number that does not scan
  int chapters = 3;
  int blocksPerChapter = 10;
  std::string bytes;           // the blocks of the title; made up when empty
  bool seekFails = false;      // the reader refuses every block seek
  int stallAfter = -1;         // after this many blocks, "call again" for ever
  // What the reader was asked, for the test to look at.
  struct Calls {
    int64_t lastSeek = -1;
    int seeks = 0;
    int reads = 0;
  };
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();

  int Blocks() const {
    return bytes.empty() ? chapters * blocksPerChapter : static_cast<int>(bytes.size()) / IDvdReader::kBlockSize;
  }
  // The byte at offset of block number block; made-up bytes follow no
  // pattern that would let a block pass for another.
  uint8_t ByteAt(int block, int offset) const {
    if (!bytes.empty())
      return static_cast<uint8_t>(bytes[static_cast<size_t>(block) * IDvdReader::kBlockSize + static_cast<size_t>(offset)]);
    uint32_t x = static_cast<uint32_t>(block) * 65536u + static_cast<uint32_t>(offset);
    x ^= x >> 7;
    x *= 0x9E3779B1u;
    return static_cast<uint8_t>(x >> 24);
  }
  // The bytes of blocks first .. first + count - 1.
  std::string BlockBytes(int first, int count) const {
    std::string all;
    for (int block = first; block < first + count; ++block)
      for (int offset = 0; offset < IDvdReader::kBlockSize; ++offset) all += static_cast<char>(ByteAt(block, offset));
    return all;
  }
};

class TFakeDvdReader : public IDvdReader {
public:
  explicit TFakeDvdReader(TFakeDisc disc) : disc_(std::move(disc)) {}

  int TitleCount() override { return disc_.titles; }
  std::unique_ptr<TDvdTitleRecord> ScanTitle(int title) override {
    if (title < 1 || title > disc_.titles || title == disc_.unreadableTitle) return nullptr;
    auto record = std::make_unique<TDvdTitleRecord>();
    record->index = title;
    for (int chapter = 1; chapter <= disc_.chapters; ++chapter) record->chapters.push_back(chapter);
    record->audio = {0, 1};
    record->subtitles = {0};
    record->minutes = 1;
    return record;
  }
  bool Start(const TDvdTitleRecord&, int chapter) override {
    if (chapter < 1 || chapter > disc_.chapters) return false;
    next_ = (chapter - 1) * ChapterBlocks();
    last_ = -1;
    started_ = true;
    return true;
  }
  void Stop() override { started_ = false; }
  int AngleCount() override { return 1; }
  void SetAngle(int) override {}
  int Chapter() override {
    if (!started_ || next_ >= disc_.Blocks()) return -1;
    return next_ / ChapterBlocks() + 1;
  }
  int Read(uint8_t* block, int& length) override {
    if (disc_.stallAfter >= 0 && disc_.calls->reads >= disc_.stallAfter) return kAgain;
    if (!started_ || next_ >= disc_.Blocks()) {
      started_ = false;
      return kNoData;
    }
    for (int i = 0; i < kBlockSize; ++i) block[i] = disc_.ByteAt(next_, i);
    length = kBlockSize;
    last_ = next_++;
    ++disc_.calls->reads;
    return kData;
  }
  bool Seek(int64_t block) override {
    ++disc_.calls->seeks;
    disc_.calls->lastSeek = block;
    if (disc_.seekFails || block < 0 || block >= disc_.Blocks()) return false;
    next_ = static_cast<int>(block);
    return true;
  }
  void GetPosition(uint32_t& current, uint32_t& end) override {
    current = static_cast<uint32_t>(last_);
    end = static_cast<uint32_t>(disc_.Blocks());
  }

private:
  int ChapterBlocks() const { return disc_.Blocks() / disc_.chapters; }

  TFakeDisc disc_;
  int next_ = 0, last_ = -1;
  bool started_ = false;
};

// A factory for TDvdInfo and TDvdStream that hands out readers of disc.
inline auto FakeDvd(const TFakeDisc& disc) {
  return [disc](const std::string&) -> std::unique_ptr<IDvdReader> { return std::make_unique<TFakeDvdReader>(disc); };
}

}  // namespace lv::test
