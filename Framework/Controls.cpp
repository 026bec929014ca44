/*
 * Implements the control tree: windowless controls that their parent paints and hit-tests, and
 * windowed controls that each own a Win32 window tied to their object through a window property
 * and the shared StdWndProc. Every message, whether from Windows through StdWndProc or from code
 * through Perform, goes through RouteMessage to the newest hook or to WindowProc. From there
 * WndProc dispatches it and passes what is left to DefaultHandler, which ends in the class's
 * default window procedure. Windows are made on demand, parents before children (HandleNeeded,
 * CreateHandle, CreateWnd, CreateWindowHandle), and destroyed children first. Two thread-local
 * pointers carry the control across CreateWindowExW and DestroyWindow, when the window and the
 * object are not yet, or no longer, bound. Visibility flows down through UpdateShowingWith, and
 * bounds changes drive Realign and AlignControls in the parent.
 */
#include "Controls.h"

#include <windowsx.h>

#include <algorithm>

#include "ActnList.h"
#include "Forms.h"
#include "Menus.h"
#include "TextWin32.h"
#include "WindowHooks.h"

namespace lv {

namespace {

// The window property that holds a window's control object.
constexpr wchar_t kControlProperty[] = L"LvControl";

// The control whose window is being created on this thread: the first
// message that reaches a window without a control object binds it.
thread_local TWinControl* t_creationControl = nullptr;

// The control whose object is going and whose window is being destroyed on
// this thread: its window no longer names it, but the end of the window
// still reaches a WindowProc that someone put in place.
thread_local TWinControl* t_destroyingControl = nullptr;

// Child windows get distinct identifiers: WM_MEASUREITEM names the control
// it is about by identifier only. Identifiers below 0x100 are left to the
// dialog commands (IDOK, IDCANCEL, ...).
HMENU NextChildId() {
  // One counter for all controls in the process; after 0xFFFF it wraps to 0x100, so identifiers
  // repeat only once 0xFF00 child windows have been made.
  static UINT next = 0x100;
  UINT id = next;
  next = next >= 0xFFFF ? 0x100 : next + 1;
  // For a child window CreateWindowExW takes its identifier in the HMENU argument, which is why it
  // is cast this way.
  return reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
}

}  // namespace

// ---- TControl

std::vector<TPublishedProperty> TControl::PublishedProperties() {
  static constexpr const char* kAligns[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
  // Each entry pairs a streamed name with the getter and setter that read and write it; Font has
  // only a getter, so it is streamed as an object edited in place.
  return {IntegerProperty("Left", &TControl::Left, &TControl::SetLeft),
          IntegerProperty("Top", &TControl::Top, &TControl::SetTop),
          IntegerProperty("Width", &TControl::Width, &TControl::SetWidth),
          IntegerProperty("Height", &TControl::Height, &TControl::SetHeight),
          EnumProperty("Align", &TControl::Align, &TControl::SetAlign, kAligns),
          BooleanProperty("Visible", &TControl::Visible, &TControl::SetVisible),
          BooleanProperty("Enabled", &TControl::Enabled, &TControl::SetEnabled),
          StringProperty("Caption", &TControl::Caption, &TControl::SetCaption),
          StringProperty("Text", &TControl::GetText, &TControl::SetText),
          IntegerProperty("Color", &TControl::Color, &TControl::SetColor),
          BooleanProperty("ParentColor", &TControl::ParentColor, &TControl::SetParentColor),
          ObjectProperty("Font", &TControl::Font),
          BooleanProperty("ParentFont", &TControl::ParentFont, &TControl::SetParentFont),
          StringProperty("Hint", &TControl::Hint, &TControl::SetHint),
          BooleanProperty("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)};
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // WindowProc starts as the control's own WndProc; StdWndProc compares against exactly this value
  // to tell whether someone replaced it.
  WindowProc = TWndMethod::Of(this, &TControl::WndProc);
  // Any change to the font from outside goes to FontChangedByUser, which switches ParentFont off
  // unless the change is the copy from the parent.
  font_.OnChange = [this](TObject* font) { FontChangedByUser(font); };
}

TControl::~TControl() {
  // The owned components are freed while the control is still in its parent's list, and it leaves
  // that list last.
  Destroying();
  if (Application != nullptr) Application->ForgetControl(this);
  if (auto* linked = dynamic_cast<TAction*>(action_)) linked->RemoveClient(this);
  DestroyComponents();
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Result starts at 0, so a message nobody answers returns 0.
  TMessage message{msg, wParam, lParam, 0};
  RouteMessage(message);
  return message.Result;
}

void TControl::RouteMessage(TMessage& message) {
  // Without hooks WindowProc gets the message; with hooks only the newest one does, and any
  // chaining to older hooks or to WindowProc is that hook's own.
  if (hooks_.empty()) {
    WindowProc(message);
    return;
  }
  try {
    hooks_.back()->HookProc(message);
  } catch (const TControlFailure& failure) {
    // A TControlFailure carries an error meant for the caller, so it is rethrown as the original
    // exception; any other failure is reported and the message keeps whatever Result the hook
    // left.
    std::rethrow_exception(failure.error);
  } catch (...) {
    // A hook failed: it is reported here, and the control goes on (the
    // control itself may be gone by now, so it is not named).
    if (Application != nullptr) Application->HandleException(nullptr);
  }
}

void TControl::BeforeDestruction() {
  // Newest first, each off the control before it is told.
  while (!hooks_.empty()) {
    // The last hook is taken on every pass, so the loop ends only as Detach takes hooks off the
    // list; a hook whose ControlFreed throws is reported, and the rest are still detached.
    TWindowHook* hook = hooks_.back();
    hook->Detach();
    try {
      hook->ControlFreed();
    } catch (...) {
      if (Application != nullptr) Application->HandleException(this);
    }
  }
}

void TControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    // The framework's own CM_ notifications end here and never reach DefaultHandler.
    case CM_VISIBLECHANGED: OnVisibleChanged(message); return;
    case CM_ENABLEDCHANGED: OnEnabledChanged(message); return;
    case CM_COLORCHANGED: OnColorChanged(message); return;
    case CM_FONTCHANGED: OnFontChanged(message); return;
    case CM_PARENTFONTCHANGED: OnParentFontChanged(message); return;
    case CM_PARENTCOLORCHANGED: OnParentColorChanged(message); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    // Button messages are inspected for clicks and then still go on to DefaultHandler.
    case WM_LBUTTONDBLCLK: OnMouseButton(message); break;
    // The message stops only when a popup menu was shown (OnContextMenu sets Result 1); otherwise
    // the default handling runs.
    case WM_CONTEXTMENU: OnContextMenu(message); if (message.Result != 0) return; break;
    default: break;
  }
  DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    // A windowless control's text lives only in text_; the length is counted in UTF-16 units, so
    // "Größe" gives 5 though it is 7 UTF-8 bytes.
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(Utf8ToWide(text_).size()); break;
    default: break;
  }
}

void TControl::OnMouseButton(TMessage& message) {
  // Controls without csClickEvents ignore the buttons entirely, and their flags stay as they were.
  if ((controlStyle_ & csClickEvents) == 0) return;
  if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
    // A double-click counts as a press, so the release after it can click again.
    controlState_ |= csLButtonDown | csClicked;
  } else if ((controlState_ & csLButtonDown) != 0) {
    // A release without an earlier press here does nothing. Trace: a press sets both flags; a
    // release inside clears both and clicks; a release outside clears both and does not click.
    controlState_ &= ~static_cast<unsigned>(csLButtonDown);
    POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
    RECT client = ClientRect();
    bool inside = PtInRect(&client, at) != 0;
    bool clicked = (controlState_ & csClicked) != 0;
    controlState_ &= ~static_cast<unsigned>(csClicked);
    // Graphic controls click here; windowed ones through their notifications.
    if (inside && clicked && dynamic_cast<TWinControl*>(this) == nullptr) Click();
  }
}

void TControl::OnContextMenu(TMessage& message) {
  if (popupMenu_ == nullptr) return;
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  // (-1, -1) is what Windows sends when the menu is asked for from the keyboard; the menu then
  // opens at the control's top-left corner in screen coordinates.
  if (at.x == -1 && at.y == -1) at = ClientToScreen({0, 0});
  popupMenu_->SetPopupComponent(this);
  popupMenu_->Popup(at.x, at.y);
  message.Result = 1;
}

void TControl::Click() {
  // An OnClick handler takes precedence; the action runs only when there is none.
  if (OnClick) {
    OnClick(this);
  } else if (action_ != nullptr) {
    action_->Execute();
  }
}

void TControl::SetParent(TWinControl* parent) {
  // Setting the same parent again does nothing, and nullptr simply detaches the control.
  if (parent == parent_) return;
  if (parent == this) throw EComponentError("A control cannot have itself as its parent");
  // The control leaves its old parent before joining the new one, so it is never in two lists.
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (parent != nullptr) parent->InsertControl(this);
}

// A limit of 0 or below means no limit. The minimum is applied before the maximum, so with
// MinWidth 50, MaxWidth 40 and width 10 the result is 40.
void TControl::ApplyConstraints(int& width, int& height) const {
  if (constraints_.MinWidth > 0 && width < constraints_.MinWidth) width = constraints_.MinWidth;
  if (constraints_.MaxWidth > 0 && width > constraints_.MaxWidth) width = constraints_.MaxWidth;
  if (constraints_.MinHeight > 0 && height < constraints_.MinHeight) height = constraints_.MinHeight;
  if (constraints_.MaxHeight > 0 && height > constraints_.MaxHeight) height = constraints_.MaxHeight;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  ApplyConstraints(width, height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Invalidated before and after the change, so the parent repaints both the old and the new area.
  Invalidate();
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  UpdateAnchorRules();
  RequestAlign();
  // OnResize fires only when the size changed, not on a pure move.
  if (resized) Resize();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::UpdateAnchorRules() {
  // Sizes set by the parent's own layout pass are not recorded, so the anchor reference stays the
  // one set by the user.
  if (parent_ == nullptr || parent_->aligning_) return;
  // The bounds and the parent's client size recorded here are the base from which AlignControls
  // later computes how far anchored sides move.
  anchorBounds_ = BoundsRect();
  RECT client = parent_->ClientRect();
  anchorParentSize_ = {client.right - client.left, client.bottom - client.top};
}

RECT TControl::ClientRect() { return {0, 0, width_, height_}; }

// The outer size grows by the difference between the asked and the current client size: width 120
// with a client 100 wide, asked 200, gives 220.
void TControl::SetClientSize(int width, int height) {
  RECT client = ClientRect();
  SetBounds(left_, top_, width_ + width - (client.right - client.left), height_ + height - (client.bottom - client.top));
}

POINT TControl::ClientToScreen(POINT point) {
  // A windowed control converts through its own window, which Handle creates if needed; a graphic
  // control adds its offset and asks its parent, and without a parent the point is returned
  // unchanged.
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    ::ClientToScreen(self->Handle(), &point);
    return point;
  }
  if (parent_ == nullptr) return point;
  return parent_->ClientToScreen({point.x + left_, point.y + top_});
}

POINT TControl::ScreenToClient(POINT point) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    ::ScreenToClient(self->Handle(), &point);
    return point;
  }
  if (parent_ == nullptr) return point;
  POINT inParent = parent_->ScreenToClient(point);
  return {inParent.x - left_, inParent.y - top_};
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  // An aligned control drops any other anchors, so the anchor pass in AlignControls skips it.
  if (align != TAlign::alNone) anchors_ = akLeft | akTop;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  anchors_ = anchors;
  UpdateAnchorRules();
}

void TControl::SetConstraints(const TSizeConstraints& constraints) {
  constraints_ = constraints;
  SetBounds(left_, top_, width_, height_);
}

void TControl::RequestAlign() {
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // The control handles its own change before the parent lays out again.
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
  RequestAlign();
}

// A graphic control shows only while it and its whole parent chain do; without a parent it never
// shows.
bool TControl::Showing() const { return visible_ && parent_ != nullptr && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor color) {
  // The same colour still goes through while ParentColor is on, so that an explicit colour always
  // switches it off.
  if (color == color_ && !parentColor_) return;
  color_ = color;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
  if (value == parentColor_) return;
  parentColor_ = value;
  // Turning ParentColor on takes the parent's colour at once; turning it off keeps the current
  // colour.
  if (value && parent_ != nullptr) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  // Turning ParentFont on copies the parent's font at once; turning it off keeps the current font.
  if (value && parent_ != nullptr) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChangedByUser(TObject*) {
  if (!fontFromParent_) parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::OnVisibleChanged(TMessage&) { Invalidate(); }
void TControl::OnEnabledChanged(TMessage&) { Invalidate(); }
void TControl::OnColorChanged(TMessage&) { Invalidate(); }
void TControl::OnFontChanged(TMessage&) { Invalidate(); }

void TControl::OnParentFontChanged(TMessage&) {
  // Does nothing unless ParentFont is on; InsertControl and parent font changes send this message
  // to every child.
  if (!parentFont_ || parent_ == nullptr) return;
  // The flag is up while the parent's font is copied, so FontChangedByUser, reached through the
  // font's OnChange, leaves ParentFont on.
  fontFromParent_ = true;
  font_.Assign(parent_->Font());
  fontFromParent_ = false;
}

void TControl::OnParentColorChanged(TMessage&) {
  if (!parentColor_ || parent_ == nullptr) return;
  // color_ is set directly, because SetColor would switch ParentColor off.
  color_ = parent_->Color();
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::Invalidate() {
  // A graphic control has no window of its own: its rectangle in the parent's window is
  // invalidated, with the background erased only when it is not opaque.
  if (parent_ == nullptr || !parent_->HandleAllocated() || !visible_) return;
  RECT bounds = BoundsRect();
  InvalidateRect(parent_->Handle(), &bounds, (controlStyle_ & csOpaque) == 0);
}

void TControl::Update() {
  if (parent_ != nullptr) parent_->Update();
}

void TControl::BringToFront() {
  if (parent_ != nullptr) {
    auto& list = parent_->controls_;
    // The end of the list is the top: ControlAtPos tests from the end and PaintControls paints the
    // end last.
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    Invalidate();
  }
  // A windowed control also goes to the top of the window Z order without being activated.
  if (auto* self = dynamic_cast<TWinControl*>(this); self != nullptr && self->HandleAllocated())
    SetWindowPos(self->Handle(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  // The free notification lets Notification clear popupMenu_ when the menu is freed.
  if (menu != nullptr) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::SetAction(TBasicAction* action) {
  if (action == action_) return;
  if (auto* linked = dynamic_cast<TAction*>(action_)) linked->RemoveClient(this);
  action_ = action;
  // Only a TAction keeps a client list; any other action is stored and run by Click but sends no
  // changes.
  if (auto* linked = dynamic_cast<TAction*>(action)) {
    linked->AddClient(this);
    // The control takes the action's caption, hint, enabled and visible state right away.
    ActionChanged(*linked);
  }
}

void TControl::ActionChanged(TAction& action) {
  SetCaption(action.Caption());
  SetHint(action.Hint());
  SetEnabled(action.Enabled());
  SetVisible(action.Visible());
}

// Called by the departing action, so that neither SetAction nor the destructor calls back into it.
void TControl::ActionFreed() { action_ = nullptr; }

// ---- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

void TGraphicControl::WndProc(TMessage& message) {
  // A graphic control's WM_PAINT comes only from its parent's PaintControls, with the DC in WParam
  // and the origin already at the control.
  if (message.Msg == WM_PAINT) {
    OnPaintMessage(message);
    return;
  }
  TControl::WndProc(message);
}

void TGraphicControl::OnPaintMessage(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  if (dc == nullptr) return;
  // The canvas takes the control's font on every paint, so font changes need no extra step.
  canvas_.Font().Assign(Font());
  TCanvasDCScope scope(canvas_, dc);
  Paint();
}

// ---- The window procedure shared by every control window

LRESULT CALLBACK StdWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The property binds a window to its object once the first message has arrived.
  auto* control = static_cast<TWinControl*>(GetPropW(window, kControlProperty));
  if (control == nullptr && t_creationControl != nullptr) {
    // Windows sends messages from inside CreateWindowExW before it returns the handle; the first
    // one binds the control being made, and the pointer is cleared so that a window made inside a
    // handler is not bound to it too.
    control = t_creationControl;
    t_creationControl = nullptr;
    control->Bind(window);
  }
  if (control == nullptr && t_destroyingControl != nullptr && t_destroyingControl->handle_ == window) {
    // Only WM_DESTROY and WM_NCDESTROY, and only to hooks or a replaced
    // WindowProc (whoever hooked the control must learn that the window is
    // gone); the rest of the destruction is the default procedure's.
    control = t_destroyingControl;
    // "Replaced" means WindowProc is no longer the control's own method, or a hook is in place.
    bool replaced = control->WindowProc != TWndMethod::Of<TControl>(control, &TControl::WndProc) ||
                    !control->Hooks().empty();
    if (!replaced || (msg != WM_DESTROY && msg != WM_NCDESTROY))
      return CallWindowProcW(control->defWndProc_, window, msg, wParam, lParam);
  }
  // A window without an object, such as one already unbound, gets only the system's default
  // procedure.
  if (control == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
  TMessage message{msg, wParam, lParam, 0};
  try {
    control->RouteMessage(message);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(control);
  }
  return message.Result;
}

TWinControl* TWinControl::FindControl(HWND window) {
  if (window == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // A window of another process may carry the same property, but its value is not a pointer in
  // this process, so it is refused.
  if (process != GetCurrentProcessId()) return nullptr;
  return static_cast<TWinControl*>(GetPropW(window, kControlProperty));
}

// ---- TWinControl

std::vector<TPublishedProperty> TWinControl::PublishedProperties() {
  return {BooleanProperty("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)};
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
  // The brush is used for erasing and for the colour replies to child windows, so it follows the
  // colour from the start.
  brush_.SetColor(Color());
}

void TWinControl::BeforeDestruction() {
  // The window goes while the whole object and its hooks are still there, so
  // that they see its WM_DESTROY; then the hooks are told and taken off.
  if (HandleAllocated()) DestroyHandle();
  TControl::BeforeDestruction();
}

TWinControl::~TWinControl() {
  Destroying();
  DestroyComponents();
  // Children this control does not own stay alive without a parent.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  if (HandleAllocated()) DestroyHandle();
  if (Parent() != nullptr) Parent()->RemoveControl(this);
}

void TWinControl::Bind(HWND window) {
  handle_ = window;
  SetPropW(window, kControlProperty, this);
}

void TWinControl::Unbind() {
  if (handle_ == nullptr) return;
  RemovePropW(handle_, kControlProperty);
  handle_ = nullptr;
}

HWND TWinControl::Handle() {
  // Creates the window on demand; it can still return nullptr while the window is being made
  // (csCreating).
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (handle_ != nullptr) return;
  // The window is being made and has had no message yet (a creation hook
  // asks): there is no handle to give, and making another would recurse.
  if ((controlState_ & csCreating) != 0) return;
  // The parent's window comes first, since CreateParams uses it as the new window's parent.
  if (Parent() != nullptr) Parent()->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (handle_ != nullptr) return;
  CreateWnd();
  // Z order is settled before the children are made, so each child finds its own parent's window
  // in place.
  TakeZOrderPlace();
  CreateChildWindows();
}

void TWinControl::TakeZOrderPlace() {
  // Windows puts a new child window at the bottom; it goes below the window
  // of the nearest sibling that lies above it in the parent's list.
  if (Parent() == nullptr || (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) == 0) return;
  // Example: in the list A, B, C with C's window made, a new window for B goes just below C; with
  // no windowed sibling above it, it goes to the top.
  const std::vector<TControl*>& siblings = Parent()->controls_;
  auto self = std::find(siblings.begin(), siblings.end(), this);
  if (self == siblings.end()) return;
  HWND insertAfter = HWND_TOP;
  for (auto above = std::next(self); above != siblings.end(); ++above) {
    auto* sibling = dynamic_cast<TWinControl*>(*above);
    // Only siblings whose windows share this window's parent window count.
    if (sibling != nullptr && sibling->handle_ != nullptr && GetParent(sibling->handle_) == GetParent(handle_)) {
      insertAfter = sibling->handle_;
      break;
    }
  }
  SetWindowPos(handle_, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Utf8ToWide(text_);
  // The defaults give a child window; a parentless control must choose its own style or supply
  // parentWindow_.
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (tabStop_) params.Style |= WS_TABSTOP;
  if ((controlStyle_ & csAcceptsControls) != 0) {
    params.Style |= WS_CLIPCHILDREN;
    // Containers clip their children while painting, and WS_EX_CONTROLPARENT lets dialog keyboard
    // navigation walk into them.
    params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  if (Parent() != nullptr) params.WndParent = Parent()->Handle();
  else params.WndParent = parentWindow_;
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  params.WindowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Each control class registers a window class under its own class name.
  params.WinClassName = Utf8ToWide(ClassName());
}

void TWinControl::RegisterWindowClass(TCreateParams& params) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // defWndProc_ is set before the early return below, so it is right even when the class already
  // exists.
  defWndProc_ = DefWindowProcW;
  systemClass_ = false;
  if (!params.SystemClassName.empty()) {
    WNDCLASSEXW system{};
    system.cbSize = sizeof(system);
    if (GetClassInfoExW(nullptr, params.SystemClassName.c_str(), &system) == 0)
      throw std::runtime_error("No window class " + WideToUtf8(params.SystemClassName));
    defWndProc_ = system.lpfnWndProc;
    systemClass_ = true;
    // A system class is superclassed: its style, extra bytes, cursor and background are copied,
    // CS_GLOBALCLASS is dropped because the copy is registered for this module only, and its
    // procedure becomes defWndProc_ for DefaultHandler.
    params.WindowClass.style = system.style & ~static_cast<UINT>(CS_GLOBALCLASS);
    params.WindowClass.cbClsExtra = system.cbClsExtra;
    params.WindowClass.cbWndExtra = system.cbWndExtra;
    params.WindowClass.hCursor = system.hCursor;
    params.WindowClass.hbrBackground = system.hbrBackground;
  }
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, params.WinClassName.c_str(), &existing) != 0) {
    // An existing class already routed through StdWndProc is reused; one with another procedure is
    // unregistered and replaced.
    if (existing.lpfnWndProc == StdWndProc) return;
    UnregisterClassW(params.WinClassName.c_str(), instance);
  }
  WNDCLASSEXW windowClass = params.WindowClass;
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = StdWndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = params.WinClassName.c_str();
  if (RegisterClassExW(&windowClass) == 0)
    throw std::runtime_error("Cannot register the window class " + WideToUtf8(params.WinClassName) + ": " +
                             SystemErrorText(GetLastError()));
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child window without a parent window is refused before any class is registered.
  if ((params.Style & WS_CHILD) != 0 && params.WndParent == nullptr)
    throw EComponentError("Control '" + Name() + "' has no parent window");
  RegisterWindowClass(params);
  CreateWindowHandle(params);
  if (handle_ == nullptr)
    throw std::runtime_error("Cannot create a window for " + ClassName() + ": " + SystemErrorText(GetLastError()));
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  // The outer value is kept so that nested creations restore it.
  TWinControl* outer = t_creationControl;
  t_creationControl = this;
  // csCreating makes HandleNeeded return at once while CreateWindowExW runs, instead of making a
  // second window.
  controlState_ |= csCreating;
  HWND window = CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                                params.X, params.Y, params.Width, params.Height, params.WndParent,
                                (params.Style & WS_CHILD) != 0 ? NextChildId() : nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  controlState_ &= ~static_cast<unsigned>(csCreating);
  // A window made meanwhile (by a creation hook, say) took its own turn;
  // the outer one, if still waiting for its first message, gets it back.
  t_creationControl = outer;
  if (window == nullptr) {
    // Failure clears anything a message may already have bound.
    Unbind();
    return;
  }
  // If no message reached StdWndProc during creation, the window is bound here.
  if (handle_ == nullptr) Bind(window);
}

void TWinControl::CreateChildWindows() {
  // The font is sent without a redraw request, since the window has not been painted yet.
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child); win != nullptr && win->Visible()) win->HandleNeeded();
  Realign();
}

void TWinControl::DestroyHandle() {
  if (handle_ == nullptr) return;
  // Children's windows go first, so each child still has its parent window while it is torn down.
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  HWND window = handle_;
  if (window == nullptr) return;
  controlState_ |= csDestroyingHandle;
  // showing_ is cleared so that a later UpdateShowing sees the change and shows the new window.
  showing_ = false;
  mouseControl_ = nullptr;
  if ((ComponentState() & csDestroying) != 0) {
    // The object is going: the window forgets it before it is destroyed, so
    // that only WM_DESTROY and WM_NCDESTROY reach what is left of it, and
    // only through a replaced WindowProc (see StdWndProc).
    RemovePropW(window, kControlProperty);
    TWinControl* outer = t_destroyingControl;
    t_destroyingControl = this;
    DestroyWindowHandle(window);
    t_destroyingControl = outer;
  } else {
    DestroyWindowHandle(window);
  }
  // WM_NCDESTROY has unbound it; a window that was never ours is let go.
  Unbind();
  controlState_ &= ~static_cast<unsigned>(csDestroyingHandle);
}

void TWinControl::DestroyWindowHandle(HWND window) { DestroyWindow(window); }

void TWinControl::RecreateWnd() {
  // Sent through Perform so hooks see the request; without a window there is nothing to recreate.
  if (handle_ != nullptr) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::OnRecreateWnd(TMessage&) {
  bool wasFocused = Focused();
  controlState_ |= csRecreating;
  DestroyHandle();
  UpdateControlState();
  // A control that stays hidden still gets its window back when its parent has one.
  if (!HandleAllocated() && Parent() != nullptr && Parent()->HandleAllocated()) HandleNeeded();
  controlState_ &= ~static_cast<unsigned>(csRecreating);
  // The focus is given back only when it was here and the new window exists.
  if (wasFocused && HandleAllocated()) ::SetFocus(handle_);
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  // The child takes the parent's colour and font now; these messages do nothing unless its
  // ParentColor or ParentFont is on.
  control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  control->Perform(CM_PARENTFONTCHANGED, 0, 0);
  control->UpdateAnchorRules();
  // LParam 1 announces an insertion; RemoveControl sends 0.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    win->UpdateControlState();
  } else {
    control->Invalidate();
  }
  Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto found = std::find(controls_.begin(), controls_.end(), control);
  // A control that is not a child here is ignored.
  if (found == controls_.end()) return;
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // A windowed child loses its window, since that window's parent is this control's window.
    win->DestroyHandle();
  } else {
    control->Invalidate();
  }
  if (mouseControl_ == control) mouseControl_ = nullptr;
  // Pointers to the departing child are dropped so mouse routing never reaches it again.
  if (captureControl_ == control) captureControl_ = nullptr;
  // The control is looked up again, as the message and DestroyHandle above may have changed the
  // list.
  controls_.erase(std::find(controls_.begin(), controls_.end(), control));
  control->parent_ = nullptr;
  Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // The walk starts at the control itself, so a control contains itself.
  for (const TControl* parent = control; parent != nullptr; parent = parent->Parent())
    if (parent == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(POINT point) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* control = *it;
    // Only visible graphic children are hit-tested, newest first; windowed children get their own
    // mouse messages.
    if (dynamic_cast<TWinControl*>(control) != nullptr || !control->Visible()) continue;
    RECT bounds = control->BoundsRect();
    if (PtInRect(&bounds, point) != 0) return control;
  }
  return nullptr;
}

void TWinControl::UpdateControlState() {
  // Only a control whose parents all show can show.
  for (TWinControl* parent = Parent(); parent != nullptr; parent = parent->Parent())
    if (!parent->Showing()) return;
  UpdateShowing();
}

void TWinControl::UpdateShowing() {
  UpdateShowingWith(Parent() != nullptr ? Parent()->Showing() : IsTopLevelShowable());
}

void TWinControl::UpdateShowingWith(bool parentShows) {
  bool show = Visible() && parentShows;
  if (show && handle_ == nullptr) CreateHandle();
  if (show) {
    // Children first, so that the window appears with them in place.
    for (TControl* child : std::vector<TControl*>(controls_))
      if (auto* win = dynamic_cast<TWinControl*>(child)) win->UpdateShowingWith(true);
  }
  if (show != showing_) {
    showing_ = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      // If the notification throws, showing_ is put back to match the window, which was not
      // changed.
      showing_ = !show;
      throw;
    }
  }
  if (!show) {
    // When hiding, the parent goes first and its children after it.
    for (TControl* child : std::vector<TControl*>(controls_))
      if (auto* win = dynamic_cast<TWinControl*>(child)) win->UpdateShowingWith(false);
  }
}

// A parentless control shows only as a form or when it is hosted in parentWindow_.
bool TWinControl::IsTopLevelShowable() const { return parentWindow_ != nullptr || IsForm(); }

void TWinControl::OnShowingChanged(TMessage&) {
  if (handle_ == nullptr) return;
  // The window is shown or hidden without being moved, resized, reordered or activated.
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                   (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::OnVisibleChanged(TMessage&) {
  // A focused control that is hidden hands the focus to its parent first.
  if (!Visible() && Focused() && Parent() != nullptr) ::SetFocus(Parent()->Handle());
  UpdateControlState();
}

void TWinControl::OnEnabledChanged(TMessage&) {
  if (handle_ != nullptr) EnableWindow(handle_, Enabled());
}

void TWinControl::OnColorChanged(TMessage&) {
  brush_.SetColor(Color());
  // Children with ParentColor on take the new colour; the others ignore the message.
  NotifyControls(CM_PARENTCOLORCHANGED);
  Invalidate();
}

void TWinControl::OnFontChanged(TMessage&) {
  // Here the font is sent with a redraw, since the window may already be showing.
  if (handle_ != nullptr) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 1);
  NotifyControls(CM_PARENTFONTCHANGED);
  Invalidate();
}

void TWinControl::NotifyControls(UINT msg) {
  for (TControl* child : std::vector<TControl*>(controls_)) child->Perform(msg, 0, 0);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  int oldWidth = Width(), oldHeight = Height();
  int newWidth = width, newHeight = height;
  ApplyConstraints(newWidth, newHeight);
  if (left == Left() && top == Top() && newWidth == oldWidth && newHeight == oldHeight) return;
  // The fields are set before SetWindowPos, so the WM_WINDOWPOSCHANGED it causes finds the same
  // size and does not lay out a second time.
  left_ = left;
  top_ = top;
  width_ = newWidth;
  height_ = newHeight;
  // A minimized window is not moved, though the new bounds are stored.
  if (handle_ != nullptr && !IsIconic(handle_))
    SetWindowPos(handle_, nullptr, left, top, newWidth, newHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateAnchorRules();
  RequestAlign();
  if (newWidth != oldWidth || newHeight != oldHeight) {
    // A size change lays out this control's own children; RequestAlign above lays out its
    // siblings.
    Realign();
    Resize();
  }
}

RECT TWinControl::ClientRect() {
  RECT rect{0, 0, Width(), Height()};
  // Before the window exists the client area is taken as the whole control.
  if (handle_ != nullptr) GetClientRect(handle_, &rect);
  return rect;
}

void TWinControl::SetText(const std::string& text) {
  if (handle_ != nullptr) {
    // With a window, the window's text is compared and set, and text_ follows it.
    if (text == GetText()) return;
    text_ = text;
    SetWindowTextW(handle_, Utf8ToWide(text).c_str());
  } else {
    if (text == text_) return;
    text_ = text;
  }
  Perform(CM_TEXTCHANGED, 0, 0);
}

std::string TWinControl::GetText() const {
  if (handle_ == nullptr) return text_;
  int length = GetWindowTextLengthW(handle_);
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  // The buffer holds the terminating null; GetWindowTextW may copy less, and 0 on failure, so the
  // string is cut to what was copied.
  int copied = GetWindowTextW(handle_, buffer.data(), length + 1);
  buffer.resize(static_cast<size_t>(std::max(copied, 0)));
  return WideToUtf8(buffer);
}

void TWinControl::Invalidate() {
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, (controlStyle_ & csOpaque) == 0);
}

void TWinControl::Update() {
  if (handle_ != nullptr) UpdateWindow(handle_);
}

void TWinControl::EnableAlign() {
  // Each call undoes one disabling; when the count returns to zero, one layout pass runs.
  if (--alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() {
  // A form's controls are laid out as they are made, loading or not: their
  // order on a side follows their positions at that moment.
  if (alignDisabled_ > 0 || aligning_ || (ComponentState() & csDestroying) != 0) return;
  RECT rect = ClientRect();
  AdjustClientRect(rect);
  aligning_ = true;
  SetControlState(ControlState() | csAligning);
  try {
    AlignControls(rect);
  } catch (...) {
    // The flags are cleared on failure as well, or every later Realign would return early.
    aligning_ = false;
    SetControlState(ControlState() & ~static_cast<unsigned>(csAligning));
    throw;
  }
  aligning_ = false;
  SetControlState(ControlState() & ~static_cast<unsigned>(csAligning));
}

void TWinControl::AdjustClientRect(RECT&) {}

void TWinControl::AlignControls(RECT rect) {
  // Lists the visible children on one side. Bottom ones sort by bottom edge, lowest first, and
  // right ones by right edge, rightmost first, so the outermost control takes the edge.
  auto placed = [this](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* control : controls_)
      if (control->Visible() && control->Align() == align) list.push_back(control);
    // Controls of one side keep the order of their positions.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case TAlign::alTop: return a->Top() < b->Top();
        case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case TAlign::alLeft: return a->Left() < b->Left();
        case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    return list;
  };
  // Sides are laid out as top, bottom, left, right, then client. Example: a 300x200 client with a
  // top bar 30 high, a bottom bar 20 high and a left panel 50 wide gives (0,0,300,30),
  // (0,180,300,20), (0,30,50,150), and the client control (50,30,250,150).
  for (TControl* c : placed(TAlign::alTop)) {
    c->SetBounds(rect.left, rect.top, rect.right - rect.left, c->Height());
    rect.top += c->Height();
  }
  for (TControl* c : placed(TAlign::alBottom)) {
    c->SetBounds(rect.left, rect.bottom - c->Height(), rect.right - rect.left, c->Height());
    rect.bottom -= c->Height();
  }
  for (TControl* c : placed(TAlign::alLeft)) {
    // Heights and widths are clamped at zero when the sides use up all the room.
    c->SetBounds(rect.left, rect.top, c->Width(), std::max(0L, rect.bottom - rect.top));
    rect.left += c->Width();
  }
  for (TControl* c : placed(TAlign::alRight)) {
    c->SetBounds(rect.right - c->Width(), rect.top, c->Width(), std::max(0L, rect.bottom - rect.top));
    rect.right -= c->Width();
  }
  for (TControl* c : placed(TAlign::alClient))
    c->SetBounds(rect.left, rect.top, std::max(0L, rect.right - rect.left), std::max(0L, rect.bottom - rect.top));

  // Anchored controls keep their distances to the anchored sides.
  RECT client = ClientRect();
  const LONG width = client.right - client.left, height = client.bottom - client.top;
  for (TControl* c : controls_) {
    // Aligned controls and plain left-and-top anchors keep their place.
    if (c->Align() != TAlign::alNone || c->Anchors() == (akLeft | akTop)) continue;
    // A zero parent size means no reference was ever recorded.
    if (c->anchorParentSize_.cx == 0 && c->anchorParentSize_.cy == 0) continue;
    RECT b = c->anchorBounds_;
    // Example: a parent 100 wider moves a right-only anchored control 100 to the right, and widens
    // one anchored both left and right by 100.
    const LONG dx = width - c->anchorParentSize_.cx, dy = height - c->anchorParentSize_.cy;
    if ((c->Anchors() & akRight) != 0) {
      if ((c->Anchors() & akLeft) != 0) b.right += dx;
      else OffsetRect(&b, dx, 0);
    }
    if ((c->Anchors() & akBottom) != 0) {
      if ((c->Anchors() & akTop) != 0) b.bottom += dy;
      else OffsetRect(&b, 0, dy);
    }
    RECT keep = c->anchorBounds_;
    SIZE keepSize = c->anchorParentSize_;
    c->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    // The reference is put back after SetBounds, so the next resize is measured from the same
    // base.
    c->anchorBounds_ = keep;
    c->anchorParentSize_ = keepSize;
  }
}

bool TWinControl::Focused() const { return handle_ != nullptr && GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  // Throws instead of calling SetFocus on a window that cannot take the focus; Handle creates the
  // window if needed.
  if (!CanFocus()) throw EComponentError("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
  controlState_ |= csPaintCopy;
  int saved = SaveDC(dc);
  POINT origin;
  GetViewportOrgEx(dc, &origin);
  // The viewport moves by (x, y) and the clip is cut to the control, so the control paints as if
  // at the origin; csPaintCopy is set during the paint.
  SetViewportOrgEx(dc, origin.x + x, origin.y + y, nullptr);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  SendMessageW(Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  RestoreDC(dc, saved);
  controlState_ &= ~static_cast<unsigned>(csPaintCopy);
}

void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_SHOWINGCHANGED: OnShowingChanged(message); return;
    case CM_RECREATEWND: OnRecreateWnd(message); return;
    case WM_PAINT: OnPaintMessage(message); return;
    case WM_PRINTCLIENT:
      // A system-class control with only windowed children prints itself through DefaultHandler;
      // otherwise PaintHandler draws the face and the graphic children.
      if (systemClass_ && std::none_of(controls_.begin(), controls_.end(), [](TControl* c) {
            return dynamic_cast<TWinControl*>(c) == nullptr;
          })) {
        break;  // the system's class prints itself
      }
      PaintHandler(reinterpret_cast<HDC>(message.WParam));
      return;
    case WM_ERASEBKGND: OnEraseBackground(message); return;
    case WM_PRINT: OnPrint(message); return;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(message); break;
    case WM_NCDESTROY: OnNcDestroy(message); return;
    case WM_SETFOCUS: OnSetFocus(message); break;
    case WM_MOUSELEAVE: OnMouseLeaveWindow(message); break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      OnMouseForChildren(message);
      // A graphic child took the message: the window answers 0 and no default handling runs.
      if (message.Result != 0) {
        message.Result = 0;
        return;
      }
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      // Notifications are answered by the child that sent them, as CN_ messages; the rest go to
      // the default handling.
      if (ReflectToChild(message)) return;
      break;
    case CN_CTLCOLORBTN:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORLISTBOX:
      OnCtlColor(message);
      return;
    default: break;
  }
  TControl::WndProc(message);
}

bool TWinControl::ReflectToChild(TMessage& message) {
  HWND child = nullptr;
  switch (message.Msg) {
    // Each message names its source in its own way; the default case covers WM_COMMAND, scrolling
    // and the colour messages, where LParam is the child window.
    case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(message.LParam)->hwndFrom; break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      // Owner-drawn menu items have no child window and stay with the parent.
      if (item->CtlType != ODT_MENU) child = item->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      // WM_MEASUREITEM names its child only by identifier, which is why child identifiers are kept
      // distinct.
      if (item->CtlType != ODT_MENU && handle_ != nullptr) child = GetDlgItem(handle_, static_cast<int>(item->CtlID));
      break;
    }
    case WM_DELETEITEM: child = reinterpret_cast<DELETEITEMSTRUCT*>(message.LParam)->hwndItem; break;
    case WM_COMPAREITEM: child = reinterpret_cast<COMPAREITEMSTRUCT*>(message.LParam)->hwndItem; break;
    default: child = reinterpret_cast<HWND>(message.LParam); break;
  }
  TWinControl* target = FindControl(child);
  // A menu command (LParam 0), a foreign window or the window itself is not reflected, so nothing
  // loops back.
  if (target == nullptr || target == this) return false;
  // The child's answer becomes the answer to the parent's message.
  message.Result = target->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
  return true;
}

void TWinControl::OnCtlColor(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  // The child answers its reflected colour request with its font colour, its own colour and its
  // brush.
  SetTextColor(dc, ColorToRGB(Font().Color()));
  SetBkColor(dc, ColorToRGB(Color()));
  message.Result = reinterpret_cast<LRESULT>(brush_.Handle());
}

void TWinControl::OnPaintMessage(TMessage& message) {
  HDC given = reinterpret_cast<HDC>(message.WParam);
  bool hasGraphicChildren = std::any_of(controls_.begin(), controls_.end(),
                                        [](TControl* c) { return dynamic_cast<TWinControl*>(c) == nullptr; });
  // A system-class control with no graphic children paints itself through its default procedure.
  if (systemClass_ && !hasGraphicChildren) {
    DefaultHandler(message);
    return;
  }
  // A DC in WParam is painted into directly, without BeginPaint.
  if (given != nullptr) {
    PaintHandler(given);
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(handle_, &paint);
  try {
    PaintHandler(dc);
  } catch (...) {
    // EndPaint runs on failure too, otherwise the region would stay invalid and keep raising
    // WM_PAINT.
    EndPaint(handle_, &paint);
    throw;
  }
  EndPaint(handle_, &paint);
}

void TWinControl::PaintHandler(HDC dc) {
  int saved = SaveDC(dc);
  // The graphic children are not painted over by the window's face.
  for (TControl* c : controls_) {
    // Opaque graphic children are cut out of the clip so the face does not paint under them;
    // transparent ones need the face beneath them.
    if (dynamic_cast<TWinControl*>(c) != nullptr || !c->Visible() || (c->ControlStyle() & csOpaque) == 0) continue;
    ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
  }
  PaintWindow(dc);
  // The clip is restored before the children paint, so the cut-out areas are theirs.
  RestoreDC(dc, saved);
  PaintControls(dc);
}

void TWinControl::PaintWindow(HDC dc) {
  TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
  // A window of the framework's own class paints no face here (erasing has filled it); a system
  // class paints into the given DC through its procedure.
  if (systemClass_) DefaultHandler(paint);
}

void TWinControl::PaintControls(HDC dc) {
  // Children outside the DC's clip are skipped; each one paints with the origin at its top-left
  // corner and clipped to its size.
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (dynamic_cast<TWinControl*>(c) != nullptr || !c->Visible()) continue;
    RECT bounds = c->BoundsRect();
    if (RectVisible(dc, &bounds) == 0) continue;
    int saved = SaveDC(dc);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(dc, origin.x + c->Left(), origin.y + c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
  }
}

void TWinControl::OnPrint(TMessage& message) {
  // The system prints the window itself; the child windows are printed here,
  // each at its place, so that a picture of the window is whole.
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  // The default procedure prints only this window, because PRF_CHILDREN is taken out of its flags.
  TMessage own{message.Msg, message.WParam, message.LParam & ~static_cast<LPARAM>(PRF_CHILDREN), 0};
  DefaultHandler(own);
  message.Result = own.Result;
  if ((message.LParam & PRF_CHILDREN) == 0 || handle_ == nullptr) return;
  POINT client{0, 0};
  // With the non-client area included, children are offset by the distance from the window's
  // corner to the client's: a window at (100,100) whose client starts at (103,125) gives (3,25).
  if ((message.LParam & PRF_NONCLIENT) != 0) {
    RECT window;
    GetWindowRect(handle_, &window);
    ::ClientToScreen(handle_, &client);
    client.x -= window.left;
    client.y -= window.top;
  }
  for (HWND child = GetWindow(handle_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT bounds;
    GetWindowRect(child, &bounds);
    // Each child's screen rectangle is mapped into this window's client coordinates.
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&bounds), 2);
    int saved = SaveDC(dc);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(dc, origin.x + client.x + bounds.left, origin.y + client.y + bounds.top, nullptr);
    IntersectClipRect(dc, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    // Each child is printed with its frame, whatever the caller asked for.
    SendMessageW(child, WM_PRINT, message.WParam, message.LParam | PRF_NONCLIENT);
    RestoreDC(dc, saved);
  }
}

void TWinControl::OnEraseBackground(TMessage& message) {
  // A system class erases its own way.
  if (systemClass_) {
    DefaultHandler(message);
    return;
  }
  RECT client;
  GetClientRect(handle_, &client);
  FillRect(reinterpret_cast<HDC>(message.WParam), &client, brush_.Handle());
  // Result 1 tells Windows the background has been erased.
  message.Result = 1;
}

void TWinControl::OnWindowPosChanged(TMessage& message) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
  // Z-order-only changes are ignored.
  if ((pos->flags & SWP_NOSIZE) != 0 && (pos->flags & SWP_NOMOVE) != 0) return;
  // A minimized window's bounds are not stored, so the restored size is kept.
  if (IsIconic(handle_)) return;
  RECT window;
  GetWindowRect(handle_, &window);
  // A child's bounds are kept in its parent's client coordinates.
  if ((GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) != 0)
    MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&window), 2);
  bool resized = window.right - window.left != Width() || window.bottom - window.top != Height();
  // The fields are set directly, not through SetBounds, so no new SetWindowPos starts a loop.
  left_ = window.left;
  top_ = window.top;
  width_ = window.right - window.left;
  height_ = window.bottom - window.top;
  if (resized) {
    Realign();
    Resize();
  }
}

void TWinControl::OnNcDestroy(TMessage& message) {
  // The default procedure sees the last message before the object lets go of the window.
  DefaultHandler(message);
  // The object forgets the window before the window is gone.
  Unbind();
}

void TWinControl::OnSetFocus(TMessage&) {
  // The form learns which control now has the focus; the control travels in LParam.
  if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
}

void TWinControl::OnMouseForChildren(TMessage& message) {
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  // Entering the window starts TrackMouseEvent once, so that WM_MOUSELEAVE arrives later.
  if (message.Msg == WM_MOUSEMOVE && !mouseInside_) {
    mouseInside_ = true;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
    TrackMouseEvent(&track);
    Perform(CM_MOUSEENTER, 0, 0);
  }
  // While a child holds the capture it gets every message, even outside its bounds; otherwise the
  // child under the mouse does.
  TControl* target = captureControl_ != nullptr ? captureControl_ : ControlAtPos(at);
  if (message.Msg == WM_MOUSEMOVE && target != mouseControl_) {
    // Moves between children pair a leave for the old child with an enter for the new one.
    if (mouseControl_ != nullptr) mouseControl_->Perform(CM_MOUSELEAVE, 0, 0);
    mouseControl_ = target;
    if (target != nullptr) target->Perform(CM_MOUSEENTER, 0, 0);
  }
  // No child, or a disabled one, leaves Result 0 and the message goes on to the window itself.
  if (target == nullptr || !target->Enabled()) return;
  if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
    // A left press captures the mouse for the child, so its release comes back to it.
    captureControl_ = target;
    SetCapture(handle_);
  }
  // Coordinates are made relative to the child.
  LPARAM local = MAKELPARAM(at.x - target->Left(), at.y - target->Top());
  TControl* keep = target;
  if (message.Msg == WM_LBUTTONUP) {
    // The capture is released before the child sees the release, so its handlers find no capture
    // left.
    captureControl_ = nullptr;
    ReleaseCapture();
  }
  keep->Perform(message.Msg, message.WParam, local);
  // Result 1 tells WndProc that a child took the message.
  message.Result = 1;
}

void TWinControl::OnMouseLeaveWindow(TMessage&) {
  mouseInside_ = false;
  if (mouseControl_ != nullptr) {
    TControl* left = mouseControl_;
    // The pointer is cleared before the message, so a handler never finds a child that has already
    // left; the child leaves first and the window after it.
    mouseControl_ = nullptr;
    left->Perform(CM_MOUSELEAVE, 0, 0);
  }
  Perform(CM_MOUSELEAVE, 0, 0);
}

void TWinControl::DefaultHandler(TMessage& message) {
  // Without a window only the windowless default handling remains.
  if (handle_ == nullptr) {
    TControl::DefaultHandler(message);
    return;
  }
  // Framework messages nobody handled end here with their Result unchanged.
  if (message.Msg >= CM_BASE && message.Msg < CN_BASE) return;  // framework messages stop here
  if (message.Msg >= CN_BASE && message.Msg < CN_BASE + 0x400) {
    // A reflected message nobody handled: what the parent would have answered.
    if (message.Msg >= CN_CTLCOLORMSGBOX && message.Msg <= CN_CTLCOLORSTATIC)
      message.Result = DefWindowProcW(handle_, message.Msg - CN_BASE, message.WParam, message.LParam);
    return;
  }
  // Everything else goes to the class's default procedure: DefWindowProcW, or the superclassed
  // system procedure.
  message.Result = CallWindowProcW(defWndProc_, handle_, message.Msg, message.WParam, message.LParam);
}

// ---- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::PaintWindow(HDC dc) {
  // The canvas takes the font and colour on every paint, and the scope binds the DC only while
  // Paint runs.
  canvas_.Font().Assign(Font());
  canvas_.Brush().SetColor(Color());
  TCanvasDCScope scope(canvas_, dc);
  Paint();
}

TCustomForm* GetParentForm(TControl* control) {
  while (control != nullptr && control->Parent() != nullptr) control = control->Parent();
  return dynamic_cast<TCustomForm*>(control);
}

}  // namespace lv
