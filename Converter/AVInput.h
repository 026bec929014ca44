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
#pragma once

#include <cstdint>
#include <string>

#include "ffmpeg.h"

namespace lv {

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
