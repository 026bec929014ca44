/*
 * Turns a bitmap registered by the program into a live raw-video capture stream. OpenBitmapCapture
 * finds the bitmap by its decimal registry number and reads its header under BitmapCaptureLock. It
 * maps the layout to a decoder pixel format, checks that imageSize covers one picture, and builds
 * a TBitmapCaptureStream. The stream's Read hands out one copied picture at a time; DescribeStream
 * and ReaderOptions tell the raw reader the size, format and rate. DecoratePacket attaches the
 * palette in force at a packet's byte offset.
 */
#include "BitmapCap.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "avlib.h"
#include "wavcap.h"

namespace lv {

namespace {

// Header compression value for bit fields; any value above it is treated as a FOURCC.
constexpr uint32_t kBitFields = 3;

TInputRegistry<TCaptureBitmap>& Registry() {
  static TInputRegistry<TCaptureBitmap> registry;
  return registry;
}

// The whole name must parse as a decimal int: "12" finds id 12, while "", "12a" or " 12" give
// nullptr because from_chars must consume up to end.
TCaptureBitmap* FindBitmap(const std::string& name) {
  int id = 0;
  const char* end = name.data() + name.size();
  auto [rest, error] = std::from_chars(name.data(), end, id);
  if (name.empty() || error != std::errc() || rest != end) return nullptr;
  return Registry().Find(id);
}

// Bits per row rounded up to a multiple of 32, then turned into bytes: width 3 at 24 bits is 72
// bits, (72+31)/32 = 3 words, 12 bytes.
int RowBytes(const TCaptureBitmapInfo& info) { return (info.width * info.bitsPerPixel + 31) / 32 * 4; }

// Only uncompressed bitmaps of at most 8 bits carry a colour table.
bool HasPalette(const TCaptureBitmapInfo& info) {
  return info.compression == 0 && (info.bitsPerPixel == 1 || info.bitsPerPixel == 2 || info.bitsPerPixel == 4 ||
                                    info.bitsPerPixel == 8);
}

bool Masks(const TCaptureBitmapInfo& info, uint32_t red, uint32_t green, uint32_t blue) {
  return info.redMask == red && info.greenMask == green && info.blueMask == blue;
}

// The pixel format that the raw picture decoder gives a FOURCC, as it finds
// it for an AVI file's stream of that tag.
AVPixelFormat PixelFormatOfFourcc(uint32_t tag, int width, int height) {
  // Opens a throwaway raw decoder with the tag and size and keeps the pix_fmt it settles on; if
  // the open fails the result is NONE, and a context once allocated is freed either way.
  const AVCodec* raw = AV.avcodec_find_decoder(AV_CODEC_ID_RAWVIDEO);
  AVCodecContext* context = raw != nullptr ? AV.avcodec_alloc_context3(raw) : nullptr;
  if (context == nullptr) return AV_PIX_FMT_NONE;
  context->codec_tag = tag;
  context->width = width;
  context->height = height;
  const AVPixelFormat format = AV.avcodec_open2(context, raw, nullptr) >= 0 ? context->pix_fmt : AV_PIX_FMT_NONE;
  AV.avcodec_free_context(&context);
  return format;
}

// The decoder's pixel format for the bitmap's layout; none for one it
// cannot read (run-length compression, other bit fields).
AVPixelFormat PixelFormatOf(const TCaptureBitmapInfo& info) {
  // The FOURCC test comes first, so a compression above 3 never reaches the palette or plain-RGB
  // cases.
  if (info.compression > kBitFields) return PixelFormatOfFourcc(info.compression, info.width, info.height);
  if (HasPalette(info)) return AV_PIX_FMT_PAL8;
  if (info.compression == 0) {
    switch (info.bitsPerPixel) {
      case 16: return AV_PIX_FMT_RGB555LE;
      case 24: return AV_PIX_FMT_BGR24;
      case 32: return AV_PIX_FMT_BGR0;  // the fourth byte of a plain RGB pixel means nothing
      default: return AV_PIX_FMT_NONE;
    }
  }
  // Bit fields are accepted only for the four mask sets below; 16 bits with 0xF800/0x07E0/0x001F
  // gives RGB565LE.
  if (info.compression != kBitFields) return AV_PIX_FMT_NONE;
  if (info.bitsPerPixel == 16 && Masks(info, 0x7C00, 0x03E0, 0x001F)) return AV_PIX_FMT_RGB555LE;
  if (info.bitsPerPixel == 16 && Masks(info, 0xF800, 0x07E0, 0x001F)) return AV_PIX_FMT_RGB565LE;
  if (info.bitsPerPixel == 32 && Masks(info, 0xFF0000, 0x00FF00, 0x0000FF)) return AV_PIX_FMT_BGR0;
  if (info.bitsPerPixel == 32 && Masks(info, 0x0000FF, 0x00FF00, 0xFF0000)) return AV_PIX_FMT_RGB0;
  return AV_PIX_FMT_NONE;
}

// Bytes of one picture: the padded rows, or what a FOURCC's header says.
int PictureBytes(const TCaptureBitmapInfo& info) {
  // For example, 640x480 at 24 bits gives 1920 bytes per row times 480 rows, 921600 bytes.
  return info.compression > kBitFields ? info.imageSize : RowBytes(info) * info.height;
}

bool SameLayout(const TCaptureBitmapInfo& a, const TCaptureBitmapInfo& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.compression == b.compression && a.imageSize == b.imageSize && a.redMask == b.redMask &&
         a.greenMask == b.greenMask && a.blueMask == b.blueMask;
}

class TBitmapCaptureStream : public TCaptureStream {
public:
  TBitmapCaptureStream(TCaptureBitmap& bitmap, const TCaptureBitmapInfo& info, AVPixelFormat format,
                       AVRational frameRate)
      : bitmap_(bitmap), info_(info), format_(format), frameRate_(frameRate),
        picture_(static_cast<size_t>(PictureBytes(info))) {
    // Frame period in microseconds: 25/1 gives 40000, 30000/1001 gives 33366 (truncated);
    // OpenBitmapCapture guarantees a positive num.
    period_ = int64_t{1000000} * frameRate_.den / frameRate_.num;
    // Starting at the full size makes the first Read take a picture.
    given_ = picture_.size();
  }

  // A read never spans two pictures: a 921600-byte picture read in 32768-byte chunks ends with a
  // short read of 4096. position_ is thus the stream offset of the next byte handed out.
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
    AV.av_dict_set(options, "pixel_format", AV.av_get_pix_fmt_name(format_), 0);
    AV.av_dict_set(options, "framerate",
                   (std::to_string(frameRate_.num) + "/" + std::to_string(frameRate_.den)).c_str(), 0);
  }
  // The reader cuts the bytes into whole pictures; the decoder reads them as
  // the bitmap's header says, bottom-up rows flipped ("BottomUp", as an AVI
  // file's plain bitmaps are marked).
  int DescribeStream(AVFormatContext& context) const override {
    if (context.nb_streams == 0) return AVERROR(EINVAL);
    // Makes the reader cut packets of exactly one picture, matching what Read delivers.
    context.packet_size = static_cast<unsigned>(picture_.size());
    AVCodecParameters* parameters = context.streams[0]->codecpar;
    parameters->bits_per_coded_sample = info_.bitsPerPixel;
    // Only a FOURCC gets a codec tag and returns below; plain and bit-field layouts get the
    // "BottomUp" extradata.
    parameters->codec_tag = info_.compression > kBitFields ? info_.compression : 0;
    parameters->format = format_;
    if (parameters->codec_tag != 0) return 0;
    static constexpr char kBottomUp[] = "BottomUp";
    // Any earlier extradata is freed first; av_mallocz zeroes the padding past the marker.
    AV.av_freep(&parameters->extradata);
    parameters->extradata = static_cast<uint8_t*>(AV.av_mallocz(sizeof kBottomUp + AV_INPUT_BUFFER_PADDING_SIZE));
    if (parameters->extradata == nullptr) return AVERROR(ENOMEM);
    std::memcpy(parameters->extradata, kBottomUp, sizeof kBottomUp);
    parameters->extradata_size = static_cast<int>(sizeof kBottomUp);
    return 0;
  }
  // A palette picture carries the palette it was taken with.
  int DecoratePacket(int64_t offset, AVPacket& packet) const override {
    // upper_bound finds the first palette starting after offset, so the one before it is in force.
    // With palettes at 0 and 921600, offset 921600 takes the second. An offset older than every
    // remembered palette takes the oldest.
    if (palettes_.empty()) return 0;
    auto at = std::upper_bound(palettes_.begin(), palettes_.end(), offset,
                               [](int64_t value, const auto& entry) { return value < entry.first; });
    const Palette& palette = (at == palettes_.begin() ? at : at - 1)->second;
    uint8_t* data = AV.av_packet_new_side_data(&packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
    if (data == nullptr) return AVERROR(ENOMEM);
    std::memcpy(data, palette.data(), AVPALETTE_SIZE);
    return 0;
  }

private:
  using Palette = std::array<uint32_t, 256>;
  // Past this count the oldest palette is dropped.
  static constexpr size_t kRememberedPalettes = 256;

  // One picture, a frame period after the last.
  int TakePicture() {
    // No wait before the first picture. Later waits sleep in slices of at most 50 ms so
    // Interrupted is polled, ending the read with AVERROR_EXIT.
    if (lastTime_ != 0) {
      const int64_t due = lastTime_ + period_;
      for (int64_t now = SteadyMicroseconds(); now < due; now = SteadyMicroseconds()) {
        if (Interrupted()) return AVERROR_EXIT;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(due - now, 50000)));
      }
    }
    // Zeroed, so entries a smaller colour table leaves unfilled stay 0 and become opaque black in
    // NotePalette.
    TCapturePalette colours{};
    {
      std::lock_guard<std::mutex> guard(BitmapCaptureLock());
      // Layout check, pixel copy and palette copy happen under one hold of the lock, so the
      // palette belongs to these pixels and no drawing falls between them.
      TCaptureBitmapInfo now;
      // A changed bitmap would not fit the pictures the reader expects.
      if (!bitmap_.Describe(now) || !SameLayout(now, info_) ||
          !bitmap_.CopyPixels(picture_.data(), static_cast<int>(picture_.size()))) {
        if (AV.av_log != nullptr)
          AV.av_log(nullptr, AV_LOG_ERROR, "bitmap capture: the bitmap changed its size or pixel layout\n");
        return AVERROR(EIO);
      }
      if (HasPalette(info_)) bitmap_.CopyPalette(colours);
    }
    // Stamped after the copy. position_ here is the offset of this picture's first byte, because
    // the previous picture was fully handed out.
    lastTime_ = SteadyMicroseconds();
    NoteCapture(position_, lastTime_, 0);
    if (HasPalette(info_)) NotePalette(colours);
    return 0;
  }

  // Palettes are remembered as they change, by the offset of the first
  // picture that has them.
  void NotePalette(const TCapturePalette& colours) {
    Palette palette;
    // The decoder's palette entries are opaque colours: alpha in the top byte.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = colours[i] | 0xFF000000u;
    // A palette equal to the latest one is not stored again.
    if (!palettes_.empty() && palettes_.back().second == palette) return;
    if (palettes_.size() == kRememberedPalettes) palettes_.pop_front();
    palettes_.emplace_back(position_, palette);
  }

  // Not owned; whoever registered the bitmap keeps it alive while this stream reads it.
  TCaptureBitmap& bitmap_;
  const TCaptureBitmapInfo info_;
  const AVPixelFormat format_;
  const AVRational frameRate_;
  std::vector<uint8_t> picture_;
  size_t given_ = 0;  // of picture_; all of it: the next read takes a new one
  int64_t position_ = 0;
  int64_t period_ = 0;
  int64_t lastTime_ = 0;
  // Ordered by offset, since entries are appended with position_, which only grows;
  // DecoratePacket's binary search needs that order.
  std::deque<std::pair<int64_t, Palette>> palettes_;
};

}  // namespace

// The returned id, written in decimal, is the input's name.
int RegisterCaptureBitmap(TCaptureBitmap* bitmap) { return Registry().Add(bitmap); }

void UnregisterCaptureBitmap(int id) { Registry().Remove(id); }

// One function-static mutex shared by every bitmap input and by whoever draws into a captured
// bitmap.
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
    // Described under the lock, since the owner may be drawing at the same time.
    described = bitmap->Describe(info);
  }
  if (!described) {
    error = AVError(4);
    return nullptr;
  }
  // Non-positive width, height or bits per pixel are rejected before any format lookup.
  const AVPixelFormat format =
      info.width > 0 && info.height > 0 && info.bitsPerPixel > 0 ? PixelFormatOf(info) : AV_PIX_FMT_NONE;
  // least is the bytes one picture needs: the decoder's packed size for a FOURCC, padded rows
  // otherwise. The header's imageSize must reach it.
  int least = -1;
  if (format != AV_PIX_FMT_NONE)
    least = info.compression > kBitFields ? AV.av_image_get_buffer_size(format, info.width, info.height, 1)
                                          : RowBytes(info) * info.height;
  if (format == AV_PIX_FMT_NONE || least <= 0 || info.imageSize < least) {
    error = AVError(22);
    return nullptr;
  }
  AVRational rate = parameters.frameRate;
  // A missing or non-positive frame rate falls back to 25/1.
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
  auto stream = std::make_unique<TBitmapCaptureStream>(*bitmap, info, format, rate);
  error = 0;
  return stream;
}

#ifndef _WIN32
// Away from Windows there are no handle bitmaps, so this always returns nullptr.
std::unique_ptr<TCaptureBitmap> CaptureBitmapOfHandle(void*) { return nullptr; }
#endif

}  // namespace lv
