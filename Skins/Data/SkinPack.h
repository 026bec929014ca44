// The packed skin (".asz"): a skin's description and images in one file, each
// entry a zlib stream; the inflate stream that reads it; the internal skins.
//
// Layout, integers 32-bit signed little-endian, no padding:
//   "ASzf", entry count N, then N times: name length L, L bytes of name,
//   size S after inflating, one zlib stream (RFC 1950) inflating to S bytes.
// The compressed length is not stored: the next entry starts where the zlib
// stream ends. One entry is "Options.dat" (any letter case), the others images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv {

// Every failure of reading a skin: the skin manager reports its message and
// keeps the skin it had.
class ESkinError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A failure of zlib; Code is zlib's result when one caused it, else 0.
class EZDecompressionError : public ESkinError {
public:
  explicit EZDecompressionError(const std::string& message, int code = 0) : ESkinError(message), Code(code) {}
  // zlib's text for one of its results (2 down to -6).
  static std::string TextOf(int code);
  int Code;
};

// The bytes an inflate stream reads from, with a position that several inflate
// streams over the same bytes share.
struct TByteSource {
  std::span<const uint8_t> Data;
  size_t Position = 0;
};

// An inflate-only stream over a zlib stream that starts at the source's
// current position. Reading stops at the end of the zlib stream and puts the
// input read beyond it back, so the source then stands right after it.
// It tells no progress: a skin is read whole into memory and inflated at
// once, with nothing on screen that could show how far it got.
class TZDecompressionStream {
public:
  static constexpr size_t kBufferSize = 0x20000;
  enum class TSeekOrigin { Beginning, Current, End };

  explicit TZDecompressionStream(TByteSource& source);
  ~TZDecompressionStream();
  TZDecompressionStream(const TZDecompressionStream&) = delete;
  TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

  // Bytes delivered, fewer than count only at the end of the data. Throws
  // EZDecompressionError on corrupt data and on a stream that asks for a
  // preset dictionary.
  size_t Read(void* buffer, size_t count);
  // Position in the inflated data. Offset 0 from the beginning restarts at the
  // start of the source; forward moves read and throw away; offset 0 from the
  // end reads to the end; anything else throws.
  int64_t Seek(int64_t offset, TSeekOrigin origin);
  [[noreturn]] void Write(const void* buffer, size_t count);
  bool StreamEnded() const { return ended_; }

private:
  void Skip(int64_t count);

  struct State;
  std::unique_ptr<State> state_;
  TByteSource& source_;
  size_t sourcePosition_;
  bool ended_ = false;
};

struct TacImageItem {
  std::string ItemName;
  bool IsBitmap = false;  // the name ends in ".BMP", any letter case
  std::vector<uint8_t> ItemData;
};

// The decoded entries of one packed skin.
class TacSkinConvertor {
public:
  std::vector<TacImageItem> ImageItems;
  std::optional<std::vector<uint8_t>> OptionsStream;  // "Options.dat", absent when the file has none
  int ImageItemCount = 0;                             // the entry count minus one

  // The first image entry whose upper-case name equals upperName; nullptr when none.
  const TacImageItem* FindItem(const std::string& upperName) const;
};

// Limits that keep a damaged or hostile file from asking for unbounded work:
// entry count and name length, the size of one inflated entry and of all of
// them together (a small file of long zero runs may declare thousands of
// large entries), and the size of the file itself.
inline constexpr int kMaxPackedEntries = 4096;
inline constexpr int kMaxPackedNameLength = 1024;
inline constexpr int64_t kMaxPackedEntrySize = 64 << 20;
inline constexpr int64_t kMaxPackedTotalSize = 256 << 20;
inline constexpr int64_t kMaxPackedFileSize = 128 << 20;

struct TPackedLimits {
  int64_t EntrySize = kMaxPackedEntrySize;
  int64_t TotalSize = kMaxPackedTotalSize;
  int64_t FileSize = kMaxPackedFileSize;
};

inline constexpr char kPackedMagic[] = "ASzf";
inline constexpr char kNotPackedMessage[] = "Loaded data is not a packed Quivessa file";

// Decodes a packed skin. Throws ESkinError: kNotPackedMessage for a wrong
// magic or a file cut inside its fields, other messages for counts, names
// and sizes out of bounds (an entry's declared size is checked, with the
// entries before it, before anything is inflated), and EZDecompressionError
// for corrupt entries.
std::unique_ptr<TacSkinConvertor> ReadPackedSkin(std::span<const uint8_t> data, const TPackedLimits& limits = {});
// nullptr when the file does not exist; throws like ReadPackedSkin, and
// ESkinError when the file cannot be read or is larger than the limit (which
// is never read whole). The name is UTF-8.
std::unique_ptr<TacSkinConvertor> LoadPackedSkinFile(const std::string& fileName, const TPackedLimits& limits = {});

struct TPackedEntry {
  std::string Name;
  std::vector<uint8_t> Data;
};
// The packed form of the entries, each compressed at zlib's best level.
std::vector<uint8_t> WritePackedSkin(const std::vector<TPackedEntry>& entries);

// One skin held inside the program. It keeps no master picture of its own
// beside Data: every load reads the master image from Data, and nothing else
// would read a stored one.
struct TsStoredSkin {
  std::string Name;
  std::vector<uint8_t> Data;  // the packed skin
  uint32_t Shadow1Color = 0;
  int Shadow1Offset = 0;
  int Shadow1Blur = -1;
  int Shadow1Transparency = 0;
  uint32_t BorderColor = 0xFF00FF;
  double Version = 0;
  std::string Author;
  std::string Description;
};

class TsStoredSkins {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TsStoredSkin& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
  TsStoredSkin& Add(TsStoredSkin skin) { return items_.emplace_back(std::move(skin)); }
  void Clear() { items_.clear(); }
  // The first skin whose name equals name exactly; -1 when none.
  int IndexOfName(const std::string& name) const;

private:
  std::vector<TsStoredSkin> items_;
};

}  // namespace lv
