// The push source's output pins: the queues the decode thread fills, and the
// streaming threads that stamp the pieces with DirectShow times relative to
// the current start position and deliver them.
#include <windows.h>
#include <strmif.h>
#include <amvideo.h>
#include <evcode.h>
#include <mmreg.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "PushSource.h"
#include "avlib.h"

namespace lv {

namespace {

constexpr DWORD kFourccYV12 = MAKEFOURCC('Y', 'V', '1', '2');
constexpr long kAudioBufferSize = 16384;
// Spare picture buffers a pin keeps: in play the decode thread refills the
// queue one picture after the streaming thread took one; after a seek it
// refills the whole read-ahead, into the buffers the emptied queue held.
constexpr size_t kSpareBuffers = kQueueSoftLimit + 1;

void FreeSample(TFFSample& sample) {
  if (sample.buffer != nullptr) AV.av_free(sample.buffer);
  sample.buffer = nullptr;
}

const VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& type) {
  if (type.formattype != FORMAT_VideoInfo || type.pbFormat == nullptr || type.cbFormat < sizeof(VIDEOINFOHEADER))
    return nullptr;
  return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

// Bytes per row of the first plane of a picture of this header.
int StrideOf(const BITMAPINFOHEADER& header) {
  if (header.biCompression == kFourccYV12) return std::abs(static_cast<int>(header.biWidth));
  return ((header.biBitCount / 8) * std::abs(static_cast<int>(header.biWidth)) + 3) & ~3;
}

}  // namespace

// ---- TFFPushPin

TFFPushPin::TFFPushPin(TFFPushSource* filter, const std::wstring& name)
    : TDSSourceStream(filter, name), source_(filter) {
  InitializeCriticalSection(&queueLock_);
  dataEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

TFFPushPin::~TFFPushPin() {
  ClearSamples();
  for (uint8_t* buffer : spare_) AV.av_free(buffer);
  CloseHandle(dataEvent_);
  DeleteCriticalSection(&queueLock_);
}

HRESULT TFFPushPin::QueryPinInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking) return source_->QueryInterface(iid, object);
  return TDSSourceStream::QueryPinInterface(iid, object);
}

void TFFPushPin::Append(const TFFSample& sample) {
  {
    TDSLock lock(queueLock_);
    samples_.push_back(sample);
  }
  SetEvent(dataEvent_);
}

void TFFPushPin::ClearSamples() {
  TDSLock lock(queueLock_);
  for (TFFSample& sample : samples_) Recycle(sample);
  samples_.clear();
}

uint8_t* TFFPushPin::NewBuffer(int size) {
  {
    TDSLock lock(queueLock_);
    if (size != spareSize_) {
      for (uint8_t* buffer : spare_) AV.av_free(buffer);
      spare_.clear();
      spareSize_ = size;
    } else if (!spare_.empty()) {
      uint8_t* buffer = spare_.back();
      spare_.pop_back();
      return buffer;
    }
  }
  return static_cast<uint8_t*>(AV.av_malloc(static_cast<size_t>(size)));
}

// Only buffers of the size NewBuffer hands out are kept (pieces of PCM never
// come from it).
void TFFPushPin::Recycle(TFFSample& sample) {
  TDSLock lock(queueLock_);
  if (sample.buffer != nullptr && sample.size == spareSize_ && spare_.size() < kSpareBuffers) {
    spare_.push_back(sample.buffer);
    sample.buffer = nullptr;
  }
  FreeSample(sample);
}

int TFFPushPin::QueuedSamples() {
  TDSLock lock(queueLock_);
  return static_cast<int>(samples_.size());
}

void TFFPushPin::SetDiscontinuity() {
  TDSLock lock(queueLock_);
  discontinuity_ = true;
}

HRESULT TFFPushPin::ChangeMediaType(const AM_MEDIA_TYPE& type) {
  ClearSamples();
  if (!IsConnected()) return S_OK;
  return TDSSourceStream::ChangeMediaType(type);
}

TFFSample TFFPushPin::TakeFirst() {
  TFFSample sample = samples_.front();
  samples_.pop_front();
  source_->WakeDecoder();
  return sample;
}

HRESULT TFFPushPin::DoBufferProcessingLoop() {
  SetDiscontinuity();
  const TSeekPositions positions = source_->Positions();
  DeliverNewSegment(positions.start, positions.stop, 1.0);
  for (;;) {
    TDSThreadCommand command;
    if (CheckRequest(&command)) {
      if (command == TDSThreadCommand::Stop) return S_FALSE;
      Reply(command == TDSThreadCommand::Run || command == TDSThreadCommand::Pause ? S_OK : E_UNEXPECTED);
      continue;
    }
    IMediaSample* sample = nullptr;
    if (FAILED(GetDeliveryBuffer(&sample))) {
      // Decommitted: the filter is stopping; the command follows.
      WaitForSingleObject(CommandEvent(), 10);
      continue;
    }
    const HRESULT hr = FillBuffer(sample);
    if (hr == S_OK) {
      const HRESULT delivered = ConnectedInput()->Receive(sample);
      sample->Release();
      if (delivered != S_OK) return S_OK;
    } else if (hr == kNoData) {
      sample->Release();
      HANDLE waits[2] = {CommandEvent(), dataEvent_};
      WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    } else if (hr == S_FALSE) {
      sample->Release();
      DeliverEndOfStream();
      return S_OK;
    } else {
      sample->Release();
      DeliverEndOfStream();
      Filter()->NotifyEvent(EC_ERRORABORT, hr, 0);
      return hr;
    }
  }
}

// ---- TFFPushPinBitmap

TFFPushPinBitmap::TFFPushPinBitmap(TFFPushSource* filter) : TFFPushPin(filter, L"Out") {}

void TFFPushPinBitmap::AppendSubtitle(TFFSubtitle&& subtitle) {
  TDSLock lock(queueLock_);
  QueueSubtitle(subtitles_, std::move(subtitle));
}

void TFFPushPinBitmap::ClearSubtitles() {
  TDSLock lock(queueLock_);
  subtitles_.clear();
}

// Position 0 is the configured picture format, position 1 the other, for
// renderers that take only one of them.
HRESULT TFFPushPinBitmap::GetMediaType(int position, AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  TDSLock lock(Filter()->StateLock());
  if (!source_->HasVideo() || position > 1 || source_->PictureWidth() <= 0) return VFW_S_NO_MORE_ITEMS;
  const bool rgb = position == 0 ? source_->RgbOutput() : !source_->RgbOutput();
  auto* info = static_cast<VIDEOINFO*>(CoTaskMemAlloc(sizeof(VIDEOINFO)));
  if (info == nullptr) return E_OUTOFMEMORY;
  std::memset(info, 0, sizeof(VIDEOINFO));
  const int width = source_->PictureWidth(), height = source_->PictureHeight();
  BITMAPINFOHEADER& header = info->bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  // One plane for YV12 too: a bitmap header counts the device's planes,
  // which must be 1, and renderers refuse a header with any other count.
  header.biPlanes = 1;
  header.biBitCount = rgb ? 32 : 12;
  header.biCompression = rgb ? BI_RGB : kFourccYV12;
  header.biSizeImage = static_cast<DWORD>(((width * header.biBitCount + 31) & ~31) / 8 * height);
  info->rcSource = RECT{0, 0, width, height};
  info->rcTarget = info->rcSource;
  *type = AM_MEDIA_TYPE{};
  type->majortype = MEDIATYPE_Video;
  type->subtype = rgb ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_YV12;
  type->formattype = FORMAT_VideoInfo;
  type->bFixedSizeSamples = TRUE;
  type->bTemporalCompression = FALSE;
  type->lSampleSize = header.biSizeImage;
  type->cbFormat = sizeof(VIDEOINFO);
  type->pbFormat = reinterpret_cast<BYTE*>(info);
  return S_OK;
}

HRESULT TFFPushPinBitmap::CheckMediaType(const AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  if (type->majortype != MEDIATYPE_Video || !type->bFixedSizeSamples) return E_INVALIDARG;
  const bool yv12 = type->subtype == MEDIASUBTYPE_YV12, rgb32 = type->subtype == MEDIASUBTYPE_RGB32;
  if (!yv12 && !rgb32) return E_INVALIDARG;
  const VIDEOINFOHEADER* info = VideoInfoOf(*type);
  if (info == nullptr) return E_INVALIDARG;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biBitCount != (rgb32 ? 32 : 12)) return E_INVALIDARG;
  if (std::abs(static_cast<int>(header.biWidth)) < source_->PictureWidth() ||
      std::abs(static_cast<int>(header.biHeight)) != source_->PictureHeight())
    return E_INVALIDARG;
  return S_OK;
}

HRESULT TFFPushPinBitmap::SetMediaType(const AM_MEDIA_TYPE* type) {
  TDSLock lock(Filter()->StateLock());
  if (VideoInfoOf(*type) == nullptr) return E_UNEXPECTED;
  HRESULT hr = TDSSourceStream::SetMediaType(type);
  if (FAILED(hr)) return hr;
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(MediaType().pbFormat);
  if (IsRectEmpty(&info->rcTarget))
    info->rcTarget = RECT{0, 0, info->bmiHeader.biWidth, std::abs(static_cast<int>(info->bmiHeader.biHeight))};
  destStride_ = StrideOf(info->bmiHeader);
  const bool rgb = type->subtype == MEDIASUBTYPE_RGB32;
  if (rgb != source_->RgbOutput()) source_->RequestPictureFormat(rgb);
  return S_OK;
}

HRESULT TFFPushPinBitmap::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  TDSLock lock(Filter()->StateLock());
  const VIDEOINFOHEADER* info = VideoInfoOf(MediaType());
  if (info == nullptr) return E_UNEXPECTED;
  request->cBuffers = 1;
  request->cbBuffer = static_cast<long>(info->bmiHeader.biSizeImage);
  if (request->cbAlign <= 0) request->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

// The picture's own rows are width x 4 bytes (BGRA) or width bytes of Y and
// width / 2 of V and U: they are read at that size whatever row size the
// renderer agreed, so a wider agreed type never makes the copy read past the
// picture. A bottom-up RGB type (positive height) gets the rows upside down.
HRESULT TFFPushPinBitmap::FillBuffer(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  TDSLock seeking(source_->SeekingLock());
  TDSLock queue(queueLock_);
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const long size = sample->GetSize();
  AM_MEDIA_TYPE* changed = nullptr;
  if (sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
    if (const VIDEOINFOHEADER* info = VideoInfoOf(*changed)) destStride_ = StrideOf(info->bmiHeader);
    DeleteMediaType(changed);
  }
  const VIDEOINFOHEADER* info = VideoInfoOf(MediaType());
  if (info == nullptr) return E_UNEXPECTED;
  // Only a picture that fits the agreed type goes out: one made before the
  // pin was reconnected (or before a renderer agreed the other format) is
  // dropped.
  const bool agreedRgb = MediaType().subtype == MEDIASUBTYPE_RGB32;
  const auto fits = [&](const TFFSample& piece) {
    return piece.rgb == agreedRgb && piece.width <= std::abs(static_cast<int>(info->bmiHeader.biWidth)) &&
           piece.height == std::abs(static_cast<int>(info->bmiHeader.biHeight)) &&
           piece.size >= PictureBytes(piece.rgb, piece.width, piece.height);
  };
  while (!samples_.empty() && !fits(samples_.front())) {
    TFFSample stale = TakeFirst();
    Recycle(stale);
  }
  if (samples_.empty()) return source_->EndOfFile() ? S_FALSE : kNoData;
  TFFSample picture = TakeFirst();
  const int width = picture.width, height = picture.height;
  const bool rgb = picture.rgb;
  if (const TFFSubtitle* current = SubtitleFor(subtitles_, picture.startTime);
      current != nullptr && picture.size >= PictureBytes(rgb, width, height))
    BlendSubtitle(current->subtitle, picture.buffer, rgb, width, height);
  if (source_->OnBuffer()) source_->OnBuffer()(source_, picture.buffer, width, height);

  const bool bottomUp = rgb && info->bmiHeader.biHeight > 0;
  const int sourceStride = rgb ? width * 4 : width;
  const int destStride = std::max(destStride_, sourceStride);
  const uint8_t* from = picture.buffer;
  const long needed = rgb ? static_cast<long>(destStride) * height
                          : static_cast<long>(destStride) * height + static_cast<long>(destStride / 2) * 2 * (height / 2);
  long written = 0;
  if (picture.size >= PictureBytes(rgb, width, height) && needed <= size) {
    if (!bottomUp && destStride == sourceStride) {
      written = std::min<long>(picture.size, size);
      std::memcpy(data, from, static_cast<size_t>(written));
    } else {
      for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        std::memcpy(data + static_cast<ptrdiff_t>(row) * destStride, from + static_cast<ptrdiff_t>(y) * sourceStride,
                    static_cast<size_t>(sourceStride));
      }
      if (!rgb) {
        // The V and the U plane, height / 2 rows each, one after the other.
        const uint8_t* chroma = from + static_cast<ptrdiff_t>(sourceStride) * height;
        BYTE* target = data + static_cast<ptrdiff_t>(destStride) * height;
        for (int y = 0; y < 2 * (height / 2); ++y)
          std::memcpy(target + static_cast<ptrdiff_t>(y) * (destStride / 2),
                      chroma + static_cast<ptrdiff_t>(y) * (sourceStride / 2), static_cast<size_t>(sourceStride / 2));
      }
      written = needed;
    }
  }
  sample->SetActualDataLength(written);
  if (discontinuity_) baseTime_ = static_cast<double>(source_->Positions().start) / 10000000.0;
  REFERENCE_TIME start = ReferenceTimeFrom(picture.startTime, baseTime_);
  REFERENCE_TIME stop = ReferenceTimeFrom(picture.stopTime, baseTime_);
  Recycle(picture);
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  sample->SetDiscontinuity(discontinuity_ ? TRUE : FALSE);
  discontinuity_ = false;
  return S_OK;
}

// ---- TFFPushPinWav

TFFPushPinWav::TFFPushPinWav(TFFPushSource* filter) : TFFPushPin(filter, L"Out") {}

void TFFPushPinWav::SetFormat(int channels, int sampleRate) {
  TDSLock lock(queueLock_);
  channels_ = channels;
  sampleRate_ = sampleRate;
}

HRESULT TFFPushPinWav::GetMediaType(int position, AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_FAIL;
  if (position < 0) return E_INVALIDARG;
  TDSLock lock(Filter()->StateLock());
  if (!source_->HasAudio() || position > 0) return VFW_S_NO_MORE_ITEMS;
  auto* format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
  if (format == nullptr) return E_OUTOFMEMORY;
  format->wFormatTag = WAVE_FORMAT_PCM;
  format->nChannels = static_cast<WORD>(channels_);
  format->nSamplesPerSec = static_cast<DWORD>(sampleRate_);
  format->nBlockAlign = static_cast<WORD>(channels_ * bitsPerSample_ / 8);
  format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
  format->wBitsPerSample = static_cast<WORD>(bitsPerSample_);
  format->cbSize = 0;
  *type = AM_MEDIA_TYPE{};
  type->majortype = MEDIATYPE_Audio;
  type->subtype = MEDIASUBTYPE_PCM;
  type->formattype = FORMAT_WaveFormatEx;
  type->bFixedSizeSamples = TRUE;
  type->lSampleSize = format->nBlockAlign;
  type->cbFormat = sizeof(WAVEFORMATEX);
  type->pbFormat = reinterpret_cast<BYTE*>(format);
  return S_OK;
}

// Exactly the type the pin offers.
HRESULT TFFPushPinWav::CheckMediaType(const AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  AM_MEDIA_TYPE offered{};
  if (GetMediaType(0, &offered) != S_OK) return E_INVALIDARG;
  const bool same = type->majortype == offered.majortype && type->subtype == offered.subtype &&
                    type->formattype == offered.formattype && type->cbFormat >= offered.cbFormat &&
                    type->pbFormat != nullptr &&
                    std::memcmp(type->pbFormat, offered.pbFormat, sizeof(PCMWAVEFORMAT)) == 0;
  FreeMediaTypeContents(offered);
  return same ? S_OK : E_INVALIDARG;
}

HRESULT TFFPushPinWav::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  TDSLock lock(Filter()->StateLock());
  request->cbBuffer = kAudioBufferSize;
  request->cBuffers = std::max(1, (sampleRate_ * bitsPerSample_ * channels_ / 131072) / 2);
  if (request->cbAlign <= 0) request->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

void TFFPushPinWav::ClearSamples() {
  TDSLock lock(queueLock_);
  TFFPushPin::ClearSamples();
  ring_.Clear();
}

// Queued pieces go into the ring until it holds the sample's size, which is
// then read at once; when the queue runs out first the sample takes what the
// ring holds (at the end of the file: the last bytes). Samples are stamped
// back to back by their byte counts from the first piece after a
// discontinuity, whose own time then belongs to the ring's first byte.
HRESULT TFFPushPinWav::FillBuffer(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  TDSLock seeking(source_->SeekingLock());
  TDSLock queue(queueLock_);
  if (samples_.empty() && ring_.GetDataSize() == 0) return source_->EndOfFile() ? S_FALSE : kNoData;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  int bytes = static_cast<int>(std::min<long>(sample->GetSize(), ring_.Size() - 1));
  const double bytesPerSecond = static_cast<double>(sampleRate_) * channels_ * 2;
  bool anchored = !discontinuity_;
  while (!ring_.Read(data, bytes)) {
    const int room = ring_.GetFreeSize() - 1;
    if (samples_.empty() || room <= 0) {
      bytes = ring_.GetDataSize();
      ring_.Read(data, bytes);
      break;
    }
    TFFSample& piece = samples_.front();
    if (!anchored) {
      nextStart_ = piece.startTime + (piece.offset - ring_.GetDataSize()) / bytesPerSecond;
      anchored = true;
    }
    // A piece larger than the ring's room keeps its rest queued.
    const int take = std::min(piece.size - piece.offset, room);
    ring_.Write(piece.buffer + piece.offset, take);
    piece.offset += take;
    if (piece.offset >= piece.size) {
      TFFSample done = TakeFirst();
      FreeSample(done);
    }
  }
  if (source_->OnAudioBuffer()) source_->OnAudioBuffer()(source_, data, bytes);
  if (discontinuity_) {
    baseTime_ = static_cast<double>(source_->Positions().start) / 10000000.0;
    mediaTime_ = source_->Positions().start;
  }
  REFERENCE_TIME start = ReferenceTimeFrom(nextStart_, baseTime_);
  const double stopTime = nextStart_ + bytes / bytesPerSecond;
  REFERENCE_TIME stop = ReferenceTimeFrom(stopTime, baseTime_);
  nextStart_ = stopTime;
  sample->SetActualDataLength(bytes);
  sample->SetTime(&start, &stop);
  LONGLONG mediaStart = mediaTime_, mediaStop = mediaTime_ + (stop - start);
  mediaTime_ = mediaStop;
  sample->SetMediaTime(&mediaStart, &mediaStop);
  sample->SetSyncPoint(TRUE);
  sample->SetDiscontinuity(discontinuity_ ? TRUE : FALSE);
  discontinuity_ = false;
  return S_OK;
}

}  // namespace lv
