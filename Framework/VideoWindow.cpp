/*
 * A control that hosts the window of a DirectShow video renderer. ConnectPin tries the renderers
 * of kRenderers in order, adding each to a filter graph and connecting a given output pin straight
 * to its first pin; the first that connects is kept in renderer_. Attach then takes its
 * IVideoWindow, makes this control the window's owner and message drain and sizes it to the
 * control, Resize keeps it sized, and Detach hides, disowns and releases both interfaces.
 * SetFilterGraph links a TFilterGraph to this control in both directions and asks to be told when
 * it is freed.
 */
#include <control.h>
#include <d3d9.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include "FilterGraph.h"

namespace lv {

namespace {

// IVideoWindow takes OLE Automation booleans, where true is -1.
constexpr long kOaTrue = -1, kOaFalse = 0;

// The video mixing renderer presents its pictures with Direct3D into a child
// window. Where that shows nothing (a display without 3D, or one where 3D
// cannot draw into child windows) the renderer connects and stays black: a
// device on a child window is made to present a colour, which is then read
// back from the screen.
bool Direct3DChildPresentationWorks() {
  // The static local runs the probe on the first call only and caches the answer for the process.
  // A 32x32 popup with a 32x32 child is made, a windowed device on the child is cleared to pure
  // green and presented, and the screen pixel at the child's middle must read green above 200 with
  // red and blue below 60. A missing library, entry point or device gives false.
  static const bool works = [] {
    HMODULE library = LoadLibraryW(L"d3d9.dll");
    if (library == nullptr) return false;
    using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
    // The function pointer from GetProcAddress is cast through void* to the typed pointer.
    auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
    bool shown = false;
    if (IDirect3D9* d3d = create != nullptr ? create(D3D_SDK_VERSION) : nullptr) {
      HWND parent = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                    32, 32, nullptr, nullptr, nullptr, nullptr);
      HWND child = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 32, 32, parent, nullptr, nullptr, nullptr);
      D3DPRESENT_PARAMETERS parameters{};
      parameters.Windowed = TRUE;
      parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
      parameters.BackBufferFormat = D3DFMT_UNKNOWN;
      parameters.hDeviceWindow = child;
      IDirect3DDevice9* device = nullptr;
      if (SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, child, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, &device))) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        GdiFlush();
        // Gives the presented frame time to reach the screen before it is read back.
        Sleep(50);
        HDC screen = GetDC(nullptr);
        // The middle of the child's client area, converted to screen coordinates for the screen
        // device context.
        POINT middle{16, 16};
        ClientToScreen(child, &middle);
        const COLORREF seen = GetPixel(screen, middle.x, middle.y);
        ReleaseDC(nullptr, screen);
        shown = GetGValue(seen) > 200 && GetRValue(seen) < 60 && GetBValue(seen) < 60;
        device->Release();
      }
      d3d->Release();
      DestroyWindow(parent);
    }
    // The library is freed only after the device and the Direct3D object are released.
    FreeLibrary(library);
    return shown;
  }();
  return works;
}

// The start test of a renderer that is always tried.
bool Always() { return true; }

// A candidate renderer: its class, the filter name used in the graph and returned by ConnectPin,
// and a test that decides whether it is tried.
struct TRendererChoice {
  const CLSID* classId;
  const wchar_t* name;
  bool (*canStart)();
};

// In order of preference.
const TRendererChoice kRenderers[] = {
    {&CLSID_VideoMixingRenderer, L"Video Mixing Renderer", Direct3DChildPresentationWorks},
    {&CLSID_VideoRenderer, L"Video Renderer", Always},
};

// Returns the first pin the filter enumerates with its reference for the caller to release, or
// nullptr when there is none or enumeration fails.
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

// Releases the renderer and its window interfaces before unlinking from the graph.
TVideoWindow::~TVideoWindow() {
  Destroying();
  Detach();
  SetFilterGraph(nullptr);
}

// The old graph is unlinked in both directions before the new one is linked, so a graph never
// keeps pointing at this control after a switch.
void TVideoWindow::SetFilterGraph(TFilterGraph* graph) {
  if (graph == graph_) return;
  if (graph_ != nullptr) {
    graph_->SetVideoWindow(nullptr);
    graph_->RemoveFreeNotification(this);
  }
  graph_ = graph;
  if (graph_ != nullptr) {
    graph_->SetVideoWindow(this);
    graph_->FreeNotification(this);
  }
}

// A graph being freed still lets go of our renderer as it goes inactive.
void TVideoWindow::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Clears the pointer only, without calling back into a graph that is going away.
  if (operation == TOperation::opRemove && component == graph_) graph_ = nullptr;
}

// Returns the name of the renderer that connected, or an empty string. *result starts as "no
// acceptable types" for when no renderer may start; each failed attempt overwrites it, so on
// failure it holds the last attempt's error.
std::string TVideoWindow::ConnectPin(IGraphBuilder* graph, IPin* pin, HRESULT* result) {
  *result = VFW_E_NO_ACCEPTABLE_TYPES;
  for (const TRendererChoice& choice : kRenderers) {
    if (!choice.canStart()) continue;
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
      // ConnectDirect with no media type joins the pins without inserting other filters.
      hr = input != nullptr ? graph->ConnectDirect(pin, input, nullptr) : E_FAIL;
      if (input != nullptr) input->Release();
      if (SUCCEEDED(hr)) {
        renderer_ = renderer;  // keeps the reference
        std::string name;
        // Widens nothing: each wide character is narrowed to char, which is exact for the
        // plain-ASCII names of kRenderers.
        for (const wchar_t* c = choice.name; *c != 0; ++c) name += static_cast<char>(*c);
        return name;
      }
      // The renderer that failed to connect is removed from the graph before it is released.
      graph->RemoveFilter(renderer);
    }
    renderer->Release();
    *result = hr;
  }
  return std::string();
}

void TVideoWindow::Attach() {
  // Needs a connected renderer and does nothing when already attached, so calling it twice is
  // harmless.
  if (renderer_ == nullptr || window_ != nullptr) return;
  if (FAILED(renderer_->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window_)))) {
    window_ = nullptr;
    return;
  }
  // The video window becomes a child of this control, and the messages it receives are forwarded
  // to this control.
  const OAHWND handle = reinterpret_cast<OAHWND>(Handle());
  window_->put_Owner(handle);
  window_->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  window_->put_MessageDrain(handle);
  // Sized before it is shown, so it appears at the control's size.
  Resize();
  window_->put_Visible(kOaTrue);
}

void TVideoWindow::Detach() {
  if (window_ != nullptr) {
    // Hidden and disowned before release, so the video window does not stay on screen as this
    // control's child.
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
  // Covers the whole client area, starting at its top-left corner.
  if (window_ != nullptr) window_->SetWindowPosition(0, 0, Width(), Height());
}

// Fills the client area with black, independent of the Color property.
void TVideoWindow::Paint() {
  RECT rect{0, 0, Width(), Height()};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(Canvas().Handle(), &rect, brush);
  DeleteObject(brush);
}

}  // namespace lv
