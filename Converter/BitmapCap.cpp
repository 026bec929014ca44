#include "BitmapCap.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "avlib.h"
#include "wavcap.h"

namespace lv {

namespace {

TInputRegistry<TCaptureBitmap>& Registry() {
  static TInputRegistry<TCaptureBitmap> registry;
  return registry;
}

TCaptureBitmap* FindBitmap(const std::string& name) {
  int id = 0;
  const char* end = name.data() + name.size();
  auto [rest, error] = std::from_chars(name.data(), end, id);
  if (name.empty() || error != std::errc() || rest != end) return nullptr;
  return Registry().Find(id);
}

// The raw-picture reader's name for the layout of plain RGB rows.
const char* PixelFormatOf(const TCaptureBitmapInfo& info) {
  if (info.compression != 0) return nullptr;
  switch (info.bitsPerPixel) {
    case 16: return "rgb555le";
    case 24: return "bgr24";
    case 32: return "bgr0";  // the fourth byte of a plain RGB pixel means nothing
    default: return nullptr;
  }
}

int RowBytes(const TCaptureBitmapInfo& info) { return (info.width * info.bitsPerPixel + 31) / 32 * 4; }

bool SameLayout(const TCaptureBitmapInfo& a, const TCaptureBitmapInfo& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.compression == b.compression;
}

class TBitmapCaptureStream : public TCaptureStream {
public:
  TBitmapCaptureStream(TCaptureBitmap& bitmap, const TCaptureBitmapInfo& info, const char* pixelFormat,
                       AVRational frameRate)
      : bitmap_(bitmap), info_(info), pixelFormat_(pixelFormat), frameRate_(frameRate),
        rowBytes_(RowBytes(info)), pictureRowBytes_(info.width * info.bitsPerPixel / 8),
        dib_(static_cast<size_t>(rowBytes_) * static_cast<size_t>(info.height)),
        picture_(static_cast<size_t>(pictureRowBytes_) * static_cast<size_t>(info.height)) {
    period_ = int64_t{1000000} * frameRate_.den / frameRate_.num;
    given_ = picture_.size();
  }

  int Read(uint8_t* buffer, int size) override {
    if (given_ == picture_.size()) {
      const int result = TakePicture();
      if (result < 0) return result;
      given_ = 0;
    }
    const size_t count = std::min(static_cast<size_t>(size), picture_.size() - given_);
    std::memcpy(buffer, picture_.data() + given_, count);
    given_ += count;
    position_ += static_cast<int64_t>(count);
    return static_cast<int>(count);
  }
  const char* ReaderName() const override { return "rawvideo"; }
  void ReaderOptions(AVDictionary** options) const override {
    AV.av_dict_set(options, "video_size", (std::to_string(info_.width) + "x" + std::to_string(info_.height)).c_str(), 0);
    AV.av_dict_set(options, "pixel_format", pixelFormat_, 0);
    AV.av_dict_set(options, "framerate",
                   (std::to_string(frameRate_.num) + "/" + std::to_string(frameRate_.den)).c_str(), 0);
  }

private:
  // One picture, a frame period after the last, in top-down rows without
  // padding as the raw-picture reader takes them.
  int TakePicture() {
    if (lastTime_ != 0) {
      const int64_t due = lastTime_ + period_;
      for (int64_t now = SteadyMicroseconds(); now < due; now = SteadyMicroseconds()) {
        if (Interrupted()) return AVERROR_EXIT;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(due - now, 50000)));
      }
    }
    {
      std::lock_guard<std::mutex> guard(BitmapCaptureLock());
      TCaptureBitmapInfo now;
      // A changed bitmap would not fit the pictures the reader expects.
      if (!bitmap_.Describe(now) || !SameLayout(now, info_) ||
          !bitmap_.CopyPixels(dib_.data(), static_cast<int>(dib_.size()))) {
        if (AV.av_log != nullptr)
          AV.av_log(nullptr, AV_LOG_ERROR, "bitmap capture: the bitmap changed its size or pixel layout\n");
        return AVERROR(EIO);
      }
    }
    lastTime_ = SteadyMicroseconds();
    NoteCapture(position_, lastTime_, 0);
    for (int y = 0; y < info_.height; ++y)
      std::memcpy(picture_.data() + static_cast<size_t>(y) * static_cast<size_t>(pictureRowBytes_),
                  dib_.data() + static_cast<size_t>(info_.height - 1 - y) * static_cast<size_t>(rowBytes_),
                  static_cast<size_t>(pictureRowBytes_));
    return 0;
  }

  TCaptureBitmap& bitmap_;
  const TCaptureBitmapInfo info_;
  const char* pixelFormat_;
  const AVRational frameRate_;
  const int rowBytes_, pictureRowBytes_;
  std::vector<uint8_t> dib_, picture_;
  size_t given_ = 0;  // of picture_; all of it: the next read takes a new one
  int64_t position_ = 0;
  int64_t period_ = 0;
  int64_t lastTime_ = 0;
};

}  // namespace

int RegisterCaptureBitmap(TCaptureBitmap* bitmap) { return Registry().Add(bitmap); }

void UnregisterCaptureBitmap(int id) { Registry().Remove(id); }

std::mutex& BitmapCaptureLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<TCaptureStream> OpenBitmapCapture(const std::string& name, const TCaptureParameters& parameters,
                                                  int& error) {
  TCaptureBitmap* bitmap = FindBitmap(name);
  if (bitmap == nullptr) {
    error = AVError(2);
    return nullptr;
  }
  TCaptureBitmapInfo info;
  bool described = false;
  {
    std::lock_guard<std::mutex> guard(BitmapCaptureLock());
    described = bitmap->Describe(info);
  }
  if (!described) {
    error = AVError(4);
    return nullptr;
  }
  const char* pixelFormat = PixelFormatOf(info);
  if (pixelFormat == nullptr || info.width <= 0 || info.height <= 0 ||
      info.imageSize < RowBytes(info) * info.height) {
    error = AVError(22);
    return nullptr;
  }
  AVRational rate = parameters.frameRate;
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
  auto stream = std::make_unique<TBitmapCaptureStream>(*bitmap, info, pixelFormat, rate);
  error = 0;
  return stream;
}

#ifndef _WIN32
std::unique_ptr<TCaptureBitmap> CaptureBitmapOfHandle(void*) { return nullptr; }
#endif

}  // namespace lv
