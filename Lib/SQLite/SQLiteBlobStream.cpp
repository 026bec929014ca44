/*
 * Presents a field's value as a byte buffer with a position, which can be read, written and sought
 * piecewise and is handed back to the field on Flush. The constructor checks that writing is
 * allowed, then loads the current value unless the stream is write-only. Read, Write and Seek
 * touch only the buffer, and modified_ decides whether Flush changes the field. Wide memos travel
 * as little-endian UTF-16 bytes, converted by the two helpers on load and on flush.
 */
#include "SQLiteBlobStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Field.h"
#include "SQLite3CustomDataset.h"
#include "SQLiteApi.h"
#include "SQLiteError.h"

namespace lv {

namespace {

// UTF-8 text as UTF-16 code units, low byte first.
TBytes Utf8ToUtf16Bytes(const std::string& text) {
  TBytes bytes;
  auto put = [&](char32_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, and the mask keeps its payload bits; for example
    // 0xC3 gives two bytes with payload 0x03.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // The bound on i + k stops at the end of the text when a sequence is cut short; the missing
    // continuation bits are then simply not added.
    for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(length);
    // Code points above the 16-bit range become a surrogate pair: 0x1F600 gives 0xD800 + 0x3D =
    // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

std::string Utf16BytesToUtf8(const TBytes& bytes) {
  std::u16string units;
  // Bytes are paired low first; an odd trailing byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  // The zero terminator from c_str is where Utf16ToUtf8 stops reading.
  return Utf16ToUtf8(units.c_str());
}

[[noreturn]] void Fail(const std::string& message) { throw ESQLiteError(message, ESQLiteError::kLayerError); }

}  // namespace

TSQLiteBlobStream::TSQLiteBlobStream(TField& field, TBlobStreamMode mode) : field_(field) {
  if (mode != bmRead) {
    if (field.ReadOnly()) Fail("Field '" + field.FieldName() + "' cannot be modified");
    const TDataSetState state = field.DataSet().State();
    if (state != dsEdit && state != dsInsert) Fail("Dataset not in edit or insert mode");
  }
  // A write-only stream starts out modified, so Flush stores an empty value even when nothing was
  // written.
  if (mode == bmWrite) {
    modified_ = true;
    return;
  }
  // A Null field leaves the buffer empty; bmReadWrite also loads the value here.
  if (field.IsNull()) return;
  if (field.DataType() == ftWideMemo)
    bytes_ = Utf8ToUtf16Bytes(field.AsString());
  else
    bytes_ = std::get<TBytes>(ValueForType(ftBlob, field.Value(), field.FieldName()));
}

TSQLiteBlobStream::~TSQLiteBlobStream() {
  try {
    Flush();
  } catch (const ESQLiteError&) {
    // Nobody to tell: see Flush.
  }
}

std::size_t TSQLiteBlobStream::Read(void* buffer, std::size_t count) {
  // The position never passes the size, because Seek clamps it and Write grows the buffer, so the
  // subtraction cannot wrap; at the end n is 0.
  const std::size_t n = std::min(count, bytes_.size() - position_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t TSQLiteBlobStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // Growing only to position_ + count leaves no gap, since the position is never beyond the end.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  modified_ = true;
  return count;
}

std::size_t TSQLiteBlobStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == soBeginning ? 0
                            : origin == soCurrent ? static_cast<std::int64_t>(position_)
                                                  : static_cast<std::int64_t>(bytes_.size());
  const auto size = static_cast<std::int64_t>(bytes_.size());
  // With a size of 10, soEnd with offset -3 gives 7, soEnd with +5 gives 10, and soBeginning with
  // -2 gives 0.
  position_ = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, size));
  return position_;
}

void TSQLiteBlobStream::Flush() {
  if (!modified_) return;
  if (field_.DataType() == ftWideMemo)
    field_.SetAsString(Utf16BytesToUtf8(bytes_));
  else
    field_.SetValue(bytes_);
  // Cleared only after the store succeeds, so a second Flush, such as the destructor's, does
  // nothing; if the store throws, the flag stays set.
  modified_ = false;
}

}  // namespace lv
