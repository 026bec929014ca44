#include "dvd.h"

#include <algorithm>

#include "avlib.h"

namespace lv {

namespace {

constexpr char kCanNotOpenDvd[] = "Can not open DVD";
constexpr char kCanNotOpenTitle[] = "Can not open title";
constexpr char kCanNotStartChapter[] = "Can not start chapter";

std::unique_ptr<IDvdReader> OpenReader(const std::string& drive, const TDvdReaderFactory& open) {
  std::unique_ptr<IDvdReader> reader = open(DvdPath(drive));
  if (!reader) throw EAVError(kCanNotOpenDvd);
  return reader;
}

// The angle count is known once the title has been started.
void CountAngles(IDvdReader& reader, TDvdTitleRecord& record) {
  reader.Start(record, 1);
  record.angleCount = reader.AngleCount();
  reader.Stop();
}

}  // namespace

std::string DvdPath(const std::string& drive) {
  if (drive.size() == 1 || (drive.size() == 2 && drive[1] == ':')) return drive.substr(0, 1) + ":\\VIDEO_TS";
  if (!drive.empty() && (drive.back() == '/' || drive.back() == '\\')) return drive + "VIDEO_TS";
  return drive + "/VIDEO_TS";
}

TDvdReaderFactory DefaultDvdReaderFactory() {
  return [](const std::string& path) { return OpenDvdReader(path); };
}

TDvdTitle::TDvdTitle(const TDvdTitleRecord& record) : record_(record) {
  for (int number : record_.chapters) chapters_.push_back({number});
  for (int stream : record_.subtitles) subtitles_.push_back({stream});
  for (int stream : record_.audio) audio_.push_back({stream});
}

TDvdInfo::TDvdInfo(const std::string& drive, const TDvdReaderFactory& open) : drive_(drive) {
  LoadAVLibraries();
  std::unique_ptr<IDvdReader> reader = OpenReader(drive, open);
  std::vector<std::unique_ptr<TDvdTitleRecord>> records;
  const int count = reader->TitleCount();
  for (int title = 1; title <= count; ++title)
    if (std::unique_ptr<TDvdTitleRecord> record = reader->ScanTitle(title)) records.push_back(std::move(record));
  for (const std::unique_ptr<TDvdTitleRecord>& record : records) {
    CountAngles(*reader, *record);
    titles_.emplace_back(*record);
  }
}

TDvdStream::TDvdStream(const std::string& drive, int through, int chapter, int angle, int title,
                       const TDvdReaderFactory& open)
    : ring_(kRingBlocks * kBlockSize), angle_(angle) {
  reader_ = OpenReader(drive, open);
  title_ = reader_->ScanTitle(title);
  if (!title_) throw EAVError(kCanNotOpenTitle);
  CountAngles(*reader_, *title_);

  // Positions in the title's chapter list, not chapter numbers: a range that
  // is not inside the list, or that ends before it begins, is refused.
  const std::vector<int>& chapters = title_->chapters;
  const int count = static_cast<int>(chapters.size());
  if (chapter < 1 || through > count || through < chapter) throw EAVError(kCanNotStartChapter);
  lastChapter_ = chapters[static_cast<size_t>(through - 1)];
  firstChapter_ = chapters[static_cast<size_t>(chapter - 1)];

  uint8_t block[kBlockSize];
  uint32_t titleEnd = 0;
  // The range ends where the chapter after it begins.
  if (lastChapter_ < count) {
    if (!reader_->Start(*title_, lastChapter_ + 1)) throw EAVError(kCanNotStartChapter);
    currentChapter_ = ++lastChapter_;
    ReadRange(block, kBlockSize);
    --lastChapter_;
    ring_.Clear();
    reader_->GetPosition(endBlock_, titleEnd);
    reader_->Stop();
  }
  if (!reader_->Start(*title_, firstChapter_)) throw EAVError(kCanNotStartChapter);
  currentChapter_ = firstChapter_;
  ReadRange(block, kBlockSize);
  ring_.Clear();
  reader_->GetPosition(startBlock_, titleEnd);
  if (lastChapter_ >= count) endBlock_ = titleEnd;
  size_ = endBlock_ > startBlock_ ? static_cast<int64_t>(endBlock_ - startBlock_) * kBlockSize : 0;
  // The block read to find the start is not lost: the stream begins at the
  // range's first byte, as after a seek to 0.
  if (!Restart()) throw EAVError(kCanNotStartChapter);
}

TDvdStream::~TDvdStream() {
  if (reader_) reader_->Stop();
}

void TDvdStream::Fail(const char* message) { throw EAVError(message); }

int TDvdStream::Read(uint8_t* buffer, int count) { return ReadRange(buffer, count); }

int TDvdStream::ReadRange(uint8_t* buffer, int count) {
  if (count <= 0 || atEnd_) return 0;
  // A block must still fit in the ring when it holds one byte short of count.
  count = std::min(count, ring_.Size() - 2 * kBlockSize);
  if (ring_.GetDataSize() >= count) {
    ring_.Read(buffer, count);
    return count;
  }
  uint8_t block[kBlockSize];
  int idle = 0;
  for (;;) {
    const int chapter = reader_->Chapter();
    // After a seek the reader may be in any chapter of the range, earlier
    // ones too: until data flows again, its chapter is the current one.
    if (seeking_) currentChapter_ = chapter;
    if (chapter < 0 || chapter < currentChapter_ || chapter < firstChapter_ || chapter > lastChapter_) {
      // Went back, or out of the range: at the title's end the disc's
      // navigation may have stopped for good, so a later seek starts again.
      leftRange_ = true;
      break;
    }
    currentChapter_ = chapter;
    int length = 0;
    int result = IDvdReader::kAgain;
    while (result == IDvdReader::kAgain) {
      // A reader that delivers nothing for ever would hold the conversion.
      if (++idle > kMaxIdleReads) Fail("Can not read DVD: the drive delivers no data");
      result = reader_->Read(block, length);
    }
    if (result == IDvdReader::kNoData) continue;
    idle = 0;
    seeking_ = false;
    ring_.Write(block, std::clamp(length, 0, kBlockSize));  // never refused: each call drains the ring
    if (ring_.GetDataSize() >= count) {
      ring_.Read(buffer, count);
      return count;
    }
  }
  const int rest = ring_.GetDataSize();
  ring_.Read(buffer, rest);
  return rest;
}

bool TDvdStream::Restart() {
  if (!reader_->Start(*title_, firstChapter_)) return false;
  currentChapter_ = firstChapter_;
  leftRange_ = false;
  reader_->SetAngle(angle_);
  return true;
}

int64_t TDvdStream::Seek(int64_t offset, int whence) {
  if (whence == AVSEEK_SIZE) return size_;
  // Only seeks from the start are served; a refused seek changes nothing.
  if (whence != SEEK_SET || offset < 0) return -1;
  const int64_t position = std::min(offset, size_);
  const int64_t blocks = position / kBlockSize;
  // The end of the range: nothing left to read, nothing to ask the reader.
  if (position == size_ && size_ > 0) {
    ring_.Clear();
    atEnd_ = true;
    return position;
  }
  // A reader that has left the range is started again first, as at the
  // start; a seek the reader refuses leaves the stream where it was (a
  // reader that had left the range had nothing more to give).
  const bool restarted = blocks == 0 || leftRange_;
  if (restarted && !Restart()) return -1;
  if (blocks > 0 && !reader_->Seek(startBlock_ + blocks)) {
    if (restarted) {
      ring_.Clear();
      atEnd_ = true;
    }
    return -1;
  }
  ring_.Clear();
  atEnd_ = false;
  seeking_ = true;
  if (const int skip = static_cast<int>(position % kBlockSize); skip > 0) {
    uint8_t scratch[kBlockSize];
    ReadRange(scratch, skip);
  }
  return position;
}

}  // namespace lv
