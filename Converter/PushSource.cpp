/*
 * A DirectShow source filter that opens a media file through the libav libraries, decodes video,
 * audio and bitmap subtitles on a decode thread of its own, and queues timed samples into two pins
 * (video at index 0, audio at index 1). Load opens the file and starts that thread; DecodeLoop
 * reads packets while a connected pin's queue wants more, passes pictures through a filter graph
 * built from the stored filter text, and converts audio to the pin's PCM format. streamLock_ keeps
 * decoders, graph and pin queues consistent between the decode thread and the configuration calls,
 * and seekingLock_ guards the positions. A seek is asked for by ChangeStart and carried out by the
 * decode thread in PerformSeek, which reports back through seekDoneEvent_; wakeEvent_ rouses the
 * thread for seeks, format changes, pin demand and termination.
 */
#include "PushSource.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "AVInput.h"
#include "FilterText.h"
#include "MainThread.h"
#include "TextWin32.h"
#include "avlib.h"

namespace lv {

// Class id handed to TDSBaseFilter as the filter's identity.
const CLSID CLSID_FFPushSource = {0x9610224B, 0x8441, 0x41AE, {0x97, 0xD1, 0x8C, 0x49, 0x6F, 0x8F, 0x5D, 0x71}};
// Interface id that QueryOwnInterface answers with the IAVConfig part of this object.
const IID IID_IAVConfig = {0xAEF191A8, 0xF246, 0x49E7, {0xB8, 0xBA, 0x8D, 0x06, 0x93, 0xB0, 0xD8, 0x2D}};

namespace {

// Reported by GetCapabilities and compared against by CheckCapabilities: absolute and two-way
// seeking, stop position and duration, but no current position (GetCurrentPosition returns
// E_NOTIMPL) and no rate capability.
constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

// Only blanks are trimmed, not tabs or line breaks: "  crop  " gives "crop" and a text of blanks
// alone gives "". Used to tell whether a filter text is empty.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A timestamp in stream units turned into seconds, e.g. 180000 in a 1/90000 base gives 2.0.
double Seconds(int64_t value, AVRational base) { return static_cast<double>(value) * RationalToDouble(base); }

// A null format pointer counts as media time, so ConvertTimeFormat accepts it for either side.
bool IsMediaTime(const GUID* format) { return format == nullptr || *format == TIME_FORMAT_MEDIA_TIME; }

// Shows a failure of the decode thread without making it wait: the message
// box waits for the main thread on a thread of its own, so the main thread
// may meanwhile wait for the decode thread to end.
DWORD WINAPI ShowFailure(void* text) {
  // Takes ownership of the string that ReportFailure allocated; it is freed when this thread
  // returns.
  std::unique_ptr<std::string> message(static_cast<std::string*>(text));
  // Nothing may leave a thread function as an exception, so a failure of the message box is
  // swallowed.
  try {
    ShowErrorMessage(*message);
  } catch (...) {
    // no main thread to tell
  }
  return 0;
}

}  // namespace

// The critical sections and events come first so that FreeOwnHandles in the catch below always has
// something valid to release.
TFFPushSource::TFFPushSource(const std::wstring& name) : TDSBaseFilter(name, CLSID_FFPushSource) {
  InitializeCriticalSection(&streamLock_);
  InitializeCriticalSection(&seekingLock_);
  // Both events reset themselves: each SetEvent releases a single wait.
  wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  seekDoneEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  try {
    videoPin_ = std::make_unique<TFFPushPinBitmap>(this);
    audioPin_ = std::make_unique<TFFPushPinWav>(this);
    // May throw; the catch then undoes everything made so far, because a constructor that throws
    // gets no destructor call.
    LoadAVLibraries();
  } catch (...) {
    // No destructor runs for a filter that was never made.
    audioPin_.reset();
    videoPin_.reset();
    FreeOwnHandles();
    throw;
  }
}

// Tears down in a fixed order: streaming threads, then the decode thread, then pins, graph,
// decoders, input and frames.
TFFPushSource::~TFFPushSource() {
  Stop();  // the pins' streaming threads end while the pins are whole
  // terminate_ is set under seekingLock_ and wakeEvent_ rouses a waiting DecodeLoop so it sees the
  // flag; the infinite wait ensures the thread no longer touches any decoder or frame freed below.
  if (decodeThread_ != nullptr) {
    {
      TDSLock lock(seekingLock_);
      terminate_ = true;
    }
    SetEvent(wakeEvent_);
    WaitForSingleObject(decodeThread_, INFINITE);
    CloseHandle(decodeThread_);
  }
  // The pins are released before the graph and decoders whose output they queued.
  audioPin_.reset();
  videoPin_.reset();
  FreeFilterGraph();
  audioConverter_.reset();
  // CloseDecoder leaves each pointer null, so a repeated call is harmless.
  CloseDecoder(audioDecoder_);
  CloseDecoder(subtitleDecoder_);
  CloseDecoder(videoDecoder_);
  CloseAVInput(&format_);
  if (decoded_ != nullptr) AV.av_frame_free(&decoded_);
  if (filtered_ != nullptr) AV.av_frame_free(&filtered_);
  if (heldPicture_ != nullptr) AV.av_frame_free(&heldPicture_);
  if (packet_ != nullptr) AV.av_packet_free(&packet_);
  FreeMediaTypeContents(fileType_);
  FreeOwnHandles();
}

// Shared by the constructor's failure path and the destructor; the events are closed only when
// they were created.
void TFFPushSource::FreeOwnHandles() {
  if (wakeEvent_ != nullptr) CloseHandle(wakeEvent_);
  if (seekDoneEvent_ != nullptr) CloseHandle(seekDoneEvent_);
  DeleteCriticalSection(&seekingLock_);
  DeleteCriticalSection(&streamLock_);
}

// Each interface is returned through a static_cast to its own base so the caller gets that
// interface's pointer; the AddRef is the reference COM requires for a returned interface. Anything
// else is left to the base filter.
HRESULT TFFPushSource::QueryOwnInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking) {
    *object = static_cast<IMediaSeeking*>(this);
  } else if (iid == IID_IFileSourceFilter) {
    *object = static_cast<IFileSourceFilter*>(this);
  } else if (iid == IID_IAVConfig) {
    *object = static_cast<IAVConfig*>(this);
  } else {
    return TDSBaseFilter::QueryOwnInterface(iid, object);
  }
  AddRef();
  return S_OK;
}

// Index 0 is the video pin and 1 the audio pin; any other index has no pin.
TDSSourceStream* TFFPushSource::Pin(int index) {
  if (index == 0) return videoPin_.get();
  if (index == 1) return audioPin_.get();
  return nullptr;
}

// Waking the decode thread after pausing lets it re-check the pins' queues, which may now want
// pictures.
STDMETHODIMP TFFPushSource::Pause() {
  const HRESULT hr = TDSBaseFilter::Pause();
  WakeDecoder();
  return hr;
}

// Returns a copy taken under the lock, so start and previousStart are read as a consistent pair.
TSeekPositions TFFPushSource::Positions() {
  TDSLock lock(seekingLock_);
  return positions_;
}

// Bytes of one output picture at the current size and output format.
int TFFPushSource::PictureSize() const { return PictureBytes(rgb_, pictureWidth_, pictureHeight_); }

// ---- Loading

STDMETHODIMP TFFPushSource::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* type) {
  // A null name is refused before anything is opened.
  if (fileName == nullptr) return E_POINTER;
  HRESULT hr;
  // Exceptions are turned into HRESULTs because none may cross a COM method.
  try {
    hr = LoadFile(fileName);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
  // Any result other than S_OK, including a success code, is passed back and the media type is
  // left unchanged.
  if (hr != S_OK) return hr;
  // The caller's media type is kept; without one, a stream type with a null subtype stands in.
  FreeMediaTypeContents(fileType_);
  if (type != nullptr) {
    if (!CopyMediaType(fileType_, *type)) return E_OUTOFMEMORY;
  } else {
    fileType_ = AM_MEDIA_TYPE{};
    fileType_.majortype = MEDIATYPE_Stream;
    fileType_.subtype = GUID_NULL;
  }
  // Whatever type was given, it is marked temporally compressed with sample size 1.
  fileType_.bTemporalCompression = TRUE;
  fileType_.lSampleSize = 1;
  return S_OK;
}

// The name is kept whole, whatever its length.
HRESULT TFFPushSource::LoadFile(const std::wstring& fileName) {
  // Once a decode thread runs, a second file is refused with E_UNEXPECTED.
  if (decodeThread_ != nullptr) return E_UNEXPECTED;  // one file per filter
  {
    TDSLock lock(seekingLock_);
    // Opened under seekingLock_ because OpenMediaFile writes positions_.
    if (!OpenMediaFile(WideToUtf8(fileName))) return E_FAIL;
  }
  fileName_ = fileName;
  // Decoding starts at once; if the thread cannot be made, the Win32 error is returned as an
  // HRESULT.
  decodeThread_ = CreateThread(nullptr, 0, DecodeThreadEntry, this, 0, nullptr);
  if (decodeThread_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  return S_OK;
}

// The name is copied with its terminator into CoTaskMemAlloc memory, which the caller frees with
// CoTaskMemFree; with no file loaded *fileName stays null.
STDMETHODIMP TFFPushSource::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* type) {
  if (fileName == nullptr) return E_POINTER;
  *fileName = nullptr;
  if (!fileName_.empty() || decodeThread_ != nullptr) {
    const size_t bytes = (fileName_.size() + 1) * sizeof(WCHAR);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (*fileName == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*fileName, fileName_.c_str(), bytes);
  }
  // The media type is copied only when asked for.
  if (type != nullptr && !CopyMediaType(*type, fileType_)) return E_OUTOFMEMORY;
  return S_OK;
}

bool TFFPushSource::OpenMediaFile(const std::string& utf8Name) {
  // A "stream:<id>" name (a DVD title) reads the registered stream.
  if (OpenAVInput(&format_, utf8Name, nullptr, nullptr) < 0) {
    // format_ is cleared so the destructor's CloseAVInput finds no half-opened input.
    format_ = nullptr;
    return false;
  }
  // For inputs whose streams can appear after the header, probing reads ten times as far so
  // find_stream_info sees all of them.
  if ((format_->ctx_flags & AVFMTCTX_NOHEADER) != 0) {
    format_->probesize *= 10;
    format_->max_analyze_duration *= 10;
  }
  if (AV.avformat_find_stream_info(format_, nullptr) < 0) return false;
  // Probing may have read to the end of a short input; clearing the flag lets the first
  // av_read_frame start reading.
  if (format_->pb != nullptr) format_->pb->eof_reached = 0;
  // Streams are sorted by kind into index lists; audio is left out when SetDisableAudio was called
  // before Load, and other kinds are ignored.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVMediaType kind = format_->streams[i]->codecpar->codec_type;
    if (kind == AVMEDIA_TYPE_VIDEO)
      video_.streams.push_back(static_cast<int>(i));
    else if (kind == AVMEDIA_TYPE_AUDIO && !disableAudio_)
      audio_.streams.push_back(static_cast<int>(i));
    else if (kind == AVMEDIA_TYPE_SUBTITLE)
      subtitle_.streams.push_back(static_cast<int>(i));
  }
  // current is a position in its list, not a stream index: the first stream of each kind is
  // chosen, or -1 when there is none.
  for (TStreamList* list : {&video_, &audio_, &subtitle_}) list->current = list->streams.empty() ? -1 : 0;
  // A file with neither video nor audio fails; subtitles alone do not count.
  if (video_.streams.empty() && audio_.streams.empty()) return false;
  packet_ = AV.av_packet_alloc();
  // Video and audio are set up each on their own: an audio-only file plays.
  // Subtitles are drawn on the pictures, so they are read only with video.
  if (!video_.streams.empty()) {
    OpenVideoStream();
    if (!subtitle_.streams.empty()) OpenSubtitleStream();
  }
  if (!audio_.streams.empty()) OpenAudioStream();
  // The duration covers every pass of the loop count; the stop position is start plus that, unless
  // the duration is unknown.
  onePassDuration_ = OnePassDuration(format_->duration);
  positions_.duration = LoopedDuration(onePassDuration_, loopCount_);
  positions_.stop = positions_.duration == kUnknownDuration ? kUnknownDuration : positions_.start + positions_.duration;
  return true;
}

// Returns an opened decoder for the stream, or nullptr at any failing step, freeing a half-made
// context.
AVCodecContext* TFFPushSource::OpenDecoder(int streamIndex) {
  AVStream* stream = format_->streams[streamIndex];
  const AVCodec* codec = AV.avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* context = AV.avcodec_alloc_context3(codec);
  if (context == nullptr) return nullptr;
  if (AV.avcodec_parameters_to_context(context, stream->codecpar) < 0) {
    AV.avcodec_free_context(&context);
    return nullptr;
  }
  // Settings for decoding damaged input: bug workarounds detected, careful error checks, and
  // concealment by guessed motion vectors and deblocking.
  context->workaround_bugs = FF_BUG_AUTODETECT;
  context->idct_algo = FF_IDCT_AUTO;
  context->err_recognition = AV_EF_CAREFUL;
  context->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
  // One decoding thread, so the decoder starts no threads of its own.
  context->thread_count = 1;
  // The packets' time base, so the decoder can fill best_effort_timestamp in it.
  context->pkt_timebase = stream->time_base;
  if (AV.avcodec_open2(context, codec, nullptr) < 0) {
    AV.avcodec_free_context(&context);
    return nullptr;
  }
  // The demuxer is told not to drop the packets of this stream.
  stream->discard = AVDISCARD_DEFAULT;
  return context;
}

void TFFPushSource::CloseDecoder(AVCodecContext*& context) {
  if (context != nullptr) AV.avcodec_free_context(&context);
}

// Frames are allocated once and reused across stream changes. The graph is built only when all
// three exist, and BuildFilterGraph may throw EAVError, which SetVideoStream catches.
void TFFPushSource::OpenVideoStream() {
  videoDecoder_ = OpenDecoder(video_.Stream());
  if (videoDecoder_ == nullptr) return;
  if (decoded_ == nullptr) decoded_ = AV.av_frame_alloc();
  if (filtered_ == nullptr) filtered_ = AV.av_frame_alloc();
  if (heldPicture_ == nullptr) heldPicture_ = AV.av_frame_alloc();
  if (decoded_ != nullptr && filtered_ != nullptr && heldPicture_ != nullptr) {
    BuildFilterGraph();
    // The pin's size is the graph's output size, after the filters: a crop=160:100:0:0 text gives
    // 160x100 pictures whatever the file holds.
    TakeGraphPictureSize();
  }
}

// The converter takes 1 or 2 channels as they are and turns any other count into 2, e.g. six
// channels into stereo; a rate of 0 becomes 44100. The pin's format is then taken from the
// converter.
void TFFPushSource::OpenAudioStream() {
  audioDecoder_ = OpenDecoder(audio_.Stream());
  if (audioDecoder_ == nullptr) return;
  if (decoded_ == nullptr) decoded_ = AV.av_frame_alloc();
  const int channels = audioDecoder_->ch_layout.nb_channels;
  const int rate = audioDecoder_->sample_rate > 0 ? audioDecoder_->sample_rate : 44100;
  audioConverter_ = std::make_unique<TPcmConverter>(channels == 1 || channels == 2 ? channels : 2, rate);
  audioPin_->SetFormat(audioConverter_->Channels(), audioConverter_->SampleRate());
}

// Only the decoder: subtitles are decoded packet by packet in HandleSubtitlePacket.
void TFFPushSource::OpenSubtitleStream() { subtitleDecoder_ = OpenDecoder(subtitle_.Stream()); }

// Video is decoded only when the decoder, the filter graph's sink and the frame for a held picture
// all exist.
bool TFFPushSource::VideoReady() const {
  return videoDecoder_ != nullptr && graphSink_ != nullptr && heldPicture_ != nullptr;
}

// script_ owns the second graph when a script filter is used, so it goes along with graph_;
// clearing graphSink_ makes VideoReady false.
void TFFPushSource::FreeFilterGraph() {
  if (graph_ != nullptr) AV.avfilter_graph_free(&graph_);
  script_.reset();
  graphSource_ = graphSink_ = nullptr;
}

// The pictures pass from the decoder through the video filter text (or
// straight) to the sink, which brings them to the output pixel format. A
// text that holds the script filter runs in two graphs, the script between
// them (synth.h).
void TFFPushSource::BuildFilterGraph(const AVFrame* picture) {
  // The old graph goes first, so after any throw below no graph is left and VideoReady is false.
  FreeFilterGraph();
  // The stored filter text, in the libraries' syntax (as the conversion
  // reads it, so the preview shows what the conversion will make).
  const TScriptSplit split = SplitScriptFilter(videoFilters_);
  // A non-empty reason means the script filter part of the text is malformed.
  if (!split.reason.empty()) throw EAVError("Parse Graph Failed with Filter " + videoFilters_ + ": " + split.reason);
  std::string head, tail;
  try {
    // The head is the text before the script filter, or the whole text when there is none;
    // subtitle items get their font family through FontFamilyOfFile.
    head = TranslateFilterText(split.found ? split.head : videoFilters_, FontFamilyOfFile);
    if (split.found) tail = TranslateFilterText(split.tail, FontFamilyOfFile);
  } catch (const EFilterTextError& error) {
    // Translation errors are rethrown as EAVError so callers handle one type.
    throw EAVError("Parse Graph Failed with Filter " + videoFilters_ + ": " + error.what());
  }
  if (split.found) {
    try {
      script_ = std::make_unique<TScriptStage>(split.arguments);
    } catch (const EAVError& error) {
      throw EAVError("Parse Graph Failed with Filter " + videoFilters_ + ": " + error.what());
    }
  }
  // Every failure from here on frees what was made before throwing.
  graph_ = AV.avfilter_graph_alloc();
  if (graph_ == nullptr) {
    FreeFilterGraph();
    throw EAVError("Can not create filter");
  }
  // Scalers that the graph inserts use bicubic filtering, and the graph runs on the calling thread
  // only.
  graph_->scale_sws_opts = AV.av_strdup("flags=bicubic");
  graph_->nb_threads = 1;
  const AVStream* stream = format_->streams[video_.Stream()];
  // A rebuild for a decoded picture takes that picture's aspect, size and format; the first build
  // takes the decoder's. A missing or negative aspect becomes 1/1.
  AVRational aspect = picture != nullptr ? picture->sample_aspect_ratio : videoDecoder_->sample_aspect_ratio;
  if (aspect.num <= 0 || aspect.den <= 0) aspect = AVRational{1, 1};
  // graphIn* record what this graph accepts; FeedPicture compares each decoded picture against
  // them and rebuilds on any difference.
  graphInWidth_ = picture != nullptr ? picture->width : videoDecoder_->width;
  graphInHeight_ = picture != nullptr ? picture->height : videoDecoder_->height;
  graphInFormat_ = picture != nullptr ? picture->format : static_cast<int>(videoDecoder_->pix_fmt);
  // graphRgb_ is the output format of this graph; FollowPictureFormat compares it with the
  // requested rgb_.
  graphRgb_ = rgb_;
  char args[256];
  // The buffer source's arguments, e.g.
  // "video_size=720x576:pix_fmt=<n>:time_base=1/90000:pixel_aspect=16/15"; integers alone keep it
  // well within 256 bytes.
  std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", graphInWidth_,
                graphInHeight_, graphInFormat_, stream->time_base.num, stream->time_base.den, aspect.num,
                aspect.den);
  if (AV.avfilter_graph_create_filter(&graphSource_, AV.avfilter_get_by_name("buffer"), "src", args, nullptr,
                                      graph_) < 0) {
    FreeFilterGraph();
    throw EAVError("Can not create filter");
  }
  // With a script, the filters before it end the first graph, and the
  // second graph, from the script on, holds the rest and the sink.
  AVFilterGraph* sinkGraph = graph_;
  AVFilterContext* from = graphSource_;
  std::string text = head;
  if (script_ != nullptr) {
    // The filters before the script end the first graph; an all-blank head is passed as "" so the
    // first graph holds no filters of its own.
    if (script_->BuildFirstGraph(graph_, graphSource_, Trim(head).empty() ? std::string() : head) < 0) {
      FreeFilterGraph();
      throw EAVError("Parse Graph Failed with Filter " + videoFilters_);
    }
    // From here on the sink and the rest of the text live in the script's second graph, fed by the
    // script's source.
    sinkGraph = script_->SecondGraph();
    from = script_->Source();
    text = tail;
  }
  if (AV.avfilter_graph_create_filter(&graphSink_, AV.avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                      sinkGraph) < 0) {
    FreeFilterGraph();
    throw EAVError("Can not create filter");
  }
  // The sink accepts only BGRA or YUV420P, the two layouts QueuePicture copies.
  const AVPixelFormat format = graphRgb_ ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P;
  AV.av_opt_set_bin(graphSink_, "pix_fmts", reinterpret_cast<const uint8_t*>(&format), sizeof format,
                    AV_OPT_SEARCH_CHILDREN);
  // A blank text links the source straight to the sink.
  if (!Trim(text).empty()) {
    const int result = ParseFilterTextBetween(sinkGraph, text, from, graphSink_);
    if (result < 0) {
      FreeFilterGraph();
      throw EAVError("Parse Graph Failed with Filter " + videoFilters_);
    }
  } else if (AV.avfilter_link(from, 0, graphSink_, 0) < 0) {
    FreeFilterGraph();
    throw EAVError("line filter failed");
  }
  // The graph that holds the sink is configured here; a failure leaves no graph.
  if (AV.avfilter_graph_config(sinkGraph, nullptr) < 0) {
    FreeFilterGraph();
    throw EAVError("config graph failed");
  }
}

void TFFPushSource::TakeGraphPictureSize() {
  // Without a graph the previous picture size is kept.
  if (graphSink_ == nullptr) return;
  pictureWidth_ = AV.av_buffersink_get_w(graphSink_);
  pictureHeight_ = AV.av_buffersink_get_h(graphSink_);
}

// Only records the wish and wakes the decode thread, which rebuilds the graph itself in
// FollowPictureFormat under streamLock_.
void TFFPushSource::RequestPictureFormat(bool rgb) {
  rgb_ = rgb;
  WakeDecoder();
}

void TFFPushSource::FollowPictureFormat() {
  // Nothing to do while the graph already gives the requested format.
  if (graphRgb_ == rgb_) return;
  // Queued pictures and a held picture are in the old format and are dropped.
  videoPin_->ClearSamples();
  videoPin_->ClearSubtitles();  // their palettes were made for the other format
  DropHeldPicture();
  // Without a graph there is nothing to rebuild, so the format is only recorded.
  if (graphSink_ != nullptr)
    BuildFilterGraph();
  else
    graphRgb_ = rgb_;
}

void TFFPushSource::DropHeldPicture() {
  if (heldPicture_ != nullptr) AV.av_frame_unref(heldPicture_);
  // A held picture is the first of a new size waiting for the pin; dropping it also cancels the
  // pending reconnection.
  resizePending_ = false;
}

// Applies the pin's first offered media type. VFW_S_NO_MORE_ITEMS, a pin with no type to offer,
// counts as success.
HRESULT TFFPushSource::ReconnectPin(TDSSourceStream& pin) {
  AM_MEDIA_TYPE type{};
  HRESULT hr = pin.GetMediaType(0, &type);
  if (hr == S_OK) hr = pin.ChangeMediaType(type);
  FreeMediaTypeContents(type);
  return hr == VFW_S_NO_MORE_ITEMS ? S_OK : hr;
}

// Returns false while the pin still has old-size pictures to deliver. Otherwise the size comes
// from the held picture, the pin is reconnected, the held picture is queued (it now matches), and
// graph output held back while the resize was pending is drained.
bool TFFPushSource::ApplyPendingResize() {
  TDSLock lock(streamLock_);
  FollowPictureFormat();
  if (!resizePending_) return true;
  // A pin that streams delivers the pictures of the old size first; one
  // that does not (a stopped graph) has them emptied by the reconnection.
  if (videoPin_->QueuedSamples() > 0 && videoPin_->ThreadExists()) return false;
  pictureWidth_ = heldPicture_->width;
  pictureHeight_ = heldPicture_->height;
  ReconnectPin(*videoPin_);
  resizePending_ = false;
  QueuePicture(heldPicture_, heldOffset_);
  AV.av_frame_unref(heldPicture_);
  DrainFilterGraph(heldOffset_);
  return true;
}

// ---- IAVConfig

BOOL TFFPushSource::HasVideo() { return !video_.streams.empty(); }
// Streams listed at load still count for nothing once audio is disabled.
BOOL TFFPushSource::HasAudio() { return !audio_.streams.empty() && !disableAudio_; }
BOOL TFFPushSource::HasSubtitle() { return !subtitle_.streams.empty(); }

// The text is always stored. It is applied at once only while a file is decoding with video;
// otherwise the next graph build reads it. The lock keeps the decode thread from running a step
// meanwhile.
HRESULT TFFPushSource::SetVideoFilters(const char* value) {
  TDSLock lock(streamLock_);
  videoFilters_ = value != nullptr ? value : "";
  if (decodeThread_ == nullptr || videoDecoder_ == nullptr || decoded_ == nullptr || heldPicture_ == nullptr)
    return S_OK;
  videoPin_->ClearSamples();
  videoPin_->ClearSubtitles();
  DropHeldPicture();
  BuildFilterGraph();  // a text the graph refuses throws to the caller
  TakeGraphPictureSize();
  // Reconnecting makes the size that the new filters give take effect on the pin.
  return ReconnectPin(*videoPin_);
}

HRESULT TFFPushSource::SetDisableAudio(BOOL value) {
  // Affects which streams OpenMediaFile lists, so it matters only before Load, and HasAudio.
  disableAudio_ = value != FALSE;
  return S_OK;
}

HRESULT TFFPushSource::SetOnBuffer(const TFFOnBufferEvent& value) {
  onBuffer_ = value;
  return S_OK;
}

HRESULT TFFPushSource::SetOnAudioBuffer(const TFFOnAudioBufferEvent& value) {
  onAudioBuffer_ = value;
  return S_OK;
}

// An error code, never an exception, crosses this interface.
HRESULT TFFPushSource::SetLoopCount(int value) {
  // Zero and negative counts are refused. The duration is computed from the count at load, while
  // DecodeStep checks each finished pass against the current value.
  if (value <= 0) return E_INVALIDARG;
  loopCount_ = value;
  return S_OK;
}

int TFFPushSource::GetAudioStreamCount() { return static_cast<int>(audio_.streams.size()); }
int TFFPushSource::GetVideoStreamCount() { return static_cast<int>(video_.streams.size()); }
int TFFPushSource::GetSubtitleStreamCount() { return static_cast<int>(subtitle_.streams.size()); }
// The size is read atomically because the decode thread writes it.
int TFFPushSource::GetVideoWidth() { return HasVideo() ? pictureWidth_.load() : 0; }
int TFFPushSource::GetVideoHeight() { return HasVideo() ? pictureHeight_.load() : 0; }

// The same index is a no-op. Before a file is decoding the index is only range-checked and not
// stored.
HRESULT TFFPushSource::SetVideoStream(int index) {
  if (index == video_.current) return S_OK;
  if (index < 0 || index >= GetVideoStreamCount()) return E_INVALIDARG;
  TDSLock lock(streamLock_);
  if (decodeThread_ == nullptr) return S_OK;
  video_.current = index;
  videoPin_->ClearSamples();
  videoPin_->ClearSubtitles();
  DropHeldPicture();
  // Graph and decoder of the old stream go; OpenVideoStream opens the new one. If the decoder
  // fails to open, VideoReady stays false and S_OK is returned without reconnecting.
  FreeFilterGraph();
  CloseDecoder(videoDecoder_);
  try {
    OpenVideoStream();
  } catch (const EAVError&) {
    return E_FAIL;
  }
  return VideoReady() ? ReconnectPin(*videoPin_) : S_OK;
}

// The converter is rebuilt for the new stream's channels and rate, and the pin reconnected to that
// format.
HRESULT TFFPushSource::SetAudioStream(int index) {
  if (index == audio_.current) return S_OK;
  if (index < 0 || index >= GetAudioStreamCount()) return E_INVALIDARG;
  TDSLock lock(streamLock_);
  if (decodeThread_ == nullptr) return S_OK;
  audio_.current = index;
  audioPin_->ClearSamples();
  audioConverter_.reset();
  CloseDecoder(audioDecoder_);
  OpenAudioStream();
  return audioDecoder_ != nullptr ? ReconnectPin(*audioPin_) : S_OK;
}

HRESULT TFFPushSource::SetSubtitleStream(int index) {
  if (index == subtitle_.current) return S_OK;
  if (index < 0 || index >= GetSubtitleStreamCount()) return E_INVALIDARG;
  TDSLock lock(streamLock_);
  if (decodeThread_ == nullptr) return S_OK;
  subtitle_.current = index;
  videoPin_->ClearSubtitles();
  CloseDecoder(subtitleDecoder_);
  // As at load, subtitles are decoded only when there is video.
  if (!video_.streams.empty()) OpenSubtitleStream();
  return S_OK;
}

HRESULT TFFPushSource::SetRGBOutput(BOOL value) {
  // Only recorded, without waking the decode thread; the graph follows when the thread next calls
  // FollowPictureFormat.
  rgb_ = value != FALSE;
  return S_OK;
}

// ---- IMediaSeeking

STDMETHODIMP TFFPushSource::GetCapabilities(DWORD* capabilities) {
  // All positions are media time, in 100-nanosecond units.
  if (capabilities == nullptr) return E_POINTER;
  *capabilities = kCapabilities;
  return S_OK;
}

STDMETHODIMP TFFPushSource::CheckCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  // S_FALSE when any capability asked for is not in kCapabilities.
  return (*capabilities & ~kCapabilities) != 0 ? S_FALSE : S_OK;
}

STDMETHODIMP TFFPushSource::IsFormatSupported(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP TFFPushSource::QueryPreferredFormat(GUID* format) {
  if (format == nullptr) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

STDMETHODIMP TFFPushSource::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

STDMETHODIMP TFFPushSource::IsUsingTimeFormat(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP TFFPushSource::SetTimeFormat(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  // Any time format other than media time is refused.
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

// May be kUnknownDuration, as OpenMediaFile sets it.
STDMETHODIMP TFFPushSource::GetDuration(LONGLONG* duration) {
  if (duration == nullptr) return E_POINTER;
  TDSLock lock(seekingLock_);
  *duration = positions_.duration;
  return S_OK;
}

STDMETHODIMP TFFPushSource::GetStopPosition(LONGLONG* stop) {
  if (stop == nullptr) return E_POINTER;
  TDSLock lock(seekingLock_);
  *stop = positions_.stop;
  return S_OK;
}

STDMETHODIMP TFFPushSource::GetCurrentPosition(LONGLONG*) { return E_NOTIMPL; }

STDMETHODIMP TFFPushSource::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                              const GUID* sourceFormat) {
  if (target == nullptr) return E_POINTER;
  if (!IsMediaTime(targetFormat) || !IsMediaTime(sourceFormat)) return E_INVALIDARG;
  *target = source;
  return S_OK;
}

// A null pointer passes flags 0, leaving that position unchanged. Only a start change seeks; a new
// stop is just stored. ChangeStart runs outside the lock because the decode thread takes
// seekingLock_ while it seeks.
STDMETHODIMP TFFPushSource::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  unsigned changed;
  {
    TDSLock lock(seekingLock_);
    changed = ApplySetPositions(positions_, current != nullptr ? *current : 0, current != nullptr ? currentFlags : 0,
                                stop != nullptr ? *stop : 0, stop != nullptr ? stopFlags : 0);
  }
  if ((changed & scInvalid) != 0) return E_INVALIDARG;
  HRESULT result = S_OK;
  if ((changed & scStart) != 0) result = ChangeStart();
  return result;
}

STDMETHODIMP TFFPushSource::GetPositions(LONGLONG* current, LONGLONG* stop) {
  TDSLock lock(seekingLock_);
  if (current != nullptr) *current = positions_.start;
  if (stop != nullptr) *stop = positions_.stop;
  return S_OK;
}

STDMETHODIMP TFFPushSource::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  TDSLock lock(seekingLock_);
  // Everything from 0 to the looped duration can be seeked to.
  if (earliest != nullptr) *earliest = 0;
  if (latest != nullptr) *latest = positions_.duration;
  return S_OK;
}

STDMETHODIMP TFFPushSource::SetRate(double rate) {
  TDSLock lock(seekingLock_);
  // Stored and returned by GetRate.
  rate_ = rate;
  return S_OK;
}

STDMETHODIMP TFFPushSource::GetRate(double* rate) {
  if (rate == nullptr) return E_POINTER;
  TDSLock lock(seekingLock_);
  *rate = rate_;
  return S_OK;
}

STDMETHODIMP TFFPushSource::GetPreroll(LONGLONG* preroll) {
  if (preroll == nullptr) return E_POINTER;
  *preroll = 0;
  return S_OK;
}

// ---- Decode thread and seeking

// The decode thread performs the seek between two packets and then holds
// until the pins have been flushed and restarted here, so that no picture of
// the new position is delivered into the flush; without a decode thread (no
// file, or it ended after a failure) nothing waits.
HRESULT TFFPushSource::ChangeStart() {
  if (decodeThread_ == nullptr) return S_OK;
  {
    TDSLock lock(seekingLock_);
    seekRequest_ = true;
  }
  // The wait also ends when the decode thread has ended, so a seek never hangs on a thread that is
  // gone.
  SetEvent(wakeEvent_);
  HANDLE waits[2] = {seekDoneEvent_, decodeThread_};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  // Each pin with a streaming thread is flushed, stopped, told the flush ended and restarted, so
  // downstream discards samples of the old position.
  for (TFFPushPin* pin : {static_cast<TFFPushPin*>(videoPin_.get()), static_cast<TFFPushPin*>(audioPin_.get())}) {
    if (!pin->ThreadExists()) continue;
    pin->DeliverBeginFlush();
    pin->CallWorker(TDSThreadCommand::Stop);
    pin->DeliverEndFlush();
    pin->CallWorker(TDSThreadCommand::Run);
  }
  // PerformSeek set holdAfterSeek_ to keep the thread from reading into the flush; clearing it and
  // waking the thread resumes decoding.
  holdAfterSeek_ = false;
  SetEvent(wakeEvent_);
  return S_OK;
}

DWORD WINAPI TFFPushSource::DecodeThreadEntry(void* filter) {
  // Each thread joins the multithreaded apartment on its own; CoUninitialize is balanced only when
  // CoInitializeEx succeeded, S_FALSE included.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE);
  static_cast<TFFPushSource*>(filter)->DecodeLoop();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

void TFFPushSource::ReportFailure(const std::string& text) {
  // The copy on the heap is owned by the new thread; if no thread starts it is freed here. The
  // handle is closed at once as nothing waits on it.
  auto* message = new std::string(text);
  HANDLE thread = CreateThread(nullptr, 0, ShowFailure, message, 0, nullptr);
  if (thread != nullptr)
    CloseHandle(thread);
  else
    delete message;
}

// Reads while a connected pin's queue wants more (PushSourceTimeline.h);
// otherwise, and at the end of the file, waits for the pins, a seek or the
// end.
void TFFPushSource::DecodeLoop() {
  try {
    // The order of checks matters: a seek is served first, even at end of file or while holding,
    // then a pending resize, then waiting, and only then reading.
    while (!terminate_) {
      if (seekRequest_) {
        PerformSeek();
        continue;
      }
      if (resizePending_ && !holdAfterSeek_) {
        // Woken as the pin takes a picture; a stopped graph takes none.
        if (!ApplyPendingResize()) WaitForSingleObject(wakeEvent_, 50);
        continue;
      }
      if (endOfFile_ || holdAfterSeek_) {
        // At end of file, or until ChangeStart releases a seek, the thread sleeps until woken.
        WaitForSingleObject(wakeEvent_, INFINITE);
        continue;
      }
      // A pin counts only when connected and, for video, when the graph is ready.
      const TQueueState video{VideoReady() && videoPin_->IsConnected(), videoPin_->QueuedSamples()};
      const TQueueState audio{audioDecoder_ != nullptr && audioPin_->IsConnected(), audioPin_->QueuedSamples()};
      if (!ShouldReadAhead(video, audio)) {
        WaitForSingleObject(wakeEvent_, INFINITE);
        continue;
      }
      DecodeStep();
    }
  } catch (const std::exception& failure) {
    // Nothing more comes: the pins end their streams once their queues are
    // empty, so no renderer waits for pictures that never come.
    {
      // The held picture is dropped and endOfFile_ set under streamLock_, and the pins are woken
      // so they end their streams.
      TDSLock lock(streamLock_);
      DropHeldPicture();
      endOfFile_ = true;
    }
    videoPin_->WakeStreaming();
    audioPin_->WakeStreaming();
    // Shown on another thread so this one can end.
    ReportFailure(failure.what());
  }
}

void TFFPushSource::DecodeStep() {
  // The whole step holds streamLock_, so configuration calls never change decoders or graph
  // mid-step; the format is followed first so new packets go through the right graph.
  TDSLock lock(streamLock_);
  FollowPictureFormat();
  const int result = AV.av_read_frame(format_, packet_);
  // Any read failure, not only the end of the file, ends the pass.
  if (result < 0) {
    // The end of a pass: what the decoders still hold belongs to it.
    const double offset = static_cast<double>(onePassDuration_) * loopIndex_ / 10000000.0;
    if (VideoReady() && videoPin_->IsConnected()) {
      // An empty packet asks the decoder for the frames it still holds.
      AV.avcodec_send_packet(videoDecoder_, nullptr);
      while (AV.avcodec_receive_frame(videoDecoder_, decoded_) >= 0) FeedPicture(offset);
      // Flushed so the next pass starts decoding from a clean state.
      AV.avcodec_flush_buffers(videoDecoder_);
    }
    if (audioDecoder_ != nullptr && audioPin_->IsConnected()) {
      AV.avcodec_send_packet(audioDecoder_, nullptr);
      while (AV.avcodec_receive_frame(audioDecoder_, decoded_) >= 0) {
        QueueAudio(decoded_, offset);
        AV.av_frame_unref(decoded_);
      }
      AV.avcodec_flush_buffers(audioDecoder_);
    }
    ++loopIndex_;
    // Another pass moves start to the beginning of that pass, keeping previousStart, and seeks
    // back; an unknown or zero duration ends after one pass.
    if (loopIndex_ < loopCount_ && onePassDuration_ > 0) {
      {
        TDSLock seeking(seekingLock_);
        positions_.previousStart = positions_.start;
        positions_.start = onePassDuration_ * loopIndex_;
      }
      SeekFileToPosition();
    } else {
      // The loop then waits, and the woken pins end their streams once their queues empty.
      endOfFile_ = true;
      videoPin_->WakeStreaming();
      audioPin_->WakeStreaming();
    }
    return;
  }
  const double loopOffset = static_cast<double>(onePassDuration_) * loopIndex_ / 10000000.0;
  // Packets of streams not selected are only released.
  if (packet_->stream_index == video_.Stream())
    HandleVideoPacket(packet_, loopOffset);
  else if (packet_->stream_index == subtitle_.Stream())
    HandleSubtitlePacket(packet_, loopOffset);
  else if (packet_->stream_index == audio_.Stream())
    HandleAudioPacket(packet_, loopOffset);
  AV.av_packet_unref(packet_);
}

// The time origin of the packets: the start of the video stream, else of the
// audio stream, in seconds.
double TFFPushSource::StreamStartTime(const AVStream*) const {
  // The parameter is ignored: every stream's times are measured from the video's start, or the
  // audio's without video. With video starting at 1.0 s, an audio frame at 1.5 s is queued at 0.5
  // s.
  const int index = video_.Stream() >= 0 ? video_.Stream() : audio_.Stream();
  const AVStream* origin = format_->streams[index];
  return origin->start_time == AV_NOPTS_VALUE ? 0.0 : Seconds(origin->start_time, origin->time_base);
}

// Pictures of a stream no renderer takes, or whose decoder did not open, are
// not decoded.
void TFFPushSource::HandleVideoPacket(AVPacket* packet, double loopOffset) {
  // A packet the decoder refuses is dropped.
  if (!VideoReady() || !videoPin_->IsConnected()) return;
  if (AV.avcodec_send_packet(videoDecoder_, packet) < 0) return;
  while (AV.avcodec_receive_frame(videoDecoder_, decoded_) >= 0) FeedPicture(loopOffset);
}

// The decoded picture into the filter graph, and what leaves the graph into
// the video pin's queue. A picture whose fields were sent bottom first is
// deinterlaced on the way (a copy when the decoder still holds it).
void TFFPushSource::FeedPicture(double loopOffset) {
  // The graph takes the decoder's best guess of the presentation time.
  decoded_->pts = decoded_->best_effort_timestamp;
  // Only pictures sent bottom field first, in a format DeinterlacePicture handles, and of which a
  // writable copy can be had are deinterlaced.
  if (decoded_->interlaced_frame != 0 && decoded_->top_field_first == 0 && CanDeinterlace(decoded_->format) &&
      AV.av_frame_make_writable(decoded_) >= 0)
    DeinterlacePicture(decoded_->data, decoded_->linesize, decoded_->format, decoded_->width, decoded_->height);
  // Pictures of another size or pixel format than the graph's first: a new
  // graph for them, as a conversion makes.
  if (decoded_->width != graphInWidth_ || decoded_->height != graphInHeight_ || decoded_->format != graphInFormat_) {
    // Pictures of the old graph go out first, so they precede the new ones.
    DrainFilterGraph(loopOffset);
    if (resizePending_) {
      // A second change of size while the first waits: not worth holding.
      AV.av_frame_unref(decoded_);
      return;
    }
    // The new graph is built for this picture's size, format and aspect.
    BuildFilterGraph(decoded_);
  }
  // A picture the graph refuses is dropped.
  if (AV.av_buffersrc_add_frame_flags(graphSource_, decoded_, 0) >= 0) DrainFilterGraph(loopOffset);
  AV.av_frame_unref(decoded_);
}

// Bitmap subtitles of the current subtitle stream, for the pictures: with
// their display time on the timeline and, for YV12 pictures, their palettes
// in YUV. Text subtitles are dropped, and so is everything while no renderer
// takes the pictures.
void TFFPushSource::HandleSubtitlePacket(AVPacket* packet, double loopOffset) {
  // Nothing is decoded without a subtitle decoder or while video is not taken.
  if (subtitleDecoder_ == nullptr || !VideoReady() || !videoPin_->IsConnected()) return;
  const AVStream* stream = format_->streams[subtitle_.Stream()];
  double time = 0;
  // Without a timestamp the subtitle is placed at 0.
  if (packet->pts != AV_NOPTS_VALUE) time = Seconds(packet->pts, stream->time_base) - StreamStartTime(stream);
  TFFSubtitle subtitle;
  int got = 0;
  // A decoding failure or a packet that completes no subtitle is dropped.
  if (AV.avcodec_decode_subtitle2(subtitleDecoder_, &subtitle.subtitle, &got, packet) < 0 || got == 0) return;
  if (subtitle.subtitle.format != 0) return;  // text
  // Palettes follow the graph's output format; FollowPictureFormat clears subtitles whenever that
  // changes.
  if (!graphRgb_) PaletteToYuv(subtitle.subtitle);
  subtitle.displayTime = time + loopOffset;
  videoPin_->AppendSubtitle(std::move(subtitle));
}

// A script that fails ends the decoding (DecodeLoop) with its reason.
void TFFPushSource::DrainFilterGraph(double loopOffset) {
  // Moves pictures through the script into the second graph; it may throw, which ends DecodeLoop.
  if (script_ != nullptr) script_->Pass();
  // Stops as soon as a resize is pending, leaving later pictures in the graph until
  // ApplyPendingResize drains them.
  while (!resizePending_ && AV.av_buffersink_get_frame(graphSink_, filtered_) >= 0) {
    QueuePicture(filtered_, loopOffset);
    AV.av_frame_unref(filtered_);
  }
}

void TFFPushSource::QueuePicture(AVFrame* frame, double loopOffset) {
  // A new size: the pin is reconnected once the pictures before are out.
  if (frame->width != pictureWidth_ || frame->height != pictureHeight_) {
    // Only one picture is held; another new-size picture, or one that cannot be referenced, is
    // dropped.
    if (resizePending_ || AV.av_frame_ref(heldPicture_, frame) < 0) return;
    heldOffset_ = loopOffset;
    resizePending_ = true;
    return;
  }
  const AVStream* stream = format_->streams[video_.Stream()];
  const AVRational base = AV.av_buffersink_get_time_base(graphSink_);
  // A picture without timestamp starts where the previous one ended.
  double start = videoClock_;
  if (frame->pts != AV_NOPTS_VALUE) {
    start = Seconds(frame->pts, base) - StreamStartTime(stream);
    videoClock_ = start;
  }
  // The duration comes from the packet, else one frame at the stream's rate: 25/1 gives 0.04 s,
  // and without any rate 0.04 s is assumed.
  double delay = frame->pkt_duration > 0 ? Seconds(frame->pkt_duration, stream->time_base) : 0.0;
  if (delay <= 0) {
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    delay = rate.num > 0 ? RationalToDouble(AVRational{rate.den, rate.num}) : 0.04;
  }
  // Each repeated field adds half a frame: repeat_pict 1 with 0.04 s gives 0.06 s.
  delay += frame->repeat_pict * delay * 0.5;
  videoClock_ += delay;

  const int width = frame->width, height = frame->height;
  // The sink gives only BGRA or YUV420P, so anything else is planar 4:2:0.
  const bool rgb = frame->format == AV_PIX_FMT_BGRA;
  TFFSample sample;
  sample.width = width;
  sample.height = height;
  sample.rgb = rgb;
  sample.size = PictureBytes(rgb, width, height);
  // Without a buffer from the pin the picture is dropped.
  sample.buffer = videoPin_->NewBuffer(sample.size);
  if (sample.buffer == nullptr) return;
  uint8_t* to = sample.buffer;
  // Rows are copied without the stride's padding, packed one after another.
  const auto copyPlane = [&to](const uint8_t* from, int stride, int bytes, int rows) {
    for (int y = 0; y < rows; ++y, to += bytes) std::memcpy(to, from + static_cast<ptrdiff_t>(y) * stride, bytes);
  };
  if (rgb) {
    // Four bytes per pixel.
    copyPlane(frame->data[0], frame->linesize[0], width * 4, height);
  } else {
    copyPlane(frame->data[0], frame->linesize[0], width, height);
    // Writing V before U gives the planes in YV12 order.
    copyPlane(frame->data[2], frame->linesize[2], width / 2, height / 2);  // V before U
    copyPlane(frame->data[1], frame->linesize[1], width / 2, height / 2);
  }
  sample.startTime = start + loopOffset;
  sample.stopTime = videoClock_ + loopOffset;
  videoPin_->Append(sample);
}

void TFFPushSource::HandleAudioPacket(AVPacket* packet, double loopOffset) {
  // As with video, nothing is decoded while the pin is unconnected.
  if (audioDecoder_ == nullptr || !audioPin_->IsConnected()) return;
  if (AV.avcodec_send_packet(audioDecoder_, packet) < 0) return;
  while (AV.avcodec_receive_frame(audioDecoder_, decoded_) >= 0) {
    QueueAudio(decoded_, loopOffset);
    AV.av_frame_unref(decoded_);
  }
}

// Any sample format, layout and rate becomes the audio pin's format.
void TFFPushSource::QueueAudio(AVFrame* frame, double loopOffset) {
  // Without a converter the frame is dropped.
  if (audioConverter_ == nullptr) return;
  TFFSample sample;
  sample.buffer = audioConverter_->Convert(*frame, sample.size);
  if (sample.buffer == nullptr) return;
  const AVStream* stream = format_->streams[audio_.Stream()];
  const int64_t pts = frame->best_effort_timestamp;
  // A timestamp resets the clock; without one the frame follows the previous one.
  if (pts != AV_NOPTS_VALUE) audioClock_ = Seconds(pts, stream->time_base) - StreamStartTime(stream);
  const double start = audioClock_;
  // The clock advances by the converted length: 17640 bytes at 176400 bytes per second is 0.1 s.
  audioClock_ += static_cast<double>(sample.size) / audioConverter_->BytesPerSecond();
  sample.startTime = start + loopOffset;
  sample.stopTime = audioClock_ + loopOffset;
  audioPin_->Append(sample);
}

void TFFPushSource::PerformSeek() {
  // streamLock_ is taken before seekingLock_, the same order DecodeStep keeps, while Positions
  // takes seekingLock_ itself inside SeekFileToPosition.
  TDSLock stream(streamLock_);
  SeekFileToPosition();
  {
    TDSLock seeking(seekingLock_);
    videoPin_->ClearSamples();
    videoPin_->ClearSubtitles();
    audioPin_->ClearSamples();
    if (videoDecoder_ != nullptr) AV.avcodec_flush_buffers(videoDecoder_);
    if (audioDecoder_ != nullptr) AV.avcodec_flush_buffers(audioDecoder_);
    if (subtitleDecoder_ != nullptr) AV.avcodec_flush_buffers(subtitleDecoder_);
    DropHeldPicture();
    // Pictures of the old position still in the graph are discarded.
    if (graphSink_ != nullptr && filtered_ != nullptr) {
      while (AV.av_buffersink_get_frame(graphSink_, filtered_) >= 0) AV.av_frame_unref(filtered_);
    }
    if (audioConverter_ != nullptr) audioConverter_->Reset();
    // The pins mark their next samples as discontinuous.
    videoPin_->SetDiscontinuity();
    audioPin_->SetDiscontinuity();
    endOfFile_ = false;
    // Decoding holds until ChangeStart has flushed and restarted the pins; seekDoneEvent_ is set
    // only after both locks are released.
    holdAfterSeek_ = true;
    seekRequest_ = false;
  }
  SetEvent(seekDoneEvent_);
}

void TFFPushSource::SeekFileToPosition() {
  // A zero duration leaves the file where it is.
  if (onePassDuration_ == 0) return;
  TSeekPositions positions = Positions();
  // FileSeekFor maps the start on the looped timeline to a pass number and a range of file times;
  // stream -1 lets the library seek in its own time units.
  const TFileSeek seek = FileSeekFor(positions.start, positions.previousStart, onePassDuration_, format_->start_time);
  loopIndex_ = seek.loopIndex;
  AV.avformat_seek_file(format_, -1, seek.min, seek.ts, seek.max, 0);
}

}  // namespace lv
