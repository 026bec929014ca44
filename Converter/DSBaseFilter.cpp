/*
 * Provides a small DirectShow source filter base. TDSBaseFilter carries the filter identity, its
 * state, the reference clock, graph membership and event posting. TDSSourceStream is an output pin
 * that negotiates a media type and an allocator with a downstream input pin, then runs one worker
 * thread driven by commands. Pins forward AddRef and Release to their filter and lock the filter's
 * stateLock_, so the filter and its pins share one lifetime and one lock. Pause from Stopped
 * activates each connected pin (commit the allocator, start the worker, Init, Pause), and Stop
 * deactivates them again. The free functions manage the task-memory format block and pUnk of
 * AM_MEDIA_TYPE.
 */
#include "DSBaseFilter.h"

#include <control.h>
#include <evcode.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <cstring>
#include <vector>

namespace lv {

// Frees the format block and the pUnk reference and nulls both, so a second call frees nothing
// more. The GUIDs and the struct itself stay as they are.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
  if (type.cbFormat != 0 && type.pbFormat != nullptr) CoTaskMemFree(type.pbFormat);
  type.cbFormat = 0;
  type.pbFormat = nullptr;
  if (type.pUnk != nullptr) type.pUnk->Release();
  type.pUnk = nullptr;
}

// Makes a deep copy: the struct is copied, then the format block is duplicated in fresh task
// memory and pUnk gains a reference. Whatever target held before is overwritten without being
// freed.
bool CopyMediaType(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source) {
  target = source;
  if (source.cbFormat != 0 && source.pbFormat != nullptr) {
    target.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source.cbFormat));
    if (target.pbFormat == nullptr) {
      target.cbFormat = 0;
      // pUnk is cleared because no reference was added for it, so the target owns nothing after a
      // failure.
      target.pUnk = nullptr;
      return false;
    }
    std::memcpy(target.pbFormat, source.pbFormat, source.cbFormat);
  } else {
    target.pbFormat = nullptr;
    target.cbFormat = 0;
  }
  if (target.pUnk != nullptr) target.pUnk->AddRef();
  return true;
}

// Builds a task-memory copy of the kind that media-type APIs hand out; DeleteMediaType frees it.
// Returns null if either allocation fails.
AM_MEDIA_TYPE* CreateMediaTypeCopy(const AM_MEDIA_TYPE& source) {
  auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (type == nullptr) return nullptr;
  if (!CopyMediaType(*type, source)) {
    CoTaskMemFree(type);
    return nullptr;
  }
  return type;
}

// A null pointer is ignored.
void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return;
  FreeMediaTypeContents(*type);
  CoTaskMemFree(type);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

// The pins of a filter at the time of the call.
class TPinEnumerator : public TDSUnknown<IEnumPins> {
public:
  // Adds a reference on each pin in the snapshot and drops them in the destructor. Pin references
  // go to the filter, so an enumerator keeps its filter alive.
  TPinEnumerator(std::vector<IPin*> pins, size_t position)
      : TDSUnknown(IID_IEnumPins), pins_(std::move(pins)), position_(position) {
    for (IPin* pin : pins_) pin->AddRef();
  }
  ~TPinEnumerator() override {
    for (IPin* pin : pins_) pin->Release();
  }
  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override {
    // fetched may be null only when a single pin is asked for.
    if (pins == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < pins_.size()) {
      pins[n] = pins_[position_++];
      pins[n]->AddRef();
      ++n;
    }
    if (fetched != nullptr) *fetched = n;
    // Returns S_FALSE when fewer than count pins remain. With 3 pins at position 2, Next(2) hands
    // out 1 pin and returns S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    // A skip past the end leaves position_ at the end and reports S_FALSE.
    if (position_ + count > pins_.size()) {
      position_ = pins_.size();
      return S_FALSE;
    }
    position_ += count;
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  // The clone gets its own copy of the list and the current position, and adds its own references.
  STDMETHODIMP Clone(IEnumPins** clone) override {
    if (clone == nullptr) return E_POINTER;
    *clone = new TPinEnumerator(pins_, position_);
    return S_OK;
  }

private:
  std::vector<IPin*> pins_;
  size_t position_;
};

// The media types a pin offers, asked of the pin one by one.
class TMediaTypeEnumerator : public TDSUnknown<IEnumMediaTypes> {
public:
  // Asks the pin through GetMediaType at each Next, so the types listed are those the pin offers
  // at that moment. The pin reference keeps the filter alive.
  TMediaTypeEnumerator(TDSSourceStream* pin, int position)
      : TDSUnknown(IID_IEnumMediaTypes), pin_(pin), position_(position) {
    pin_->AddRef();
  }
  ~TMediaTypeEnumerator() override { pin_->Release(); }
  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
    if (types == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    while (n < count) {
      AM_MEDIA_TYPE type{};
      // Any result other than S_OK ends the list. The contents are freed in case GetMediaType
      // filled part of the type.
      if (pin_->GetMediaType(position_, &type) != S_OK) {
        FreeMediaTypeContents(type);
        break;
      }
      ++position_;
      types[n] = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
      if (types[n] == nullptr) {
        FreeMediaTypeContents(type);
        break;
      }
      *types[n] = type;  // takes over the format block
      ++n;
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    position_ += static_cast<int>(count);
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumMediaTypes** clone) override {
    if (clone == nullptr) return E_POINTER;
    *clone = new TMediaTypeEnumerator(pin_, position_);
    return S_OK;
  }

private:
  TDSSourceStream* pin_;
  int position_;
};

}  // namespace

#pragma GCC diagnostic pop

// ---- TDSBaseFilter

TDSBaseFilter::TDSBaseFilter(const std::wstring& name, const CLSID& classId) : name_(name), classId_(classId) {
  // stateLock_ serialises state changes, clock changes and graph joins on the filter, and pin
  // connection changes, since the pins lock it too.
  InitializeCriticalSection(&stateLock_);
}

TDSBaseFilter::~TDSBaseFilter() {
  if (clock_ != nullptr) clock_->Release();
  DeleteCriticalSection(&stateLock_);
}

STDMETHODIMP TDSBaseFilter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // All four identities resolve to the IBaseFilter pointer. Any other interface goes to
  // QueryOwnInterface, which here clears the pointer and refuses.
  if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter) {
    *object = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  return QueryOwnInterface(iid, object);
}

HRESULT TDSBaseFilter::QueryOwnInterface(REFIID, void** object) {
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) TDSBaseFilter::AddRef() { return ++references_; }

// The filter deletes itself once no filter or pin reference is left.
STDMETHODIMP_(ULONG) TDSBaseFilter::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP TDSBaseFilter::GetClassID(CLSID* classId) {
  if (classId == nullptr) return E_POINTER;
  *classId = classId_;
  return S_OK;
}

// Deactivates only connected pins, and only when the filter is not already stopped. It goes on
// past failures and returns the first one; the state becomes Stopped whatever happens.
STDMETHODIMP TDSBaseFilter::Stop() {
  TDSLock lock(stateLock_);
  HRESULT result = S_OK;
  if (state_ != State_Stopped) {
    for (int i = 0; i < PinCount(); ++i) {
      TDSSourceStream* pin = Pin(i);
      if (!pin->IsConnected()) continue;
      const HRESULT hr = pin->Inactive();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  state_ = State_Stopped;
  return result;
}

// Pins are activated only on the way out of Stopped. From Running only the state changes. The
// first failure returns at once and leaves the state as it was.
STDMETHODIMP TDSBaseFilter::Pause() {
  TDSLock lock(stateLock_);
  if (state_ == State_Stopped) {
    for (int i = 0; i < PinCount(); ++i) {
      TDSSourceStream* pin = Pin(i);
      if (!pin->IsConnected()) continue;
      const HRESULT hr = pin->Active();
      if (FAILED(hr)) return hr;
    }
  }
  state_ = State_Paused;
  return S_OK;
}

// The streaming threads deliver from pause on; running changes nothing for
// them (the renderers keep the time).
STDMETHODIMP TDSBaseFilter::Run(REFERENCE_TIME) {
  // Going from Stopped runs Pause first. stateLock_ is a critical section, so Pause can take it
  // again on the same thread.
  TDSLock lock(stateLock_);
  if (state_ == State_Stopped) {
    const HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  state_ = State_Running;
  return S_OK;
}

// The timeout is ignored: each transition finishes inside its own call, so no intermediate state
// exists.
STDMETHODIMP TDSBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = state_;
  return S_OK;
}

STDMETHODIMP TDSBaseFilter::SetSyncSource(IReferenceClock* clock) {
  TDSLock lock(stateLock_);
  // The new clock is referenced before the old one is released, so setting the same clock again
  // never drops its count to zero.
  if (clock != nullptr) clock->AddRef();
  if (clock_ != nullptr) clock_->Release();
  clock_ = clock;
  return S_OK;
}

STDMETHODIMP TDSBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (clock == nullptr) return E_POINTER;
  TDSLock lock(stateLock_);
  *clock = clock_;
  if (clock_ != nullptr) clock_->AddRef();
  return S_OK;
}

STDMETHODIMP TDSBaseFilter::EnumPins(IEnumPins** pins) {
  if (pins == nullptr) return E_POINTER;
  // The pins are taken as they are at this call.
  std::vector<IPin*> list;
  for (int i = 0; i < PinCount(); ++i) list.push_back(Pin(i));
  *pins = new TPinEnumerator(std::move(list), 0);
  return S_OK;
}

STDMETHODIMP TDSBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (id == nullptr || pin == nullptr) return E_POINTER;
  for (int i = 0; i < PinCount(); ++i) {
    LPWSTR pinId = nullptr;
    // Each id from QueryId is task memory and is freed after the comparison. The pin that is found
    // is handed out with a reference.
    if (SUCCEEDED(Pin(i)->QueryId(&pinId))) {
      const bool same = std::wcscmp(pinId, id) == 0;
      CoTaskMemFree(pinId);
      if (same) {
        *pin = Pin(i);
        (*pin)->AddRef();
        return S_OK;
      }
    }
  }
  *pin = nullptr;
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP TDSBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (info == nullptr) return E_POINTER;
  // The name given on joining the graph wins over the constructor name. lstrcpynW cuts it to fit
  // achName and always ends it with a terminator.
  const std::wstring& name = graphName_.empty() ? name_ : graphName_;
  lstrcpynW(info->achName, name.c_str(), static_cast<int>(sizeof(info->achName) / sizeof(WCHAR)));
  info->pGraph = graph_;
  // FILTER_INFO carries a graph reference that the caller releases.
  if (graph_ != nullptr) graph_->AddRef();
  return S_OK;
}

STDMETHODIMP TDSBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  TDSLock lock(stateLock_);
  graph_ = graph;  // the graph holds the filter, not the other way round
  // A null name stores an empty string, so QueryFilterInfo falls back to name_.
  graphName_ = name != nullptr ? name : L"";
  return S_OK;
}

STDMETHODIMP TDSBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

// Posts the event to the graph's IMediaEventSink. It does nothing when the filter is not in a
// graph or the graph has no sink.
void TDSBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
  IFilterGraph* graph = graph_;
  if (graph == nullptr) return;
  IMediaEventSink* sink = nullptr;
  if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
    sink->Notify(code, param1, param2);
    sink->Release();
  }
}

// ---- TDSSourceStream

TDSSourceStream::TDSSourceStream(TDSBaseFilter* filter, const std::wstring& name) : filter_(filter), name_(name) {
  InitializeCriticalSection(&commandLock_);
  // The command event is manual-reset, so it stays set until Reply resets it. This lets the worker
  // poll it with CheckRequest and still read the same command in GetRequest.
  commandEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The reply event is auto-reset, so each reply releases exactly one waiting CallWorker.
  replyEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

TDSSourceStream::~TDSSourceStream() {
  if (thread_ != nullptr) {
    // A worker still alive is told to exit and is joined before the events it waits on are closed.
    CallWorker(TDSThreadCommand::Exit);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  ClearConnection();
  CloseHandle(commandEvent_);
  CloseHandle(replyEvent_);
  DeleteCriticalSection(&commandLock_);
}

STDMETHODIMP TDSSourceStream::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPin) {
    *object = static_cast<IPin*>(this);
  } else if (iid == IID_IQualityControl) {
    *object = static_cast<IQualityControl*>(this);
  } else {
    // Any identity other than IPin and IQualityControl goes to QueryPinInterface, which here
    // clears the pointer and refuses.
    return QueryPinInterface(iid, object);
  }
  AddRef();
  return S_OK;
}

HRESULT TDSSourceStream::QueryPinInterface(REFIID, void** object) {
  *object = nullptr;
  return E_NOINTERFACE;
}

// The pin keeps no count of its own, so its lifetime is the filter's.
STDMETHODIMP_(ULONG) TDSSourceStream::AddRef() { return filter_->AddRef(); }
STDMETHODIMP_(ULONG) TDSSourceStream::Release() { return filter_->Release(); }

// Drops every connection reference and the stored type, leaving the pin unconnected. It does not
// decommit; Disconnect does that before calling it.
void TDSSourceStream::ClearConnection() {
  if (allocator_ != nullptr) allocator_->Release();
  if (input_ != nullptr) input_->Release();
  if (connected_ != nullptr) connected_->Release();
  allocator_ = nullptr;
  input_ = nullptr;
  connected_ = nullptr;
  FreeMediaTypeContents(mediaType_);
  mediaType_ = AM_MEDIA_TYPE{};
}

// The steps run in order: check the type, store it, have the receiver accept it, get the
// receiver's IMemInputPin, then settle an allocator. A failure after the receiver has accepted
// disconnects the receiver and clears this side.
HRESULT TDSSourceStream::TryConnection(IPin* receivePin, const AM_MEDIA_TYPE* type) {
  if (CheckMediaType(type) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // The type must be ours before the receiver asks about it.
  HRESULT hr = SetMediaType(type);
  if (FAILED(hr)) return hr;
  hr = receivePin->ReceiveConnection(this, type);
  if (FAILED(hr)) return hr;
  IMemInputPin* input = nullptr;
  hr = receivePin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
  if (SUCCEEDED(hr)) {
    connected_ = receivePin;
    connected_->AddRef();
    input_ = input;
    hr = DecideAllocator(input);
    if (SUCCEEDED(hr)) return S_OK;
  }
  receivePin->Disconnect();
  ClearConnection();
  return FAILED(hr) ? hr : E_FAIL;
}

STDMETHODIMP TDSSourceStream::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
  if (receivePin == nullptr) return E_POINTER;
  TDSLock lock(filter_->StateLock());
  if (connected_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (filter_->State() != State_Stopped) return VFW_E_NOT_STOPPED;
  // A type is complete when its major type, subtype and format type are all set; only then is it
  // tried as given.
  const bool complete = type != nullptr && type->majortype != GUID_NULL && type->subtype != GUID_NULL &&
                        type->formattype != GUID_NULL;
  if (complete) return TryConnection(receivePin, type);
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  // Otherwise each type the pin offers is tried in order. A partial type filters on its non-null
  // major type and subtype; for example, a video major type with a null subtype tries every video
  // type offered. The last failure is returned, or VFW_E_NO_ACCEPTABLE_TYPES when nothing is
  // offered.
  for (int position = 0;; ++position) {
    AM_MEDIA_TYPE offered{};
    if (GetMediaType(position, &offered) != S_OK) {
      FreeMediaTypeContents(offered);
      break;
    }
    const bool fits = type == nullptr || ((type->majortype == GUID_NULL || type->majortype == offered.majortype) &&
                                          (type->subtype == GUID_NULL || type->subtype == offered.subtype));
    HRESULT hr = fits ? TryConnection(receivePin, &offered) : VFW_E_TYPE_NOT_ACCEPTED;
    // The offered type is freed in every case, because SetMediaType stored its own copy.
    FreeMediaTypeContents(offered);
    if (SUCCEEDED(hr)) return S_OK;
    last = hr;
  }
  return last;
}

HRESULT TDSSourceStream::DecideAllocator(IMemInputPin* input) {
  // If the input does not report requirements, the request stays zero.
  ALLOCATOR_PROPERTIES request{};
  input->GetAllocatorRequirements(&request);
  // A zero alignment is raised to 1, since memory allocators reject 0.
  if (request.cbAlign == 0) request.cbAlign = 1;
  IMemAllocator* allocator = nullptr;
  // The receiver's own allocator is tried first; if it will not take the buffer sizes, a new
  // standard memory allocator is tried. allocator_ keeps the reference that worked.
  HRESULT hr = input->GetAllocator(&allocator);
  if (SUCCEEDED(hr)) {
    hr = DecideBufferSize(allocator, &request);
    if (SUCCEEDED(hr)) hr = input->NotifyAllocator(allocator, FALSE);
    if (SUCCEEDED(hr)) {
      allocator_ = allocator;
      return S_OK;
    }
    allocator->Release();
    allocator = nullptr;
  }
  hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                        reinterpret_cast<void**>(&allocator));
  if (FAILED(hr)) return hr;
  hr = DecideBufferSize(allocator, &request);
  if (SUCCEEDED(hr)) hr = input->NotifyAllocator(allocator, FALSE);
  if (FAILED(hr)) {
    allocator->Release();
    return hr;
  }
  allocator_ = allocator;
  return S_OK;
}

// An output pin never receives connections.
STDMETHODIMP TDSSourceStream::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) { return E_UNEXPECTED; }

STDMETHODIMP TDSSourceStream::Disconnect() {
  TDSLock lock(filter_->StateLock());
  if (filter_->State() != State_Stopped) return VFW_E_NOT_STOPPED;
  if (connected_ == nullptr) return S_FALSE;
  // The allocator is decommitted before its reference is dropped, so its buffers are released.
  if (allocator_ != nullptr) allocator_->Decommit();
  ClearConnection();
  return S_OK;
}

STDMETHODIMP TDSSourceStream::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  TDSLock lock(filter_->StateLock());
  *pin = connected_;
  // When unconnected, *pin has already been set to null.
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  connected_->AddRef();
  return S_OK;
}

STDMETHODIMP TDSSourceStream::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  TDSLock lock(filter_->StateLock());
  if (connected_ == nullptr) {
    *type = AM_MEDIA_TYPE{};
    return VFW_E_NOT_CONNECTED;
  }
  // The caller gets a deep copy and must free its contents.
  return CopyMediaType(*type, mediaType_) ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TDSSourceStream::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  // pFilter carries a reference that the caller releases.
  info->pFilter = filter_;
  filter_->AddRef();
  info->dir = PINDIR_OUTPUT;
  lstrcpynW(info->achName, name_.c_str(), static_cast<int>(sizeof(info->achName) / sizeof(WCHAR)));
  return S_OK;
}

STDMETHODIMP TDSSourceStream::QueryDirection(PIN_DIRECTION* direction) {
  if (direction == nullptr) return E_POINTER;
  *direction = PINDIR_OUTPUT;
  return S_OK;
}

STDMETHODIMP TDSSourceStream::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  // The id is the pin name in task memory, which FindPin compares against.
  const size_t bytes = (name_.size() + 1) * sizeof(WCHAR);
  *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*id == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*id, name_.c_str(), bytes);
  return S_OK;
}

STDMETHODIMP TDSSourceStream::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  // Any result from CheckMediaType other than S_OK becomes S_FALSE.
  return CheckMediaType(type) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP TDSSourceStream::EnumMediaTypes(IEnumMediaTypes** types) {
  if (types == nullptr) return E_POINTER;
  *types = new TMediaTypeEnumerator(this, 0);
  return S_OK;
}

STDMETHODIMP TDSSourceStream::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }
// Stream and flush calls travel downstream only, so an output pin refuses them.
STDMETHODIMP TDSSourceStream::EndOfStream() { return E_UNEXPECTED; }
STDMETHODIMP TDSSourceStream::BeginFlush() { return E_UNEXPECTED; }
STDMETHODIMP TDSSourceStream::EndFlush() { return E_UNEXPECTED; }
// New segments and quality messages are accepted and ignored.
STDMETHODIMP TDSSourceStream::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }
STDMETHODIMP TDSSourceStream::Notify(IBaseFilter*, Quality) { return S_OK; }
STDMETHODIMP TDSSourceStream::SetSink(IQualityControl*) { return S_OK; }

HRESULT TDSSourceStream::SetMediaType(const AM_MEDIA_TYPE* type) {
  // The old contents are freed first because CopyMediaType overwrites without freeing.
  FreeMediaTypeContents(mediaType_);
  return CopyMediaType(mediaType_, *type) ? S_OK : E_OUTOFMEMORY;
}

// Switches the connected peer to a new type while staying connected, under the state lock.
HRESULT TDSSourceStream::ChangeMediaType(const AM_MEDIA_TYPE& type) {
  TDSLock lock(filter_->StateLock());
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  const bool streaming = thread_ != nullptr;
  // While the worker streams, the peer is flushed and the worker is stopped. CallWorker returns
  // only when ThreadProc replies, which happens after DoBufferProcessingLoop returns, so no
  // delivery overlaps the change.
  if (streaming) {
    DeliverBeginFlush();
    CallWorker(TDSThreadCommand::Stop);
    DeliverEndFlush();
  }
  HRESULT hr = E_FAIL;
  // The peer gets up to kReconnectTries tries, with kReconnectWaitMs between them.
  for (int attempt = 0; attempt < kReconnectTries; ++attempt) {
    if (attempt > 0) Sleep(kReconnectWaitMs);
    hr = connected_->ReceiveConnection(this, &type);
    if (SUCCEEDED(hr)) break;
  }
  if (SUCCEEDED(hr)) hr = SetMediaType(&type);
  // Buffers are renegotiated on the same allocator, starting from its current properties, because
  // the new type may need other sizes.
  if (SUCCEEDED(hr) && allocator_ != nullptr) {
    allocator_->Decommit();
    ALLOCATOR_PROPERTIES request{};
    allocator_->GetProperties(&request);
    if (request.cbAlign <= 0) request.cbAlign = 1;
    hr = DecideBufferSize(allocator_, &request);
    if (SUCCEEDED(hr)) hr = input_->NotifyAllocator(allocator_, FALSE);
  }
  // A filter that plays needs its buffers whatever came of the change.
  if (allocator_ != nullptr && filter_->State() != State_Stopped) {
    const HRESULT committed = allocator_->Commit();
    if (SUCCEEDED(hr) && FAILED(committed)) hr = committed;
  }
  // Run makes the worker reply and enter its delivery loop again.
  if (streaming) CallWorker(TDSThreadCommand::Run);
  return hr;
}

// The allocator is committed before the worker starts so that buffers are available. The thread is
// created only once: Init runs OnThreadCreate on it, then Pause starts the delivery loop.
HRESULT TDSSourceStream::Active() {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  HRESULT hr = allocator_->Commit();
  if (FAILED(hr)) return hr;
  if (thread_ == nullptr) {
    thread_ = CreateThread(nullptr, 0, ThreadEntry, this, 0, nullptr);
    if (thread_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    hr = CallWorker(TDSThreadCommand::Init);
    if (FAILED(hr)) return hr;
  }
  return CallWorker(TDSThreadCommand::Pause);
}

// Stop has the worker leave its loop and Exit ends ThreadProc; the thread is then joined and its
// handle closed.
HRESULT TDSSourceStream::Inactive() {
  // A thread waiting for a buffer gets none once the allocator is decommitted.
  if (allocator_ != nullptr) allocator_->Decommit();
  if (thread_ != nullptr) {
    CallWorker(TDSThreadCommand::Stop);
    CallWorker(TDSThreadCommand::Exit);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  return S_OK;
}

HRESULT TDSSourceStream::CallWorker(TDSThreadCommand command) {
  if (thread_ == nullptr) return E_FAIL;
  // commandLock_ lets only one caller have a command pending at a time.
  TDSLock lock(commandLock_);
  command_ = command;
  SetEvent(commandEvent_);
  HANDLE waits[2] = {replyEvent_, thread_};
  // Waiting on the thread handle as well means a worker that has ended yields E_FAIL and the
  // caller does not hang.
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return E_FAIL;  // thread ended
  return reply_;
}

bool TDSSourceStream::CheckRequest(TDSThreadCommand* command) {
  // Polls without consuming: the event stays set, so after the loop returns, GetRequest in
  // ThreadProc reads the same command.
  if (WaitForSingleObject(commandEvent_, 0) != WAIT_OBJECT_0) return false;
  if (command != nullptr) *command = command_;
  return true;
}

TDSThreadCommand TDSSourceStream::GetRequest() {
  WaitForSingleObject(commandEvent_, INFINITE);
  return command_;
}

void TDSSourceStream::Reply(HRESULT result) {
  // reply_ is written before the reply event is set, so CallWorker reads this result. The command
  // event is reset first, so the next GetRequest blocks until a new command arrives.
  reply_ = result;
  ResetEvent(commandEvent_);
  SetEvent(replyEvent_);
}

DWORD WINAPI TDSSourceStream::ThreadEntry(void* pin) { return static_cast<TDSSourceStream*>(pin)->ThreadProc(); }

DWORD TDSSourceStream::ThreadProc() {
  // The worker joins the multithreaded COM apartment because it calls into the downstream pins.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (;;) {
    const TDSThreadCommand command = GetRequest();
    if (command == TDSThreadCommand::Exit) {
      Reply(S_OK);
      break;
    }
    if (command == TDSThreadCommand::Init) {
      Reply(OnThreadCreate());
    } else if (command == TDSThreadCommand::Pause || command == TDSThreadCommand::Run) {
      Reply(S_OK);
      DoBufferProcessingLoop();
    } else {
      Reply(command == TDSThreadCommand::Stop ? S_OK : E_UNEXPECTED);
    }
  }
  CoUninitialize();
  return 0;
}

HRESULT TDSSourceStream::GetDeliveryBuffer(IMediaSample** sample) {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  // Blocks in the allocator until a buffer is free, and fails once the allocator is decommitted.
  return allocator_->GetBuffer(sample, nullptr, nullptr, 0);
}

// Each Deliver call goes to the connected peer only; when unconnected it returns S_OK and does
// nothing.
HRESULT TDSSourceStream::DeliverEndOfStream() { return connected_ != nullptr ? connected_->EndOfStream() : S_OK; }
HRESULT TDSSourceStream::DeliverBeginFlush() { return connected_ != nullptr ? connected_->BeginFlush() : S_OK; }
HRESULT TDSSourceStream::DeliverEndFlush() { return connected_ != nullptr ? connected_->EndFlush() : S_OK; }
HRESULT TDSSourceStream::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return connected_ != nullptr ? connected_->NewSegment(start, stop, rate) : S_OK;
}

}  // namespace lv
