// The DVD reader under the DVD title stream (dvd.h): opens a VIDEO_TS folder,
// scans its titles, starts a title at a chapter and hands out its 2,048-byte
// blocks, knows the chapter and the block it is at, and seeks by block.
//
// OpenDvdReader gives the one on libdvdnav; the title stream and the title
// list take any IDvdReader, so that tests can hand them one that misbehaves.
// A reader is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lv {

// What a scan of one title found.
struct TDvdTitleRecord {
  int index = 0;       // the title number on the disc, from 1
  int angleCount = 0;  // filled when the title has been started once
  int hours = 0, minutes = 0, seconds = 0;
  std::vector<int> chapters;   // chapter numbers, in play order
  std::vector<int> audio;      // stream numbers of the audio tracks
  std::vector<int> subtitles;  // stream numbers of the subtitle tracks
};

class IDvdReader {
public:
  static constexpr int kBlockSize = 2048;
  // Results of Read.
  static constexpr int kNoData = -1;  // something else happened: check the chapter again
  static constexpr int kAgain = 0;    // nothing yet: call again
  static constexpr int kData = 1;     // length bytes were placed in the block

  virtual ~IDvdReader() = default;
  virtual int TitleCount() = 0;
  // nullptr when the title cannot be read.
  virtual std::unique_ptr<TDvdTitleRecord> ScanTitle(int title) = 0;
  // Positions the reader at the start of chapter (a chapter number) of title.
  virtual bool Start(const TDvdTitleRecord& title, int chapter) = 0;
  virtual void Stop() = 0;
  // Of the started title.
  virtual int AngleCount() = 0;
  virtual void SetAngle(int angle) = 0;
  // The chapter number the reader is in; negative outside the started title.
  virtual int Chapter() = 0;
  // kNoData, kAgain or kData; throws EAVError when the disc cannot be read.
  virtual int Read(uint8_t* block, int& length) = 0;
  // To a block of the started title; false when the reader cannot go there.
  virtual bool Seek(int64_t block) = 0;
  // The current block and the end block of the started title.
  virtual void GetPosition(uint32_t& current, uint32_t& end) = 0;
};

// The reader of the VIDEO_TS folder path (UTF-8); nullptr when it cannot be
// opened as a DVD.
std::unique_ptr<IDvdReader> OpenDvdReader(const std::string& path);

}  // namespace lv
