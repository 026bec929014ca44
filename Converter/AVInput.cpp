#include "AVInput.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "BitmapCap.h"
#include "avlib.h"
#include "wavcap.h"

namespace lv {

namespace {

constexpr std::string_view kStreamPrefix = "stream:";
// The library's own default for file inputs.
constexpr int kStreamBufferSize = 32768;

TInputRegistry<TAVStream>& Registry() {
  static TInputRegistry<TAVStream> registry;
  return registry;
}

enum class NameKind { File, Stream, BadStream };

// Splits "stream:<digits>[.<extension>]" into its id. Names that begin with
// the prefix but carry no usable number are BadStream, not file names.
NameKind ParseName(const std::string& name, int& id) {
  std::string_view text(name);
  if (!text.starts_with(kStreamPrefix)) return NameKind::File;
  text.remove_prefix(kStreamPrefix.size());
  if (text.empty() || text[0] < '0' || text[0] > '9') return NameKind::BadStream;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, id);
  if (error != std::errc() || (rest != end && *rest != '.')) return NameKind::BadStream;
  return NameKind::Stream;
}

// What an I/O context of ours reads: a registered stream, or a capture
// stream that belongs to the input.
struct InputIO {
  TAVStream* stream = nullptr;
  std::unique_ptr<TAVStream> owned;
};

TAVStream* StreamOf(void* opaque) { return static_cast<InputIO*>(opaque)->stream; }

// The library calls these on its reading thread; exceptions must not unwind
// through its C frames, so they end here as a read error with a log line.
int ReadStream(void* opaque, uint8_t* buffer, int size) {
  try {
    int count = StreamOf(opaque)->Read(buffer, size);
    if (count > 0) return count;
    if (count == AVERROR_EXIT) return count;  // a capture interrupted by a Stop
    return count == 0 ? AVERROR_EOF : AVERROR(EIO);
  } catch (const std::exception& error) {
    AV.av_log(nullptr, AV_LOG_ERROR, "%s\n", error.what());
  } catch (...) {
    AV.av_log(nullptr, AV_LOG_ERROR, "Stream read failed\n");
  }
  return AVERROR(EIO);
}

int64_t SeekStream(void* opaque, int64_t offset, int whence) {
  try {
    // AVSEEK_FORCE only asks to seek even when that is slow; streams are not told.
    return StreamOf(opaque)->Seek(offset, whence & ~AVSEEK_FORCE);
  } catch (const std::exception& error) {
    AV.av_log(nullptr, AV_LOG_ERROR, "%s\n", error.what());
  } catch (...) {
    AV.av_log(nullptr, AV_LOG_ERROR, "Stream seek failed\n");
  }
  return -1;
}

// The library may have replaced the buffer it was given; the current one is
// ours to free.
void FreeStreamIO(AVIOContext* io) {
  delete static_cast<InputIO*>(io->opaque);
  AV.av_freep(&io->buffer);
  AV.avio_context_free(&io);
}

// avformat_open_input frees a context handed to it when opening fails; the
// failures found before calling it behave the same.
int Fail(AVFormatContext** context, int code) {
  AV.avformat_free_context(*context);
  *context = nullptr;
  return code;
}

// Opens an input on stream; owned: the stream belongs to the input (and is
// stream itself).
int OpenStreamInput(AVFormatContext** context, TAVStream* stream, std::unique_ptr<TAVStream> owned,
                    const std::string& name, const AVInputFormat* format, AVDictionary** options) {
  if (*context == nullptr) *context = AV.avformat_alloc_context();
  if (*context == nullptr) return AVERROR(ENOMEM);
  auto* buffer = static_cast<uint8_t*>(AV.av_malloc(kStreamBufferSize));
  if (buffer == nullptr) return Fail(context, AVERROR(ENOMEM));
  auto* opaque = new InputIO{stream, std::move(owned)};
  // A live stream has no seek function: the libraries then never try one.
  const bool live = dynamic_cast<TCaptureStream*>(stream) != nullptr;
  AVIOContext* io = AV.avio_alloc_context(buffer, kStreamBufferSize, 0, opaque, ReadStream, nullptr,
                                          live ? nullptr : SeekStream);
  if (io == nullptr) {
    delete opaque;
    AV.av_free(buffer);
    return Fail(context, AVERROR(ENOMEM));
  }
  (*context)->pb = io;
  // The name still goes in: its extension, if any, helps to guess the format.
  int result = AV.avformat_open_input(context, name.c_str(), format, options);
  if (result < 0) FreeStreamIO(io);  // the library has freed the context, not our I/O
  return result;
}

}  // namespace

int RegisterAVStream(TAVStream* stream) {
  if (stream == nullptr) throw std::invalid_argument("RegisterAVStream: no stream");
  return Registry().Add(stream);
}

void UnregisterAVStream(int id) { Registry().Remove(id); }

TAVStream* FindAVStream(int id) { return Registry().Find(id); }

bool AVInputExists(const std::string& name) {
  int id = 0;
  switch (ParseName(name, id)) {
    case NameKind::Stream:
      return FindAVStream(id) != nullptr;
    case NameKind::BadStream:
      return false;
    case NameKind::File:
      break;
  }
  // A plain std::string would be taken in the ANSI code page on Windows.
  std::error_code error;
  auto status = std::filesystem::status(std::filesystem::path(std::u8string(name.begin(), name.end())), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

int OpenAVInput(AVFormatContext** context, const std::string& name, const AVInputFormat* format,
                AVDictionary** options) {
  int id = 0;
  switch (ParseName(name, id)) {
    case NameKind::File:
      return AV.avformat_open_input(context, name.c_str(), format, options);
    case NameKind::BadStream:
      return Fail(context, AVERROR(EINVAL));
    case NameKind::Stream:
      break;
  }
  TAVStream* stream = FindAVStream(id);
  if (stream == nullptr) return Fail(context, AVERROR(ENOENT));
  // The library reads an input from its first byte, and the same stream may
  // have been read before (the wizard's probe, then the converter). A stream
  // that cannot seek is read from where it stands.
  InputIO rewind{stream, nullptr};
  SeekStream(&rewind, 0, SEEK_SET);
  return OpenStreamInput(context, stream, nullptr, name, format, options);
}

// ---- capture inputs ---------------------------------------------------------------

void TCaptureStream::NoteCapture(int64_t offset, int64_t time, int bytesPerSecond) {
  if (pieces_.empty()) firstTime_ = time;
  if (pieces_.size() == kRememberedPieces) pieces_.pop_front();
  pieces_.push_back(Piece{offset, time - firstTime_, bytesPerSecond});
}

int64_t TCaptureStream::CaptureTime(int64_t offset) const {
  // The last piece that begins at or before offset.
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                [](int64_t value, const Piece& piece) { return value < piece.offset; });
  if (after == pieces_.begin()) return AV_NOPTS_VALUE;
  const Piece& piece = *(after - 1);
  if (piece.bytesPerSecond <= 0) return piece.time;
  return piece.time + (offset - piece.offset) * 1000000 / piece.bytesPerSecond;
}

bool IsCaptureFormat(const std::string& format) { return format == kBitmapCaptureName || format == kWaveCaptureName; }

int OpenCaptureInput(AVFormatContext** context, const std::string& format, const std::string& name,
                     const TCaptureParameters& parameters, AVDictionary** options) {
  int error = 0;
  std::unique_ptr<TCaptureStream> stream;
  if (format == kBitmapCaptureName)
    stream = OpenBitmapCapture(name, parameters, error);
  else if (format == kWaveCaptureName)
    stream = OpenWaveCapture(parameters, error);
  else
    error = AVERROR(EINVAL);
  if (stream == nullptr) return Fail(context, error < 0 ? error : AVERROR(EINVAL));
  if (*context != nullptr) stream->SetInterrupt((*context)->interrupt_callback);
  const AVInputFormat* reader = AV.av_find_input_format(stream->ReaderName());
  if (reader == nullptr) return Fail(context, AVERROR_DEMUXER_NOT_FOUND);
  stream->ReaderOptions(options);
  TCaptureStream* source = stream.get();
  const int result = OpenStreamInput(context, source, std::move(stream), name, reader, options);
  if (result < 0) return result;
  const int described = source->DescribeStream(**context);
  if (described < 0) CloseAVInput(context);
  return described;
}

int CompleteCapturePacket(const AVFormatContext* context, AVPacket* packet) {
  const AVIOContext* io = context->pb;
  if (io == nullptr || io->read_packet != ReadStream || packet->pos < 0) return 0;
  const auto* capture = dynamic_cast<const TCaptureStream*>(StreamOf(io->opaque));
  if (capture == nullptr || packet->stream_index < 0 ||
      packet->stream_index >= static_cast<int>(context->nb_streams))
    return 0;
  const int64_t time = capture->CaptureTime(packet->pos);
  if (time != AV_NOPTS_VALUE)
    packet->pts = packet->dts =
        AV.av_rescale_q(time, MicrosecondTimeBase, context->streams[packet->stream_index]->time_base);
  return capture->DecoratePacket(packet->pos, *packet);
}

void CloseAVInput(AVFormatContext** context) {
  if (context == nullptr || *context == nullptr) return;
  // The library leaves an I/O context given to it alone; ours is known by
  // its read function.
  AVIOContext* io = (*context)->pb;
  bool ownIO = io != nullptr && ((*context)->flags & AVFMT_FLAG_CUSTOM_IO) != 0 && io->read_packet == ReadStream;
  AV.avformat_close_input(context);
  if (ownIO) FreeStreamIO(io);
}

}  // namespace lv
