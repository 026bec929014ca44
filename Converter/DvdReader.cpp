#include "DvdReader.h"

#include <dvdnav/dvdnav.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

#include "avlib.h"

namespace lv {

namespace {

constexpr int kMaxAudioTracks = 8;
constexpr int kMaxSubtitleTracks = 32;
constexpr uint64_t kClock = 90000;  // DVD times are in 90 kHz ticks
constexpr int kPositionTries = 64;
constexpr int64_t kReadThrough = 1024;  // blocks

class TDvdNavReader : public IDvdReader {
public:
  explicit TDvdNavReader(dvdnav_t* nav) : nav_(nav) {}
  ~TDvdNavReader() override { dvdnav_close(nav_); }
  TDvdNavReader(const TDvdNavReader&) = delete;
  TDvdNavReader& operator=(const TDvdNavReader&) = delete;

  int TitleCount() override {
    int32_t titles = 0;
    return dvdnav_get_number_of_titles(nav_, &titles) == DVDNAV_STATUS_OK ? titles : 0;
  }

  std::unique_ptr<TDvdTitleRecord> ScanTitle(int title) override {
    uint64_t* times = nullptr;
    uint64_t duration = 0;
    const uint32_t chapters = dvdnav_describe_title_chapters(nav_, title, &times, &duration);
    std::free(times);
    if (chapters == 0) return nullptr;
    auto record = std::make_unique<TDvdTitleRecord>();
    record->index = title;
    const uint64_t seconds = duration / kClock;
    record->hours = static_cast<int>(seconds / 3600);
    record->minutes = static_cast<int>(seconds / 60 % 60);
    record->seconds = static_cast<int>(seconds % 60);
    for (uint32_t chapter = 1; chapter <= chapters; ++chapter) record->chapters.push_back(static_cast<int>(chapter));
    // The tracks are those the title's program chain switches on.
    if (Start(*record, 1)) {
      for (int track = 0; track < kMaxAudioTracks; ++track)
        if (int stream = dvdnav_get_audio_logical_stream(nav_, static_cast<uint8_t>(track)); stream >= 0)
          record->audio.push_back(stream);
      for (int track = 0; track < kMaxSubtitleTracks; ++track)
        if (int stream = dvdnav_get_spu_logical_stream(nav_, static_cast<uint8_t>(track)); stream >= 0)
          record->subtitles.push_back(stream);
      Stop();
    }
    return record;
  }

  bool Start(const TDvdTitleRecord& title, int chapter) override {
    // Once the library's machine has stopped (at the end of a title, say),
    // it plays nothing more until it is reset.
    if (machineStopped_ && dvdnav_reset(nav_) != DVDNAV_STATUS_OK) return false;
    machineStopped_ = false;
    title_ = title.index;
    stopped_ = false;
    skipTo_ = -1;
    return dvdnav_part_play(nav_, title.index, chapter) == DVDNAV_STATUS_OK;
  }

  // The library's own stop would keep its machine from playing again; the
  // reader only stops answering for the title.
  void Stop() override { stopped_ = true; }

  int AngleCount() override {
    int32_t angles = 0;
    return dvdnav_get_number_of_angles(nav_, title_, &angles) == DVDNAV_STATUS_OK ? angles : 0;
  }

  void SetAngle(int angle) override { dvdnav_angle_change(nav_, angle); }

  int Chapter() override {
    int32_t title = 0, part = 0;
    if (stopped_ || dvdnav_current_title_info(nav_, &title, &part) != DVDNAV_STATUS_OK) return -1;
    // Menus report title 0; a title that ends may go on to another one.
    return title == title_ && part > 0 ? part : -1;
  }

  int Read(uint8_t* block, int& length) override {
    int32_t event = 0, len = 0;
    if (dvdnav_get_next_block(nav_, block, &event, &len) != DVDNAV_STATUS_OK)
      throw EAVError(std::string("Can not read DVD: ") + dvdnav_err_to_string(nav_));
    switch (event) {
      case DVDNAV_BLOCK_OK:
      case DVDNAV_NAV_PACKET:  // a block of the program stream like any other
        if (skipTo_ >= 0) {
          uint32_t current = 0, end = 0;
          dvdnav_get_position(nav_, &current, &end);
          if (current < skipTo_) return kAgain;  // still before the block sought
          skipTo_ = -1;
        }
        length = len;
        return kData;
      case DVDNAV_STILL_FRAME:
        dvdnav_still_skip(nav_);
        return kNoData;
      case DVDNAV_WAIT:
        dvdnav_wait_skip(nav_);
        return kNoData;
      case DVDNAV_STOP:
        stopped_ = machineStopped_ = true;
        return kNoData;
      default:
        return kNoData;
    }
  }

  // The library seeks to the start of the group of blocks (VOBU) that holds
  // block; the blocks before it are then read and dropped, so that the next
  // block read is the one sought.
  bool Seek(int64_t block) override {
    if (block < 0 || block > INT32_MAX) return false;
    // Right after a start the library does not know its position yet: it
    // learns it from the first block.
    uint32_t current = 0, end = 0;
    uint8_t scratch[kBlockSize];
    for (int tries = 0; tries < kPositionTries && dvdnav_get_position(nav_, &current, &end) != DVDNAV_STATUS_OK;
         ++tries) {
      int32_t event = 0, len = 0;
      if (dvdnav_get_next_block(nav_, scratch, &event, &len) != DVDNAV_STATUS_OK) return false;
    }
    // A little way ahead is read through: the library would go on to the
    // next group, past the block, when the block is in the current one.
    const bool shortWayAhead = block > current && block - current <= kReadThrough;
    if (!shortWayAhead && dvdnav_sector_search(nav_, block, SEEK_SET) != DVDNAV_STATUS_OK) return false;
    skipTo_ = block;
    return true;
  }

  void GetPosition(uint32_t& current, uint32_t& end) override {
    current = end = 0;
    dvdnav_get_position(nav_, &current, &end);
  }

private:
  dvdnav_t* nav_;
  int title_ = 0;
  bool stopped_ = true;         // not playing a title for us
  bool machineStopped_ = false;  // the library's machine stopped by itself
  int64_t skipTo_ = -1;  // the block a seek went for, until it is reached
};

}  // namespace

std::unique_ptr<IDvdReader> OpenDvdReader(const std::string& path) {
  // Not even a DVD's folder: the library is not bothered (it would keep a
  // little memory of every failed open).
  std::error_code error;
  const std::filesystem::path folder(std::u8string(path.begin(), path.end()));
  if (!std::filesystem::is_regular_file(folder / "VIDEO_TS.IFO", error) &&
      !std::filesystem::is_regular_file(folder / "video_ts.ifo", error))
    return nullptr;
  // The library's messages are not the user's: its failures come back as
  // results, which the callers turn into theirs.
  static const dvdnav_logger_cb quiet = {[](void*, dvdnav_logger_level_t, const char*, va_list) {}};
  dvdnav_t* nav = nullptr;
  if (dvdnav_open2(&nav, nullptr, &quiet, path.c_str()) != DVDNAV_STATUS_OK) {
    if (nav != nullptr) dvdnav_close(nav);
    return nullptr;
  }
  // Positions in blocks count from the start of the title, not of its cell.
  dvdnav_set_PGC_positioning_flag(nav, 1);
  dvdnav_set_readahead_flag(nav, 0);
  return std::make_unique<TDvdNavReader>(nav);
}

}  // namespace lv
