// DVD titles as inputs of the conversion engine.
//
//   TDvdInfo     the titles of the disc in one drive, for the wizard: play
//                time, chapters, angles, audio and subtitle tracks.
//   TDvdStream   the raw MPEG program stream of a chapter range of one title
//                in one camera angle: a TAVStream, so that registered under
//                an id it is read as the input "stream:<id>" (AVInput.h).
//
// A drive is a drive letter ("d"): the disc is read from "d:\VIDEO_TS". Any
// longer text is taken as the folder that holds VIDEO_TS (the host's tests
// read a disc folder so).
//
// The stream reads whole 2,048-byte blocks from the reader (DvdReader.h) into
// a ring (TCircularBuffer) and serves the media libraries' reads of any size
// from it. A stream is made on the main thread and then read by one thread at
// a time (a converter's worker, a probe); the ring's mutex is its only lock.
// Failures of both classes are EAVError with "Can not open DVD",
// "Can not open title" or "Can not start chapter".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVInput.h"
#include "CircularBuffer.h"
#include "DvdReader.h"

namespace lv {

// The VIDEO_TS folder of drive (see above).
std::string DvdPath(const std::string& drive);

// Opens the reader of a VIDEO_TS folder; OpenDvdReader unless a test says
// otherwise.
using TDvdReaderFactory = std::function<std::unique_ptr<IDvdReader>(const std::string& path)>;
TDvdReaderFactory DefaultDvdReaderFactory();

struct TDvdChapter {
  int number = 0;
};
struct TDvdAudio {
  int stream = 0;
};
struct TDvdSubtitle {
  int stream = 0;
};

class TDvdTitle {
public:
  explicit TDvdTitle(const TDvdTitleRecord& record);

  // The title number on the disc (what TDvdStream takes).
  int GetIndex() const { return record_.index; }
  int GetAngleCount() const { return record_.angleCount; }
  int GetChapterCount() const { return static_cast<int>(chapters_.size()); }
  int GetAudioCount() const { return static_cast<int>(audio_.size()); }
  int GetSubtitleCount() const { return static_cast<int>(subtitles_.size()); }
  int GetHours() const { return record_.hours; }
  int GetMinutes() const { return record_.minutes; }
  int GetSeconds() const { return record_.seconds; }
  const std::vector<TDvdChapter>& Chapters() const { return chapters_; }

private:
  TDvdTitleRecord record_;
  std::vector<TDvdChapter> chapters_;
  std::vector<TDvdAudio> audio_;
  std::vector<TDvdSubtitle> subtitles_;
};

class TDvdInfo {
public:
  // Loads the media libraries and scans the disc in drive. Titles the reader
  // cannot scan are left out; the others keep their numbers on the disc.
  explicit TDvdInfo(const std::string& drive, const TDvdReaderFactory& open = DefaultDvdReaderFactory());

  const std::string& Drive() const { return drive_; }
  int GetTitleCount() const { return static_cast<int>(titles_.size()); }
  // Index from 0.
  const TDvdTitle& GetTitle(int index) const { return titles_.at(static_cast<size_t>(index)); }

private:
  std::string drive_;
  std::vector<TDvdTitle> titles_;
};

class TDvdStream : public TAVStream {
public:
  static constexpr int kBlockSize = IDvdReader::kBlockSize;
  static constexpr int kRingBlocks = 8100;
  // Reads of the reader in a row that deliver no data before the disc is
  // taken as unreadable.
  static constexpr int kMaxIdleReads = 100000;

  // Chapters chapter .. through of title (positions from 1 in the title's
  // chapter list) in angle. Throws EAVError (see above); chapters outside the
  // title, or a range that ends before it begins, "Can not start chapter".
  TDvdStream(const std::string& drive, int through, int chapter, int angle, int title,
             const TDvdReaderFactory& open = DefaultDvdReaderFactory());
  ~TDvdStream() override;

  // Bytes delivered, 0 at the end of the range. Throws EAVError when the
  // disc cannot be read or the reader delivers nothing any more.
  int Read(uint8_t* buffer, int count) override;
  // Only from the start (SEEK_SET): the new position, clamped to the size;
  // -1 for other origins or when the reader cannot seek. AVSEEK_SIZE: the
  // size of the range in bytes.
  int64_t Seek(int64_t offset, int whence) override;
  int64_t GetSize() const { return size_; }

  int FirstChapter() const { return firstChapter_; }
  int LastChapter() const { return lastChapter_; }

private:
  bool Restart();
  // Reads up to count bytes from the range; what Read does.
  int ReadRange(uint8_t* buffer, int count);
  [[noreturn]] void Fail(const char* message);

  std::unique_ptr<IDvdReader> reader_;
  std::unique_ptr<TDvdTitleRecord> title_;
  TCircularBuffer ring_;
  int angle_ = 0;
  int firstChapter_ = 0, lastChapter_ = 0, currentChapter_ = 0;
  uint32_t startBlock_ = 0, endBlock_ = 0;
  int64_t size_ = 0;
  // Set by a seek until the reader delivers data again.
  bool seeking_ = false;
  bool atEnd_ = false;  // a seek went to the end of the range
  // The reader went past the range or back before it; its position is of
  // no use to a seek.
  bool leftRange_ = false;
};

}  // namespace lv
