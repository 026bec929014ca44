// The colour manager of the PNG reader: turns decoded rows of PNG samples into
// bitmap scan lines (repacking, grey, RGB to BGR, gamma) and builds palettes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Bitmap32.h"

namespace lv {

enum class TColorScheme : std::uint8_t {
  csUnknown, csIndexed, csG, csGA, csRGB, csRGBA, csBGR, csBGRA, csCMY, csCMYK, csCIELab, csYCbCr, csPhotoYCC
};

// The configuration cannot be converted, or a setting is out of range.
class EColorConversionError : public PictureError {
public:
  using PictureError::PictureError;
};

// Scales a sample: (a * b) / c on unsigned 16-bit values, truncated; 0 for c 0.
constexpr std::uint16_t ScaleSample16(unsigned a, unsigned b, unsigned c) {
  const std::uint32_t divisor = c & 0xFFFFu;
  return divisor == 0 ? 0 : static_cast<std::uint16_t>((std::uint32_t(a & 0xFFFFu) * (b & 0xFFFFu)) / divisor);
}

class TColorManager {
public:
  // Source options.
  static constexpr unsigned coAlpha = 1;         // the side has an alpha sample (source and target)
  static constexpr unsigned coApplyGamma = 2;    // target: samples go through the gamma table
  static constexpr unsigned coNeedByteSwap = 4;  // source: 16-bit samples are big-endian

  TColorManager();

  void SetSourceBitsPerSample(std::uint8_t bits);
  void SetTargetBitsPerSample(std::uint8_t bits);
  void SetSourceSamplesPerPixel(std::uint8_t samples);
  void SetTargetSamplesPerPixel(std::uint8_t samples);
  void SetSourceColorScheme(TColorScheme scheme);
  void SetTargetColorScheme(TColorScheme scheme);
  std::uint8_t SourceBitsPerSample() const { return sourceBits_; }
  std::uint8_t TargetBitsPerSample() const { return targetBits_; }
  std::uint8_t SourceSamplesPerPixel() const { return sourceSamples_; }
  std::uint8_t TargetSamplesPerPixel() const { return targetSamples_; }
  TColorScheme SourceColorScheme() const { return sourceScheme_; }
  TColorScheme TargetColorScheme() const { return targetScheme_; }
  unsigned SourceOptions() const { return sourceOptions_; }
  unsigned TargetOptions() const { return targetOptions_; }
  void SetSourceOptions(unsigned options) { sourceOptions_ = options; }
  void SetTargetOptions(unsigned options) { targetOptions_ = options; }
  // True after construction and after a setter changed a value, until the
  // next conversion chose its converter.
  bool Changed() const { return changed_; }

  // Rebuilds the gamma table; values not above 0 become 2.2 and 1.0.
  void ConfigureGamma(float displayGamma, float mainGamma);
  const std::array<std::uint8_t, 256>& GammaTable() const { return gamma_; }

  // The bitmap format for one side's samples per pixel and bits per sample.
  TPixelFormat PixelFormatFor(bool targetSide) const;

  // Converts count target pixels of one row, writing only the pixels whose bit
  // is set in mask (bit 7 for pixel 0, rotating); the source advances only for
  // written pixels. Throws EColorConversionError when no converter fits.
  void ConvertScanline(const std::uint8_t* source, std::uint8_t* target, unsigned count, std::uint8_t mask);

  // A palette as pixels (blue, green, red, alpha 0) from entries of
  // bytesPerEntry bytes, red first (blue first with dataIsBGR), at most 256:
  // 3 or 4 bytes hold 8-bit samples, 6 or 8 bytes 16-bit samples (byte-swapped
  // with coNeedByteSwap) that are scaled to 8 bits; a fourth sample is passed
  // over. Re-indexed for the target depth where source and target depths
  // differ. Entries the data does not hold are black.
  std::vector<std::uint32_t> BuildColorPalette(const std::uint8_t* data, unsigned bytesPerEntry, unsigned count,
                                               bool dataIsBGR) const;
  // A grey ramp of 2, 16 or 256 entries for the target depth.
  std::vector<std::uint32_t> BuildGrayPalette(bool minimumIsWhite) const;

private:
  using Converter = void (TColorManager::*)(const std::uint8_t*, std::uint8_t*, unsigned, std::uint8_t);
  void ChooseConverter();
  void RowRepack(const std::uint8_t* source, std::uint8_t* target, unsigned count, std::uint8_t mask);
  void RowGray(const std::uint8_t* source, std::uint8_t* target, unsigned count, std::uint8_t mask);
  void RowRGBToBGR(const std::uint8_t* source, std::uint8_t* target, unsigned count, std::uint8_t mask);
  template <typename T>
  void Set(T& field, T value) {
    if (field != value) {
      field = value;
      changed_ = true;
    }
  }

  bool changed_ = true;
  std::uint8_t sourceBits_ = 8, targetBits_ = 8;
  std::uint8_t sourceSamples_ = 3, targetSamples_ = 3;
  float mainGamma_ = 1.0f, displayGamma_ = 2.2f;
  std::array<std::uint8_t, 256> gamma_{};
  TColorScheme sourceScheme_ = TColorScheme::csRGB, targetScheme_ = TColorScheme::csBGR;
  Converter converter_ = nullptr;
  unsigned sourceOptions_ = 0, targetOptions_ = 0;
};

}  // namespace lv
