// Opening media inputs, including inputs that are not files.
//
// An input named "stream:<id>" (optionally followed by an extension, as in
// "stream:7.vob", which only helps the library guess the format) is read from
// a stream object of this program, for example a DVD title reader. The object
// is registered under a number that the input name carries; the number is an
// id from a process-wide table, never an address, so that a name cannot point
// at memory that is gone or belongs to something else. Every other name is
// opened by the media libraries as usual (a UTF-8 file name or a URL).
//
// Every engine part that opens an input (converter, probe, preview) goes
// through OpenAVInput and CloseAVInput, so that they all understand the same
// names and the reading state of a stream input is freed with its context.
//
// The capture inputs "bmpcap" (a bitmap of the program, BitmapCap.h) and
// "wavcap" (the recording device, wavcap.h) are live streams of the same
// kind: raw pictures or samples read by the libraries' "rawvideo" and
// "s16le" readers through a stream of ours, which also knows when each piece
// was captured. A capture input is chosen by its format name, as the
// libraries' own formats are; OpenCaptureInput opens it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "ffmpeg.h"

namespace lv {

// Objects that input names refer to by number: each gets a new positive
// number, never given out again in this process. Any thread.
template <typename T>
class TInputRegistry {
public:
  int Add(T* item) {
    std::lock_guard<std::mutex> guard(lock_);
    items_[++lastId_] = item;
    return lastId_;
  }
  void Remove(int id) {
    std::lock_guard<std::mutex> guard(lock_);
    items_.erase(id);
  }
  T* Find(int id) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
  }

private:
  std::mutex lock_;
  std::map<int, T*> items_;
  int lastId_ = 0;
};

// A source of bytes that the media libraries read as an input file.
// Its operations are called on whatever thread reads the input (a converter's
// worker, the preview's decoder thread), one call at a time per open input.
class TAVStream {
public:
  virtual ~TAVStream() = default;
  // Copies up to size bytes into buffer: the number of bytes copied, 0 at the
  // end of the data, negative on a read error.
  virtual int Read(uint8_t* buffer, int size) = 0;
  // Moves the read position as fseek does (SEEK_SET, SEEK_CUR, SEEK_END) and
  // returns the new position, or -1 when the stream cannot go there. With
  // whence AVSEEK_SIZE: the size of the data in bytes, or -1 when unknown.
  virtual int64_t Seek(int64_t offset, int whence) = 0;
};

// A live stream of a capture input. Read blocks until something has been
// captured; it returns 0 once the capture has ended and all is read, and
// AVERROR_EXIT when the reading context's interrupt callback asks to stop.
class TCaptureStream : public TAVStream {
public:
  // A live stream cannot seek, nor tell its size.
  int64_t Seek(int64_t, int) override { return -1; }
  // The libraries' reader of the bytes, and the options that tell it what
  // they are (picture size and pixel format, or sample rate and channels).
  virtual const char* ReaderName() const = 0;
  virtual void ReaderOptions(AVDictionary** options) const = 0;
  // Once the reader is open: what it could not be told by its options (0 on
  // success, else a library error code).
  virtual int DescribeStream(AVFormatContext& /*context*/) const { return 0; }
  // What a packet of the bytes from offset on carries beside them (0 on
  // success, else a library error code).
  virtual int DecoratePacket(int64_t /*offset*/, AVPacket& /*packet*/) const { return 0; }

  // Microseconds after the capture of the stream's first byte at which the
  // byte at offset was captured (for sound: recorded); AV_NOPTS_VALUE for an
  // offset whose piece is no longer remembered.
  int64_t CaptureTime(int64_t offset) const;
  void SetInterrupt(const AVIOInterruptCB& interrupt) { interrupt_ = interrupt; }

protected:
  // The bytes from offset on were captured at time (microseconds, any
  // clock); bytesPerSecond > 0 for sound, whose later bytes are later.
  void NoteCapture(int64_t offset, int64_t time, int bytesPerSecond);
  // Whether the reading context wants the read to stop.
  bool Interrupted() const { return interrupt_.callback != nullptr && interrupt_.callback(interrupt_.opaque) != 0; }

private:
  struct Piece {
    int64_t offset, time;
    int bytesPerSecond;
  };
  // Packets read ahead to learn a stream's parameters are stamped later;
  // this many pieces cover far more than such a look-ahead.
  static constexpr size_t kRememberedPieces = 4096;
  std::deque<Piece> pieces_;
  int64_t firstTime_ = 0;
  AVIOInterruptCB interrupt_{};
};

// What a capture input is asked for: the option set's audio sample rate and
// channel count (both needed by "wavcap") and its frame rate ("bmpcap").
struct TCaptureParameters {
  int sampleRate = 0;
  int channels = 0;
  AVRational frameRate{25, 1};
};

// Whether format names one of the program's capture inputs.
bool IsCaptureFormat(const std::string& format);

// Opens the capture input format (a name IsCaptureFormat knows) on name
// (for "bmpcap" the id of a registered bitmap; "wavcap" ignores it), as
// OpenAVInput does. The interrupt callback of a given *context stops a
// waiting read. A capture that cannot start gives the capture's error code
// and has logged why.
int OpenCaptureInput(AVFormatContext** context, const std::string& format, const std::string& name,
                     const TCaptureParameters& parameters, AVDictionary** options);

// Gives a packet read from a capture input the time its first byte was
// captured (in its stream's time base, from 0 at the first byte) and what
// the capture knows of it beside its bytes (a bitmap's palette); leaves
// packets of other inputs alone. 0, or a library error code.
int CompleteCapturePacket(const AVFormatContext* context, AVPacket* packet);

// Registers stream for inputs named "stream:<id>" and returns its id: a new
// positive number, never given out again in this process. The caller keeps
// ownership; the stream must outlive every input opened on it.
int RegisterAVStream(TAVStream* stream);
// Forgets id: inputs opened later on its name fail. Inputs already open keep
// reading from the stream. Unknown ids are ignored.
void UnregisterAVStream(int id);
// The stream registered under id, or nullptr.
TAVStream* FindAVStream(int id);

// Whether name can be opened at all: for "stream:<id>", a stream is
// registered under id; otherwise name is an existing file (not a folder).
bool AVInputExists(const std::string& name);

// Opens the input name into *context, as avformat_open_input does (format and
// options likewise, both may be null): 0 on success, otherwise a negative
// library error code with *context null. A stream name whose number is not
// registered gives AVERROR(ENOENT), one that is not a number AVERROR(EINVAL).
// The media libraries must be loaded.
int OpenAVInput(AVFormatContext** context, const std::string& name, const AVInputFormat* format,
                AVDictionary** options);
// Closes an input of OpenAVInput and frees all that belongs to it; sets
// *context to null. Does nothing when *context is null.
void CloseAVInput(AVFormatContext** context);

}  // namespace lv
