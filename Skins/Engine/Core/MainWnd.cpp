#include "MainWnd.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "AdapterFactory.h"
#include "ControlTree.h"
#include "Controls.h"
#include "CreationHook.h"
#include "Forms.h"
#include "SkinBoundary.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "TextWin32.h"
#include "WindowHooks.h"

namespace lv {

namespace {

constexpr wchar_t kHandlerProperty[] = L"ACSBSC";

// Takes the property off window when it names handler (a newer handler
// bound to the same window keeps its own).
void ForgetProperty(HWND window, const TacMainWnd& handler) {
  if (window != nullptr && GetPropW(window, kHandlerProperty) == &handler) RemovePropW(window, kHandlerProperty);
}

// The hover, the glows and the skin removal as the skin manager keeps them.
THandlerServices ManagerServices() {
  THandlerServices services;
  services.HoveredWnd = [](const TsSkinManager& manager) { return static_cast<HWND>(manager.HoveredWnd()); };
  services.SetHoveredControl = [](TsSkinManager& manager, HWND window) { manager.SetHoveredControl(window); };
  services.CloseGlowWindow = [](int glowIndex) {
    if (GlowWindowHost().Close) GlowWindowHost().Close(glowIndex);
  };
  services.RemovingSkin = [](const TsSkinManager& manager) { return manager.RemovingSkin(); };
  return services;
}

}  // namespace

bool InitializingDialogControls = false;
bool FreeingAdapterItems = false;

THandlerServices& HandlerServices() {
  static THandlerServices services = ManagerServices();
  return services;
}

// The handler in the chain of a framework control's hooks.
class TacMainWnd::TControlBinding : public TWindowHook {
public:
  explicit TControlBinding(TacMainWnd& owner) : owner_(owner) {}
  using TWindowHook::CallPrevious;

protected:
  void HookProc(TMessage& message) override { owner_.Dispatch(message); }
  void ControlFreed() override {
    owner_.WindowGone();
    owner_.ControlGone();
  }

private:
  TacMainWnd& owner_;
};

// The chain of handlers on one bare window: one procedure of ours (the
// first handler puts it in GWL_WNDPROC) hands each message to the newest
// handler, each handler to the one below it, the oldest to the procedure that
// was there before. A handler leaves the list in any order; the procedure
// itself is taken out, and the old one written back, only while it is still
// the window's current procedure. When someone has put his own over it, it
// stays and passes everything through, so his procedure never calls into
// something that is gone. The chain lives in a window property (and in a
// table of ours) until the window's WM_NCDESTROY (or until our procedure is
// taken out).
LRESULT CALLBACK ChainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

struct TWindowChain {
  WNDPROC Previous = nullptr;
  std::vector<TacMainWnd::TWindowBinding*> Bindings;  // oldest first
  int Running = 0;
  bool Dead = false;
};

constexpr wchar_t kChainProperty[] = L"LvSkinHandlerChain";

// The chains by window as well: the procedure looks its chain up for every
// message, and a window property is read through the window manager (a round
// trip each time), so the property is read only when a handler binds.
std::mutex& ChainsLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<HWND, TWindowChain*>& Chains() {
  static std::unordered_map<HWND, TWindowChain*> chains;
  return chains;
}

TWindowChain* ChainOf(HWND window) {
  std::lock_guard<std::mutex> guard(ChainsLock());
  const auto found = Chains().find(window);
  return found != Chains().end() ? found->second : nullptr;
}

void RememberChain(HWND window, TWindowChain* chain) {
  std::lock_guard<std::mutex> guard(ChainsLock());
  Chains()[window] = chain;
}

void DropChain(HWND window) {
  RemovePropW(window, kChainProperty);
  std::lock_guard<std::mutex> guard(ChainsLock());
  Chains().erase(window);
}

// Takes our procedure out when nobody uses it and it is still the current one.
void ReleaseChain(HWND window, TWindowChain* chain) {
  if (chain->Running > 0 || !chain->Bindings.empty()) return;
  if (!chain->Dead) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != ChainProc) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->Previous));
  }
  DropChain(window);
  delete chain;
}

}  // namespace

class TacMainWnd::TWindowBinding {
public:
  explicit TWindowBinding(TacMainWnd& owner) : owner_(owner) {}
  ~TWindowBinding() { Detach(); }
  TWindowBinding(const TWindowBinding&) = delete;
  TWindowBinding& operator=(const TWindowBinding&) = delete;

  void Attach(HWND window) {
    Detach();
    if (window == nullptr || !IsWindow(window)) return;
    auto* chain = static_cast<TWindowChain*>(GetPropW(window, kChainProperty));
    if (chain == nullptr) {
      chain = new TWindowChain;
      chain->Previous = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChainProc)));
      SetPropW(window, kChainProperty, chain);
    }
    RememberChain(window, chain);
    chain->Bindings.push_back(this);
    window_ = window;
  }
  void Detach() {
    if (window_ == nullptr) return;
    HWND window = window_;
    window_ = nullptr;
    TWindowChain* chain = ChainOf(window);
    if (chain == nullptr) return;
    auto& list = chain->Bindings;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ReleaseChain(window, chain);
  }
  HWND Window() const { return window_; }

  // Hands message to the handler below this one, or to the old procedure.
  void CallPrevious(TMessage& message) {
    TWindowChain* chain = window_ != nullptr ? ChainOf(window_) : nullptr;
    if (chain == nullptr) return;
    const auto& list = chain->Bindings;
    auto self = std::find(list.begin(), list.end(), this);
    if (self != list.begin() && self != list.end()) {
      (*(self - 1))->owner_.Dispatch(message);
      return;
    }
    message.Result = CallWindowProcW(chain->Previous, window_, message.Msg, message.WParam, message.LParam);
  }

  TacMainWnd& owner_;

private:
  HWND window_ = nullptr;
};

LRESULT CALLBACK ChainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWindowChain* chain = ChainOf(window);
  if (chain == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
  ++chain->Running;
  TMessage message{msg, wParam, lParam, 0};
  try {
    if (msg == WM_NCDESTROY) {
      // The window is going: every handler lets go of it first.
      chain->Dead = true;
      const auto bindings = chain->Bindings;
      for (TacMainWnd::TWindowBinding* binding : bindings) {
        binding->owner_.WindowGone();
        binding->Detach();
      }
      message.Result = CallWindowProcW(chain->Previous, window, msg, wParam, lParam);
    } else if (chain->Bindings.empty()) {
      message.Result = CallWindowProcW(chain->Previous, window, msg, wParam, lParam);
    } else {
      chain->Bindings.back()->owner_.Dispatch(message);
    }
  } catch (...) {
    // Only the window's own failures come this far (each handler keeps the
    // skin's): reported where the message entered, as the framework does.
    if (Application != nullptr) Application->HandleException(nullptr);
  }
  --chain->Running;
  ReleaseChain(window, chain);
  return message.Result;
}

TacMainWnd::TacMainWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                       bool /*repaint*/)
    : Wnd(window),
      SkinManager(manager),
      controlBinding_(std::make_unique<TControlBinding>(*this)),
      windowBinding_(std::make_unique<TWindowBinding>(*this)) {
  if (TSetWindowTheme setTheme = SetWindowThemeProc(); setTheme != nullptr && section != "DIALOG" && window != nullptr)
    setTheme(window, L" ", L" ");
  if (skinData != nullptr) {
    SkinData = skinData;
    if (SkinManager == nullptr) SkinManager = skinData->GetSkinManager();
  } else {
    OwnsSkinData = true;
    SkinData = new TsCommonData(nullptr, true);
  }
  if (SkinData->SkinSection().empty()) SkinData->SetSkinSection(section);
  InDialog = InitializingDialogControls;
  Caption = GetWndText(window);
}

TacMainWnd::~TacMainWnd() {
  if (SkinData != nullptr && !Unhooked && SkinManager != nullptr) {
    const THandlerServices& services = HandlerServices();
    const bool removing = services.RemovingSkin && services.RemovingSkin(*SkinManager);
    if (!FreeingAdapterItems || removing) {
      controlBinding_->Detach();
      windowBinding_->Detach();
      ForgetProperty(Wnd, *this);
      RestoreOriginalColors();
      if (TSetWindowTheme setTheme = SetWindowThemeProc(); setTheme != nullptr && IsWindow(Wnd))
        setTheme(Wnd, nullptr, nullptr);
    }
    Unhooked = true;
  }
  // Whatever was decided above, no chain keeps a member that calls this
  // object, and no property names it once it is gone.
  controlBinding_->Detach();
  windowBinding_->Detach();
  ForgetProperty(Wnd, *this);
  if (OwnsSkinData) delete SkinData;
  SkinData = nullptr;
  SkinManager = nullptr;
}

void TacMainWnd::Bind(bool /*repaint*/) { AttachMessageHook(*this, Wnd); }

void TacMainWnd::MarkControlOpaque() {
  if (SkinData != nullptr && SkinData->HostControl != nullptr)
    SkinData->HostControl->SetControlStyle(SkinData->HostControl->ControlStyle() | csOpaque);
}

TControl* TacMainWnd::BindingControl() const { return SkinData != nullptr ? SkinData->HostControl : nullptr; }

bool TacMainWnd::BoundToControl() const { return controlBinding_->Control() != nullptr; }

bool TacMainWnd::Bound() const { return controlBinding_->Control() != nullptr || windowBinding_->Window() != nullptr; }

LRESULT TacMainWnd::CallOldProc(TMessage& message) {
  TMessage copy = message;
  copy.Result = 0;
  // Below this point the message is the control's: what it throws goes up
  // as it came, past this handler's boundary.
  if (controlBinding_->Control() != nullptr) {
    PassToWindow(this, [&] { controlBinding_->CallPrevious(copy); });
  } else if (windowBinding_->Window() != nullptr) {
    PassToWindow(this, [&] { windowBinding_->CallPrevious(copy); });
  } else {
    return 0;
  }
  message.LParam = copy.LParam;
  return copy.Result;
}

// The boundary of every handler: what the control below throws (the
// program's own handlers among it) goes on as it would without the skin; what
// the skin itself throws stays here, reported to nobody, and the control then
// answers the message unskinned when it has not had it yet.
void TacMainWnd::Dispatch(TMessage& message) {
  const LRESULT before = message.Result;
  RunBehindSkinBoundary(
      this, [&] { HandleMessage(message); },
      [&] {
        message.Result = before;
        message.Result = CallOldProc(message);
      });
}

// The glow is the skin's: its failure to close stays here, and it is not
// tried again.
void TacMainWnd::CloseGlow() {
  if (SkinData == nullptr || SkinData->GlowIndex <= -1) return;
  const int index = SkinData->GlowIndex;
  SkinData->GlowIndex = -1;
  try {
    if (HandlerServices().CloseGlowWindow) HandlerServices().CloseGlowWindow(index);
  } catch (...) {
  }
}

// The window (or its framework control) is going: its glow goes with it.
void TacMainWnd::WindowGone() {
  CloseGlow();
  ForgetProperty(Wnd, *this);
  Unhooked = true;
}

void TacMainWnd::HandleMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
      CloseGlow();
      // The message goes down the chain once; it is never sent to the
      // window again from here.
      message.Result = CallOldProc(message);
      if (message.Result == 0) {
        try {
          TacMainWnd* self = this;
          DetachMessageHook(Wnd, false, false, self);
        } catch (...) {
          // The window is going whatever happens.
        }
      }
      return;
    case WM_UPDATEUISTATE: return;
    case WM_PRINT: message.Result = SendMessageW(Wnd, WM_PAINT, message.WParam, message.LParam); return;
    case WM_SIZE:
      if (SkinData != nullptr) SkinData->BackgroundChanged = true;
      break;
    case WM_SETTEXT:
      message.Result = CallOldProc(message);
      Caption = GetWndText(Wnd);
      return;
    case WM_CONTEXTMENU:
      // Until the skinned menus are there the control's menu opens as the
      // system draws it.
      if (SkinData != nullptr && SkinData->HostControl != nullptr && SkinData->HostControl->PopupMenu() != nullptr &&
          SkinManager != nullptr && HandlerServices().HookPopupMenu)
        HandlerServices().HookPopupMenu(*SkinManager, *SkinData->HostControl);
      break;
    case WM_MOUSEMOVE:
      if (TsSkinManager* manager = TsSkinManager::Default(); manager != nullptr && IsWindowEnabled(Wnd)) {
        const THandlerServices& services = HandlerServices();
        if (services.SetHoveredControl && (!services.HoveredWnd || services.HoveredWnd(*manager) != Wnd))
          services.SetHoveredControl(*manager, Wnd);
      }
      break;
    default: break;
  }
  if (SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active() || message.Msg != SkinMessage() ||
      SkinMessage() == 0) {
    message.Result = CallOldProc(message);
    return;
  }
  HandleCommand(message);
}

void TacMainWnd::HandleCommand(TMessage& message) {
  const bool own = reinterpret_cast<const TsSkinManager*>(message.LParam) == SkinManager;  // compared, never read
  switch (HIWORD(message.WParam)) {
    case SkinCmdRefresh:
      if (own) {
        SkinData->UpdateSkinIndexes();
        SkinData->BackgroundChanged = true;
        PassToChildren(message);
      }
      break;
    case SkinCmdRemoveSkin:
      if (own) RestoreOriginalColors();
      break;
    case SkinCmdSetNewSkin:
      if (!own) break;
      SkinData->UpdateSkinIndexes();
      SkinData->BackgroundChanged = true;
      SkinData->PaintLocked = false;
      if (IsWindowVisible(Wnd)) SendMessageW(Wnd, WM_PAINT, 0, 0);
      return;
    case SkinCmdRepaintAfterUpdate:
      if (!SkinData->PaintLocked) break;
      SkinData->PaintLocked = false;
      SkinData->PaintLocked = SkinData->IsUpdating();
      if (!SkinData->PaintLocked)
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      return;
    case SkinCmdIsSkinned: message.Result = 1; return;
    case SkinCmdGetUpdating: message.Result = SkinData->PaintLocked ? 1 : 0; return;
    case SkinCmdSetSection:
      // The skin state reads the record only while its sender holds it.
      if (message.LParam != 0) SkinData->HandleSkinCommand(message);
      break;
    case SkinCmdGetComplexBackground:
      if (SkinData->HostControl == nullptr) break;
      SkinData->HandleSkinCommand(message);
      return;
    case SkinCmdGetColor:
      message.Result = CallOldProc(message);
      if (message.Result == 0) message.Result = LRESULT(std::uint32_t(SkinData->GetBackgroundColor(0, Wnd)));
      return;
    case SkinCmdPaintCache:
      if (const THandlerCachePainter& paint = HandlerCachePainter()) paint(SkinData, Wnd, false);
      break;
    case SkinCmdGetBackground:
      // Answered for this window: a see-through bare window (a dialog's
      // control) passes the question on to the window it lies on.
      if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam)) SkinData->FillBackgroundInfo(*query, 0, Wnd);
      return;
    case SkinCmdSetPrintDC: SkinData->HandleSkinCommand(message); break;
    case SkinCmdGetApplication: message.Result = reinterpret_cast<LRESULT>(Application); return;
    default: break;
  }
  message.Result = CallOldProc(message);
}

void TacMainWnd::PassToChildren(const TMessage& message) {
  if (auto* container = dynamic_cast<TWinControl*>(SkinData->HostControl))
    BroadcastToControls(*container, message);
  else
    BroadcastToChildWindows(Wnd, message);
}

void AttachMessageHook(TacMainWnd& handler, HWND window) {
  handler.TimerScrolling = false;
  handler.Wnd = window;
  SetPropW(window, kHandlerProperty, &handler);
  if (TControl* control = handler.BindingControl())
    handler.controlBinding_->Attach(control);
  else
    handler.windowBinding_->Attach(window);
}

bool UnbindHandler(TacMainWnd& handler, bool frameChange) {
  handler.controlBinding_->Detach();
  handler.windowBinding_->Detach();
  ForgetProperty(handler.Wnd, handler);
  handler.RestoreOriginalColors();
  if (handler.Wnd != nullptr && IsWindowVisible(handler.Wnd)) RedrawWindowFrame(handler.Wnd, frameChange);
  return true;
}

void DetachMessageHook(HWND /*window*/, bool free, bool frameChange, TacMainWnd*& handler) {
  if (handler == nullptr) return;
  if (!handler->Unhooked) handler->Unhooked = UnbindHandler(*handler, frameChange);
  if (free) {
    TacMainWnd* doomed = handler;
    handler = nullptr;
    delete doomed;
  }
}

TacMainWnd* GetMessageHook(HWND window) {
  if (window == nullptr) return nullptr;
  return static_cast<TacMainWnd*>(GetPropW(window, kHandlerProperty));
}

void RedrawWindowFrame(HWND window, bool frameChange) {
  if (frameChange)
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    SendMessageW(window, WM_NCPAINT, 1, 0);
}

}  // namespace lv
