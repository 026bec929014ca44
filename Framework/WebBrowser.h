// A web page inside a window: hosts the system's web browser control
// (CLSID_WebBrowser) in place, with a small OLE container of our own: a
// client site, an in-place site and frame that answer with this control's
// window, and a sink for the browser's events (DWebBrowserEvents2).
//
// The browser is made with the control's window and closed with it. When the
// system has no HTML engine, or the browser cannot be made, the control stays
// an empty area of its colour: Navigate does nothing, Document() is empty and
// OnDocumentComplete never fires.
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>
#include <wrl/client.h>

#include <functional>
#include <string>

#include "Controls.h"

namespace lv {

class TWebBrowser : public TWinControl {
public:
  explicit TWebBrowser(TComponent* owner);
  ~TWebBrowser() override;
  LV_CLASS(TWebBrowser, TWinControl)

  // Shows the page at url; asked before the window exists, once it does.
  void Navigate(const std::wstring& url);
  // The address last asked for.
  const std::wstring& Url() const { return url_; }
  // The hosted browser, or nullptr when there is none (no engine, or no window yet).
  IWebBrowser2* Browser() const { return browser_.Get(); }
  // The HTML document loaded, or empty.
  Microsoft::WRL::ComPtr<IHTMLDocument2> Document() const;

  // A document has loaded: the page's (or a frame's) browser object and its address.
  std::function<void(TObject* sender, IDispatch* browser, const std::wstring& url)> OnDocumentComplete;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Resize() override;
  // Whether the system has an HTML engine for the browser to show pages
  // with. Asked before the browser is made; a browser without an engine
  // shows nothing and, under Wine, would offer to install one.
  virtual bool EngineAvailable();

private:
  template <class... Interfaces>
  class ComObject;
  class Site;
  class Events;

  void OpenBrowser();
  void CloseBrowser();
  void NavigateBrowser();
  RECT BrowserRect();
  void DocumentComplete(IDispatch* browser, const std::wstring& url);

  std::wstring url_;
  bool oleInitialized_ = false;
  Site* site_ = nullptr;
  Events* events_ = nullptr;
  Microsoft::WRL::ComPtr<IOleObject> object_;
  Microsoft::WRL::ComPtr<IWebBrowser2> browser_;
  Microsoft::WRL::ComPtr<IConnectionPoint> eventSource_;
  DWORD eventCookie_ = 0;
};

}  // namespace lv
