/*
 * Converts decoded PNG sample rows into bitmap scan lines and builds palettes from the same source
 * and target settings. Each setter goes through Set, which raises changed_ only when a value
 * really changes; ConvertScanline then chooses a converter lazily and calls it through a member
 * pointer. Samples can go through a 256-entry gamma table, which ConfigureGamma builds from the
 * bit depths in force when it is called, so it must be called after the depths are set. The option
 * flags are plain fields; ChooseConverter overwrites their alpha bit to match each side's scheme.
 */
#include "ColorManager.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {

constexpr const char* kBadDepth = "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
constexpr const char* kBadSamples = "Sample count per pixel does not correspond to the given color scheme.";

// Selects the schemes with an alpha sample; ChooseConverter derives coAlpha from this.
bool HasAlpha(TColorScheme s) {
  return s == TColorScheme::csGA || s == TColorScheme::csRGBA || s == TColorScheme::csBGRA;
}

// Moves the pixel mask bit one pixel to the right, wrapping from bit 0 back to bit 7, so pixels 0
// and 8 share bit 7.
std::uint8_t RotateRight(std::uint8_t bit) { return static_cast<std::uint8_t>(bit == 1 ? 0x80 : bit >> 1); }

std::uint16_t Swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

// Reads a little-endian 16-bit value; Swap16 turns it into a big-endian read.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Builds the table for the default 8-bit depths.
TColorManager::TColorManager() { ConfigureGamma(2.2f, 1.0f); }

void TColorManager::SetSourceBitsPerSample(std::uint8_t bits) {
  // Set raises changed_ only when the value differs, so repeating the current value does not force
  // a new converter choice.
  if (bits == 0 || bits > 16) throw EColorConversionError(kBadDepth);
  Set(sourceBits_, bits);
}
void TColorManager::SetTargetBitsPerSample(std::uint8_t bits) {
  if (bits == 0 || bits > 16) throw EColorConversionError(kBadDepth);
  Set(targetBits_, bits);
}
void TColorManager::SetSourceSamplesPerPixel(std::uint8_t samples) {
  if (samples == 0 || samples > 4) throw EColorConversionError(kBadSamples);
  Set(sourceSamples_, samples);
}
void TColorManager::SetTargetSamplesPerPixel(std::uint8_t samples) {
  if (samples == 0 || samples > 4) throw EColorConversionError(kBadSamples);
  Set(targetSamples_, samples);
}
void TColorManager::SetSourceColorScheme(TColorScheme scheme) { Set(sourceScheme_, scheme); }
void TColorManager::SetTargetColorScheme(TColorScheme scheme) { Set(targetScheme_, scheme); }

void TColorManager::ConfigureGamma(float displayGamma, float mainGamma) {
  mainGamma_ = mainGamma > 0 ? mainGamma : 1.0f;
  displayGamma_ = displayGamma > 0 ? displayGamma : 2.2f;
  // Pictures mostly share their gamma: the last table made on this thread is
  // kept, since a table costs 256 calls of pow.
  struct Made {
    float main = 0, display = 0;
    std::uint8_t sourceBits = 0, targetBits = 0;
    std::array<std::uint8_t, 256> table{};
  };
  thread_local Made last;
  // Floats are compared exactly; a hit copies the cached table and skips the pow calls.
  if (last.main == mainGamma_ && last.display == displayGamma_ && last.sourceBits == sourceBits_ &&
      last.targetBits == targetBits_) {
    gamma_ = last.table;
    return;
  }
  // Table entries are bytes, so any target at or above 8 bits maps onto 0..255.
  const unsigned targetMax = targetBits_ >= 8 ? 255u : (1u << targetBits_) - 1;
  // Below 8 source bits the input range is taken from the target, so the table covers only
  // 0..targetMax entries.
  const unsigned sourceMax = sourceBits_ >= 8 ? 255u : targetMax;
  gamma_.fill(0);
  // With display gamma 2.2 and main gamma 1 the exponent is about 0.4545; at 8 bits, entry 128
  // gives (128/255)^0.4545*255, about 186.4, stored as 186.
  const double exponent = 1.0 / (double(mainGamma_) * double(displayGamma_));
  for (unsigned i = 0; i <= sourceMax; ++i) {
    const double v = std::pow(double(i) / sourceMax, exponent) * targetMax;
    // Adds 0.5 before the floor to round to the nearest value, then clamps to the byte range.
    gamma_[i] = static_cast<std::uint8_t>(std::min(255.0, std::floor(v + 0.5)));
  }
  last = {mainGamma_, displayGamma_, sourceBits_, targetBits_, gamma_};
}

TPixelFormat TColorManager::PixelFormatFor(bool targetSide) const {
  const unsigned samples = targetSide ? targetSamples_ : sourceSamples_;
  const unsigned bits = targetSide ? targetBits_ : sourceBits_;
  // One sample of 2 bits maps to pf4bit; 2 samples per pixel, or 4 samples under 8 bits, fall
  // through to pfCustom.
  if (samples == 1) {
    if (bits == 1) return TPixelFormat::pf1bit;
    if (bits <= 4) return TPixelFormat::pf4bit;
    return TPixelFormat::pf8bit;
  }
  if (samples == 3) return bits <= 5 ? TPixelFormat::pf15bit : TPixelFormat::pf24bit;
  if (samples == 4 && bits >= 8) return TPixelFormat::pf32bit;
  return TPixelFormat::pfCustom;
}

void TColorManager::ChooseConverter() {
  const auto indexedOrGray = [](TColorScheme s, bool source) {
    return s == TColorScheme::csIndexed || s == TColorScheme::csG || (source && s == TColorScheme::csGA);
  };
  // Indexed and grey count as one group on each side, and grey with alpha counts only on the
  // source side, so a grey source with a grey-alpha target throws here.
  if (indexedOrGray(sourceScheme_, true) != indexedOrGray(targetScheme_, false)) {
    throw EColorConversionError("Conversion between indexed and non-indexed pixel formats is not supported.");
  }
  // The alpha bit set by SetSourceOptions or SetTargetOptions is replaced by what each side's
  // scheme implies.
  sourceOptions_ = HasAlpha(sourceScheme_) ? sourceOptions_ | coAlpha : sourceOptions_ & ~coAlpha;
  targetOptions_ = HasAlpha(targetScheme_) ? targetOptions_ | coAlpha : targetOptions_ & ~coAlpha;
  converter_ = nullptr;
  // Repacking reads samples within single bytes, so it is chosen only when neither side is 16-bit.
  const bool no16 = sourceBits_ != 16 && targetBits_ != 16;
  const auto eightOr16 = [](unsigned b) { return b == 8 || b == 16; };
  switch (sourceScheme_) {
    case TColorScheme::csIndexed:
      if (no16) converter_ = &TColorManager::RowRepack;
      break;
    case TColorScheme::csG:
      if (no16) converter_ = &TColorManager::RowRepack;
      else if (sourceBits_ >= 8 && targetBits_ >= 8) converter_ = &TColorManager::RowGray;
      break;
    case TColorScheme::csGA:
      if (eightOr16(sourceBits_) && eightOr16(targetBits_)) converter_ = &TColorManager::RowGray;
      break;
    case TColorScheme::csRGB:
    case TColorScheme::csRGBA:
      // RGB to BGR is chosen only for an 8-bit target and an 8 or 16-bit source; every other case
      // leaves the converter null.
      if ((targetScheme_ == TColorScheme::csBGR || targetScheme_ == TColorScheme::csBGRA) && targetBits_ == 8 &&
          eightOr16(sourceBits_)) {
        converter_ = &TColorManager::RowRGBToBGR;
      }
      break;
    default: break;
  }
  // This is cleared even when no converter was found, so later calls throw until a setter changes
  // a value.
  changed_ = false;
}

void TColorManager::ConvertScanline(const std::uint8_t* source, std::uint8_t* target, unsigned count,
                                    std::uint8_t mask) {
  if (changed_) ChooseConverter();
  if (converter_ == nullptr) throw EColorConversionError("Color conversion failed. Could not find a proper method.");
  (this->*converter_)(source, target, count, mask);
}

void TColorManager::RowRepack(const std::uint8_t* source, std::uint8_t* target, unsigned count,
                              std::uint8_t mask) {
  const unsigned s = sourceBits_, t = targetBits_;
  // With equal depths and a full mask the row is copied bytewise: 5 pixels of 4 bits take (20+7)/8
  // = 3 bytes.
  if (s == t && mask == 0xFF) {
    std::copy_n(source, (std::size_t(count) * s + 7) / 8, target);
    return;
  }
  const unsigned sourceMax = (1u << s) - 1, targetMax = (1u << t) - 1;
  unsigned sourceBit = 0;  // bits of the source consumed
  std::uint8_t bit = 0x80;
  for (unsigned x = 0; x < count; ++x, bit = RotateRight(bit)) {
    if ((mask & bit) == 0) continue;
    const unsigned byte = source[sourceBit >> 3];
    // Samples are packed from the high bits down; with 2 bits at bit offset 6, the shift is 8-2-6
    // = 0.
    const unsigned v = (byte >> (8 - s - (sourceBit & 7))) & sourceMax;
    sourceBit += s;
    // Scales linearly with truncation: a 2-bit value of 1 becomes 1*255/3 = 85 at 8 bits.
    const unsigned out = s == t ? v : ScaleSample16(v, targetMax, sourceMax);
    // The target position comes from x, not from the consumed count, so pixels left out by the
    // mask keep their place.
    const std::size_t targetBit = std::size_t(x) * t;
    std::uint8_t& cell = target[targetBit >> 3];
    const unsigned shift = 8 - t - unsigned(targetBit & 7);
    // Clears only this pixel's bits, so the neighbouring pixels already in the byte are kept.
    cell = static_cast<std::uint8_t>((cell & ~(targetMax << shift)) | ((out & targetMax) << shift));
  }
}

void TColorManager::RowGray(const std::uint8_t* source, std::uint8_t* target, unsigned count, std::uint8_t mask) {
  // With alpha, each grey sample is followed by an alpha sample; the alpha is stepped over and not
  // written.
  const unsigned step = (sourceOptions_ & coAlpha) ? 2 : 1;
  const bool swap = (sourceOptions_ & coNeedByteSwap) != 0;
  std::uint8_t bit = 0x80;
  for (unsigned x = 0; x < count; ++x, bit = RotateRight(bit)) {
    if ((mask & bit) == 0) continue;
    if (sourceBits_ == 8) {
      const unsigned v = *source;
      if (targetBits_ == 8) {
        target[x] = static_cast<std::uint8_t>(v);
      } else {
        // 8 to 16 bits: 255 becomes 65535 and 1 becomes 257; the result is written low byte first.
        const std::uint16_t w = ScaleSample16(v, 65535, 255);
        target[2 * x] = static_cast<std::uint8_t>(w), target[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
      }
      source += step;
    } else {
      std::uint16_t v = Read16(source);
      if (swap) v = Swap16(v);
      if (targetBits_ == 8) {
        // Truncates: 65535 becomes 255 and anything below 257 becomes 0.
        target[x] = static_cast<std::uint8_t>(ScaleSample16(v, 255, 65535));
      } else {
        target[2 * x] = static_cast<std::uint8_t>(v), target[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      source += 2 * step;
    }
  }
}

void TColorManager::RowRGBToBGR(const std::uint8_t* source, std::uint8_t* target, unsigned count,
                                std::uint8_t mask) {
  const bool sourceAlpha = (sourceOptions_ & coAlpha) != 0, targetAlpha = (targetOptions_ & coAlpha) != 0;
  const bool gamma = (targetOptions_ & coApplyGamma) != 0;
  const bool swap = (sourceOptions_ & coNeedByteSwap) != 0;
  const unsigned samples = sourceAlpha ? 4 : 3;
  const unsigned targetStep = targetAlpha ? 4 : 3;
  const auto sample16 = [swap](const std::uint8_t* p) {
    const std::uint16_t v = Read16(p);
    return static_cast<std::uint8_t>(ScaleSample16(swap ? Swap16(v) : v, 255, 65535));
  };
  const std::uint8_t* g = gamma_.data();
  // The fast path needs 8-bit samples, no mask, no gamma and the same alpha on both sides, so
  // pixels map one to one.
  if (sourceBits_ == 8 && mask == 0xFF && !gamma && samples == targetStep) {
    // The common case: swap red and blue, keep alpha.
    for (unsigned x = 0; x < count; ++x, source += samples, target += targetStep) {
      target[0] = source[2], target[1] = source[1], target[2] = source[0];
      if (targetAlpha) target[3] = source[3];
    }
    return;
  }
  std::uint8_t bit = 0x80;
  // The target advances for every pixel, while the source advances only for written ones.
  for (unsigned x = 0; x < count; ++x, bit = RotateRight(bit), target += targetStep) {
    if ((mask & bit) == 0) continue;
    std::uint8_t r, gr, b, a = 0;
    if (sourceBits_ == 8) {
      r = source[0], gr = source[1], b = source[2];
      if (sourceAlpha) a = source[3];
      source += samples;
    } else {
      r = sample16(source), gr = sample16(source + 2), b = sample16(source + 4);
      if (sourceAlpha) a = sample16(source + 6);
      source += 2 * samples;
    }
    // Gamma applies to the colour samples only, never to alpha.
    if (gamma) r = g[r], gr = g[gr], b = g[b];
    target[0] = b, target[1] = gr, target[2] = r;
    // When only the target has alpha, its fourth byte is left as it was.
    if (sourceAlpha && targetAlpha) target[3] = a;
  }
}

std::vector<std::uint32_t> TColorManager::BuildColorPalette(const std::uint8_t* data, unsigned bytesPerEntry,
                                                            unsigned count, bool dataIsBGR) const {
  const unsigned entries = std::min(count, 256u);
  const bool gamma = (targetOptions_ & coApplyGamma) != 0;
  std::vector<std::uint32_t> palette(256, 0);
  // Entries of 6 or 8 bytes hold 16-bit samples (big-endian with the
  // byte-swap option), scaled to 8 bits.
  const bool wide = bytesPerEntry >= 6;
  const bool swap = (sourceOptions_ & coNeedByteSwap) != 0;
  const auto sample = [&](const std::uint8_t* e, unsigned n) -> unsigned {
    if (!wide) return e[n];
    const std::uint16_t v = Read16(e + 2 * n);
    return ScaleSample16(swap ? Swap16(v) : v, 255, 65535);
  };
  for (unsigned i = 0; i < entries; ++i) {
    const std::uint8_t* e = data + std::size_t(i) * bytesPerEntry;
    // Swaps the red and blue sample positions for blue-first data; green stays at position 1.
    unsigned r = sample(e, dataIsBGR ? 2 : 0), g = sample(e, 1), b = sample(e, dataIsBGR ? 0 : 2);
    // Samples are at most 255 after scaling, so they always index inside the table.
    if (gamma) r = gamma_[r], g = gamma_[g], b = gamma_[b];
    palette[i] = MakePixel(b, g, r, 0);
  }
  std::size_t size = entries;
  if (targetBits_ <= 8) {
    const unsigned sourceMax = (1u << std::min<unsigned>(sourceBits_, 8)) - 1;
    const unsigned targetMax = (1u << targetBits_) - 1;
    if (sourceMax != targetMax) {
      // Entry k of the target depth takes the source entry its value scales
      // back to; entries past the data's end are black.
      std::vector<std::uint32_t> reindexed(256, 0);
      // From an 8-bit source to a 4-bit target, entry 1 takes source entry 1*255/15 = 17.
      for (unsigned k = 0; k <= targetMax; ++k) reindexed[k] = palette[ScaleSample16(k, sourceMax, targetMax)];
      palette.swap(reindexed);
      size = targetMax + 1;
    }
  }
  // Without re-indexing, the palette keeps only the entries that were read.
  palette.resize(size);
  return palette;
}

std::vector<std::uint32_t> TColorManager::BuildGrayPalette(bool minimumIsWhite) const {
  // Depth is capped at 8 bits: a 4-bit single-sample target gives 16 entries with steps of 17, so
  // the last entry is 255.
  const unsigned bits = std::min(unsigned(targetBits_) * targetSamples_, 8u);
  const unsigned n = 1u << bits;
  const unsigned step = n > 1 ? 255 / (n - 1) : 255;
  const bool gamma = (targetOptions_ & coApplyGamma) != 0;
  std::vector<std::uint32_t> palette(n);
  for (unsigned i = 0; i < n; ++i) {
    const unsigned v = gamma ? gamma_[std::min(i * step, 255u)] : std::min(i * step, 255u);
    // With minimumIsWhite the ramp is filled in reverse, so index 0 is white.
    palette[minimumIsWhite ? n - 1 - i : i] = MakePixel(v, v, v, 0);
  }
  return palette;
}

}  // namespace lv
