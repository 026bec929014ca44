/*
 * Hosts an OLE web browser object inside the control's window. Opening the window creates the
 * browser and makes Site its client site. It connects Events to the browser's event source,
 * activates the browser in place over the client rect and loads the stored URL. Closing the window
 * or destroying the control unhooks the events and closes and detaches the browser. Site and
 * Events are reference-counted, live from construction and keep a back pointer that the destructor
 * clears with Forget, so a call arriving after the control is gone sees no owner.
 */
#include "WebBrowser.h"

#include <exdispid.h>
#include <ocidl.h>
#include <oleidl.h>

#include "Forms.h"

namespace lv {

using Microsoft::WRL::ComPtr;

namespace {

// The HTML document class: the engine the browser shows pages with.
constexpr CLSID kHtmlDocumentClass = {0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};

// Unwraps one level of VT_VARIANT by reference, then accepts a BSTR held directly or by reference;
// the length comes from SysStringLen, so embedded nulls are kept, and any other type gives an
// empty string.
std::wstring VariantText(const VARIANT& value) {
  const VARIANT* text = &value;
  if (value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal != nullptr) text = value.pvarVal;
  if (text->vt == VT_BSTR && text->bstrVal != nullptr) return {text->bstrVal, SysStringLen(text->bstrVal)};
  if (text->vt == (VT_BSTR | VT_BYREF) && text->pbstrVal != nullptr && *text->pbstrVal != nullptr)
    return {*text->pbstrVal, SysStringLen(*text->pbstrVal)};
  return {};
}

// Returns a borrowed pointer with no AddRef, valid only for the duration of the event call.
IDispatch* VariantDispatch(const VARIANT& value) {
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  if (value.vt == (VT_DISPATCH | VT_BYREF) && value.ppdispVal != nullptr) return *value.ppdispVal;
  return nullptr;
}

}  // namespace

// The objects the browser holds on to. Each lives as long as the browser
// holds it; the control lets go of it (owner_ = nullptr) when it goes first.
// Release deletes the object as its own class (COM interfaces have no
// virtual destructor).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class... Interfaces>
class TWebBrowser::ComObject : public Interfaces... {
public:
  // owner_ is not owned: the control owns these objects, not the other way round.
  explicit ComObject(TWebBrowser* owner) : owner_(owner) {}
  virtual ~ComObject() = default;
  void Forget() { owner_ = nullptr; }

  // Interlocked counting keeps AddRef and Release consistent whichever thread the browser calls
  // them on.
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

protected:
  // The caller's static_cast picks the base subobject, whose address differs per interface under
  // multiple inheritance; COM requires the returned pointer to carry a reference.
  template <class Interface>
  HRESULT Answer(Interface* object, void** result) {
    *result = object;
    AddRef();
    return S_OK;
  }
  static HRESULT NoInterface(void** result) {
    *result = nullptr;
    return E_NOINTERFACE;
  }

  TWebBrowser* owner_;

private:
  // Starts at 1 for the creator's reference, which the control's destructor releases.
  LONG refs_ = 1;
};

// Client site, in-place site and in-place frame in one: the browser's window
// lives in the control's window; it gets no menus, tool space or status bar.
class TWebBrowser::Site final : public ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame> {
public:
  using ComObject::ComObject;

  // IUnknown is always answered through the IOleClientSite base, so identity comparisons on this
  // object agree; each base interface is answered through the class that derives from it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
      return Answer(static_cast<IOleClientSite*>(this), object);
    if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
      return Answer(static_cast<IOleInPlaceSite*>(this), object);
    if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
      return Answer(static_cast<IOleInPlaceFrame*>(this), object);
    return NoInterface(object);
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  // Out pointers are nulled on failure so the caller never reads garbage.
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  // No container: the site does not expose other embedded objects.
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, for the site and the frame
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = Window();
    // E_FAIL before the handle exists or after the control is forgotten.
    return *window != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return owner_ != nullptr ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  // The frame is this same object; there is no separate document window; position and clip are
  // both the control's whole client rect; no accelerators are shared.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || frameInfo == nullptr)
      return E_POINTER;
    *frame = this;
    // The returned frame pointer belongs to the caller, so it needs its own reference.
    AddRef();
    *document = nullptr;
    *position = owner_ != nullptr ? owner_->BrowserRect() : RECT{};
    *clip = *position;
    frameInfo->fMDIApp = FALSE;
    // The frame window reported is the top-level window that holds the control.
    frameInfo->hwndFrame = Window() != nullptr ? GetAncestor(Window(), GA_ROOT) : nullptr;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  // Refusing border space keeps the browser from adding tool bars around itself.
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
  // S_FALSE: the frame translates no keystrokes, so the browser handles them itself.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
  // nullptr when forgotten or when the control has no window handle yet.
  HWND Window() const {
    return owner_ != nullptr && owner_->HandleAllocated() ? owner_->Handle() : nullptr;
  }
};

// The sink of the browser's events; only DocumentComplete is passed on.
class TWebBrowser::Events final : public ComObject<IDispatch> {
public:
  using ComObject::ComObject;

  // The connection point asks for the event interface by its own IID, so it is answered with the
  // IDispatch base.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2))
      return Answer(static_cast<IDispatch*>(this), object);
    return NoInterface(object);
  }

  // No type information: the browser invokes by DISPID directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Every other event, and any event after Forget, is acknowledged and ignored.
    if (owner_ == nullptr || member != DISPID_DOCUMENTCOMPLETE) return S_OK;
    // The arguments come last first: (pDisp, URL).
    if (params == nullptr || params->cArgs < 2 || params->rgvarg == nullptr) return E_INVALIDARG;
    // No exception crosses into the browser: the application reports it.
    try {
      // rgvarg[1] is the frame's dispatch pointer, rgvarg[0] the URL.
      owner_->DocumentComplete(VariantDispatch(params->rgvarg[1]), VariantText(params->rgvarg[0]));
    } catch (...) {
      if (Application != nullptr) Application->HandleException(owner_);
    }
    return S_OK;
  }
};

#pragma GCC diagnostic pop

// site_ and events_ each start with the one reference the destructor releases.
TWebBrowser::TWebBrowser(TComponent* owner)
    : TWinControl(owner), site_(new Site(this)), events_(new Events(this)) {
  // Empty, the control shows as part of what it lies on.
  SetParentColor(true);
}

TWebBrowser::~TWebBrowser() {
  // Setting the destroying state first stops OpenBrowser from reopening during teardown; Forget
  // comes before Release because the browser may still hold its own references.
  Destroying();
  CloseBrowser();
  site_->Forget();
  site_->Release();
  events_->Forget();
  events_->Release();
  // Pairs the OleInitialize that succeeded in OpenBrowser.
  if (oleInitialized_) OleUninitialize();
}

void TWebBrowser::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // Keeps the control's own painting off the browser's child window.
  params.Style |= WS_CLIPCHILDREN;
}

void TWebBrowser::CreateWnd() {
  TWinControl::CreateWnd();
  // The browser needs this window handle as its parent for in-place activation.
  OpenBrowser();
}

void TWebBrowser::DestroyWnd() {
  // The browser is closed while its parent window still exists.
  CloseBrowser();
  TWinControl::DestroyWnd();
}

void TWebBrowser::Resize() {
  TWinControl::Resize();
  ComPtr<IOleInPlaceObject> inPlace;
  // Fits the in-place object to the new client rect; does nothing before the browser is open.
  if (object_ && SUCCEEDED(object_.As(&inPlace))) {
    const RECT rect = BrowserRect();
    inPlace->SetObjectRects(&rect, &rect);
  }
}

bool TWebBrowser::EngineAvailable() {
  // The engine's class object, not a document: making a document is what
  // starts an engine (or an offer to install one).
  ComPtr<IClassFactory> factory;
  // Asking for the class factory only checks that the engine is registered, without creating a
  // document.
  return SUCCEEDED(CoGetClassObject(kHtmlDocumentClass, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)));
}

RECT TWebBrowser::BrowserRect() {
  RECT rect{};
  // An empty rect before the handle exists.
  if (HandleAllocated()) GetClientRect(Handle(), &rect);
  return rect;
}

void TWebBrowser::OpenBrowser() {
  // Nothing to do when the browser is already open or the control is being destroyed.
  if (object_ || (ComponentState() & csDestroying) != 0) return;
  if (!oleInitialized_) {
    if (FAILED(OleInitialize(nullptr))) return;  // a thread of another apartment kind hosts no browser
    oleInitialized_ = true;
  }
  if (!EngineAvailable()) return;
  ComPtr<IOleObject> object;
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)))) return;
  ComPtr<IWebBrowser2> browser;
  // The client site must be set before in-place activation, which asks the site for its window and
  // frame.
  if (FAILED(object.As(&browser)) || FAILED(object->SetClientSite(site_))) return;
  // Stored before activation so that CloseBrowser can tear the object down if activation fails.
  object_ = object;
  browser_ = browser;
  ComPtr<IConnectionPointContainer> sources;
  // Events are optional: a failed Advise empties eventSource_ so CloseBrowser does not Unadvise a
  // cookie it never got.
  if (SUCCEEDED(object.As(&sources)) &&
      SUCCEEDED(sources->FindConnectionPoint(DIID_DWebBrowserEvents2, &eventSource_)) &&
      FAILED(eventSource_->Advise(events_, &eventCookie_)))
    eventSource_.Reset();
  RECT rect = BrowserRect();
  if (FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, Handle(), &rect))) {
    CloseBrowser();
    return;
  }
  // Loads a URL that Navigate stored before the browser existed.
  NavigateBrowser();
}

void TWebBrowser::CloseBrowser() {
  // Events are cut first, so none reach the control during teardown.
  if (eventSource_) {
    eventSource_->Unadvise(eventCookie_);
    eventSource_.Reset();
    eventCookie_ = 0;
  }
  if (object_) {
    ComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(object_.As(&inPlace))) inPlace->InPlaceDeactivate();
    object_->Close(OLECLOSE_NOSAVE);
    // Detaching the site lets the browser drop its references to Site.
    object_->SetClientSite(nullptr);
  }
  browser_.Reset();
  object_.Reset();
}

void TWebBrowser::Navigate(const std::wstring& url) {
  // The URL is kept even with no browser open yet, and is loaded when one opens.
  url_ = url;
  NavigateBrowser();
}

void TWebBrowser::NavigateBrowser() {
  if (!browser_ || url_.empty()) return;
  // The BSTR carries the string's exact length, embedded nulls included.
  BSTR address = SysAllocStringLen(url_.data(), static_cast<UINT>(url_.size()));
  if (address == nullptr) return;
  // VT_EMPTY stands for each optional argument left out.
  VARIANT none;
  VariantInit(&none);
  browser_->Navigate(address, &none, &none, &none, &none);
  SysFreeString(address);
}

// An empty pointer when there is no browser, no document yet, or a document without the HTML
// document interface.
ComPtr<IHTMLDocument2> TWebBrowser::Document() const {
  ComPtr<IHTMLDocument2> document;
  ComPtr<IDispatch> loaded;
  if (browser_ && SUCCEEDED(browser_->get_Document(&loaded)) && loaded) loaded.As(&document);
  return document;
}

void TWebBrowser::DocumentComplete(IDispatch* browser, const std::wstring& url) {
  // browser is the frame whose document finished; it need not be the top-level browser.
  if (OnDocumentComplete) OnDocumentComplete(this, browser, url);
}

}  // namespace lv
