/*
 * Decodes PNG data from memory into a Bitmap32, and sends other raw picture data to the BMP
 * reader. LoadFromMemory resets the picture's colours and runs a Loader. The Loader checks the
 * signature and IHDR, then walks the chunks in order. PLTE, gAMA, bKGD and tRNS set up the colour
 * manager and the colours, the first IDAT starts inflating rows that are unfiltered, converted and
 * written into the bitmap, and IEND ends the walk. Progress goes to OnProgress from start to end,
 * also when the load fails, and a failed load leaves an empty bitmap.
 */
#include "PNGGraphic.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BmpFile.h"

namespace lv {

namespace {

constexpr const char* kInvalidFormat = "Cannot load image. Invalid or unexpected PNG image format.";
constexpr const char* kCompressionScheme = "Cannot load image. The compression scheme is not supported for PNG files.";
constexpr const char* kBadPalette = "Cannot load image. Palette in PNG file is invalid.";
constexpr const char* kCriticalChunk = "Cannot load PNG image. Unexpected but critical chunk detected.";
constexpr const char* kCrcError = "Cannot load image. CRC error found in PNG file.";
constexpr const char* kBadColorFormat = "Invalid color format in PNG file.";
constexpr const char* kExtraData = "Cannot load image. Extra compressed data found in PNG file.";
constexpr const char* kCompressionError = "Cannot load image. Compression error found in PNG file.";
constexpr const char* kReadError = "Stream read error";
constexpr const char* kLz77Error = "LZ77 decompression error.";

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The PNG standard's limit of a chunk's length and of a side.
constexpr std::uint32_t kMaxLength = 0x7FFFFFFF;

// Chunk types compare with the case bit of each letter masked off.
constexpr std::uint32_t kCaseMask = 0xDFDFDFDF;
// Packs the four characters most significant first, as a chunk header stores them, so Tag("IDAT")
// equals a header's masked BigEndian32.
constexpr std::uint32_t Tag(const char (&s)[5]) {
  return ((std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
          (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint8_t(s[3])) &
         kCaseMask;
}
constexpr std::uint32_t kIHDR = Tag("IHDR"), kIDAT = Tag("IDAT"), kIEND = Tag("IEND"), kPLTE = Tag("PLTE"),
                        kgAMA = Tag("gAMA"), kbKGD = Tag("bKGD"), ktRNS = Tag("tRNS");

// PNG stores every multi-byte integer most significant byte first.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
unsigned BigEndian16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }

// Adam7: first row, row step, first column, column step, and the mask of the
// columns of a pass in each group of eight.
struct Pass {
  unsigned row, rowStep, column, columnStep;
  std::uint8_t mask;
};
constexpr Pass kPasses[7] = {{0, 8, 0, 8, 0x80}, {0, 8, 4, 8, 0x08}, {4, 8, 0, 4, 0x88}, {0, 4, 2, 4, 0x22},
                             {2, 4, 0, 2, 0xAA}, {0, 2, 1, 2, 0x55}, {1, 2, 0, 1, 0xFF}};

// Undoes the row filter of row[1..n] (row[0] is the filter type) against prev.
void Unfilter(std::uint8_t* row, const std::uint8_t* prev, std::size_t n, unsigned bpp) {
  // x and up skip the filter-type byte, so index i names the same byte in this row and in the row
  // above. A zeroed prev stands for "no row above".
  std::uint8_t* x = row + 1;
  const std::uint8_t* up = prev + 1;
  switch (row[0]) {
    case 1:
      // Sub: the first bpp bytes have no left neighbour, which counts as zero, so they stay as
      // read. Example: with bpp 3, x[3] += x[0].
      for (std::size_t i = bpp; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + x[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + up[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= bpp ? x[i - bpp] : 0;
        // The sum is taken as unsigned before halving, so left 200 and up 100 give 150 instead of
        // wrapping past 255.
        x[i] = static_cast<std::uint8_t>(x[i] + ((left + up[i]) >> 1));
      }
      break;
    case 4:
      for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? x[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
        // Paeth picks whichever of left, up and upper-left lies nearest to left+up-upperleft, ties
        // going to left, then up. Example: a=10, b=20, c=15 gives p=15, distances 5, 5 and 0, so c
        // is chosen.
        const int p = a + b - c;
        const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
        const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        x[i] = static_cast<std::uint8_t>(x[i] + predictor);
      }
      break;
    default: break;  // 0 None; unknown types leave the row as it is
  }
}

}  // namespace

// The state of one load: the input, the chunk being read, the inflate stream
// and the colour set-up. A fresh colour manager for every picture, so that
// nothing of one picture's set-up carries into the next.
struct TPNGGraphic::Loader {
  TPNGGraphic& graphic;
  const std::uint8_t* file;
  std::size_t size;
  std::size_t pos = 0;

  // These describe the chunk whose header was read last. data points into the caller's buffer and
  // is not copied, so the buffer must outlive the load.
  std::uint32_t length = 0;  // current chunk
  std::uint32_t type = 0;
  // The unmasked type bytes: the CRC covers them as stored, and Run tests their case bit to tell
  // ancillary from critical chunks.
  std::uint8_t rawType[4] = {};
  const std::uint8_t* data = nullptr;

  TColorManager colors;
  z_stream zstream{};
  // Set only after inflateInit succeeds, so the destructor ends the stream only when one is open,
  // including after a throw.
  bool inflating = false;
  bool streamEnded = false;

  std::uint8_t colorType = 0, depth = 0;
  bool modelReady = false;
  TPixelFormat format = TPixelFormat::pfDevice;
  // The left distance for Sub, Average and Paeth, at least 1 even for depths under 8.
  unsigned bytesPerPixel = 1;
  std::vector<std::uint8_t> plte;        // the PLTE bytes as read
  // Indexed by converted 1-, 4- or 8-bit values. LoadImageData resizes it to 256 so that any 8-bit
  // index stays in range.
  std::vector<std::uint32_t> palette;    // the bitmap's palette (padded to 256 entries)

  Loader(TPNGGraphic& g, const void* d, std::size_t s)
      : graphic(g), file(static_cast<const std::uint8_t*>(d)), size(s) {}
  ~Loader() {
    if (inflating) inflateEnd(&zstream);
  }

  void Need(std::uint64_t n) const {
    // Written as size - pos so the test cannot overflow: pos only advances after such a test. The
    // 64-bit n keeps length + 4 from wrapping.
    if (size - pos < n) throw PictureError(kReadError);
  }
  void ReadHeader() {
    Need(8);
    length = BigEndian32(file + pos);
    // Lengths past the limit are refused before any sum with them is formed.
    if (length > kMaxLength) throw PictureError(kInvalidFormat);
    std::memcpy(rawType, file + pos + 4, 4);
    type = BigEndian32(rawType) & kCaseMask;
    pos += 8;
  }
  // The chunk's data, its CRC tested.
  const std::uint8_t* ReadData() {
    Need(std::uint64_t{length} + 4);
    data = file + pos;
    // The CRC runs over the type and the data but not the length field, and is compared with the
    // four bytes after the data.
    const uLong crc = crc32(crc32(0L, rawType, 4), data, length);
    if (crc != BigEndian32(data + length)) throw PictureError(kCrcError);
    pos += std::size_t{length} + 4;
    return data;
  }
  void SkipData() {
    Need(std::uint64_t{length} + 4);
    pos += std::size_t{length} + 4;
  }

  // The rows reported done so far.
  PixelRect progressRect;
  bool progressStarted = false;
  void RowDone(unsigned y) {
    // Height is nonzero here, since ScanDescription refuses zero. Example: for 200 rows, row 0
    // reports 1*100/200 = 0 and row 199 reports 100. The product is taken in 64 bits so that tall
    // pictures cannot overflow.
    const std::uint32_t height = graphic.description_.Height;
    progressRect = {0, int(y), int(graphic.description_.Width), int(y) + 1};
    graphic.Progress(TProgressStage::psRunning, int(std::uint64_t{y + 1} * 100 / height), progressRect, "");
  }

  void Run();
  void ScanDescription();
  void PrepareColorModel();
  void LoadImageData();
  bool DecodeRow(std::uint8_t* row, std::size_t n);
  bool NextIdat();
  void ExpandRow(const std::uint8_t* native, std::uint32_t* out, unsigned width, std::uint8_t columns) const;
  unsigned SampleTo8(unsigned v) const;
  TColor ColorFromSamples(const std::uint8_t* p) const;
  void ReadBackground();
  void ReadTransparency();
};

void TPNGGraphic::Loader::ScanDescription() {
  TPNGImageDescription& d = graphic.description_;
  // Reset first so that a throw below leaves no field of the previous picture.
  d = TPNGImageDescription{};
  // Signature (8), chunk header (8), IHDR data (13) and CRC (4) are the least a PNG can begin
  // with, so shorter data is refused before any read.
  if (size < 8 + 8 + 13 + 4 || std::memcmp(file, kSignature, 8) != 0) throw PictureError(kInvalidFormat);
  pos = 8;
  ReadHeader();
  if (type != kIHDR || length != 13) throw PictureError(kInvalidFormat);
  const std::uint8_t* h = ReadData();
  d.Width = BigEndian32(h);
  d.Height = BigEndian32(h + 4);
  if (d.Width == 0 || d.Height == 0 || d.Width > kMaxLength || d.Height > kMaxLength) {
    throw PictureError(kInvalidFormat);
  }
  depth = h[8];
  colorType = h[9];
  d.BitsPerSample = depth;
  d.Compression = h[10] == 0 ? TPNGImageDescription::ctDeflate : TPNGImageDescription::ctOther;
  d.FilterMethod = h[11];
  d.Interlaced = h[12] != 0;
  d.SamplesPerPixel = 1;
  switch (colorType) {
    case 0: d.ColorScheme = TColorScheme::csG; break;
    case 2: d.ColorScheme = TColorScheme::csRGB, d.SamplesPerPixel = 3; break;
    case 3: d.ColorScheme = TColorScheme::csIndexed; break;
    case 4: d.ColorScheme = TColorScheme::csGA; break;
    case 6: d.ColorScheme = TColorScheme::csRGBA, d.SamplesPerPixel = 4; break;
    default: d.ColorScheme = TColorScheme::csUnknown; break;
  }
  // Example: RGB at depth 16 gives 3 * 16 = 48 bits. An unknown colour type counts one sample here
  // and is refused later by PrepareColorModel.
  d.BitsPerPixel = static_cast<std::uint8_t>(d.SamplesPerPixel * depth);
  d.HasAlpha = colorType == 4 || colorType == 6;
  d.Options = TPNGImageDescription::ioHeaderRead;
  // Limit what a header may ask for before anything is allocated.
  if (d.Width > std::uint32_t(Bitmap32::MaxSide) || d.Height > std::uint32_t(Bitmap32::MaxSide) ||
      std::int64_t{d.Width} * d.Height > std::min(graphic.maxPixels_, Bitmap32::MaxPixels)) {
    throw PictureError("Cannot load image. The PNG image of " + std::to_string(d.Width) + " x " +
                       std::to_string(d.Height) + " pixels is too large.");
  }
}

void TPNGGraphic::Loader::PrepareColorModel() {
  // Each colour type's allowed depths. Any other depth throws before a buffer is sized from it.
  const auto accepts = [this](std::initializer_list<int> depths) {
    return std::find(depths.begin(), depths.end(), depth) != depths.end();
  };
  TColorManager& c = colors;
  bool grayPalette = false;
  switch (colorType) {
    case 0:
      if (!accepts({1, 2, 4, 8, 16})) throw PictureError(kBadColorFormat);
      c.SetSourceColorScheme(TColorScheme::csG), c.SetSourceSamplesPerPixel(1);
      c.SetTargetColorScheme(TColorScheme::csG), c.SetTargetSamplesPerPixel(1);
      // 2-bit grey is widened to 4 and 16-bit to 8, as ExpandRow reads 1-, 4- and 8-bit rows but
      // no 2-bit or 16-bit ones.
      c.SetTargetBitsPerSample(depth == 2 ? 4 : depth == 16 ? 8 : depth);
      format = c.PixelFormatFor(true);
      grayPalette = true;
      // Rounds up: depths 1, 2 and 4 give 1 byte, and 16 gives 2.
      bytesPerPixel = (depth + 7u) / 8;
      break;
    case 2:
      if (!accepts({8, 16})) throw PictureError(kBadColorFormat);
      c.SetSourceColorScheme(TColorScheme::csRGB), c.SetSourceSamplesPerPixel(3);
      c.SetTargetColorScheme(TColorScheme::csBGR), c.SetTargetSamplesPerPixel(3);
      c.SetTargetBitsPerSample(8);
      format = TPixelFormat::pf24bit;
      bytesPerPixel = depth * 3u / 8;
      break;
    case 3:
      if (!accepts({1, 2, 4, 8})) throw PictureError(kBadColorFormat);
      c.SetSourceColorScheme(TColorScheme::csIndexed), c.SetSourceSamplesPerPixel(1);
      c.SetTargetColorScheme(TColorScheme::csIndexed), c.SetTargetSamplesPerPixel(1);
      c.SetTargetBitsPerSample(depth == 2 ? 4 : depth);
      format = c.PixelFormatFor(true);
      bytesPerPixel = 1;
      break;
    case 4:
      if (!accepts({8, 16})) throw PictureError(kBadColorFormat);
      c.SetSourceColorScheme(TColorScheme::csGA), c.SetSourceSamplesPerPixel(1);
      c.SetTargetColorScheme(TColorScheme::csIndexed), c.SetTargetSamplesPerPixel(1);
      c.SetTargetBitsPerSample(8);
      format = TPixelFormat::pf8bit;
      grayPalette = true;
      // Example: depth 16 gives 4 bytes, two 16-bit samples.
      bytesPerPixel = depth * 2u / 8;
      break;
    case 6:
      if (!accepts({8, 16})) throw PictureError(kBadColorFormat);
      c.SetSourceColorScheme(TColorScheme::csRGBA), c.SetSourceSamplesPerPixel(4);
      c.SetTargetColorScheme(TColorScheme::csBGRA), c.SetTargetSamplesPerPixel(4);
      c.SetTargetBitsPerSample(8);
      format = TPixelFormat::pf32bit;
      bytesPerPixel = depth * 4u / 8;
      break;
    default: throw PictureError(kBadColorFormat);
  }
  c.SetSourceBitsPerSample(depth);
  // Indexed pictures take their palette from PLTE instead. Without a PLTE the palette stays empty
  // and LoadImageData pads it with black.
  if (grayPalette) palette = c.BuildGrayPalette(false);
  modelReady = true;
}

bool TPNGGraphic::Loader::NextIdat() {
  ReadHeader();
  // The non-IDAT header stays current, with its data unread, and Run's loop skips that data after
  // LoadImageData returns.
  if (type != kIDAT) return false;
  ReadData();
  zstream.next_in = const_cast<Bytef*>(data);
  zstream.avail_in = length;
  return true;
}

bool TPNGGraphic::Loader::DecodeRow(std::uint8_t* row, std::size_t n) {
  if (streamEnded) throw PictureError(kExtraData);  // the data ended before the last row
  zstream.next_out = row;
  zstream.avail_out = static_cast<uInt>(n);
  // Loops until the row is full, taking the next IDAT whenever the input runs dry, since one row
  // may span chunks and one chunk may hold many rows.
  while (zstream.avail_out > 0) {
    if (zstream.avail_in == 0) {
      // No further IDAT: the caller stops and keeps the rows done so far.
      if (!NextIdat()) return false;
      continue;
    }
    const int result = inflate(&zstream, Z_PARTIAL_FLUSH);
    if (result == Z_STREAM_END) {
      streamEnded = true;
      // The stream must end exactly at the end of a row, with no input left in the chunk. A row
      // cut short or bytes after the end both count as extra data.
      if (zstream.avail_out > 0 || zstream.avail_in > 0) throw PictureError(kExtraData);
      break;
    }
    // Any other zlib result, such as Z_DATA_ERROR, throws.
    if (result != Z_OK) throw PictureError(kCompressionError);
  }
  return true;
}

// Expands the pixels of a converted row whose column (x mod 8) has its bit in
// columns (bit 7 for column 0); the others keep what the bitmap holds.
void TPNGGraphic::Loader::ExpandRow(const std::uint8_t* native, std::uint32_t* out, unsigned width,
                                    std::uint8_t columns) const {
  // Example: columns 0x88 writes x = 0, 4, 8, 12 and so on, while 0xFF writes every x.
  const auto expand = [&](auto pixelAt) {
    for (unsigned x = 0; x < width; ++x)
      if ((columns & (0x80u >> (x & 7))) != 0) out[x] = pixelAt(x);
  };
  switch (format) {
    case TPixelFormat::pf1bit:
      // Bits run from the most significant first: x = 9 reads byte 1, bit 6.
      expand([&](unsigned x) { return palette[(native[x >> 3] >> (7 - (x & 7))) & 1]; });
      break;
    case TPixelFormat::pf4bit:
      // An even x is the high nibble, an odd x the low one.
      expand([&](unsigned x) { return palette[(native[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; });
      break;
    case TPixelFormat::pf8bit:
      expand([&](unsigned x) { return palette[native[x]]; });
      break;
    default:  // 24-bit
      // The converted row is in B, G, R order, the same order the background fill in LoadImageData
      // writes.
      expand([&](unsigned x) {
        const std::uint8_t* p = native + std::size_t{x} * 3;
        return MakePixel(p[0], p[1], p[2], 0);
      });
      break;
  }
}

void TPNGGraphic::Loader::LoadImageData() {
  const TPNGImageDescription& d = graphic.description_;
  graphic.Progress(TProgressStage::psStarting, 0, progressRect, "Transfering...");
  if (!modelReady) PrepareColorModel();
  palette.resize(256, 0);  // an index past the palette's end is black
  // At depth 16, bytesPerPixel counts two bytes a sample, so halving it gives the sample count:
  // RGB gives 6 / 2 = 3.
  const unsigned unitSamples = depth == 16 ? bytesPerPixel / 2 : bytesPerPixel;
  const unsigned width = d.Width, height = d.Height;

  Bitmap32& bitmap = graphic.bitmap_;
  bitmap.SetSize(int(width), int(height));
  bitmap.PixelFormat = format;
  // Every pixel starts as the bKGD colour, white without one, and rows never decoded keep it.
  bitmap.Fill(ColorToPixel(graphic.backgroundColor_));
  bitmap.TransparentColor = graphic.transparentColor_;

  // Example: width 10 RGB gives 10 * 3 = 30 bytes at depth 8 and 20 * 3 = 60 at depth 16. 1-bit
  // grey gives (10 + 7) / 8 = 2.
  const std::size_t rowBytes = ((std::size_t{width} * depth + 7) / 8) * unitSamples;
  // The extra byte in front holds the filter type. previous starts zeroed as the row above the
  // first.
  std::vector<std::uint8_t> current(rowBytes + 1, 0), previous(rowBytes + 1, 0);

  // The converted rows: 32-bit pictures go straight into the bitmap; the
  // others into rows of their own format, then through the palette.
  const bool direct = format == TPixelFormat::pf32bit;
  std::size_t stride = 0;
  switch (format) {
    case TPixelFormat::pf1bit: stride = (width + 7) / 8; break;
    case TPixelFormat::pf4bit: stride = (width + 1) / 2; break;
    case TPixelFormat::pf8bit: stride = width; break;
    default: stride = std::size_t{width} * 3; break;
  }
  std::vector<std::uint8_t> native;
  if (!direct) {
    // Interlaced pictures keep a converted row for every y, since later passes add columns to rows
    // already partly done. Other pictures reuse one row.
    native.assign(stride * (d.Interlaced ? height : 1), 0);
    if (format == TPixelFormat::pf24bit) {
      const std::uint32_t bg = ColorToPixel(graphic.backgroundColor_);
      for (std::size_t i = 0; i + 2 < native.size(); i += 3) {
        native[i] = std::uint8_t(PixelB(bg)), native[i + 1] = std::uint8_t(PixelG(bg)),
        native[i + 2] = std::uint8_t(PixelR(bg));
      }
    }
  }
  const auto nativeRow = [&](unsigned y) {
    return direct ? reinterpret_cast<std::uint8_t*>(bitmap.Row(int(y)))
                  : native.data() + (d.Interlaced ? stride * y : 0);
  };

  // The current chunk is the first IDAT.
  ReadData();
  zstream.next_in = const_cast<Bytef*>(data);
  zstream.avail_in = length;

  if (d.Interlaced) {
    // The columns (x mod 8) that the passes read so far hold in each row:
    // where the data ends early, the pixels of the passes not reached keep
    // the background.
    std::vector<std::uint8_t> decoded(height, 0);
    bool more = true;
    for (const Pass& pass : kPasses) {
      if (!more) break;
      // A pass whose first column lies past the width holds no data at all. Example: width 3 skips
      // the pass that starts at column 4.
      if (pass.column >= width) continue;
      // Example: width 10 and the pass at column 2 with step 4 give (10 - 2 + 3) / 4 = 2 columns,
      // x = 2 and 6.
      const std::size_t columns = (width - pass.column + pass.columnStep - 1) / pass.columnStep;
      const std::size_t passBytes = ((columns * depth + 7) / 8) * unitSamples;
      // Each pass is filtered as an image of its own, so its first row is unfiltered against
      // zeros.
      std::fill(previous.begin(), previous.end(), 0);
      for (unsigned y = pass.row; y < height; y += pass.rowStep) {
        if (!DecodeRow(current.data(), passBytes + 1)) {
          more = false;
          break;
        }
        Unfilter(current.data(), previous.data(), passBytes, bytesPerPixel);
        colors.ConvertScanline(current.data() + 1, nativeRow(y), width, pass.mask);
        decoded[y] |= pass.mask;
        current.swap(previous);
        if (&pass == &kPasses[6]) RowDone(y);  // the last pass fills every other row
      }
    }
    if (!direct) {
      for (unsigned y = 0; y < height; ++y) {
        // Rows that no pass reached keep the background.
        if (decoded[y] != 0) ExpandRow(nativeRow(y), bitmap.Row(int(y)), width, decoded[y]);
      }
    }
  } else {
    for (unsigned y = 0; y < height; ++y) {
      // Running out of IDAT chunks ends the loop early. The lower rows keep the background and the
      // load still succeeds.
      if (!DecodeRow(current.data(), rowBytes + 1)) break;
      Unfilter(current.data(), previous.data(), rowBytes, bytesPerPixel);
      colors.ConvertScanline(current.data() + 1, nativeRow(y), width, 0xFF);
      if (!direct) ExpandRow(nativeRow(y), bitmap.Row(int(y)), width, 0xFF);
      current.swap(previous);
      RowDone(y);
    }
  }
  // Consume the IDAT chunks left after the last row.
  while (type == kIDAT) {
    ReadHeader();
    if (type == kIDAT) ReadData();
  }
}

// A grey or bKGD/tRNS sample of the picture's depth as an 8-bit level.
unsigned TPNGGraphic::Loader::SampleTo8(unsigned v) const {
  if (depth == 16) return ScaleSample16(v, 255, 65535);
  if (depth >= 8 || depth == 0) return v & 0xFF;  // depth 0 is refused when the image data comes
  const unsigned max = (1u << depth) - 1;
  // Example: depth 2, sample 2 gives 2 * 255 / 3 = 170.
  return (v & max) * 255 / max;
}

TColor TPNGGraphic::Loader::ColorFromSamples(const std::uint8_t* p) const {
  const auto sample = [this](unsigned v) { return depth == 16 ? ScaleSample16(v, 255, 65535) : (v & 0xFF); };
  // Red lands in the lowest byte. At depths below 16, each 16-bit field keeps only its low byte.
  return TColor(sample(BigEndian16(p)) | (sample(BigEndian16(p + 2)) << 8) | (sample(BigEndian16(p + 4)) << 16));
}

void TPNGGraphic::Loader::ReadBackground() {
  const std::uint8_t* p = ReadData();
  if ((colorType == 0 || colorType == 4) && length >= 2) {
    // Multiplying by 0x010101 copies the level into all three channels: 0x80 gives 0x808080.
    graphic.backgroundColor_ = TColor(SampleTo8(BigEndian16(p)) * 0x010101u);
  } else if ((colorType == 2 || colorType == 6) && length >= 6) {
    graphic.backgroundColor_ = ColorFromSamples(p);
  } else if (colorType == 3 && length >= 1 && std::size_t{p[0]} * 3 + 3 <= plte.size()) {
    const std::uint8_t* e = plte.data() + std::size_t{p[0]} * 3;
    graphic.backgroundColor_ = TColor(e[0] | (e[1] << 8) | (e[2] << 16));
  }
}

void TPNGGraphic::Loader::ReadTransparency() {
  const std::uint8_t* p = ReadData();
  if (colorType == 0 && length >= 2) {
    graphic.transparentColor_ = TColor(SampleTo8(BigEndian16(p)) * 0x010101u);
  } else if (colorType == 2 && length >= 6) {
    graphic.transparentColor_ = ColorFromSamples(p);
  } else if (colorType == 3) {
    // Entries that the chunk does not list stay opaque (255), and values past 256 are cut off.
    graphic.transparency_.fill(255);
    std::copy_n(p, std::min<std::size_t>(length, 256), graphic.transparency_.begin());
  }
}

void TPNGGraphic::Loader::Run() {
  ScanDescription();
  const TPNGImageDescription& d = graphic.description_;
  progressRect = {0, 0, int(d.Width), 1};
  progressStarted = true;
  graphic.Progress(TProgressStage::psStarting, 0, progressRect, "Preparing...");
  colors.SetSourceOptions(TColorManager::coNeedByteSwap);
  if (d.Compression != TPNGImageDescription::ctDeflate) throw PictureError(kCompressionScheme);
  // Opened before the chunk walk, so that LoadImageData finds a live stream.
  if (inflateInit(&zstream) != Z_OK) throw EGraphicCompression(kLz77Error);
  inflating = true;
  bool imageRead = false;
  for (;;) {
    ReadHeader();
    // Only the first run of IDAT chunks is decoded. A later IDAT falls through to SkipData.
    if (type == kIDAT && !imageRead) {
      graphic.Progress(TProgressStage::psEnding, 0, progressRect, "");
      LoadImageData();
      imageRead = true;
      // The chunk after the image data: passed over like any other.
    } else if (type == kPLTE) {
      // Checked before the CRC, so a palette of partial entries is refused even when the colour
      // type ignores it.
      if (length % 3 != 0) throw PictureError(kBadPalette);
      const std::uint8_t* p = ReadData();
      if (colorType == 3) {
        // Sets the model up before the palette is built, and modelReady keeps LoadImageData from
        // setting it up again.
        PrepareColorModel();
        plte.assign(p, p + length);
        palette = colors.BuildColorPalette(p, 3, length / 3, false);
      }
      continue;
    } else if (type == kgAMA) {
      const std::uint8_t* p = ReadData();
      if (length >= 4) {
        // gAMA stores the gamma times 100000: 45455 gives 0.45455.
        graphic.description_.FileGamma = float(BigEndian32(p)) / 100000.0f;
        colors.ConfigureGamma(2.2f, graphic.description_.FileGamma);
        colors.SetTargetOptions(colors.TargetOptions() | TColorManager::coApplyGamma);
        graphic.description_.Options |= TPNGImageDescription::ioGammaUsed;
      }
      continue;
    } else if (type == kbKGD) {
      ReadBackground();
      continue;
    } else if (type == ktRNS) {
      ReadTransparency();
      continue;
    }
    // Skipped chunks are not CRC-tested.
    SkipData();
    if (type == kIEND) break;
    // Bit 0x20 of the first letter marks an ancillary chunk that may be passed over: "tEXt" is
    // skipped, and a second "IHDR" throws.
    if ((rawType[0] & 0x20) == 0) throw PictureError(kCriticalChunk);
  }
  if (inflateEnd(&zstream) != Z_OK) {
    // Cleared before the throw so that the destructor does not end the stream a second time.
    inflating = false;
    throw EGraphicCompression(kLz77Error);
  }
  inflating = false;
  // A file without image data loads as an empty picture (no width), which
  // the skin passes over like a missing file.
}

TPNGGraphic::TPNGGraphic() { transparency_.fill(255); }
TPNGGraphic::~TPNGGraphic() = default;

void TPNGGraphic::LoadFromMemory(const void* data, std::size_t size) {
  // Every output is reset before loading, so a failed or image-less load keeps nothing of the
  // previous picture. The background defaults to white.
  bitmap_ = Bitmap32();
  backgroundColor_ = 0xFFFFFF;
  transparentColor_ = NoColor;
  transparency_.fill(255);
  Loader loader(*this, data, size);
  try {
    loader.Run();
  } catch (...) {
    bitmap_ = Bitmap32();
    // Ending is reported only after Starting was, so listeners see the two in pairs, also on
    // failure.
    if (loader.progressStarted) Progress(TProgressStage::psEnding, 100, loader.progressRect, "");
    throw;
  }
  Progress(TProgressStage::psEnding, 100, loader.progressRect, "");
}

void TPNGGraphic::Progress(TProgressStage stage, int percentDone, const PixelRect& rect, const std::string& message) {
  if (OnProgress) OnProgress(*this, stage, percentDone, rect, message);
}

void TPNGGraphic::LoadFromFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  LoadFromMemory(bytes.data(), bytes.size());
}

void TPNGGraphic::Assign(const TPNGGraphic& source) {
  if (&source == this) return;
  description_ = source.description_;
  bitmap_ = source.bitmap_;
  backgroundColor_ = source.backgroundColor_;
  transparentColor_ = source.transparentColor_;
  transparency_ = source.transparency_;
}

// Only in 32-bit bitmaps, each white pixel with alpha 0 becomes all zeros. Other formats are left
// unchanged.
void ClearTransparentWhite(Bitmap32& bitmap) {
  if (bitmap.PixelFormat != TPixelFormat::pf32bit) return;
  std::uint32_t* p = bitmap.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    if (p[i] == 0x00FFFFFFu) p[i] = 0;
  }
}

Bitmap32 ReadPicture(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Data that begins with the PNG signature goes to the PNG loader, and anything else goes to
  // ReadBmp.
  if (size >= 8 && std::memcmp(bytes, kSignature, 8) == 0) {
    TPNGGraphic png;
    png.LoadFromMemory(data, size);
    // The bitmap is moved out of the local graphic, which is destroyed right after.
    return std::move(png.Bitmap());
  }
  return ReadBmp(data, size);
}

}  // namespace lv
