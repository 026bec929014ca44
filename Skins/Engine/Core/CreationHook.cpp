#include "CreationHook.h"

#include <algorithm>
#include <cctype>

#include "AdapterFactory.h"
#include "ControlTree.h"
#include "Forms.h"
#include "MainWnd.h"
#include "SkinForms.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "TextWin32.h"

namespace lv {

namespace {

HHOOK g_hook = nullptr;
const TsSkinManager* g_hookOwner = nullptr;  // the manager that installed the hook

constexpr char kUtilityWindowClass[] = "TPUtilWindow";
constexpr char kMessageFormClass[] = "TMessageForm";
constexpr char kDialogClass[] = "#32770";

// The class atoms of the system's popup-menu, desktop and dialog windows.
constexpr std::uintptr_t kMenuAtom = 0x8000, kDesktopAtom = 0x8001, kDialogAtom = 0x8002;
// The tag the engine gives its own auxiliary windows.
constexpr std::int64_t kAuxiliaryTag = -98;

bool ApplicationGoing() {
  return Application == nullptr || (Application->ComponentState() & csDestroying) != 0;
}

void ClearSlot(TacProvider* provider) {
  auto& list = ProviderList();
  if (auto slot = std::find(list.begin(), list.end(), provider); slot != list.end()) *slot = nullptr;
}

bool AttachDialog(HWND window) {
  TsSkinManager* manager = TsSkinManager::Default();
  if (GetWndClassName(window) != kDialogClass || GetParent(window) != nullptr ||
      (manager->SkinningRules() & srStdDialogs) == 0)
    return false;
  // A program that registered no dialog skinning leaves dialogs as they are.
  if (!SkinAttachFactories().DialogHandler) return false;
  if (CountVisibleDialogs() > 1 && !HasChildOfClass(window, "toolbarwindow32")) return false;
  auto* provider = new TacProvider(nullptr);
  ProviderList().push_back(provider);
  if (!provider->AttachToDialog(window)) delete provider;
  return true;
}

bool AttachForm(TCustomForm& form, const std::string& className) {
  if ((form.Tag() & kAuxiliaryTag) == kAuxiliaryTag) return false;
  if (IsNeverSkinnedClass(className)) return false;
  const unsigned rule = className == kMessageFormClass ? srStdDialogs : srStdForms;
  if ((TsSkinManager::Default()->SkinningRules() & rule) == 0) return false;
  if (!SkinAttachFactories().FormProvider) return false;
  auto* provider = new TacProvider(&form);
  ProviderList().push_back(provider);
  try {
    provider->AttachToForm(form);
  } catch (...) {
    // No provider was made: the attachment goes, or every activation of the
    // form would add another one.
    auto& list = ProviderList();
    list.erase(std::remove(list.begin(), list.end(), provider), list.end());
    delete provider;
    throw;
  }
  // An MDI form's children are child windows, which the hook passes by:
  // they are attached with their parent.
  if (form.FormStyle() == TFormStyle::fsMDIForm) {
    for (int i = 0; i < form.MDIChildCount(); ++i) {
      TForm* child = form.MDIChildren(i);
      if (child == nullptr || QueryWndSkinCommand(child->Handle(), SkinCmdIsSkinned)) continue;
      auto* childProvider = new TacProvider(child);
      ProviderList().push_back(childProvider);
      childProvider->AttachToForm(*child);
    }
  }
  return true;
}

}  // namespace

// ---- Factories and lists

TSkinAttachFactories& SkinAttachFactories() {
  static TSkinAttachFactories factories;
  return factories;
}

void SetFormProviderFactory(std::function<TComponent*(TCustomForm& form, bool composition)> factory) {
  SkinAttachFactories().FormProvider = std::move(factory);
  RegisterCreationHook();
}

void RegisterCreationHook() {
  TSkinCreationHook& seam = SkinCreationHook();
  seam.Install = [](TsSkinManager& manager) { InstallCBTHook(manager); };
  seam.Remove = [](TsSkinManager& manager) { RemoveCBTHook(manager); };
  // A skinned dialog, and an open skinned popup menu, is passed over by the
  // skin change's broadcast to the thread's windows (it answers that it is
  // skinned): its provider, or the list of menu windows, tells it.
  SkinFormsHost().SendToAttachedProviders = SendToAttachedProviders;
  if (TsSkinManager* manager = TsSkinManager::Default();
      manager != nullptr && manager->Active() && manager->LoadedSkin().SkinActive)
    InstallCBTHook(*manager);
}

std::vector<TacProvider*>& ProviderList() {
  static std::vector<TacProvider*> list;
  return list;
}

std::vector<TacMainWnd*>& MenuWndHandlers() {
  static std::vector<TacMainWnd*> handlers;
  return handlers;
}

TMessageBoxPos& MessageBoxPos() {
  static TMessageBoxPos position;
  return position;
}

void FreeDeadProviders() {
  const auto& destroyed = SkinAttachFactories().DialogDestroyed;
  // By index: freeing a provider can make windows, and the hook may add
  // providers meanwhile.
  auto& list = ProviderList();
  for (size_t i = 0; i < list.size(); ++i) {
    TacProvider* provider = list[i];
    if (provider == nullptr || provider->DialogHandler == nullptr) continue;
    if (!destroyed || !destroyed(*provider->DialogHandler)) continue;
    list[i] = nullptr;
    delete provider;
  }
}

void SendToAttachedProviders(const TSkinMessage& message) {
  // By index: a receiver may make windows (the hook adds providers) or be
  // destroyed (its slot becomes nullptr).
  auto& list = ProviderList();
  for (size_t i = 0; i < list.size(); ++i) {
    const TacProvider* provider = list[i];
    if (provider == nullptr || provider->DialogHandler == nullptr) continue;
    HWND window = provider->DialogWindow;
    if (window != nullptr && IsWindowVisible(window))
      SendMessageW(window, message.Msg, WPARAM(message.WParam), LPARAM(message.LParam));
  }
  // The open popup menus are passed over alike: their handlers tell them.
  auto& menus = MenuWndHandlers();
  for (size_t i = 0; i < menus.size(); ++i) {
    const TacMainWnd* handler = menus[i];
    if (handler != nullptr && !handler->Unhooked && handler->Wnd != nullptr && IsWindow(handler->Wnd))
      SendMessageW(handler->Wnd, message.Msg, WPARAM(message.WParam), LPARAM(message.LParam));
  }
}

void FreeAttachedProviders() {
  auto& list = ProviderList();
  for (size_t i = 0; i < list.size(); ++i) {
    TacProvider* doomed = list[i];
    list[i] = nullptr;
    delete doomed;
  }
  list.clear();
}

void ClearMenuWndHandlers() {
  auto& handlers = MenuWndHandlers();
  for (size_t i = 0; i < handlers.size(); ++i) {
    TacMainWnd* doomed = handlers[i];
    handlers[i] = nullptr;
    delete doomed;
  }
  handlers.clear();
}

// ---- The hook

bool CBTHookInstalled() { return g_hook != nullptr; }

bool InstallCBTHook(TsSkinManager& manager) {
  if (!manager.IsDefault() || g_hook != nullptr) return false;
  g_hook = SetWindowsHookExW(WH_CBT, CBTHookProc, nullptr, GetCurrentThreadId());
  if (g_hook == nullptr) return false;
  g_hookOwner = &manager;
  return true;
}

void RemoveCBTHook(TsSkinManager& manager) {
  if (g_hook == nullptr || g_hookOwner != &manager) return;
  ClearMenuWndHandlers();
  UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  g_hookOwner = nullptr;
  FreeAttachedProviders();
}

LRESULT CALLBACK CBTHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallNextHookEx(g_hook, code, wParam, lParam);
  // Nothing thrown here may reach the system: a window that fails stays native.
  try {
    if (ApplicationGoing()) return result;
    const auto window = reinterpret_cast<HWND>(wParam);
    switch (code) {
      case HCBT_CREATEWND: {
        if (window == nullptr) break;
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        const auto atom = reinterpret_cast<std::uintptr_t>(create->lpszClass);
        if (atom == kMenuAtom) {
          TsSkinManager* manager = TsSkinManager::Default();
          const auto& make = SkinAttachFactories().MenuWindowHandler;
          if (manager != nullptr && manager->SkinnedPopups() && make && !QueryWndSkinCommand(window, SkinCmdIsSkinned))
            if (TacMainWnd* handler = make(window, *manager)) MenuWndHandlers().push_back(handler);
        } else if (atom == kDialogAtom) {
          AttachProviderToWindow(window);
        } else if (atom == kDesktopAtom || atom < 0x10000) {
          // Other system classes stay as they are.
        } else if (GetWndClassName(window) != kUtilityWindowClass && create->dwExStyle != 0 && create->style != 0) {
          // A form's window, and an MDI child's: that one is a child of its
          // parent's client window and is never activated as a top-level
          // window is, so it is attached as it is made (its provider then
          // sees its creation, as an MDI child's must).
          TCustomForm* mainForm = Application->MainForm();
          if ((mainForm == nullptr || (mainForm->HandleAllocated() && mainForm->Handle() != window)) &&
              (GetParent(window) == nullptr || (create->dwExStyle & WS_EX_MDICHILD) != 0))
            AttachProviderToWindow(window);
        }
        break;
      }
      case HCBT_DESTROYWND: FreeDeadProviders(); break;
      case HCBT_ACTIVATE: AttachProviderToWindow(window); break;
      default: break;
    }
  } catch (...) {
  }
  return result;
}

bool AttachProviderToWindow(HWND window) {
  if (window == nullptr || TsSkinManager::Default() == nullptr || ApplicationGoing()) return false;
  // The first message a window being made receives: the framework binds the
  // window to its control here, so the form is found below.
  if (QueryWndSkinCommand(window, SkinCmdIsSkinned)) return false;
  const std::string className = GetWndClassName(window);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if ((style & WS_POPUP) != 0 && (style & WS_BORDER) == 0) return false;
  if (FindDialogProvider(window) != nullptr) return false;
  TCustomForm* form = FindFormByHandle(window);
  if (form == nullptr || (form->ComponentState() & csLoading) != 0) return AttachDialog(window);
  return AttachForm(*form, className);
}

// ---- TacProvider

TacProvider::TacProvider(TComponent* owner) : TComponent(owner) {}

TacProvider::~TacProvider() {
  // A form's provider is taken out of its owner's list before it is freed,
  // so its slot is cleared whatever Owner() says now; a dialog's slot was
  // cleared by whoever frees it.
  ClearSlot(this);
  for (TacMainWnd* handler : ControlHandlers) delete handler;
  ControlHandlers.clear();
  delete DialogHandler;
  DialogHandler = nullptr;
}

void TacProvider::AttachToForm(TCustomForm& form) {
  const bool composition = DwmCompositionEnabled();
  FormProvider = SkinAttachFactories().FormProvider(form, composition);
  if (FormProvider != nullptr) FormProvider->FreeNotification(this);
  if (!form.HandleAllocated()) return;
  HWND window = form.Handle();
  if (composition) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  } else {
    UpdateWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
}

void TacProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FormProvider) FormProvider = nullptr;
}

bool TacProvider::AttachToDialog(HWND window) {
  DialogWindow = window;
  ControlHandlers.clear();
  TsSkinManager* manager = TsSkinManager::Default();
  if (DialogHandler != nullptr || manager == nullptr || !manager->Active()) return true;
  if (!SkinAttachFactories().DialogHandler) return true;
  CreateDialogHandler(window);
  const TMessageBoxPos& place = MessageBoxPos();
  if (place.X != -1 || place.Y != -1)
    SetWindowPos(window, nullptr, place.X, place.Y, 0, 0, SWP_NOSIZE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
  if (!AttachChildren(window)) {
    ClearSlot(this);
    return false;
  }
  SendSkinCommandToWnd(window, SkinCmdRefresh, reinterpret_cast<LPARAM>(manager));
  return true;
}

void TacProvider::CreateDialogHandler(HWND window) {
  TsSkinManager* manager = TsSkinManager::Default();
  const auto& flatBars = FormScrollBars().FlatBars;
  if (manager == nullptr || !manager->Active()) {
    delete DialogHandler;
    DialogHandler = nullptr;
    // Without the skin the dialog's scroll bars are the system's flat ones again.
    if (flatBars) flatBars(window, true);
    return;
  }
  // The skin paints the dialog's scroll bars: the system's flat ones go.
  if (flatBars) flatBars(window, false);
  const auto& destroyed = SkinAttachFactories().DialogDestroyed;
  if (DialogHandler != nullptr && destroyed && destroyed(*DialogHandler)) {
    delete DialogHandler;
    DialogHandler = nullptr;
  }
  const auto& make = SkinAttachFactories().DialogHandler;
  if (DialogHandler == nullptr && make) DialogHandler = make(window, *this);
}

bool TacProvider::AttachChildren(HWND window) {
  const auto& init = SkinAttachFactories().InitDialogControls;
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!AttachChildren(child)) return false;
    if ((GetWindowLongW(child, GWL_STYLE) & WS_CHILD) != 0 && init && !init(child, ControlHandlers)) return false;
  }
  return true;
}

void TacProvider::PrintChildren(HWND window, HDC dc) {
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SaveDC(dc);
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(GetParent(child), &origin);
    POINT old{};
    GetWindowOrgEx(dc, &old);
    SetWindowOrgEx(dc, old.x - origin.x, old.y - origin.y, nullptr);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((style & WS_CHILD) != 0 && (style & WS_VISIBLE) != 0) {
      SendSkinCommandToWnd(child, SkinCmdSetPrintDC, reinterpret_cast<LPARAM>(dc));
      SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
      SendSkinCommandToWnd(child, SkinCmdSetPrintDC, 0);
    }
    PrintChildren(child, dc);
    RestoreDC(dc, -1);
  }
}

// ---- Small helpers

std::string GetWndClassName(HWND window) {
  wchar_t name[128] = {};
  const int length = GetClassNameW(window, name, 128);
  return WideToUtf8(std::wstring(name, length > 0 ? size_t(length) : 0));
}

std::string GetWndText(HWND window) {
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(size_t(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? size_t(copied) : 0);
  return WideToUtf8(text);
}

void SendToChildWindows(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, msg, wParam, lParam);
}

int CountVisibleDialogs() {
  int count = 0;
  for (TacProvider* provider : ProviderList())
    if (provider != nullptr && provider->DialogHandler != nullptr && IsWindowVisible(provider->DialogWindow)) ++count;
  return count;
}

bool HasChildOfClass(HWND window, const std::string& lowerName) {
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    std::string name = GetWndClassName(child);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == lowerName || HasChildOfClass(child, lowerName)) return true;
  }
  return false;
}

TacProvider* FindDialogProvider(HWND window) {
  for (TacProvider* provider : ProviderList())
    if (provider != nullptr && provider->DialogWindow == window && window != nullptr) return provider;
  return nullptr;
}

TCustomForm* FindFormByHandle(HWND window) {
  if (Screen == nullptr || window == nullptr) return nullptr;
  // Only forms that have their window already: a form is never made a
  // window of its own by this question.
  for (int i = Screen->CustomFormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->CustomForms(i);
    if (form != nullptr && form->HandleAllocated() && form->Handle() == window) return form;
  }
  return nullptr;
}

}  // namespace lv
