// The base of the control handlers (TacMainWnd): an object that sits in front
// of one window's procedure, paints it from the skin and answers the skin
// commands every handler answers alike.
//
// A handler is bound to exactly one window, and the window property "ACSBSC"
// names it so that anyone can find the handler of a window (GetMessageHook).
// A framework control is bound through the control's chain of hooks, a bare
// window (a dialog's child, a menu window) through a chain of handlers that
// one procedure of ours runs in front of the window's own; in both chains
// each member finds its own place, so handlers bound to one window can be
// unbound and freed in any order, and nothing is left calling a handler that
// is gone: unbinding never writes an older procedure over a newer one (ours
// stays in place, passing everything on, while another sits over it). What the handler does not consume goes on to
// the procedure below it (CallOldProc). A handler unbinds itself when its
// window is destroyed and then touches the window no more; its owner (the
// control adapter, the dialog provider, the menu-window list) frees it.
//
// Handlers are made with TacMainWnd::Create<T>(...), which binds the new
// object once it is whole, so that its own overrides see the first message.
// Main thread only; a handler's procedure is entered again from inside itself
// when it sends messages to its own window.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "Classes.h"
#include "Graphics.h"
#include "Messages.h"

namespace lv {

class TControl;
class TsCommonData;
class TsSkinManager;

// True while the dialog skinning makes the handlers of a dialog's controls.
extern bool InitializingDialogControls;
// True while a control adapter frees all its items outside a skin removal:
// handlers then leave their windows as they are.
extern bool FreeingAdapterItems;

// What the handler base calls of parts that come with other pieces of the
// engine; each may be unset (nothing happens then).
struct THandlerServices {
  // The window under the mouse as the manager knows it, and telling it.
  std::function<HWND(const TsSkinManager& manager)> HoveredWnd;
  std::function<void(TsSkinManager& manager, HWND window)> SetHoveredControl;
  // Closes the glow window of that number.
  std::function<void(int glowIndex)> CloseGlowWindow;
  // The control's popup menu handed to the skinned menus before it opens.
  std::function<void(TsSkinManager& manager, TControl& control)> HookPopupMenu;
  // Whether the manager is taking its skin off every window.
  std::function<bool(const TsSkinManager& manager)> RemovingSkin;
};
THandlerServices& HandlerServices();

class TacMainWnd : public TObject {
public:
  // Makes a handler of class T for window and binds it. skinData: the
  // control's skin state (the handler makes its own when nullptr); manager:
  // nullptr for the skin state's one; section: taken when the skin state has
  // none; repaint: the frame is redrawn at once (scrolling handlers).
  template <class T, class... Args>
  static T* Create(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                   bool repaint, Args&&... args) {
    auto handler = std::unique_ptr<T>(new T(window, skinData, manager, section, repaint, std::forward<Args>(args)...));
    handler->KeepOriginalColors();
    handler->ColorsApplied = false;
    static_cast<TacMainWnd&>(*handler).Bind(repaint);  // through the base: an override may be protected
    handler->MarkControlOpaque();
    return handler.release();
  }
  ~TacMainWnd() override;
  LV_CLASS(TacMainWnd, TObject)

  // The family's virtual operations.
  virtual void KeepOriginalColors() {}
  virtual void RestoreOriginalColors() {}
  virtual void ApplySkinColors() { ColorsApplied = true; }
  virtual void HandleMessage(TMessage& message);

  // The answer of the procedure below this handler; 0 when it is unbound.
  LRESULT CallOldProc(TMessage& message);
  void CallOldProcInto(TMessage& message) { message.Result = CallOldProc(message); }
  // Bound through the control's hooks (true) or the window's subclasses.
  bool BoundToControl() const;
  bool Bound() const;

  bool InDialog = false;
  std::string Caption;
  RECT WindowRect{};
  SIZE WindowSize{};
  POINT PosInParent{};
  RECT ParentRect{};
  HWND ParentWnd = nullptr;
  HWND Wnd = nullptr;
  TsSkinManager* SkinManager = nullptr;
  TsCommonData* SkinData = nullptr;
  bool TimerScrolling = false;
  TColor SavedColor = 0;
  TColor SavedFontColor = 0;
  bool ColorsApplied = false;
  bool Unhooked = false;
  bool OwnsSkinData = false;

protected:
  TacMainWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  // Scrolling handlers bind through their scroll hook instead.
  virtual void Bind(bool repaint);
  void MarkControlOpaque();
  // The framework control the handler is bound to is being freed (the
  // handler is off it already): whatever of it the handler keeps goes now.
  virtual void ControlGone() {}

private:
  friend void AttachMessageHook(TacMainWnd& handler, HWND window);
  friend bool UnbindHandler(TacMainWnd& handler, bool frameChange);
  friend LRESULT CALLBACK ChainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  class TControlBinding;

public:
  class TWindowBinding;

private:
  // The control whose hooks carry this handler: the skin state's control.
  TControl* BindingControl() const;
  void Dispatch(TMessage& message);
  void HandleCommand(TMessage& message);
  void PassToChildren(const TMessage& message);
  void WindowGone();
  void CloseGlow();

  std::unique_ptr<TControlBinding> controlBinding_;
  std::unique_ptr<TWindowBinding> windowBinding_;
};

// Binds handler to window (the property, then the hook).
void AttachMessageHook(TacMainWnd& handler, HWND window);
// Unbinds the handler (when not unbound yet) and, with free, frees it and
// sets the variable to nullptr. Nothing when the variable is nullptr.
void DetachMessageHook(HWND window, bool free, bool frameChange, TacMainWnd*& handler);
// The handler bound to window, or nullptr.
TacMainWnd* GetMessageHook(HWND window);
// With frameChange the non-client area is computed again (SWP_FRAMECHANGED);
// otherwise it is repainted (WM_NCPAINT).
void RedrawWindowFrame(HWND window, bool frameChange);

}  // namespace lv
