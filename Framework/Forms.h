// Forms, the application object and the screen.
//
// A form's window class is named after the form's class (ClassName()), so
// code that watches window creation can tell forms apart by class name.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"

namespace lv {

class TMainMenu;
class TMenuItem;
class TForm;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TTileMode { tbHorizontal, tbVertical };
enum TFormStateFlag : unsigned {
  fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsCreatedMDIChild = 16, fsActivated = 32
};
using TFormState = unsigned;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO;

class TCustomForm : public TCustomControl {
public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  LV_CLASS_PUBLISHED(TCustomForm, TCustomControl)

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TFormState FormState() const { return formState_; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  HICON Icon() const { return icon_; }
  void SetIcon(HICON icon);
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool value);
  BYTE AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(BYTE value);
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);

  // Puts the menu's handle (merged menus included) on the window again.
  void RefreshMenu();

  // With AutoScroll a form whose children reach beyond its client area shows
  // scroll bars (WS_HSCROLL, WS_VSCROLL) and scrolls its children with them;
  // aligned children are laid out in the scrolled area.
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value);
  // The scrolled distance: how far the children were moved up and left.
  POINT ScrollPosition() const { return scrollPosition_; }
  // Moves the view to the position (clamped to the ranges), the children with it.
  void ScrollTo(int x, int y);
  // The ranges and pages of both bars from the children's extent, and the
  // position kept inside them.
  void UpdateScrollBars();
  // Pixels of one line step of the bars.
  static constexpr int kScrollLineStep = 8;

  // MDI. An fsMDIForm holds its children in a client window of the system's
  // class MDICLIENT (placed in the room its aligned controls leave); an
  // fsMDIChild form is made inside the main form's client. The children are
  // listed at the end of WindowMenu, the active one checked.
  HWND ClientHandle() const { return clientHandle_; }
  int MDIChildCount() const;
  // The children from the top of the z-order (the active one first).
  TForm* MDIChildren(int index) const;
  TForm* ActiveMDIChild() const;
  // The form whose menu shows this form's menu: an MDI child's frame, or the
  // main form for an AutoMerge menu; nullptr for none.
  TCustomForm* MergeTarget() const;
  TMenuItem* WindowMenu() const { return windowMenu_; }
  void SetWindowMenu(TMenuItem* item);
  TTileMode TileMode() const { return tileMode_; }
  void SetTileMode(TTileMode mode) { tileMode_ = mode; }
  void Tile();
  void Cascade();
  void ArrangeIcons();
  void Next();
  void Previous();
  // The first number of the window list's items.
  static constexpr UINT kFirstMDIChildCommand = 0xFF00;

  void Close();
  // Frees the form once the messages now waiting have been handled.
  void Release();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  // Shows the form and runs a message loop until ModalResult is set.
  virtual TModalResult ShowModal();
  virtual bool CloseQuery();

  std::function<void(TObject* sender, TCloseAction& action)> OnClose;
  std::function<void(TObject* sender, bool& canClose)> OnCloseQuery;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DestroyWindowHandle(HWND window) override;
  void AlignControls(RECT rect) override;
  void AdjustClientRect(RECT& rect) override;
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  void BeforeDestruction() override;

public:
  RECT ClientRect() override;
  void DefaultHandler(TMessage& message) override;

protected:
  bool IsForm() const override { return true; }
  void OnShowingChanged(TMessage& message) override;
  void OnFocusChanged(TMessage& message);
  void OnCommand(TMessage& message);
  void OnMenuItemMessage(TMessage& message);
  // WM_HSCROLL / WM_VSCROLL of the form's own bars.
  void OnScroll(TMessage& message);
  void ApplyPosition();
  void ApplyAlphaBlend();
  virtual void DoShow();
  virtual void DoHide();
  void DoClose(TCloseAction& action);
  // The main form holding this MDI child, or nullptr.
  TCustomForm* MDIFrame() const;
  // An MDI child's menu is shown in the frame's while the child is active.
  void MergeMenu(bool active);

private:
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  TWindowState windowState_ = TWindowState::wsNormal;
  TPosition position_ = TPosition::poDefault;
  TFormState formState_ = 0;
  TMainMenu* menu_ = nullptr;
  HICON icon_ = nullptr;
  bool alphaBlend_ = false;
  BYTE alphaBlendValue_ = 255;
  bool doubleBuffered_ = false;
  bool keyPreview_ = false;
  bool positioned_ = false;
  TWinControl* activeControl_ = nullptr;
  TModalResult modalResult_ = mrNone;
  HWND clientHandle_ = nullptr;
  TMenuItem* windowMenu_ = nullptr;
  TTileMode tileMode_ = TTileMode::tbHorizontal;
  bool autoScroll_ = false;
  bool updatingScrollBars_ = false;
  POINT scrollPosition_{0, 0};
};

// Makes a form the way every form of the program is made: its constructors
// run while it loads (csLoading on the form and on every component made
// into it), then Loaded runs for them all, the components first. Controls
// are laid out and labels sized as they are made, loading or not: the order
// of aligned controls on one side follows their positions as they are
// aligned, so laying a form out once at the end would stack them otherwise.
//   auto form = MakeForm<TFormAbout>(owner);
namespace form_loading_detail {
// The next TCustomForm made starts loading (its constructor takes the request).
void RequestLoading();
void CancelLoadingRequest();
}  // namespace form_loading_detail

template <class F, class... Args>
std::unique_ptr<F> MakeForm(Args&&... args) {
  form_loading_detail::RequestLoading();
  std::unique_ptr<F> form;
  try {
    form.reset(new F(std::forward<Args>(args)...));
  } catch (...) {
    form_loading_detail::CancelLoadingRequest();
    throw;
  }
  form->EndLoading();
  return form;
}

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  LV_CLASS(TForm, TCustomForm)
};

// A group of controls made as a unit and placed on forms.
class TFrame : public TCustomControl {
public:
  explicit TFrame(TComponent* owner);
  LV_CLASS(TFrame, TCustomControl)
};

struct TMonitorInfo {
  RECT BoundsRect;
  RECT WorkareaRect;
  bool Primary;
};

// The program's cursor over all of its windows; crDefault lets each window
// show its own.
enum TCursor : int { crDefault = 0, crHourGlass = -11, crSQLWait = -17 };

class TScreen : public TComponent {
public:
  TScreen();
  LV_CLASS(TScreen, TComponent)
  // Shows the cursor at once and, while it is not crDefault, over every
  // window of the program (they answer WM_SETCURSOR with it); back at
  // crDefault the window under the mouse shows its own again.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  int CustomFormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* CustomForms(int index) const { return forms_.at(static_cast<size_t>(index)); }
  int FormCount() const { return CustomFormCount(); }
  TCustomForm* Forms(int index) const { return CustomForms(index); }
  TCustomForm* ActiveForm() const;
  // The font families installed, sorted.
  std::vector<std::string> Fonts() const;
  std::vector<TMonitorInfo> Monitors() const;
  RECT WorkAreaRect() const;
  // The fonts the system gives menus and tool tips.
  TFont& MenuFont() { return menuFont_; }
  TFont& HintFont() { return hintFont_; }
  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }

  // What attaches to every form listens here: a form's window was made (and
  // made again after RecreateWnd); a form is going, its window still there;
  // another form of the program became the active one.
  std::function<void(TCustomForm* form)> OnFormCreate;
  std::function<void(TCustomForm* form)> OnFormDestroy;
  TNotifyEvent OnActiveFormChange;

private:
  friend class TCustomForm;
  friend class TApplication;
  void FormActivated(TCustomForm* form);
  std::vector<TCustomForm*> forms_;
  TCustomForm* lastActiveForm_ = nullptr;
  TFont menuFont_;
  TFont hintFont_;
  TCursor cursor_ = crDefault;
};

// What a hint about to be shown is about; OnShowHint and CM_HINTSHOW may
// change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  POINT HintPos{0, 0};        // screen position of the hint's top-left corner
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  RECT CursorRect{0, 0, 0, 0};  // the hint goes when the mouse leaves it (client coordinates)
  POINT CursorPos{0, 0};      // the mouse, in the control's client coordinates
  int HideTimeout = 0;
  std::string HintStr;
};

// The window a hint is shown in. The application makes it through
// HintWindowClass, which a program may replace by its own kind.
class THintWindow : public TCustomControl {
public:
  explicit THintWindow(TComponent* owner);
  LV_CLASS(THintWindow, TCustomControl)
  // The size the hint needs for text, within maxWidth, at 0, 0.
  virtual RECT CalcHintRect(int maxWidth, const std::string& text, void* data);
  // Shows the hint with text over rect (screen coordinates).
  virtual void ActivateHint(RECT rect, const std::string& text);
  void ReleaseHandle();

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
};

class TApplication;

// The kind of window the application shows hints in: a maker of hint
// windows. Assigning another kind frees the hint window made by the
// previous one, so that the next hint shows in the new kind.
class THintWindowClass {
public:
  using Maker = std::function<THintWindow*(TComponent* owner)>;
  explicit THintWindowClass(TApplication& application) : application_(application) {}
  THintWindowClass(const THintWindowClass&) = delete;
  THintWindowClass& operator=(const THintWindowClass&) = delete;
  THintWindowClass& operator=(Maker maker);
  const Maker& Get() const { return maker_; }
  THintWindow* operator()(TComponent* owner) const { return maker_(owner); }

private:
  TApplication& application_;
  Maker maker_;
};

using TExceptionEvent = std::function<void(TObject* sender, const std::string& message)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
// Shows the help of a context number; true when there was help to show.
using THelpEvent = std::function<bool(int context)>;

class TApplicationMainThread;

// A hook on the application's window: sees each of its messages first and
// sets handled to keep the application from handling it.
using TApplicationHook = TMethod<TMessage&, bool&>;

// The program: its hidden application window, the main form, the message
// loop with idle processing and the handler of exceptions that reach a
// window procedure.
class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;
  LV_CLASS(TApplication, TComponent)

  HWND Handle() const { return handle_; }
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* form) { mainForm_ = form; }
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool value) { mainFormOnTaskBar_ = value; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool value) { showMainForm_ = value; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  bool Terminated() const { return terminated_; }

  // Makes a form owned by the application (MakeForm); the first becomes the
  // main form.
  template <class Form, class... Args>
  Form* CreateForm(Args&&... args) {
    auto* form = MakeForm<Form>(this, std::forward<Args>(args)...).release();
    if (mainForm_ == nullptr) mainForm_ = form;
    return form;
  }

  void Run();
  void Terminate();
  // Handles every message waiting, then returns.
  void ProcessMessages();
  // Handles one message, or idles until one arrives.
  void HandleMessage();
  // Shows what the exception being handled says (OnException when set).
  void HandleException(TObject* sender);
  void ShowException(const std::string& message);
  int MessageBox(const std::string& text, const std::string& caption, UINT flags);

  TExceptionEvent OnException;
  TIdleEvent OnIdle;

  // The help of a context number (a message box's Help button asks for it).
  // The framework has no help system of its own: OnHelp shows the help, and
  // without it there is none (false).
  bool HelpContext(int context);
  THelpEvent OnHelp;

  // The application came back from the taskbar (the skin runs it at the end
  // of its restore animation).
  TNotifyEvent OnRestore;

  // A modal form or box begins or ends (ShowModal, the skin's message
  // boxes). OnModalBegin runs when the first one begins, OnModalEnd when the
  // last one has ended.
  void ModalStarted();
  void ModalFinished();
  int ModalLevel() const { return modalLevel_; }
  TNotifyEvent OnModalBegin;
  TNotifyEvent OnModalEnd;

  // Hooks on the application's window, newest first; removable in any order.
  void HookMainWindow(TApplicationHook hook);
  void UnhookMainWindow(TApplicationHook hook);

  int HintPause() const { return hintPause_; }
  void SetHintPause(int ms) { hintPause_ = ms; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int ms) { hintShortPause_ = ms; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int ms) { hintHidePause_ = ms; }

  // Hints.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  THintWindowClass HintWindowClass{*this};
  std::function<void(std::string& hintStr, bool& canShow, THintInfo& info)> OnShowHint;
  // Shows at once the hint of the control under cursor (screen coordinates).
  void ActivateHint(POINT cursor);
  void CancelHint();
  // A control going away is forgotten by the hint machinery.
  void ForgetControl(TControl* control);
  THintWindow* HintWindow() const { return hintWindow_; }

  // Runs the idle work (OnIdle, the updates of every action), then waits
  // for the next message when there is no more work.
  void Idle();
  // The idle work alone; true when there is no more of it.
  bool DoIdle();

private:
  friend class THintWindowClass;
  // Frees the hint window; the next hint makes a new one.
  void FreeHintWindow();
  bool ProcessMessage(MSG& msg);
  void DispatchLoopMessage(MSG& msg);
  bool IsShortCut(const MSG& msg);
  static LRESULT CALLBACK AppWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void HintMouseMessage(const MSG& msg);
  void HintTimerExpired();
  void StartHintTimer(unsigned ms, bool toShow);
  static TControl* ControlAt(HWND window, POINT screen);

  HWND handle_ = nullptr;
  TCustomForm* mainForm_ = nullptr;
  bool mainFormOnTaskBar_ = true;
  bool showMainForm_ = true;
  bool terminated_ = false;
  int modalLevel_ = 0;
  std::string title_;
  int hintPause_ = 500, hintShortPause_ = 50, hintHidePause_ = 2500;
  bool showHint_ = true;
  THintWindow* hintWindow_ = nullptr;
  TControl* hintControl_ = nullptr;
  RECT hintCursorRect_{};
  bool hintActive_ = false;     // a hint shows, or did a moment ago
  bool hintTimerToShow_ = false;
  POINT hintMousePos_{0, 0};
  UINT_PTR hintTimer_ = 0;
  std::unique_ptr<TApplicationMainThread> mainThread_;
  std::vector<TApplicationHook> hooks_;
};

// Made by the program at start (TApplication's constructor sets them).
extern TApplication* Application;
extern TScreen* Screen;

}  // namespace lv
