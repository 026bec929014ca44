// The preview's source filter: a DirectShow push source that plays any file
// the media libraries open, created in-process (never registered).
//
//   file --(decode thread: read, decode, filter graph, convert)--> pin queues
//        --(one streaming thread per connected pin)--> renderers
//
// The video pin delivers one picture per sample (YV12, or RGB32 when asked or
// when the renderer takes only RGB) with the current bitmap subtitle blended
// in (PushSourcePictures.h), the audio pin 16-bit PCM in 16 KB samples that
// a byte ring cuts from the decoded pieces. Pictures flagged interlaced with
// the bottom field first are deinterlaced before the filter graph.
// IMediaSeeking keeps the positions on a looped timeline (LoopCount passes of
// the file one after the other, PushSourceTimeline.h); IAVConfig is the
// preview player's configuration.
//
// Threads and locks:
//   - the controlling thread (the main thread): creation, Load, IAVConfig,
//     IMediaSeeking, the state changes, destruction;
//   - the decode thread (one per loaded file): the only thread that reads and
//     decodes. It holds the stream lock for each read-and-decode step and
//     waits on its wake event (never polls) while the queues are full, no pin
//     is connected, or the file has ended;
//   - one streaming thread per connected pin (TDSSourceStream), which waits on
//     its pin's data event while its queue is empty.
// Lock order: stream lock -> seeking lock -> queue lock; stream lock -> state
// lock. A pin is reconnected with a new media type (ChangeMediaType: a new
// picture size, filter text or stream) under the stream lock, and takes the
// state lock inside; nothing that runs under the state lock (the graph's
// connections and state changes) takes the stream lock: a renderer that
// agrees the other picture format only marks it, and the decode thread
// rebuilds its graph before the next picture. When the pictures change their
// size in the middle of the file, the decode thread holds the first one of
// the new size (without the stream lock) until the pin has delivered those
// of the old size, then reconnects the pin and goes on.
// The decode thread never waits for the main thread: a failure it
// reports reaches the main thread on a thread of its own, so Destroy and a
// seek never wait on a message box.
// Windows only.
#pragma once

#include <windows.h>
#include <strmif.h>

// COM interfaces have no virtual destructors: objects end through Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CircularBuffer.h"
#include "DSBaseFilter.h"
#include "PushSourceAudio.h"
#include "PushSourcePictures.h"
#include "PushSourceTimeline.h"
#include "synth.h"

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace lv {

extern const CLSID CLSID_FFPushSource;  // {9610224B-8441-41AE-97D1-8C496F8F5D71}
extern const IID IID_IAVConfig;         // {AEF191A8-F246-49E7-B8BA-8D0693B0D82D}

class TFFPushSource;

// Called on the streaming thread with each picture as it leaves (BGRA or
// YV12 planes one after the other, width and height in pixels).
using TFFOnBufferEvent = std::function<void(IBaseFilter* sender, const void* buffer, int width, int height)>;
// Called on the streaming thread with each block of PCM as it leaves.
using TFFOnAudioBufferEvent = std::function<void(IBaseFilter* sender, const void* buffer, int bytes)>;

// The preview player's configuration of the filter; in-process only.
struct IAVConfig : public IUnknown {
  virtual BOOL STDMETHODCALLTYPE HasVideo() = 0;
  virtual BOOL STDMETHODCALLTYPE HasAudio() = 0;
  virtual BOOL STDMETHODCALLTYPE HasSubtitle() = 0;
  // A filter-graph text (UTF-8) the pictures pass through; with a loaded
  // file the graph is rebuilt and the video pin reconnected.
  virtual HRESULT STDMETHODCALLTYPE SetVideoFilters(const char* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisableAudio(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOnBuffer(const TFFOnBufferEvent& value) = 0;
  // E_INVALIDARG for a count below 1 (the count is kept).
  virtual HRESULT STDMETHODCALLTYPE SetLoopCount(int value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOnAudioBuffer(const TFFOnAudioBufferEvent& value) = 0;
  virtual int STDMETHODCALLTYPE GetAudioStreamCount() = 0;
  virtual int STDMETHODCALLTYPE GetVideoStreamCount() = 0;
  virtual int STDMETHODCALLTYPE GetSubtitleStreamCount() = 0;
  virtual int STDMETHODCALLTYPE GetVideoWidth() = 0;
  virtual int STDMETHODCALLTYPE GetVideoHeight() = 0;
  // E_INVALIDARG for an index outside the streams of the kind.
  virtual HRESULT STDMETHODCALLTYPE SetAudioStream(int index) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVideoStream(int index) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSubtitleStream(int index) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRGBOutput(BOOL value) = 0;
};

// One decoded piece waiting in a pin's queue: a picture, or a block of PCM
// of which Offset bytes have been delivered. Times in seconds on the looped
// timeline.
struct TFFSample {
  uint8_t* buffer = nullptr;  // av_malloc'ed, owned
  int size = 0;
  int offset = 0;
  double startTime = 0, stopTime = 0;
  // A picture's own layout (PictureBytes): it goes out only in a media type
  // of that size and format.
  int width = 0, height = 0;
  bool rgb = false;
};

class TFFPushPin : public TDSSourceStream {
public:
  TFFPushPin(TFFPushSource* filter, const std::wstring& name);
  ~TFFPushPin() override;

  // Queue side (decode thread, or the controlling thread on a change).
  void Append(const TFFSample& sample);
  // Frees the queued pieces (and what the pin holds of them beyond the queue).
  virtual void ClearSamples();
  int QueuedSamples();
  void SetDiscontinuity();
  // Empties the queues and reconnects the pin with type while the graph
  // runs (TDSSourceStream::ChangeMediaType); S_OK when the pin is not
  // connected (the type is offered at its next connection). Stream lock
  // held, not the state lock.
  HRESULT ChangeMediaType(const AM_MEDIA_TYPE& type);
  // Wakes the streaming thread (new data, end of the file).
  void WakeStreaming() { SetEvent(dataEvent_); }
  // Picture buffers go round: a delivered piece's buffer is kept for the next
  // piece of the same size, as a fresh large allocation costs a page fault
  // for each of its pages when it is first written. nullptr when out of memory.
  uint8_t* NewBuffer(int size);
  void Recycle(TFFSample& sample);

protected:
  // The filter's seeking interface is the pins' too: the renderers pass
  // seeking upstream through the pin they are connected to.
  HRESULT QueryPinInterface(REFIID iid, void** object) override;
  HRESULT DoBufferProcessingLoop() override;
  // Takes the first queued piece (queue lock held) and wakes the decoder.
  TFFSample TakeFirst();
  // 0: a sample to deliver; S_FALSE: end of the data; kNoData: nothing yet.
  virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
  static constexpr HRESULT kNoData = 99;

  TFFPushSource* source_;
  CRITICAL_SECTION queueLock_;
  std::deque<TFFSample> samples_;
  bool discontinuity_ = true;
  double baseTime_ = 0;

private:
  HANDLE dataEvent_;
  std::vector<uint8_t*> spare_;  // buffers of spareSize_ bytes, the size NewBuffer last gave (queue lock)
  int spareSize_ = 0;
};

class TFFPushPinBitmap : public TFFPushPin {
public:
  explicit TFFPushPinBitmap(TFFPushSource* filter);
  HRESULT GetMediaType(int position, AM_MEDIA_TYPE* type) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  // The bitmap subtitles drawn on the pictures (decode thread, or the
  // controlling thread on a change); at most kSubtitleQueueLimit are kept.
  void AppendSubtitle(TFFSubtitle&& subtitle);
  void ClearSubtitles();

protected:
  HRESULT FillBuffer(IMediaSample* sample) override;

private:
  int destStride_ = 0;  // bytes per row of the first plane in the sample
  std::deque<TFFSubtitle> subtitles_;  // queue lock
};

class TFFPushPinWav : public TFFPushPin {
public:
  explicit TFFPushPinWav(TFFPushSource* filter);
  HRESULT GetMediaType(int position, AM_MEDIA_TYPE* type) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  void SetFormat(int channels, int sampleRate);
  void ClearSamples() override;

  // The bytes of the ring between the queued pieces and the samples.
  static constexpr int kRingSize = 16588800;

protected:
  HRESULT FillBuffer(IMediaSample* sample) override;

private:
  // Queued pieces pass through the ring, which hands each sample its bytes
  // (queue lock).
  TCircularBuffer ring_{kRingSize};
  int channels_ = 2, bitsPerSample_ = 16, sampleRate_ = 44100;
  double nextStart_ = 0;
  int64_t mediaTime_ = 0;
};

class TFFPushSource : public TDSBaseFilter, public IMediaSeeking, public IFileSourceFilter, public IAVConfig {
public:
  // Loads the media libraries on first use (throws EAVError when they do not
  // load). The object starts with one reference: Release it.
  explicit TFFPushSource(const std::wstring& name = L"FFMPEG Source Filter");

  // Opens the file and starts the decode thread; throws EAVError with the
  // filter graph's message ("Parse Graph Failed with Filter %s", ...) and
  // gives the HRESULT of Load for the other failures.
  HRESULT LoadFile(const std::wstring& fileName);
  // Keeps owner (what a "stream:<id>" input name reads) alive until the input
  // is closed, when the filter goes: give it before Load.
  void KeepWhileOpen(std::shared_ptr<void> owner) { inputOwner_ = std::move(owner); }

  // IUnknown (one object: the filter's)
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return TDSBaseFilter::QueryInterface(iid, object); }
  STDMETHODIMP_(ULONG) AddRef() override { return TDSBaseFilter::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return TDSBaseFilter::Release(); }

  // IMediaFilter: leaving the stopped state wakes the decode thread.
  STDMETHODIMP Pause() override;

  // IFileSourceFilter
  STDMETHODIMP Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* type) override;

  // IMediaSeeking
  STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
  STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* format) override;
  STDMETHODIMP QueryPreferredFormat(GUID* format) override;
  STDMETHODIMP GetTimeFormat(GUID* format) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
  STDMETHODIMP SetTimeFormat(const GUID* format) override;
  STDMETHODIMP GetDuration(LONGLONG* duration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP GetRate(double* rate) override;
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

  // IAVConfig
  BOOL STDMETHODCALLTYPE HasVideo() override;
  BOOL STDMETHODCALLTYPE HasAudio() override;
  BOOL STDMETHODCALLTYPE HasSubtitle() override;
  HRESULT STDMETHODCALLTYPE SetVideoFilters(const char* value) override;
  HRESULT STDMETHODCALLTYPE SetDisableAudio(BOOL value) override;
  HRESULT STDMETHODCALLTYPE SetOnBuffer(const TFFOnBufferEvent& value) override;
  HRESULT STDMETHODCALLTYPE SetLoopCount(int value) override;
  HRESULT STDMETHODCALLTYPE SetOnAudioBuffer(const TFFOnAudioBufferEvent& value) override;
  int STDMETHODCALLTYPE GetAudioStreamCount() override;
  int STDMETHODCALLTYPE GetVideoStreamCount() override;
  int STDMETHODCALLTYPE GetSubtitleStreamCount() override;
  int STDMETHODCALLTYPE GetVideoWidth() override;
  int STDMETHODCALLTYPE GetVideoHeight() override;
  HRESULT STDMETHODCALLTYPE SetAudioStream(int index) override;
  HRESULT STDMETHODCALLTYPE SetVideoStream(int index) override;
  HRESULT STDMETHODCALLTYPE SetSubtitleStream(int index) override;
  HRESULT STDMETHODCALLTYPE SetRGBOutput(BOOL value) override;

  int PinCount() override { return 2; }
  TDSSourceStream* Pin(int index) override;

  // For the pins and tests.
  TFFPushPinBitmap* VideoPin() const { return videoPin_.get(); }
  TFFPushPinWav* AudioPin() const { return audioPin_.get(); }
  // The picture format and size the video pin offers (and agreed).
  bool RgbOutput() const { return rgb_; }
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }
  int PictureSize() const;
  // Nothing more will be queued: the file has ended and no picture waits
  // for its reconnection.
  bool EndOfFile() const { return endOfFile_ && !resizePending_; }
  CRITICAL_SECTION& SeekingLock() { return seekingLock_; }
  TSeekPositions Positions();
  const TFFOnBufferEvent& OnBuffer() const { return onBuffer_; }
  const TFFOnAudioBufferEvent& OnAudioBuffer() const { return onAudioBuffer_; }
  // The pins' streaming threads took a piece: the decode thread may read on.
  void WakeDecoder() { SetEvent(wakeEvent_); }
  // A renderer agreed the other picture format than the configured one
  // (state lock held): the decode thread follows before its next picture.
  void RequestPictureFormat(bool rgb);

protected:
  ~TFFPushSource() override;
  HRESULT QueryOwnInterface(REFIID iid, void** object) override;

private:
  // The locks and events that the constructor makes first.
  void FreeOwnHandles();

  struct TStreamList {
    std::vector<int> streams;
    int current = -1;
    int Stream() const { return current >= 0 ? streams[static_cast<size_t>(current)] : -1; }
  };

  bool OpenMediaFile(const std::string& utf8Name);
  AVCodecContext* OpenDecoder(int streamIndex);
  void OpenVideoStream();
  void OpenAudioStream();
  void OpenSubtitleStream();
  void CloseDecoder(AVCodecContext*& context);
  // The graph for pictures like picture (the decoder's size and format when
  // nullptr), in the format the video pin agreed.
  void BuildFilterGraph(const AVFrame* picture = nullptr);
  void FreeFilterGraph();
  // The video pin offers the size of the graph's pictures from now on.
  void TakeGraphPictureSize();
  // Stream lock held: the pin (video or audio) takes the media type of the
  // current picture size or audio format.
  static HRESULT ReconnectPin(TDSSourceStream& pin);
  // Stream lock held: the graph in the format the video pin agreed.
  void FollowPictureFormat();
  // The picture of a new size, held until the old ones are out, dropped.
  void DropHeldPicture();
  // Reconnects the video pin and queues the held picture once the pictures
  // of the old size are out; false while they are still queued.
  bool ApplyPendingResize();
  bool VideoReady() const;
  double StreamStartTime(const AVStream* stream) const;

  HRESULT ChangeStart();
  static DWORD WINAPI DecodeThreadEntry(void* filter);
  void DecodeLoop();
  void DecodeStep();
  void HandleVideoPacket(AVPacket* packet, double loopOffset);
  void DrainFilterGraph(double loopOffset);
  void QueuePicture(AVFrame* frame, double loopOffset);
  void FeedPicture(double loopOffset);
  void HandleSubtitlePacket(AVPacket* packet, double loopOffset);
  void HandleAudioPacket(AVPacket* packet, double loopOffset);
  void QueueAudio(AVFrame* frame, double loopOffset);
  void PerformSeek();
  void SeekFileToPosition();
  void ReportFailure(const std::string& text);

  CRITICAL_SECTION streamLock_;
  CRITICAL_SECTION seekingLock_;
  TSeekPositions positions_;
  double rate_ = 1.0;
  AM_MEDIA_TYPE fileType_{};

  std::unique_ptr<TFFPushPinBitmap> videoPin_;
  std::unique_ptr<TFFPushPinWav> audioPin_;
  TStreamList video_, audio_, subtitle_;
  std::shared_ptr<void> inputOwner_;  // released after format_ is closed
  AVFormatContext* format_ = nullptr;
  AVCodecContext* videoDecoder_ = nullptr;
  AVCodecContext* audioDecoder_ = nullptr;
  AVCodecContext* subtitleDecoder_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVFrame* filtered_ = nullptr;
  AVPacket* packet_ = nullptr;
  // Made for the audio pin's format when the audio stream opens.
  std::unique_ptr<TPcmConverter> audioConverter_;
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* graphSource_ = nullptr;
  AVFilterContext* graphSink_ = nullptr;  // in the script's second graph when there is a script
  std::unique_ptr<TScriptStage> script_;  // the script and the graph behind it
  // What the graph was made for: its input pictures and output format.
  int graphInWidth_ = 0, graphInHeight_ = 0, graphInFormat_ = -1;
  bool graphRgb_ = false;
  // Read under the state lock by the pins, written under the stream lock.
  std::atomic<int> pictureWidth_{0}, pictureHeight_{0};
  // The first picture of a new size and its loop offset, while
  // resizePending_ (stream lock).
  AVFrame* heldPicture_ = nullptr;
  double heldOffset_ = 0;
  std::atomic<bool> resizePending_{false};
  double videoClock_ = 0, audioClock_ = 0;

  std::string videoFilters_;
  bool disableAudio_ = false;
  std::atomic<bool> rgb_{false};
  TFFOnBufferEvent onBuffer_;
  TFFOnAudioBufferEvent onAudioBuffer_;
  int loopCount_ = 1;
  int loopIndex_ = 0;
  int64_t onePassDuration_ = 0;

  std::atomic<bool> seekRequest_{false};
  // Set by a seek until the pins have been flushed and restarted: a picture
  // decoded before that would be lost in the flush.
  std::atomic<bool> holdAfterSeek_{false};
  std::atomic<bool> terminate_{false};
  std::atomic<bool> endOfFile_{false};
  HANDLE wakeEvent_;      // auto reset: something for the decode thread to look at
  HANDLE seekDoneEvent_;  // auto reset: the decode thread performed a seek
  HANDLE decodeThread_ = nullptr;
  std::wstring fileName_;
};

}  // namespace lv

#pragma GCC diagnostic pop
