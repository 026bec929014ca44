#include <control.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include "FilterGraph.h"

namespace lv {

namespace {

constexpr long kOaTrue = -1, kOaFalse = 0;

struct TRendererChoice {
  const CLSID* classId;
  const wchar_t* name;
};

// In order of preference.
const TRendererChoice kRenderers[] = {
    {&CLSID_VideoMixingRenderer, L"Video Mixing Renderer"},
    {&CLSID_VideoRenderer, L"Video Renderer"},
};

IPin* FirstPin(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  IPin* pin = nullptr;
  if (SUCCEEDED(filter->EnumPins(&pins)) && pins != nullptr) {
    pins->Next(1, &pin, nullptr);
    pins->Release();
  }
  return pin;
}

}  // namespace

TVideoWindow::TVideoWindow(TComponent* owner) : TCustomControl(owner) { SetColor(clBlack); }

TVideoWindow::~TVideoWindow() {
  Destroying();
  Detach();
  if (graph_ != nullptr) graph_->SetVideoWindow(nullptr);
}

void TVideoWindow::SetFilterGraph(TFilterGraph* graph) {
  if (graph == graph_) return;
  if (graph_ != nullptr) graph_->SetVideoWindow(nullptr);
  graph_ = graph;
  if (graph_ != nullptr) graph_->SetVideoWindow(this);
}

std::string TVideoWindow::ConnectPin(IGraphBuilder* graph, IPin* pin, HRESULT* result) {
  *result = VFW_E_NO_ACCEPTABLE_TYPES;
  for (const TRendererChoice& choice : kRenderers) {
    IBaseFilter* renderer = nullptr;
    HRESULT hr = CoCreateInstance(*choice.classId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&renderer));
    if (FAILED(hr)) {
      *result = hr;
      continue;
    }
    hr = graph->AddFilter(renderer, choice.name);
    if (SUCCEEDED(hr)) {
      IPin* input = FirstPin(renderer);
      hr = input != nullptr ? graph->ConnectDirect(pin, input, nullptr) : E_FAIL;
      if (input != nullptr) input->Release();
      if (SUCCEEDED(hr)) {
        renderer_ = renderer;  // keeps the reference
        std::string name;
        for (const wchar_t* c = choice.name; *c != 0; ++c) name += static_cast<char>(*c);
        return name;
      }
      graph->RemoveFilter(renderer);
    }
    renderer->Release();
    *result = hr;
  }
  return std::string();
}

void TVideoWindow::Attach() {
  if (renderer_ == nullptr || window_ != nullptr) return;
  if (FAILED(renderer_->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window_)))) {
    window_ = nullptr;
    return;
  }
  const OAHWND handle = reinterpret_cast<OAHWND>(Handle());
  window_->put_Owner(handle);
  window_->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  window_->put_MessageDrain(handle);
  Resize();
  window_->put_Visible(kOaTrue);
}

void TVideoWindow::Detach() {
  if (window_ != nullptr) {
    window_->put_Visible(kOaFalse);
    window_->put_Owner(0);
    window_->Release();
    window_ = nullptr;
  }
  if (renderer_ != nullptr) renderer_->Release();
  renderer_ = nullptr;
}

void TVideoWindow::Resize() {
  TCustomControl::Resize();
  if (window_ != nullptr) window_->SetWindowPosition(0, 0, Width(), Height());
}

void TVideoWindow::Paint() {
  RECT rect{0, 0, Width(), Height()};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(Canvas().Handle(), &rect, brush);
  DeleteObject(brush);
}

}  // namespace lv
