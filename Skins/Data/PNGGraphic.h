// The skin's own PNG reader: decodes a PNG file image (every colour type and
// bit depth, Adam7 interlace, gamma, bKGD, tRNS) into a 32-bit bitmap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Bitmap32.h"
#include "ColorManager.h"

namespace lv {

// The inflate stream could not be set up or ended with an error.
class EGraphicCompression : public PictureError {
public:
  using PictureError::PictureError;
};

// What the header of a PNG says.
struct TPNGImageDescription {
  static constexpr unsigned ioHeaderRead = 1, ioGammaUsed = 2;
  static constexpr std::uint8_t ctDeflate = 2, ctOther = 0;
  unsigned Options = 0;
  std::uint32_t Width = 0, Height = 0;
  TColorScheme ColorScheme = TColorScheme::csUnknown;
  std::uint8_t BitsPerSample = 0, SamplesPerPixel = 0, BitsPerPixel = 0;
  std::uint8_t Compression = ctOther;
  float FileGamma = 1.0f;
  bool Interlaced = false, HasAlpha = false;
  std::uint8_t FilterMethod = 0;
};

enum class TProgressStage { psStarting, psRunning, psEnding };

class TPNGGraphic;
// A report while a picture loads: the stage, the percentage of rows done, the
// rows done so far (the last one for a running report) and a message. Each
// load that got past the header reports "Preparing..." (starting), the end of
// that preparation, "Transfering..." (starting) with a running report per row
// (per row of the last pass of an interlaced picture), and a last ending
// report, also when the load fails.
using TProgressEvent = std::function<void(TPNGGraphic& sender, TProgressStage stage, int percentDone,
                                          const PixelRect& rect, const std::string& message)>;

// A PNG picture. LoadFrom... decodes into Bitmap(): grey and indexed pictures
// come out as their palette colours (PixelFormat pf1bit, pf4bit or pf8bit),
// RGB as pf24bit, both with alpha 0; RGB with alpha as pf32bit with straight
// alpha; grey with alpha loses its alpha. A file without image data gives an
// empty bitmap and no error; image data that ends early leaves the pixels not
// reached in the background colour. Errors throw PictureError (or
// EGraphicCompression, EColorConversionError) with the reason; the bitmap is
// then empty.
class TPNGGraphic {
public:
  // The most pixels a picture may have (at most Bitmap32::MaxPixels).
  static constexpr std::int64_t DefaultMaxPixels = Bitmap32::MaxPixels;

  TPNGGraphic();
  ~TPNGGraphic();
  TPNGGraphic(const TPNGGraphic&) = delete;
  TPNGGraphic& operator=(const TPNGGraphic&) = delete;

  void LoadFromMemory(const void* data, std::size_t size);
  void LoadFromFile(const std::string& path);
  // Takes the picture of another PNG graphic, its description with it.
  void Assign(const TPNGGraphic& source);

  Bitmap32& Bitmap() { return bitmap_; }
  const Bitmap32& Bitmap() const { return bitmap_; }
  const TPNGImageDescription& ImageProperties() const { return description_; }
  // The bKGD colour (white without one).
  TColor BackgroundColor() const { return backgroundColor_; }
  // The tRNS colour of grey and RGB pictures, or NoColor.
  TColor TransparentColor() const { return transparentColor_; }
  // The tRNS alphas of an indexed picture (255 where none is given).
  const std::array<std::uint8_t, 256>& TransparencyTable() const { return transparency_; }

  TProgressEvent OnProgress;

  // Lowers the pixel limit for pictures read from now on (fuzzing, tests).
  void SetMaxPixels(std::int64_t pixels) { maxPixels_ = pixels; }

private:
  struct Loader;
  void Progress(TProgressStage stage, int percentDone, const PixelRect& rect, const std::string& message);
  Bitmap32 bitmap_;
  TPNGImageDescription description_;
  TColor backgroundColor_ = 0xFFFFFF;
  TColor transparentColor_ = NoColor;
  std::array<std::uint8_t, 256> transparency_{};
  std::int64_t maxPixels_ = DefaultMaxPixels;
};

// The pixels of a 32-bit picture whose red, green and blue are 255 and whose
// alpha is 0 become all zero; other pictures are left alone.
void ClearTransparentWhite(Bitmap32& bitmap);

// Reads a PNG or BMP picture by its first bytes; throws PictureError. The
// framework keeps no table of picture formats by file extension (every
// picture is read here by its first bytes), so "png" is registered nowhere.
Bitmap32 ReadPicture(const void* data, std::size_t size);

}  // namespace lv
