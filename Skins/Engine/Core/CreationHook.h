// The window-creation hook of the main thread and the providers it attaches.
//
// The default skin manager installs the hook (InstallCBTHook) when it applies
// its skin and removes it (RemoveCBTHook) when the skin goes. From then on
// every window the main thread creates or activates passes CBTHookProc:
//   a framework form         gets a TacProvider owned by the form, which makes
//                            the form's skin provider through the factory the
//                            form skinning registers (SetFormProviderFactory)
//   a parentless "#32770"    gets a TacProvider without owner that holds the
//                            dialog's handler and one handler per child
//   a popup-menu window      gets a menu-window handler (MenuWndHandlers)
// The dialog and menu-window handlers are made through factories too; while
// one is unset those windows keep the system's look. Every skinned window
// answers SkinCmdIsSkinned with 1, so a window is attached once.
//
// ProviderList only grows while the hook runs: a freed provider leaves nullptr
// in its slot, and every walk skips those. Nothing thrown inside the hook
// leaves it: a window that fails any step stays native.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"

namespace lv {

class TCustomForm;
class TsSkinManager;
class TacMainWnd;
struct TSkinMessage;

class TacProvider : public TComponent {
public:
  // owner: the form served, or nullptr for a bare dialog.
  explicit TacProvider(TComponent* owner);
  ~TacProvider() override;
  LV_CLASS(TacProvider, TComponent)

  // Makes and sets up the form's skin provider (owned by the form).
  void AttachToForm(TCustomForm& form);
  // Skins a bare dialog and its children; false when a child could not be
  // attached (the provider has then taken itself out of ProviderList and the
  // caller frees it).
  bool AttachToDialog(HWND window);
  // With the default manager's skin on: the dialog loses the system's flat
  // scroll bars, a handler whose window is destroyed is freed, and a dialog
  // without a handler gets one. With the skin off: the handler is freed and
  // the flat scroll bars come back.
  void CreateDialogHandler(HWND window);
  // Attaches the dialog's child windows made since it was skinned.
  bool AttachChildren(HWND window);
  // Paints every descendant of window into dc (the dialog's appear animation).
  static void PrintChildren(HWND window, HDC dc);
  // Forgets the form's skin provider when it is freed (another provider may
  // take its place while the form lives on).
  void Notification(TComponent* component, TOperation operation) override;

  HWND DialogWindow = nullptr;
  TComponent* FormProvider = nullptr;     // the form's TsSkinProvider, owned by the form
  TacMainWnd* DialogHandler = nullptr;    // owned
  std::vector<TacMainWnd*> ControlHandlers;  // owned
};

// What the form skinning and the later handler families register. Each may
// be unset: that kind of window then keeps the system's look.
struct TSkinAttachFactories {
  // Makes the form's skin provider, owned by the form, with UseGlobalColor
  // and MakeSkinMenu off; with composition on and no control adapter yet it
  // runs the provider's Loaded. Returns the provider, or nullptr.
  std::function<TComponent*(TCustomForm& form, bool composition)> FormProvider;
  // A dialog's handler (section "DIALOG"), told its TacProvider.
  std::function<TacMainWnd*(HWND dialog, TacProvider& provider)> DialogHandler;
  // Whether the dialog's handler reports its window destroyed.
  std::function<bool(TacMainWnd& handler)> DialogDestroyed;
  // The handlers of one child control of a skinned dialog (appended to the
  // list); false when the child cannot be attached.
  std::function<bool(HWND child, std::vector<TacMainWnd*>& handlers)> InitDialogControls;
  // The handler of a popup-menu window (section "MAINMENU").
  std::function<TacMainWnd*(HWND menuWindow, TsSkinManager& manager)> MenuWindowHandler;
};
TSkinAttachFactories& SkinAttachFactories();
// Registers the maker of a form's skin provider (the form skinning does, at
// start); the hook is then in the skin manager's hands (RegisterCreationHook).
void SetFormProviderFactory(std::function<TComponent*(TCustomForm& form, bool composition)> factory);
// Lets the default skin manager install the hook when it applies its skin
// and remove it when the skin goes; installs it at once when a skin is on.
void RegisterCreationHook();

// The hook's parts.
LRESULT CALLBACK CBTHookProc(int code, WPARAM wParam, LPARAM lParam);
bool InstallCBTHook(TsSkinManager& manager);
void RemoveCBTHook(TsSkinManager& manager);
bool CBTHookInstalled();
// True when a provider was made for window (also when its dialog attachment
// then failed); false when the window is left alone.
bool AttachProviderToWindow(HWND window);

// The providers made so far (nullptr where one was freed).
std::vector<TacProvider*>& ProviderList();
std::vector<TacMainWnd*>& MenuWndHandlers();
void FreeDeadProviders();
// Frees every provider still listed (a dialog's with its handlers) and
// empties the list: when the hook goes, and at the end of the program.
void FreeAttachedProviders();
// Sends a skin change's message to the window of every attached dialog that
// is visible and of every popup menu still open (the seam the skin data's
// broadcast calls).
void SendToAttachedProviders(const TSkinMessage& message);
void ClearMenuWndHandlers();

// A requested place for the next message box (both -1: none).
struct TMessageBoxPos {
  int X = -1, Y = -1;
};
TMessageBoxPos& MessageBoxPos();

// Small window helpers of the attachment.
std::string GetWndClassName(HWND window);
std::string GetWndText(HWND window);
void SendToChildWindows(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
int CountVisibleDialogs();
// A descendant whose class name, lower-cased, is lowerName (depth first).
bool HasChildOfClass(HWND window, const std::string& lowerName);
TacProvider* FindDialogProvider(HWND window);
// The framework form (or MDI child) whose window is window, or nullptr.
TCustomForm* FindFormByHandle(HWND window);

}  // namespace lv
