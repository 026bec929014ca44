// The "bmpcap" capture input: a bitmap of the program, which its owner keeps
// drawing into, as a live stream of raw pictures.
//
// The bitmap is registered under a number, and the input's name is that
// number in decimal: the name of an input never points at memory. Each
// picture is a copy of the bitmap's pixels taken when the reader asks for
// one, no sooner than one frame period after the last (the option set's
// frame rate), stamped with the time of the copy.
//
// The pictures go to the raw picture decoder as the bitmap holds them, as a
// device-independent bitmap of an AVI file does: bottom-up rows padded to
// four bytes, in the header's layout (the bits per pixel, and a FOURCC
// compression as the codec tag). Palette bitmaps (1, 4 and 8 bits) send
// their palette with each picture; bit-field bitmaps are read by their
// masks.
//
// Every copy of pixels runs under BitmapCaptureLock(), one lock for all
// bitmap inputs; whoever draws into a captured bitmap takes it too, so that
// no picture is half of one drawing and half of the next. A bitmap must keep
// its size and pixel layout while an input reads it; one that changes them
// ends the input with a read error.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "AVInput.h"

namespace lv {

inline constexpr const char* kBitmapCaptureName = "bmpcap";

// A device-independent bitmap's header, as far as the capture needs it.
struct TCaptureBitmapInfo {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  // 0: plain RGB rows; 3: bit fields (masks below); above 3: a FOURCC.
  uint32_t compression = 0;
  // Bytes of the pixels: bottom-up rows each padded to 4 bytes, or for a
  // FOURCC what the header gives.
  int imageSize = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;  // bit fields only
};

// A palette entry as a bitmap's colour table holds it: blue, green, red and
// a reserved byte, from the lowest byte up.
using TCapturePalette = uint32_t[256];

class TCaptureBitmap {
public:
  virtual ~TCaptureBitmap() = default;
  // The bitmap's header; false for a device-dependent bitmap.
  virtual bool Describe(TCaptureBitmapInfo& info) const = 0;
  // Copies the pixels as Describe gave them (bottom-up rows) into pixels
  // (size bytes); false when that cannot be done.
  virtual bool CopyPixels(uint8_t* pixels, int size) const = 0;
  // For 1, 2, 4 and 8 bits per pixel: the colour table that goes with the
  // pixels of the last CopyPixels (as many entries as the bits allow).
  virtual void CopyPalette(TCapturePalette& /*palette*/) const {}
};

// Bitmaps for inputs named by their number; the caller keeps the bitmap alive
// while it is registered and while an input reads it.
int RegisterCaptureBitmap(TCaptureBitmap* bitmap);
void UnregisterCaptureBitmap(int id);

std::mutex& BitmapCaptureLock();

// A bitmap of the system's drawing interface (an HBITMAP); Windows only.
std::unique_ptr<TCaptureBitmap> CaptureBitmapOfHandle(void* bitmap);

// The "bmpcap" input's stream on the bitmap registered under name; nullptr
// with error set: AVError(4) for a device-dependent bitmap, AVError(2) for
// a name that names none, AVError(22) for a pixel layout it cannot read (a
// FOURCC that the raw picture decoder does not know, bit fields of other
// masks than 5-5-5, 5-6-5 and 8-8-8).
std::unique_ptr<TCaptureStream> OpenBitmapCapture(const std::string& name, const TCaptureParameters& parameters,
                                                  int& error);

}  // namespace lv
