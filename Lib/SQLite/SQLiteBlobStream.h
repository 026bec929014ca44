// A blob field's value as a stream of bytes, for code that reads or writes
// blobs piecewise.
//
// Opened for reading, the stream holds the field's current value: a wide
// memo's text as UTF-16 (two bytes a character), any other field's bytes
// (a text field's UTF-8); Null gives an empty stream. Opened for writing it
// starts empty. Once written to, the stream gives its bytes to the field
// when it is flushed or goes (a wide memo's as UTF-16 text).
//
//   {
//     TSQLiteBlobStream stream(table.FieldByName("Log"), bmWrite);
//     stream.Write(data.data(), data.size());
//     stream.Flush();
//   }
#pragma once

#include <cstddef>
#include <cstdint>

#include "FieldValue.h"

namespace lv {

class TField;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TSQLiteBlobStream {
public:
  // For writing (bmWrite, bmReadWrite): ESQLiteError "Field '<name>' cannot
  // be modified" for a read-only field, "Dataset not in edit or insert mode"
  // unless the field's data set is editing or inserting (code -1).
  TSQLiteBlobStream(TField& field, TBlobStreamMode mode);
  // Flushes; a failure then is lost, so call Flush first where it matters.
  ~TSQLiteBlobStream();
  TSQLiteBlobStream(const TSQLiteBlobStream&) = delete;
  TSQLiteBlobStream& operator=(const TSQLiteBlobStream&) = delete;

  // Reads up to count bytes at the position and moves past them; the bytes read.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes count bytes at the position (growing the stream) and moves past them.
  std::size_t Write(const void* buffer, std::size_t count);
  // The new position, kept within 0 .. Size().
  std::size_t Seek(std::int64_t offset, TSeekOrigin origin);
  std::size_t Position() const { return position_; }
  std::size_t Size() const { return bytes_.size(); }
  const TBytes& Bytes() const { return bytes_; }
  bool Modified() const { return modified_; }

  // Gives a modified stream's bytes to the field, as Field::SetValue does.
  void Flush();

private:
  TField& field_;
  TBytes bytes_;
  std::size_t position_ = 0;
  bool modified_ = false;
};

}  // namespace lv
