#include "AVInput.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "avlib.h"

namespace lv {

namespace {

constexpr std::string_view kStreamPrefix = "stream:";
// The library's own default for file inputs.
constexpr int kStreamBufferSize = 32768;

struct StreamRegistry {
  std::mutex lock;
  std::map<int, TAVStream*> streams;
  int lastId = 0;
};

StreamRegistry& Registry() {
  static StreamRegistry registry;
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

// The library calls these on its reading thread; exceptions must not unwind
// through its C frames, so they end here as a read error with a log line.
int ReadStream(void* opaque, uint8_t* buffer, int size) {
  try {
    int count = static_cast<TAVStream*>(opaque)->Read(buffer, size);
    if (count > 0) return count;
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
    return static_cast<TAVStream*>(opaque)->Seek(offset, whence & ~AVSEEK_FORCE);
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

int OpenStreamInput(AVFormatContext** context, TAVStream* stream, const std::string& name,
                    const AVInputFormat* format, AVDictionary** options) {
  if (*context == nullptr) *context = AV.avformat_alloc_context();
  if (*context == nullptr) return AVERROR(ENOMEM);
  auto* buffer = static_cast<uint8_t*>(AV.av_malloc(kStreamBufferSize));
  if (buffer == nullptr) return Fail(context, AVERROR(ENOMEM));
  AVIOContext* io = AV.avio_alloc_context(buffer, kStreamBufferSize, 0, stream, ReadStream, nullptr, SeekStream);
  if (io == nullptr) {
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
  StreamRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  int id = ++registry.lastId;
  registry.streams[id] = stream;
  return id;
}

void UnregisterAVStream(int id) {
  StreamRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.streams.erase(id);
}

TAVStream* FindAVStream(int id) {
  StreamRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.streams.find(id);
  return found == registry.streams.end() ? nullptr : found->second;
}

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
  SeekStream(stream, 0, SEEK_SET);
  return OpenStreamInput(context, stream, name, format, options);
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
