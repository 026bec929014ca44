// A DirectShow renderer for tests: one input pin that takes any media type,
// takes every sample at once (no clock) and records its times, flags, the
// first sample's bytes, one chosen byte of every sample and the allocator's
// properties. End of stream sets an event; a flush clears it. Like a video renderer, it lets the
// pin it is connected to reconnect it with a new type while it runs.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <amvideo.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "DSBaseFilter.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace lv::test {

// The one pin of a test filter, for the graph manager's walks.
class TSinglePinEnumerator : public lv::TDSUnknown<IEnumPins> {
public:
  explicit TSinglePinEnumerator(IPin* pin, ULONG position = 0)
      : TDSUnknown(IID_IEnumPins), pin_(pin), position_(position) {
    pin_->AddRef();
  }
  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override {
    ULONG n = 0;
    if (count > 0 && position_ == 0) {
      pins[0] = pin_;
      pin_->AddRef();
      position_ = n = 1;
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    position_ += count;
    return position_ <= 1 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumPins** clone) override {
    *clone = new TSinglePinEnumerator(pin_, position_);
    return S_OK;
  }

private:
  ~TSinglePinEnumerator() override { pin_->Release(); }
  IPin* pin_;
  ULONG position_;
};

struct TSinkSample {
  REFERENCE_TIME start = 0, stop = 0;
  bool discontinuity = false;
  long length = 0;
  int probe = -1;  // the byte at the sink's probe offset, -1 beyond the data
};

class TTestSinkFilter : public IBaseFilter, public IPin, public IMemInputPin {
public:
  TTestSinkFilter() { endOfStream_ = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

  // What arrived since the last new segment.
  std::vector<TSinkSample> Samples() {
    std::lock_guard<std::mutex> lock(lock_);
    return samples_;
  }
  REFERENCE_TIME SegmentStart() {
    std::lock_guard<std::mutex> lock(lock_);
    return segmentStart_;
  }
  std::vector<BYTE> FirstSampleBytes() {
    std::lock_guard<std::mutex> lock(lock_);
    return firstBytes_;
  }
  AM_MEDIA_TYPE& Type() { return type_; }
  // The picture size of the current video type; 0 x 0 for other types.
  SIZE VideoSize() {
    std::lock_guard<std::mutex> lock(lock_);
    if (type_.formattype != FORMAT_VideoInfo || format_.size() < sizeof(VIDEOINFOHEADER)) return SIZE{0, 0};
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(format_.data());
    return SIZE{info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight)};
  }
  ALLOCATOR_PROPERTIES Allocator() {
    std::lock_guard<std::mutex> lock(lock_);
    return allocator_;
  }
  // Each sample's byte at offset is recorded (TSinkSample::probe).
  void SetProbeOffset(long offset) { probeOffset_ = offset; }
  bool WaitForEndOfStream(DWORD ms) { return WaitForSingleObject(endOfStream_, ms) == WAIT_OBJECT_0; }
  void ResetEndOfStream() { ResetEvent(endOfStream_); }
  IPin* InputPin() { return static_cast<IPin*>(this); }

  // IUnknown: one object for the filter and its pin.
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter)
      *object = static_cast<IBaseFilter*>(this);
    else if (iid == IID_IPin)
      *object = static_cast<IPin*>(this);
    else if (iid == IID_IMemInputPin)
      *object = static_cast<IMemInputPin*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // IBaseFilter
  STDMETHODIMP GetClassID(CLSID* id) override {
    *id = GUID_NULL;
    return S_OK;
  }
  STDMETHODIMP Stop() override {
    state_ = State_Stopped;
    return S_OK;
  }
  STDMETHODIMP Pause() override {
    state_ = State_Paused;
    return S_OK;
  }
  STDMETHODIMP Run(REFERENCE_TIME) override {
    state_ = State_Running;
    return S_OK;
  }
  STDMETHODIMP GetState(DWORD, FILTER_STATE* state) override {
    *state = state_;
    return S_OK;
  }
  STDMETHODIMP SetSyncSource(IReferenceClock*) override { return S_OK; }
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override {
    *clock = nullptr;
    return S_OK;
  }
  STDMETHODIMP EnumPins(IEnumPins** pins) override {
    *pins = new TSinglePinEnumerator(InputPin());
    return S_OK;
  }
  STDMETHODIMP FindPin(LPCWSTR, IPin** pin) override {
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
  }
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override {
    std::memset(info, 0, sizeof *info);
    lstrcpyW(info->achName, L"Test sink");
    return S_OK;
  }
  STDMETHODIMP JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }
  // IPin
  STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override {
    const bool reconnection = connected_ != nullptr && connected_ == connector;
    if (connected_ != nullptr && !reconnection) return VFW_E_ALREADY_CONNECTED;
    if (wanted_.majortype != GUID_NULL && type->subtype != wanted_.subtype) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!reconnection) {
      connected_ = connector;
      connected_->AddRef();
    }
    std::lock_guard<std::mutex> lock(lock_);
    type_ = *type;
    format_.assign(type->pbFormat, type->pbFormat + type->cbFormat);
    type_.pbFormat = format_.data();
    type_.pUnk = nullptr;
    return S_OK;
  }
  STDMETHODIMP Disconnect() override {
    if (connected_ == nullptr) return S_FALSE;
    connected_->Release();
    connected_ = nullptr;
    return S_OK;
  }
  STDMETHODIMP ConnectedTo(IPin** pin) override {
    *pin = connected_;
    if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
    connected_->AddRef();
    return S_OK;
  }
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override {
    *type = AM_MEDIA_TYPE{};
    return connected_ != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
  }
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override {
    info->pFilter = this;
    AddRef();
    info->dir = PINDIR_INPUT;
    lstrcpyW(info->achName, L"In");
    return S_OK;
  }
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override {
    *direction = PINDIR_INPUT;
    return S_OK;
  }
  STDMETHODIMP QueryId(LPWSTR* id) override {
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(3 * sizeof(WCHAR)));
    lstrcpyW(*id, L"In");
    return S_OK;
  }
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override {
    *types = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  // As in a renderer, an end of stream that arrives while a flush runs
  // belongs to what the flush discards, and is ignored.
  STDMETHODIMP EndOfStream() override {
    if (flushing_) return S_FALSE;
    SetEvent(endOfStream_);
    return S_OK;
  }
  // As in a renderer, a flush (a seek, a reconnection) discards the end of
  // the stream that came before it.
  STDMETHODIMP BeginFlush() override {
    flushing_ = true;
    ResetEvent(endOfStream_);
    return S_OK;
  }
  STDMETHODIMP EndFlush() override {
    ResetEvent(endOfStream_);
    flushing_ = false;
    return S_OK;
  }
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME, double) override {
    std::lock_guard<std::mutex> lock(lock_);
    segmentStart_ = start;
    samples_.clear();
    return S_OK;
  }
  // IMemInputPin
  STDMETHODIMP GetAllocator(IMemAllocator**) override { return VFW_E_NO_ALLOCATOR; }
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL) override {
    std::lock_guard<std::mutex> lock(lock_);
    return allocator->GetProperties(&allocator_);
  }
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    TSinkSample seen;
    sample->GetTime(&seen.start, &seen.stop);
    seen.discontinuity = sample->IsDiscontinuity() == S_OK;
    seen.length = sample->GetActualDataLength();
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const long probe = probeOffset_;
    if (probe >= 0 && probe < seen.length) seen.probe = data[probe];
    std::lock_guard<std::mutex> lock(lock_);
    if (firstBytes_.empty()) firstBytes_.assign(data, data + seen.length);
    samples_.push_back(seen);
    return S_OK;
  }
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* done) override {
    for (*done = 0; *done < count; ++*done) Receive(samples[*done]);
    return S_OK;
  }
  STDMETHODIMP ReceiveCanBlock() override { return S_FALSE; }

  // Only types of this subtype are taken (GUID_NULL major type: any).
  AM_MEDIA_TYPE wanted_{};

private:
  virtual ~TTestSinkFilter() {
    if (connected_ != nullptr) connected_->Release();
    CloseHandle(endOfStream_);
  }
  std::atomic<ULONG> references_{1};
  FILTER_STATE state_ = State_Stopped;
  IPin* connected_ = nullptr;
  AM_MEDIA_TYPE type_{};
  std::vector<BYTE> format_;
  HANDLE endOfStream_;
  std::atomic<bool> flushing_{false};
  std::mutex lock_;
  std::vector<TSinkSample> samples_;
  std::vector<BYTE> firstBytes_;
  REFERENCE_TIME segmentStart_ = -1;
  ALLOCATOR_PROPERTIES allocator_{};
  std::atomic<long> probeOffset_{-1};
};

}  // namespace lv::test

#pragma GCC diagnostic pop
