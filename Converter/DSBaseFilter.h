// A small base for DirectShow filters of our own: a filter object with its
// state and pins, and an output pin that pushes samples from a streaming
// thread of its own.
//
//   TDSBaseFilter      IBaseFilter (IMediaFilter, IPersist); owns the state
//                      lock and the filter state; derived filters list their
//                      pins and add interfaces through QueryOwnInterface.
//   TDSSourceStream    IPin, IQualityControl of an output pin: media-type
//                      negotiation (the derived pin's GetMediaType,
//                      CheckMediaType, SetMediaType), allocator negotiation
//                      (DecideBufferSize), and the streaming thread that runs
//                      DoBufferProcessingLoop while the filter is paused or
//                      running.
//
// Reference counting: the filter owns its pins; a pin's AddRef and Release
// are the filter's, so a pin lives as long as its filter.
//
// Threads: the graph manager's thread changes the state and connects the
// pins (under the state lock); each active pin has one streaming thread,
// which takes commands (run, pause, stop, exit) from the controlling thread
// through CallWorker. Windows only.
#pragma once

#include <windows.h>
#include <strmif.h>

// COM interfaces have no virtual destructors: objects end through Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#include <atomic>
#include <string>

namespace lv {

// Frees the format block and the interface reference of a media type.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);
// A deep copy (format block with CoTaskMemAlloc); false when out of memory.
bool CopyMediaType(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source);
// A media type allocated with CoTaskMemAlloc, as enumerators hand them out.
AM_MEDIA_TYPE* CreateMediaTypeCopy(const AM_MEDIA_TYPE& source);
void DeleteMediaType(AM_MEDIA_TYPE* type);

// Holds a critical section for the life of the object.
// IUnknown of a reference-counted object with one interface: it answers
// for IUnknown and for iid, and frees itself with its last reference.
template <class Interface>
class TDSUnknown : public Interface {
public:
  explicit TDSUnknown(const IID& iid) : iid_(iid) {}
  virtual ~TDSUnknown() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == iid_) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

private:
  std::atomic<ULONG> references_{1};
  const IID iid_;
};

class TDSLock {
public:
  explicit TDSLock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~TDSLock() { LeaveCriticalSection(&section_); }
  TDSLock(const TDSLock&) = delete;
  TDSLock& operator=(const TDSLock&) = delete;

private:
  CRITICAL_SECTION& section_;
};

class TDSSourceStream;

class TDSBaseFilter : public IBaseFilter {
public:
  TDSBaseFilter(const std::wstring& name, const CLSID& classId);
  virtual ~TDSBaseFilter();
  TDSBaseFilter(const TDSBaseFilter&) = delete;
  TDSBaseFilter& operator=(const TDSBaseFilter&) = delete;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IPersist
  STDMETHODIMP GetClassID(CLSID* classId) override;
  // IMediaFilter
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** pins) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

  virtual int PinCount() = 0;
  virtual TDSSourceStream* Pin(int index) = 0;

  CRITICAL_SECTION& StateLock() { return stateLock_; }
  FILTER_STATE State() const { return state_; }
  // The graph this filter was added to (not referenced), or nullptr.
  IFilterGraph* Graph() const { return graph_; }
  // Sends an event to the graph manager (EC_ERRORABORT, ...).
  void NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

protected:
  // Interfaces beyond IUnknown, IPersist, IMediaFilter and IBaseFilter.
  virtual HRESULT QueryOwnInterface(REFIID iid, void** object);

private:
  std::atomic<ULONG> references_{1};
  CRITICAL_SECTION stateLock_;
  FILTER_STATE state_ = State_Stopped;
  IReferenceClock* clock_ = nullptr;
  IFilterGraph* graph_ = nullptr;
  std::wstring name_;
  std::wstring graphName_;
  CLSID classId_;
};

// Commands of a streaming thread.
enum class TDSThreadCommand { None, Init, Pause, Run, Stop, Exit };

class TDSSourceStream : public IPin, public IQualityControl {
public:
  TDSSourceStream(TDSBaseFilter* filter, const std::wstring& name);
  virtual ~TDSSourceStream();
  TDSSourceStream(const TDSSourceStream&) = delete;
  TDSSourceStream& operator=(const TDSSourceStream&) = delete;

  // IUnknown (delegated to the filter)
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IPin
  STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  // IQualityControl: quality messages are answered and otherwise ignored.
  STDMETHODIMP Notify(IBaseFilter* sender, Quality quality) override;
  STDMETHODIMP SetSink(IQualityControl* sink) override;

  // The derived pin's media types: the type at position (S_OK), or
  // VFW_S_NO_MORE_ITEMS past the last; type is empty on entry.
  virtual HRESULT GetMediaType(int position, AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) = 0;
  // Takes the agreed type (a copy is kept as MediaType()).
  virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type);
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;

  bool IsConnected() const { return connected_ != nullptr; }
  const AM_MEDIA_TYPE& MediaType() const { return mediaType_; }
  IPin* ConnectedPin() const { return connected_; }
  IMemInputPin* ConnectedInput() const { return input_; }
  IMemAllocator* Allocator() const { return allocator_; }
  TDSBaseFilter* Filter() const { return filter_; }
  bool ThreadExists() const { return thread_ != nullptr; }

  // The filter's state changes (state lock held): Active commits the
  // allocator and starts the streaming thread, Inactive stops and ends it.
  virtual HRESULT Active();
  virtual HRESULT Inactive();

  // Commands to the streaming thread; the thread's reply.
  HRESULT CallWorker(TDSThreadCommand command);

  // Reconnects the connected pin with type, in any state of the filter: the
  // downstream pin is asked to take it (ReceiveConnection; a renderer that
  // refuses is asked again, kReconnectTries times kReconnectWaitMs apart), the
  // pin keeps it and agrees its allocator again for its sample size. A
  // streaming thread is held meanwhile (its delivery flushed, so that no
  // renderer holds a buffer) and goes on afterwards with a new segment.
  // Takes the state lock: the caller holds no lock that is taken under it.
  // The last refusal when the downstream pin never takes the type.
  HRESULT ChangeMediaType(const AM_MEDIA_TYPE& type);
  static constexpr int kReconnectTries = 10;
  static constexpr DWORD kReconnectWaitMs = 100;

  HRESULT DeliverEndOfStream();
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

protected:
  // Interfaces of the pin beyond IPin and IQualityControl.
  virtual HRESULT QueryPinInterface(REFIID iid, void** object);
  // The streaming thread's side.
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT DoBufferProcessingLoop() = 0;
  // A command waiting for the thread, without taking it.
  bool CheckRequest(TDSThreadCommand* command);
  TDSThreadCommand GetRequest();
  void Reply(HRESULT result);
  // Signalled while a command waits: the streaming thread waits on it with
  // its own events.
  HANDLE CommandEvent() const { return commandEvent_; }
  HRESULT GetDeliveryBuffer(IMediaSample** sample);

private:
  static DWORD WINAPI ThreadEntry(void* pin);
  DWORD ThreadProc();
  HRESULT TryConnection(IPin* receivePin, const AM_MEDIA_TYPE* type);
  HRESULT DecideAllocator(IMemInputPin* input);
  void ClearConnection();

  TDSBaseFilter* filter_;
  std::wstring name_;
  IPin* connected_ = nullptr;
  IMemInputPin* input_ = nullptr;
  IMemAllocator* allocator_ = nullptr;
  AM_MEDIA_TYPE mediaType_{};

  HANDLE thread_ = nullptr;
  CRITICAL_SECTION commandLock_;  // one caller at a time
  HANDLE commandEvent_;           // manual reset: a command waits
  HANDLE replyEvent_;             // auto reset: the thread replied
  TDSThreadCommand command_ = TDSThreadCommand::None;
  HRESULT reply_ = S_OK;
};

}  // namespace lv

#pragma GCC diagnostic pop
