/*
 * Reads and writes packed skins. A packed skin holds a 4-byte magic and an entry count. Each entry
 * follows as a name length, the name, the inflated size and a zlib stream. ReadPackedSkin checks
 * every declared number against the limits and the bytes left before allocating anything. It then
 * inflates each entry through its own TZDecompressionStream over one shared TByteSource, and
 * requires the stream to end at exactly the declared size. The inflater puts back input it read
 * past the stream's end, so the next entry's fields start right after it. OPTIONS.DAT goes to
 * OptionsStream and every other entry to ImageItems.
 */
#include "SkinPack.h"

#include "SkinUtils.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace lv {

namespace {

constexpr char kInvalidOperation[] = "Invalid ZStream operation!";
// Deflate cannot do better than about 1032 to 1: a declared size beyond that
// for the bytes left in the file is a lie.
constexpr int64_t kMaxDeflateRatio = 1032;
// The smallest entry: name length, size, and an empty zlib stream (header,
// empty final block, Adler-32).
constexpr size_t kMinEntryBytes = 4 + 4 + 8;

// Reads the fixed fields of a packed file; a file cut inside them is not a
// packed skin at all.
class TFieldReader {
public:
  explicit TFieldReader(TByteSource& source) : source_(source) {}
  // Position never passes the data's size, because each read checks Left first.
  size_t Left() const { return source_.Data.size() - source_.Position; }
  // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
  int32_t Int32() {
    if (Left() < 4) throw ESkinError(kNotPackedMessage);
    const uint8_t* p = source_.Data.data() + source_.Position;
    source_.Position += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  std::string Text(size_t length) {
    if (Left() < length) throw ESkinError(kNotPackedMessage);
    std::string text(reinterpret_cast<const char*>(source_.Data.data() + source_.Position), length);
    source_.Position += length;
    return text;
  }

private:
  TByteSource& source_;
};

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// A limit for a message: in MB when it is a whole number of them.
std::string SizeText(int64_t bytes) {
  // 2097152 gives "2 MB", 1000 gives "1000 bytes", and 0 gives "0 bytes".
  return bytes > 0 && bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::string EZDecompressionError::TextOf(int code) {
  static constexpr std::array<const char*, 9> kTexts = {"need dictionary", "stream end",          "ok",
                                                        "file error",      "stream error",        "data error",
                                                        "insufficient memory", "buffer error", "incompatible version"};
  // zlib codes run from 2 (Z_NEED_DICT) down to -6 (Z_VERSION_ERROR), and each is looked up at
  // index 2 - code. For example, 0 gives index 2, "ok", and -3 gives index 5, "data error".
  return code <= 2 && code >= -6 ? kTexts[static_cast<size_t>(2 - code)] : "unknown zlib error";
}

struct TZDecompressionStream::State {
  z_stream zs{};
  std::array<uint8_t, kBufferSize> buffer{};
};

TZDecompressionStream::TZDecompressionStream(TByteSource& source)
    : state_(std::make_unique<State>()), source_(source), sourcePosition_(source.Position) {
  // inflateInit passes the size of this build's z_stream.
  const int result = inflateInit(&state_->zs);
  // Only negative results are errors; a failed init throws before the stream can be used.
  if (result < 0) throw EZDecompressionError(EZDecompressionError::TextOf(result), result);
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&state_->zs); }

size_t TZDecompressionStream::Read(void* buffer, size_t count) {
  z_stream& zs = state_->zs;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t room = count;
  // sourcePosition_ is where this stream last left the shared source. If the source was moved in
  // between, it is put back there before more input is taken.
  if (source_.Position != sourcePosition_) source_.Position = sourcePosition_;
  while (room > 0 && !ended_) {
    if (zs.avail_in == 0) {
      // The inner min keeps the subtraction from wrapping when Position lies beyond the data.
      const size_t n = std::min(kBufferSize, source_.Data.size() - std::min(source_.Position, source_.Data.size()));
      // When input runs out, the loop ends and the caller gets fewer bytes than it asked for.
      if (n == 0) break;
      std::memcpy(state_->buffer.data(), source_.Data.data() + source_.Position, n);
      source_.Position += n;
      sourcePosition_ = source_.Position;
      zs.next_in = state_->buffer.data();
      zs.avail_in = static_cast<uInt>(n);
    }
    // avail_out is a uInt, so one pass asks for at most 2^30 bytes; larger reads take several
    // passes.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(room, 1u << 30));
    zs.next_out = out;
    zs.avail_out = chunk;
    const int result = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = chunk - zs.avail_out;
    out += produced;
    room -= produced;
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result == Z_NEED_DICT) {
      // No dictionary is ever given: waiting for one would never end.
      throw EZDecompressionError(EZDecompressionError::TextOf(result), result);
    } else if (result < 0 && result != Z_BUF_ERROR) {
      // Z_BUF_ERROR only means no progress was possible yet, so the loop goes on and fetches more
      // input.
      throw EZDecompressionError(EZDecompressionError::TextOf(result), result);
    }
  }
  // inflate may have been given bytes past the stream's end. Moving Position back by avail_in
  // leaves the source at the first byte after the stream, where ReadPackedSkin reads the next
  // entry's name length.
  if (ended_ && zs.avail_in > 0) {
    source_.Position -= zs.avail_in;
    sourcePosition_ = source_.Position;
    zs.avail_in = 0;
  }
  return count - room;
}

void TZDecompressionStream::Skip(int64_t count) {
  std::array<uint8_t, 16384> scratch;
  while (count > 0) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(scratch.size())));
    // A short read means the stream ended or the input ran out before count bytes, and it becomes
    // an error.
    if (Read(scratch.data(), piece) != piece) throw ESkinError("Stream read error");
    count -= static_cast<int64_t>(piece);
  }
}

int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  z_stream& zs = state_->zs;
  // The position of this stream is the number of inflated bytes delivered so far, not a place in
  // the source.
  const auto delivered = static_cast<int64_t>(zs.total_out);
  // Restarts inflating from position 0 of the source.
  if (origin == TSeekOrigin::Beginning && offset == 0) {
    inflateReset(&zs);
    zs.avail_in = 0;
    source_.Position = 0;
    sourcePosition_ = 0;
    ended_ = false;
  } else if (origin == TSeekOrigin::Current && offset >= 0) {
    Skip(offset);
  } else if (origin == TSeekOrigin::Beginning && offset >= delivered) {
    Skip(offset - delivered);
  } else if (origin == TSeekOrigin::End && offset == 0) {
    std::array<uint8_t, 16384> scratch;
    while (Read(scratch.data(), scratch.size()) > 0) {
    }
  } else {
    throw EZDecompressionError(kInvalidOperation);
  }
  return static_cast<int64_t>(zs.total_out);
}

void TZDecompressionStream::Write(const void*, size_t) { throw EZDecompressionError(kInvalidOperation); }

const TacImageItem* TacSkinConvertor::FindItem(const std::string& upperName) const {
  // Names are compared upper-cased, so the caller must pass upperName already in upper case.
  for (const auto& item : ImageItems)
    if (UpperCase(item.ItemName) == upperName) return &item;
  return nullptr;
}

std::unique_ptr<TacSkinConvertor> ReadPackedSkin(std::span<const uint8_t> data, const TPackedLimits& limits) {
  TByteSource source{data, 0};
  TFieldReader fields(source);
  if (fields.Left() < 4 || std::memcmp(data.data(), kPackedMagic, 4) != 0) throw ESkinError(kNotPackedMessage);
  source.Position = 4;
  const int32_t count = fields.Int32();
  // Each entry takes at least kMinEntryBytes (16). With 100 bytes after the count, at most 6
  // entries can fit, and a larger count is refused before anything is allocated.
  if (count < 0 || count > kMaxPackedEntries || static_cast<size_t>(count) > fields.Left() / kMinEntryBytes)
    throw ESkinError("The packed skin claims " + std::to_string(count) + " entries, more than its " +
                     std::to_string(data.size()) + " bytes can hold");
  auto reader = std::make_unique<TacSkinConvertor>();
  reader->ImageItemCount = count - 1;
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t nameLength = fields.Int32();
    if (nameLength < 0 || nameLength > kMaxPackedNameLength || static_cast<size_t>(nameLength) > fields.Left())
      throw ESkinError("The packed skin's entry " + std::to_string(i + 1) + " has a name length of " +
                       std::to_string(nameLength));
    std::string name = fields.Text(static_cast<size_t>(nameLength));
    const int32_t size = fields.Int32();
    // The declared size is bounded by EntrySize and by the compressed bytes left. Example: with 10
    // bytes left, at most 10 * 1032 + 64 = 10384 bytes are accepted.
    if (size < 0 || size > limits.EntrySize || size > static_cast<int64_t>(fields.Left()) * kMaxDeflateRatio + 64)
      throw ESkinError("The packed entry \"" + name + "\" declares a size of " + std::to_string(size) + " bytes");
    // The running total is checked before the entry's buffer is allocated, so the limit also caps
    // memory.
    total += size;
    if (total > limits.TotalSize)
      throw ESkinError("The packed skin's entries up to \"" + name + "\" inflate to " + std::to_string(total) +
                       " bytes, more than the " + SizeText(limits.TotalSize) + " a skin may hold in total");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Each entry gets a fresh inflater that starts at the source's current position, just after
    // the size field.
    TZDecompressionStream inflater(source);
    if (inflater.Read(bytes.data(), bytes.size()) != bytes.size())
      throw ESkinError("The packed entry \"" + name + "\" is shorter than its size");
    // Inflate no further than the declared size: one byte more is a fault.
    uint8_t extra = 0;
    // After the declared size is filled, one more byte is tried. Getting one means the entry is
    // too long. Getting none while the stream has not ended means the input stopped inside the
    // stream.
    if (!inflater.StreamEnded() && inflater.Read(&extra, 1) != 0)
      throw ESkinError("The packed entry \"" + name + "\" is longer than its size");
    if (!inflater.StreamEnded()) throw ESkinError("The packed entry \"" + name + "\" is cut off");
    if (UpperCase(name) == "OPTIONS.DAT") {
      reader->OptionsStream = std::move(bytes);
    } else {
      // Names that end in ".BMP" in any case are flagged as bitmaps.
      const bool isBitmap = name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".BMP";
      reader->ImageItems.push_back({std::move(name), isBitmap, std::move(bytes)});
    }
  }
  return reader;
}

std::unique_ptr<TacSkinConvertor> LoadPackedSkinFile(const std::string& fileName, const TPackedLimits& limits) {
  // A missing file gives nullptr rather than an error.
  if (!FileExists(fileName)) return nullptr;
  // The read asks for at most FileSize bytes, and a negative limit counts as 0.
  const auto data = ReadFileUpTo(fileName, static_cast<size_t>(std::max<int64_t>(limits.FileSize, 0)));
  if (!data) throw ESkinError("Cannot read the packed skin " + fileName);
  if (static_cast<int64_t>(data->size()) > limits.FileSize)
    throw ESkinError("The packed skin " + fileName + " is larger than the " + SizeText(limits.FileSize) +
                     " a skin file may have");
  return ReadPackedSkin(*data, limits);
}

std::vector<uint8_t> WritePackedSkin(const std::vector<TPackedEntry>& entries) {
  // This is the layout ReadPackedSkin reads. The size written is the uncompressed one, and no
  // compressed length is stored: the reader finds each entry's end from the zlib stream's end.
  std::vector<uint8_t> out(kPackedMagic, kPackedMagic + 4);
  PutInt32(out, static_cast<int32_t>(entries.size()));
  for (const auto& entry : entries) {
    PutInt32(out, static_cast<int32_t>(entry.Name.size()));
    out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    PutInt32(out, static_cast<int32_t>(entry.Data.size()));
    // compressBound gives room for the worst case. compress2 then sets length to the bytes it
    // used, and only those are appended.
    uLongf length = compressBound(static_cast<uLong>(entry.Data.size()));
    std::vector<uint8_t> packed(length);
    if (compress2(packed.data(), &length, entry.Data.data(), static_cast<uLong>(entry.Data.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
      throw EZDecompressionError("Cannot compress \"" + entry.Name + "\"");
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
  }
  return out;
}

int TsStoredSkins::IndexOfName(const std::string& name) const {
  // Returns the first exact, case-sensitive name match.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace lv
