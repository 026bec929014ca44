// Controls: TControl (with or without a window), TGraphicControl (painted by
// its parent), TWinControl (a window of its own, made when first needed) and
// TCustomControl (a windowed control that paints itself on a canvas).
//
// Every message a control receives, from Windows or from the framework
// (Perform), goes through its hooks (WindowHooks.h), newest first, and then
// through its WindowProc. WindowProc starts as the control's own WndProc and
// can be replaced by someone who keeps the previous value and calls it for
// what he does not handle; hooks are the way that can be undone in any order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Messages.h"

namespace lv {

class TWinControl;
class TCustomForm;
class TBasicAction;
class TAction;
class TPopupMenu;
class TWindowHook;

using TWndMethod = TMethod<TMessage&>;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum TControlStyleFlag : unsigned {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 3,
  csFramed = 1u << 4,
  csSetCaption = 1u << 5,
  csOpaque = 1u << 6,
  csDoubleClicks = 1u << 7,
  csFixedWidth = 1u << 8,
  csFixedHeight = 1u << 9,
  csNoDesignVisible = 1u << 10,
  csReplicatable = 1u << 11,
  csNoStdEvents = 1u << 12,
  csDisplayDragImage = 1u << 13,
  csReflector = 1u << 14,
  csActionClient = 1u << 15,
  csMenuEvents = 1u << 16,
  csNeedsBorderPaint = 1u << 17,
  csParentBackground = 1u << 18,
};
using TControlStyle = unsigned;

enum TControlStateFlag : unsigned {
  csLButtonDown = 1u << 0,
  csClicked = 1u << 1,
  csPalette = 1u << 2,
  csReadingState = 1u << 3,
  csAlignmentNeeded = 1u << 4,
  csFocusing = 1u << 5,
  csCreating = 1u << 6,
  csPaintCopy = 1u << 7,
  csCustomPaint = 1u << 8,
  csDestroyingHandle = 1u << 9,
  csDocking = 1u << 10,
  csRecreating = 1u << 11,
  csAligning = 1u << 12,  // a windowed control laying out its aligned children
};
using TControlState = unsigned;

// How a control is dragged: as a drag image, or docked into another control.
enum class TDragKind { dkDrag, dkDock };

struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;  // 0: no limit
};

// What a control or menu item linked to an action is told.
class TActionClient {
public:
  virtual ~TActionClient() = default;
  virtual void ActionChanged(TAction& action) = 0;
  virtual void ActionFreed() = 0;
};

// What CreateParams fills for the creation of a control's window.
struct TCreateParams {
  std::wstring Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  WNDCLASSEXW WindowClass{};
  std::wstring WinClassName;
  // A system window class this control's class is made from ("BUTTON", ...).
  std::wstring SystemClassName;
};

class TControl : public TComponent, public TActionClient {
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  LV_CLASS_PUBLISHED(TControl, TComponent)

  // Messages.
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& message);
  // The hooks on the control, oldest first.
  const std::vector<TWindowHook*>& Hooks() const { return hooks_; }
  virtual void DefaultHandler(TMessage& message);
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Place in the tree.
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  bool HasParent() const { return parent_ != nullptr; }

  // Geometry, in the parent's client coordinates.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual RECT ClientRect();
  int ClientWidth() { RECT r = ClientRect(); return r.right - r.left; }
  int ClientHeight() { RECT r = ClientRect(); return r.bottom - r.top; }
  virtual void SetClientSize(int width, int height);
  POINT ClientToScreen(POINT point);
  POINT ScreenToClient(POINT point);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  const TSizeConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const TSizeConstraints& constraints);
  // A form with a parent and dkDock is docked in that parent.
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind value) { dragKind_ = value; }

  // State.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, with every parent up to a form showing.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  TFont& Font() { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  virtual std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& text) { SetText(text); }
  virtual std::string GetText() const { return text_; }
  virtual void SetText(const std::string& text);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value) { showHint_ = value; }
  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState state) { controlState_ = state; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // Actions.
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);
  void ActionChanged(TAction& action) override;
  void ActionFreed() override;

  // Painting.
  virtual void Invalidate();
  virtual void Update();
  void Repaint() { Invalidate(); Update(); }
  void Refresh() { Repaint(); }
  void BringToFront();

  TNotifyEvent OnClick;
  TNotifyEvent OnResize;
  virtual void Click();

protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Handlers of the messages every control answers.
  virtual void OnVisibleChanged(TMessage& message);
  virtual void OnEnabledChanged(TMessage& message);
  virtual void OnColorChanged(TMessage& message);
  virtual void OnFontChanged(TMessage& message);
  virtual void OnParentFontChanged(TMessage& message);
  virtual void OnParentColorChanged(TMessage& message);
  virtual void OnMouseButton(TMessage& message);
  virtual void OnContextMenu(TMessage& message);
  virtual void Resize();
  // Asks the parent to lay its children out again.
  void RequestAlign();
  void UpdateAnchorRules();
  // Hands a message to the newest hook, or to WindowProc when there is none.
  void RouteMessage(TMessage& message);
  // Tells the hooks that the control goes and takes them off.
  void BeforeDestruction() override;
  friend class TWinControl;
  friend class TWindowHook;

  TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TControlState controlState_ = 0;
  std::string text_;

private:
  std::vector<TWindowHook*> hooks_;
  void FontChangedByUser(TObject*);
  void ApplyConstraints(int& width, int& height) const;

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  // Anchoring: the bounds and the parent's client size they were set for.
  RECT anchorBounds_{};
  SIZE anchorParentSize_{0, 0};
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = akLeft | akTop;
  TSizeConstraints constraints_;
  TDragKind dragKind_ = TDragKind::dkDrag;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = false;
  TFont font_;
  bool parentFont_ = true;
  bool fontFromParent_ = false;
  std::string hint_;
  bool showHint_ = false;
  TBasicAction* action_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
};

// A control without a window: its parent paints it and passes mouse
// messages to it.
class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* owner);
  LV_CLASS(TGraphicControl, TControl)
  TCanvas& Canvas() { return canvas_; }
  void WndProc(TMessage& message) override;

protected:
  virtual void Paint() {}
  void OnPaintMessage(TMessage& message);

private:
  TCanvas canvas_;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  LV_CLASS_PUBLISHED(TWinControl, TControl)

  // The control object bound to a window, or nullptr. Works from the very
  // first message the window receives while it is being created.
  static TWinControl* FindControl(HWND window);

  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  void RecreateWnd();
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND window) { parentWindow_ = window; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;
  // The visible graphic child at a point of the client area, or nullptr.
  TControl* ControlAtPos(POINT point) const;

  bool Showing() const override { return showing_; }
  void SetBounds(int left, int top, int width, int height) override;
  RECT ClientRect() override;
  void SetText(const std::string& text) override;
  std::string GetText() const override;
  void Invalidate() override;
  void Update() override;
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  // Paints the control and its children into dc at x, y (WM_PRINT).
  void PaintTo(HDC dc, int x, int y);

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value) { tabStop_ = value; }
  bool Focused() const;
  bool CanFocus() const;
  virtual void SetFocus();
  TBrush& Brush() { return brush_; }

  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  // Destroys the window itself (an MDI child asks its client to).
  virtual void DestroyWindowHandle(HWND window);
  // Destroys the window first, so that the hooks see its WM_DESTROY.
  void BeforeDestruction() override;
  void CreateHandle();
  void DestroyHandle();
  // Called when the window exists: fonts, texts and child windows.
  virtual void CreateChildWindows();
  // The area that aligned children fill.
  virtual void AdjustClientRect(RECT& rect);
  virtual void AlignControls(RECT rect);
  // Paints the window's own face (not the graphic children) into dc.
  virtual void PaintWindow(HDC dc);
  void PaintHandler(HDC dc);
  void PaintControls(HDC dc);
  void UpdateShowing();
  // parentShows: the parent shows, or is about to show with its children.
  void UpdateShowingWith(bool parentShows);
  void UpdateControlState();
  // Broadcasts a message to the children.
  void NotifyControls(UINT msg);
  bool IsSystemClass() const { return systemClass_; }
  // A control without parent shows by itself (a form) or inside ParentWindow.
  virtual bool IsForm() const { return false; }
  bool IsTopLevelShowable() const;

  // Small handlers of the window messages.
  void OnVisibleChanged(TMessage& message) override;
  void OnEnabledChanged(TMessage& message) override;
  void OnColorChanged(TMessage& message) override;
  void OnFontChanged(TMessage& message) override;
  virtual void OnShowingChanged(TMessage& message);
  virtual void OnRecreateWnd(TMessage& message);
  virtual void OnPaintMessage(TMessage& message);
  virtual void OnEraseBackground(TMessage& message);
  virtual void OnPrint(TMessage& message);
  virtual void OnWindowPosChanged(TMessage& message);
  virtual void OnNcDestroy(TMessage& message);
  virtual void OnSetFocus(TMessage& message);
  virtual void OnMouseForChildren(TMessage& message);
  virtual void OnMouseLeaveWindow(TMessage& message);
  virtual void OnCtlColor(TMessage& message);
  // Passes WM_COMMAND, WM_NOTIFY and the like to the child they concern.
  bool ReflectToChild(TMessage& message);

  friend LRESULT CALLBACK StdWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class TControl;

private:
  void Bind(HWND window);
  void Unbind();
  // Puts the new window at its control's place in the parent's z-order.
  void TakeZOrderPlace();
  void RegisterWindowClass(TCreateParams& params);

  HWND handle_ = nullptr;
  HWND parentWindow_ = nullptr;
  WNDPROC defWndProc_ = DefWindowProcW;
  bool systemClass_ = false;
  std::vector<TControl*> controls_;  // all children, in z-order (bottom first)
  bool showing_ = false;
  bool tabStop_ = false;
  int alignDisabled_ = 0;
  bool mouseInside_ = false;
  TControl* mouseControl_ = nullptr;  // the graphic child under the mouse
  TControl* captureControl_ = nullptr;
  TBrush brush_;
};

// A windowed control that draws its face on a canvas in Paint.
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* owner);
  LV_CLASS(TCustomControl, TWinControl)
  TCanvas& Canvas() { return canvas_; }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

private:
  TCanvas canvas_;
};

// The form a control sits on, or nullptr.
TCustomForm* GetParentForm(TControl* control);

}  // namespace lv
