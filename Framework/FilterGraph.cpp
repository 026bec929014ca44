/*
 * Wraps a DirectShow filter graph as a component. SetActive(true) creates the graph and its media
 * control, then adds the DirectShow filter of each registered IFilter, telling the component
 * before and after. SetActive(false) undoes this in reverse: it stops playback, detaches the video
 * window, removes every filter and releases the interfaces. Play, Pause, Stop and the position
 * calls go through interfaces that are null while inactive, so they do nothing then. RenderPin
 * picks a renderer by the pin's first media type and records in RenderersUsed each renderer that
 * took a pin.
 */
#include "FilterGraph.h"

#include <control.h>
#include <errors.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <cstdio>

#include "TextWin32.h"

namespace lv {

namespace {

// DirectShow reference time counts 100-nanosecond units, so 10000 of them make a millisecond:
// 25,000,000 units read as 2500 ms.
constexpr int64_t kUnitsPerMs = 10000;

// Builds the exception text from the system's description of the code, with trailing line breaks
// and spaces trimmed, then the code in hexadecimal. When no description is found the text is only
// the suffix, which starts with a space.
std::string ErrorText(HRESULT code) {
  WCHAR text[MAX_ERROR_TEXT_LEN] = {};
  std::string result;
  if (AMGetErrorTextW(code, text, MAX_ERROR_TEXT_LEN) > 0) result = WideToUtf8(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, " ($%lx).", static_cast<unsigned long>(code));
  return result + suffix;
}

// The major type of the first media type a pin offers.
GUID MajorTypeOf(IPin* pin) {
  // Only the first media type counts. A pin that offers none, or whose enumerator fails, gives
  // GUID_NULL, which RenderPin passes to the graph's generic Render.
  GUID major = GUID_NULL;
  IEnumMediaTypes* types = nullptr;
  if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr) return major;
  AM_MEDIA_TYPE* type = nullptr;
  if (types->Next(1, &type, nullptr) == S_OK && type != nullptr) {
    major = type->majortype;
    // The enumerator hands the caller the format block, the unknown pointer and the struct itself,
    // so all three are freed here.
    if (type->cbFormat != 0) CoTaskMemFree(type->pbFormat);
    if (type->pUnk != nullptr) type->pUnk->Release();
    CoTaskMemFree(type);
  }
  types->Release();
  return major;
}

}  // namespace

EDirectShowError::EDirectShowError(HRESULT code) : std::runtime_error(ErrorText(code)), code_(code) {}

TFilterGraph::TFilterGraph(TComponent* owner) : TComponent(owner) {}

// Deactivates after Destroying, so every filter is removed and the COM interfaces are released
// before the component's members go away.
TFilterGraph::~TFilterGraph() {
  Destroying();
  SetActive(false);
}

// A filter registered twice is kept once, so activation adds it to the graph only once. Neither
// call touches a graph that is already active.
void TFilterGraph::InsertFilter(IFilter* filter) {
  if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void TFilterGraph::RemoveFilter(IFilter* filter) { filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end()); }

void TFilterGraph::SetActive(bool value) {
  // A repeated call with the current state does nothing.
  if (value == Active()) return;
  if (value) {
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph_));
    if (FAILED(hr)) throw EDirectShowError(hr);
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    // Cleared on each activation, so RenderersUsed lists only the renderers since the latest one.
    renderersUsed_.clear();
    try {
      // Each component hears foAdding before its filter is fetched. A component whose GetFilter
      // returns null is skipped and gets no foAdded.
      for (IFilter* filter : filters_) {
        filter->NotifyFilter(TFilterOperation::foAdding);
        IBaseFilter* added = filter->GetFilter();
        if (added == nullptr) continue;
        hr = graph_->AddFilter(added, filter->GetName().c_str());
        if (FAILED(hr)) throw EDirectShowError(hr);
        filter->NotifyFilter(TFilterOperation::foAdded);
      }
    } catch (...) {
      SetActive(false);
      throw;
    }
    // The video window attaches only after every filter is in the graph.
    if (videoWindow_ != nullptr) videoWindow_->Attach();
    return;
  }
  // Teardown order: stop, detach the video window, remove each component's filter between its
  // notifications, then clear whatever the graph still holds, such as renderers added by
  // RenderPin, and only then release the interfaces.
  if (control_ != nullptr) control_->Stop();
  if (videoWindow_ != nullptr) videoWindow_->Detach();
  for (IFilter* filter : filters_) {
    filter->NotifyFilter(TFilterOperation::foRemoving);
    if (IBaseFilter* added = filter->GetFilter()) graph_->RemoveFilter(added);
    filter->NotifyFilter(TFilterOperation::foRemoved);
  }
  ClearGraph();
  if (control_ != nullptr) control_->Release();
  control_ = nullptr;
  graph_->Release();
  graph_ = nullptr;
}

// Each round takes a fresh enumerator and removes the first filter it yields, so no enumerator is
// used after the list has changed. The loop ends when the graph is empty or enumeration fails.
void TFilterGraph::ClearGraph() {
  if (graph_ == nullptr) return;
  if (control_ != nullptr) control_->Stop();
  for (;;) {
    IEnumFilters* list = nullptr;
    if (FAILED(graph_->EnumFilters(&list)) || list == nullptr) return;
    IBaseFilter* filter = nullptr;
    const bool found = list->Next(1, &filter, nullptr) == S_OK && filter != nullptr;
    list->Release();
    if (!found) return;
    graph_->RemoveFilter(filter);
    filter->Release();
  }
}

void TFilterGraph::Play() {
  if (control_ != nullptr) control_->Run();
}

void TFilterGraph::Pause() {
  if (control_ != nullptr) control_->Pause();
}

void TFilterGraph::Stop() {
  if (control_ != nullptr) control_->Stop();
}

// Waits at most 100 ms for the state, and the result of GetState is not checked. Any value other
// than running or paused, including the initial stopped value, reads as stopped.
TGraphState TFilterGraph::State() const {
  if (control_ == nullptr) return TGraphState::gsUninitialized;
  OAFilterState state = State_Stopped;
  control_->GetState(100, &state);
  switch (state) {
    case State_Running: return TGraphState::gsPlaying;
    case State_Paused: return TGraphState::gsPaused;
    default: return TGraphState::gsStopped;
  }
}

// Returns a new reference that the caller must release. It is null while inactive or when the
// graph does not offer seeking.
IMediaSeeking* TFilterGraph::Seeking() const {
  IMediaSeeking* seeking = nullptr;
  if (graph_ != nullptr) graph_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
  return seeking;
}

int64_t TFilterGraph::PositionMs() const {
  LONGLONG position = 0;
  if (IMediaSeeking* seeking = Seeking()) {
    seeking->GetCurrentPosition(&position);
    seeking->Release();
  }
  // Integer division truncates, so 25,009,999 units give 2500 ms. A failed read leaves the
  // position at 0.
  return position / kUnitsPerMs;
}

int64_t TFilterGraph::DurationMs() const {
  LONGLONG duration = 0;
  if (IMediaSeeking* seeking = Seeking()) {
    // A duration that cannot be read counts as 0.
    if (FAILED(seeking->GetDuration(&duration))) duration = 0;
    seeking->Release();
  }
  return duration / kUnitsPerMs;
}

void TFilterGraph::SetPositionMs(int64_t position) {
  if (IMediaSeeking* seeking = Seeking()) {
    LONGLONG current = position * kUnitsPerMs;
    // Moves only the current position and leaves the stop position as it was. For example, 1500 ms
    // becomes 15,000,000 units.
    seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    seeking->Release();
  }
}

// Joins names with "+", so a video pin and then an audio pin give "Video Mixing
// Renderer+DirectSound Renderer".
void TFilterGraph::NoteRenderer(const std::string& name) {
  if (!renderersUsed_.empty()) renderersUsed_ += "+";
  renderersUsed_ += name;
}

void TFilterGraph::RenderPin(IPin* pin) {
  if (graph_ == nullptr || pin == nullptr) return;
  const GUID major = MajorTypeOf(pin);
  // A video pin goes to the video window's renderers only when a window is set. Without one it
  // falls through to the generic Render below.
  if (major == MEDIATYPE_Video && videoWindow_ != nullptr) {
    HRESULT hr = E_FAIL;
    const std::string name = videoWindow_->ConnectPin(graph_, pin, &hr);
    // An empty name means no renderer took the pin, and hr then holds the last failure reported by
    // the window.
    if (name.empty()) throw EDirectShowError(hr);
    NoteRenderer(name);
    return;
  }
  if (major == MEDIATYPE_Audio) {
    // Adds a fresh DirectSound renderer and connects the pin directly to the renderer's first pin.
    // If creating, adding or connecting fails, the pin stays unconnected and nothing is thrown. A
    // renderer that was added but not connected is taken out again.
    IBaseFilter* renderer = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&renderer)))) {
      if (SUCCEEDED(graph_->AddFilter(renderer, L"Audio Renderer"))) {
        IEnumPins* pins = nullptr;
        IPin* input = nullptr;
        if (SUCCEEDED(renderer->EnumPins(&pins))) {
          pins->Next(1, &input, nullptr);
          pins->Release();
        }
        const bool connected = input != nullptr && SUCCEEDED(graph_->ConnectDirect(pin, input, nullptr));
        if (input != nullptr) input->Release();
        if (connected)
          NoteRenderer("DirectSound Renderer");
        else
          graph_->RemoveFilter(renderer);
      }
      // Once added, the graph holds its own reference, so ours is released in every case.
      renderer->Release();
    }
    return;  // no sound device: the pictures play alone
  }
  // Any other media type, or video without a window, is left to the graph, which picks and
  // connects the filters it needs.
  const HRESULT hr = graph_->Render(pin);
  if (FAILED(hr)) throw EDirectShowError(hr);
}

}  // namespace lv
