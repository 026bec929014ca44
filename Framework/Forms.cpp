/*
 * Implements forms, frames, the screen object, the hint window and the application object.
 * TApplication may exist only once: it sets the global Application and Screen and owns a hidden
 * top-level window whose procedure runs main-window hooks, synchronisation wake-ups and the hint
 * timer. Its message loop passes each message through hint tracking, shortcuts, key reflection to
 * controls and Tab navigation before dispatch, and idle time runs OnIdle, action updates and
 * queued synchronised calls. Forms register with Screen when constructed and derive their window
 * styles from border and form style. They host an MDI client when they are MDI frames, merge menus
 * into their frame or main form, scroll unaligned children under AutoScroll and run modal loops by
 * disabling the thread's other windows.
 */
#include "Forms.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "ActnList.h"
#include "MainThread.h"
#include "Menus.h"
#include "TextWin32.h"
#include "Threads.h"

namespace lv {

// Set by TApplication's constructor and cleared by its destructor. Many members check them for
// null, so forms also work with no application object.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// The engine's way to the main thread: the application's message loop.
class TApplicationMainThread : public IMainThread {
public:
  // Queues the call with TThread. The application window is woken with WM_NULL, whose handler runs
  // the queue.
  void Synchronize(const std::function<void()>& call) override { TThread::Synchronize(nullptr, call); }
  // Without an application object, only the queued synchronised calls run.
  void ProcessMessages() override {
    if (Application != nullptr) Application->ProcessMessages();
    else TThread::CheckSynchronize();
  }
  void ShowErrorMessage(const std::string& text) override {
    // The active window owns the box, so the box is modal to it. With no active window the box has
    // no owner.
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, Utf8ToWide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
  }
};

// ---- TCustomForm

namespace {
// form is the active child of its MDI client.
bool ActiveMDIChildOf(TCustomForm* form) {
  // Asks the form's MDI client which child is active. A form without a window is never the active
  // one.
  if (!form->HandleAllocated()) return false;
  HWND client = GetParent(form->Handle());
  return client != nullptr && reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) == form->Handle();
}
}  // namespace

namespace {
// Indexed by enum value, so the order of these names must match the declaration order of
// TFormBorderStyle and TFormStyle.
constexpr const char* kBorderStyleNames[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                                             "bsSizeToolWin"};
constexpr const char* kFormStyleNames[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
}  // namespace

std::vector<TPublishedProperty> TCustomForm::PublishedProperties() {
  // Publishes BorderStyle and FormStyle as enum properties, read and written by name through the
  // tables above.
  return {EnumProperty("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, kBorderStyleNames),
          EnumProperty("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, kFormStyleNames)};
}

namespace {
// Per thread: RequestLoading sets the flag, and the next TCustomForm built on the same thread
// takes it and starts loading. CancelLoadingRequest clears a request that no form took, and forms
// on other threads never see it.
thread_local bool t_loadingRequested = false;
}  // namespace

void form_loading_detail::RequestLoading() { t_loadingRequested = true; }
void form_loading_detail::CancelLoadingRequest() { t_loadingRequested = false; }

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
  if (t_loadingRequested) {
    // Cleared before BeginLoading, so forms created while this one loads do not also start
    // loading.
    t_loadingRequested = false;
    BeginLoading();
  }
  controlStyle_ |= csAcceptsControls;
  // Starts hidden, in the button-face colour, at 320 by 240. It is listed in Screen for ActiveForm
  // and for the application's destructor, which frees the forms still listed.
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  if (Screen != nullptr) Screen->forms_.push_back(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  // Leaves Screen's list first, and the application forgets this as its main form. Owned
  // components are freed before the window, so they can still reach it while they go.
  if (Screen != nullptr) {
    auto& forms = Screen->forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  }
  if (Application != nullptr && Application->MainForm() == this) Application->SetMainForm(nullptr);
  DestroyComponents();
  if (HandleAllocated()) DestroyHandle();
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A form is a top-level window: the child and tab-stop bits that controls carry are removed.
  params.Style &= ~static_cast<DWORD>(WS_CHILD | WS_TABSTOP);
  params.Style |= WS_CLIPCHILDREN;
  params.ExStyle |= WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
  switch (borderStyle_) {
    case TFormBorderStyle::bsNone: params.Style |= WS_POPUP; break;
    case TFormBorderStyle::bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case TFormBorderStyle::bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case TFormBorderStyle::bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case TFormBorderStyle::bsToolWindow:
      params.Style |= WS_CAPTION;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case TFormBorderStyle::bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_THICKFRAME;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // Caption buttons come only with a frame and a system menu. Dialog and tool-window styles never
  // get minimise or maximise boxes, and the help button appears only when neither box is on. For
  // example, bsDialog with biSystemMenu and biHelp gets the help button, while bsSizeable with
  // biMinimize and biHelp does not.
  if (borderStyle_ != TFormBorderStyle::bsNone && (borderIcons_ & biSystemMenu) != 0) {
    params.Style |= WS_SYSMENU;
    bool fixed = borderStyle_ == TFormBorderStyle::bsDialog || borderStyle_ == TFormBorderStyle::bsToolWindow ||
                 borderStyle_ == TFormBorderStyle::bsSizeToolWin;
    if (!fixed && (borderIcons_ & biMinimize) != 0) params.Style |= WS_MINIMIZEBOX;
    if (!fixed && (borderIcons_ & biMaximize) != 0) params.Style |= WS_MAXIMIZEBOX;
    if ((borderIcons_ & biHelp) != 0 && (params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0)
      params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (formStyle_ == TFormStyle::fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  if (alphaBlend_) params.ExStyle |= WS_EX_LAYERED;
  params.WindowClass.style = CS_DBLCLKS;
  params.WindowClass.hIcon = icon_;
  // The main form owns the taskbar button; other forms are owned by it.
  params.WndParent = ParentWindow();
  // With MainFormOnTaskBar, the main form gets its own taskbar button and other forms are owned by
  // the main form's window once it exists. Otherwise, or before the main form has a window, forms
  // are owned by the hidden application window.
  if (params.WndParent == nullptr && Application != nullptr) {
    TCustomForm* mainForm = Application->MainForm();
    if (Application->MainFormOnTaskBar() && mainForm == this) {
      params.ExStyle |= WS_EX_APPWINDOW;
    } else if (Application->MainFormOnTaskBar() && mainForm != nullptr && mainForm->HandleAllocated()) {
      params.WndParent = mainForm->Handle();
    } else {
      params.WndParent = Application->Handle();
    }
  }
  // An MDI child becomes a child window of its frame's client. The frame's handle is forced first
  // because the client is made in the frame's CreateWnd. With no MDI frame, or a frame without a
  // client, creation throws EComponentError.
  if (formStyle_ == TFormStyle::fsMDIChild) {
    TCustomForm* frame = MDIFrame();
    if (frame == nullptr) throw EComponentError("Cannot create form '" + Name() + "': no MDI form is active");
    frame->HandleNeeded();
    if (frame->ClientHandle() == nullptr) throw EComponentError("The MDI form has no client window");
    params.Style &= ~static_cast<DWORD>(WS_POPUP);
    params.Style |= WS_CHILD;
    params.ExStyle &= ~static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_TOPMOST);
    params.ExStyle |= WS_EX_MDICHILD;
    params.WndParent = frame->ClientHandle();
  }
}

void TCustomForm::CreateWnd() {
  // fsCreating stays set only while the window is being made. It is cleared on failure too.
  formState_ |= fsCreating;
  try {
    TCustomControl::CreateWnd();
  } catch (...) {
    formState_ &= ~static_cast<unsigned>(fsCreating);
    throw;
  }
  formState_ &= ~static_cast<unsigned>(fsCreating);
  // Records that the window really is an MDI child. DefaultHandler, DestroyWindowHandle and
  // activation test this flag instead of formStyle_, which can change while the window lives.
  if (formStyle_ == TFormStyle::fsMDIChild) formState_ |= fsCreatedMDIChild;
  // An MDI frame makes its client once per window. DestroyWnd nulls clientHandle_, so a recreated
  // frame gets a new client.
  if (formStyle_ == TFormStyle::fsMDIForm && clientHandle_ == nullptr) {
    CLIENTCREATESTRUCT client{};
    if (windowMenu_ != nullptr) {
      if (menu_ != nullptr) menu_->Handle();  // the window menu's handle is made inside the menu's
      client.hWindowMenu = windowMenu_->Handle();
    }
    // The client numbers the commands of its window-list entries from kFirstMDIChildCommand.
    client.idFirstChild = kFirstMDIChildCommand;
    RECT area{};
    GetClientRect(Handle(), &area);
    clientHandle_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL,
                                    0, 0, area.right, area.bottom, Handle(), nullptr, GetModuleHandleW(nullptr), &client);
    if (clientHandle_ == nullptr)
      throw std::runtime_error("Cannot create the MDI client window: " + SystemErrorText(GetLastError()));
  }
  // Once the window exists, the menu, icon and transparency are applied. An exception from
  // OnFormCreate is reported instead of propagated, so creation still completes.
  RefreshMenu();
  if (icon_ != nullptr) SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  ApplyAlphaBlend();
  if (Screen != nullptr && Screen->OnFormCreate) {
    try {
      Screen->OnFormCreate(this);
    } catch (...) {
      if (Application != nullptr) Application->HandleException(this);
    }
  }
}

void TCustomForm::DestroyWnd() {
  // The menu is unmerged from the frame or main form before the window goes.
  MergeMenu(false);
  TCustomControl::DestroyWnd();
  // The client and the children's windows went with the frame's.
  clientHandle_ = nullptr;
}

void TCustomForm::DestroyWindowHandle(HWND window) {
  // A created MDI child is destroyed through its client, as the comment below says. If the child's
  // window is gone after that, the ordinary destroy is skipped.
  HWND client = GetParent(window);
  if ((formState_ & fsCreatedMDIChild) != 0 && client != nullptr) {
    // The client keeps the list of its children: it destroys them itself.
    SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    formState_ &= ~static_cast<unsigned>(fsCreatedMDIChild);
    if (!IsWindow(window)) return;
  }
  formState_ &= ~static_cast<unsigned>(fsCreatedMDIChild);
  TCustomControl::DestroyWindowHandle(window);
}

void TCustomForm::AlignControls(RECT rect) {
  // After the usual alignment, an MDI frame places its client in the rectangle the visible aligned
  // controls leave. A top bar ending at 30 and a bottom bar starting at 280 leave the client
  // spanning 30 to 280. HWND_BOTTOM keeps the client beneath those controls, and negative sizes
  // become 0.
  TCustomControl::AlignControls(rect);
  if (autoScroll_) UpdateScrollBars();
  if (clientHandle_ == nullptr) return;
  // The client fills what the aligned controls leave, below them all.
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    if (!control->Visible()) continue;
    const RECT bounds = control->BoundsRect();
    switch (control->Align()) {
      case TAlign::alTop: rect.top = std::max(rect.top, bounds.bottom); break;
      case TAlign::alBottom: rect.bottom = std::min(rect.bottom, bounds.top); break;
      case TAlign::alLeft: rect.left = std::max(rect.left, bounds.right); break;
      case TAlign::alRight: rect.right = std::min(rect.right, bounds.left); break;
      default: break;
    }
  }
  SetWindowPos(clientHandle_, HWND_BOTTOM, rect.left, rect.top, std::max(0L, rect.right - rect.left),
               std::max(0L, rect.bottom - rect.top), SWP_NOACTIVATE);
}

// ---- AutoScroll

void TCustomForm::SetAutoScroll(bool value) {
  // Turning scrolling off first scrolls back to the origin, so the children return to their
  // unscrolled places.
  if (value == autoScroll_) return;
  autoScroll_ = value;
  if (!autoScroll_) ScrollTo(0, 0);
  UpdateScrollBars();
}

void TCustomForm::AdjustClientRect(RECT& rect) {
  TCustomControl::AdjustClientRect(rect);
  // The client rectangle is shifted back by the scroll position. Scrolled 40 down, the area starts
  // at y = -40, so alignment works in unscrolled coordinates.
  if (autoScroll_) OffsetRect(&rect, -scrollPosition_.x, -scrollPosition_.y);
}

namespace {

// How far the unaligned children reach in the unscrolled area.
SIZE ChildrenExtent(TWinControl& form, POINT scrolled) {
  // Adds the scroll offset back to each child's current place to get unscrolled right and bottom
  // edges. A child at Left -50, width 200, with x scrolled by 50 reaches 200. Aligned and hidden
  // children do not count.
  SIZE extent{0, 0};
  for (int i = 0; i < form.ControlCount(); ++i) {
    TControl* child = form.Controls(i);
    if (!child->Visible() || child->Align() != TAlign::alNone) continue;
    extent.cx = std::max<LONG>(extent.cx, child->Left() + child->Width() + scrolled.x);
    extent.cy = std::max<LONG>(extent.cy, child->Top() + child->Height() + scrolled.y);
  }
  return extent;
}

}  // namespace

void TCustomForm::UpdateScrollBars() {
  // Skipped without a window and for MDI frames. The updatingScrollBars_ guard stops the nested
  // call that a bar coming or going can cause through resizing and realignment.
  if (!HandleAllocated() || updatingScrollBars_ || clientHandle_ != nullptr) return;
  updatingScrollBars_ = true;
  bool changed = false;
  try {
    // A bar that comes or goes changes the other's page: a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
      RECT client{};
      GetClientRect(Handle(), &client);
      const SIZE extent = autoScroll_ ? ChildrenExtent(*this, scrollPosition_) : SIZE{0, 0};
      const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
      const int width = client.right, height = client.bottom;
      // The position is clamped to what the content allows. With an extent of 1000, a width of 400
      // and a position of 700, the position becomes 600.
      const POINT wanted{std::clamp<int>(scrollPosition_.x, 0, std::max<int>(0, extent.cx - width)),
                         std::clamp<int>(scrollPosition_.y, 0, std::max<int>(0, extent.cy - height))};
      for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        const int range = bar == SB_HORZ ? extent.cx : extent.cy;
        const int page = bar == SB_HORZ ? width : height;
        // An extent of 1000 in a page of 400 gives nMax 999 and nPage 400. An extent that fits its
        // page gets 0 and 0, which removes the bar.
        info.nMax = range > page ? range - 1 : 0;
        info.nPage = range > page ? UINT(page) : 0;
        info.nPos = bar == SB_HORZ ? wanted.x : wanted.y;
        SCROLLINFO before{};
        before.cbSize = sizeof(before);
        before.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // A bar is written only when its values differ, and changed records whether the frame
        // needs repainting.
        if (!GetScrollInfo(Handle(), bar, &before) || before.nMax != info.nMax || before.nPage != info.nPage ||
            before.nPos != info.nPos) {
          changed = true;
          SetScrollInfo(Handle(), bar, &info, FALSE);
        }
      }
      if (wanted.x != scrollPosition_.x || wanted.y != scrollPosition_.y) ScrollTo(wanted.x, wanted.y);
      // The round repeats only when the window style changed, that is when a bar appeared or
      // vanished. There are at most three rounds.
      if (GetWindowLongW(Handle(), GWL_STYLE) == style) break;
    }
  } catch (...) {
    updatingScrollBars_ = false;
    throw;
  }
  updatingScrollBars_ = false;
  // The bars are painted with the frame, where whoever draws the frame (the
  // system or a skin hooked on the window) reads the new ranges.
  if (changed) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// Clamps to the last position a bar allows, nMax minus (nPage - 1): nMax 999 and page 400 give
// 600. A bar with page 0 pins the position to 0, and a form without a window or AutoScroll is
// clamped only at 0.
void TCustomForm::ScrollTo(int x, int y) {
  x = std::max(0, x);
  y = std::max(0, y);
  if (HandleAllocated() && autoScroll_) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    for (const int bar : {SB_HORZ, SB_VERT}) {
      GetScrollInfo(Handle(), bar, &info);
      const int last = std::max(0, info.nMax - std::max(0, int(info.nPage) - 1));
      int& value = bar == SB_HORZ ? x : y;
      value = std::min(value, info.nPage == 0 ? 0 : last);
    }
  }
  // Unaligned children move by the difference with alignment held off, so the form realigns once
  // at the end. Aligned children stay where they are.
  const int dx = x - scrollPosition_.x, dy = y - scrollPosition_.y;
  if (dx == 0 && dy == 0) return;
  scrollPosition_ = POINT{x, y};
  DisableAlign();
  try {
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* child = Controls(i);
      if (child->Align() == TAlign::alNone)
        child->SetBounds(child->Left() - dx, child->Top() - dy, child->Width(), child->Height());
    }
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
  // Afterwards the thumbs are set and the whole client is repainted.
  if (HandleAllocated()) {
    SetScrollPos(Handle(), SB_HORZ, x, TRUE);
    SetScrollPos(Handle(), SB_VERT, y, TRUE);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
}

void TCustomForm::OnScroll(TMessage& message) {
  // Each request computes a raw target: a line is kScrollLineStep, a page is the bar's page size,
  // and SB_BOTTOM is nMax. ScrollTo clamps the target, so SB_BOTTOM with nMax 999 and page 400
  // lands on 600.
  const int bar = message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(Handle(), bar, &info);
  const int current = bar == SB_HORZ ? scrollPosition_.x : scrollPosition_.y;
  int next = current;
  switch (LOWORD(message.WParam)) {
    case SB_LINEUP: next = current - kScrollLineStep; break;
    case SB_LINEDOWN: next = current + kScrollLineStep; break;
    case SB_PAGEUP: next = current - int(info.nPage); break;
    case SB_PAGEDOWN: next = current + int(info.nPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = HIWORD(message.WParam); break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = info.nMax; break;
    default: break;
  }
  if (bar == SB_HORZ)
    ScrollTo(next, scrollPosition_.y);
  else
    ScrollTo(scrollPosition_.x, next);
  message.Result = 0;
}

void TCustomForm::DefaultHandler(TMessage& message) {
  // Only Windows messages, those below CM_BASE, go to the system's MDI procedures. The frame's go
  // through DefFrameProc with its client, and a created child's go through DefMDIChildProc. The
  // framework's own messages reach the inherited handler.
  if (HandleAllocated() && message.Msg < CM_BASE) {
    if (clientHandle_ != nullptr && message.Msg != WM_SIZE) {
      // WM_SIZE is left out: the client is placed among the aligned controls.
      message.Result = DefFrameProcW(Handle(), clientHandle_, message.Msg, message.WParam, message.LParam);
      return;
    }
    if ((formState_ & fsCreatedMDIChild) != 0) {
      message.Result = DefMDIChildProcW(Handle(), message.Msg, message.WParam, message.LParam);
      return;
    }
  }
  TCustomControl::DefaultHandler(message);
}

TCustomForm* TCustomForm::MDIFrame() const {
  // Only MDI children have a frame. A created child finds it through the window tree: the child's
  // parent is the client, and the client's parent is the frame. Before creation the frame is the
  // main form, if that form is an MDI frame.
  if (formStyle_ != TFormStyle::fsMDIChild) return nullptr;
  auto* self = const_cast<TCustomForm*>(this);
  if (self->HandleAllocated() && (formState_ & fsCreatedMDIChild) != 0) {
    HWND client = GetParent(self->Handle());
    return dynamic_cast<TCustomForm*>(TWinControl::FindControl(client != nullptr ? GetParent(client) : nullptr));
  }
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  return main != nullptr && main->FormStyle() == TFormStyle::fsMDIForm ? main : nullptr;
}

TCustomForm* TCustomForm::MergeTarget() const {
  // A child merges into its frame. Another form merges into the main form only if its menu has
  // AutoMerge set and it is not the main form itself.
  if (formStyle_ == TFormStyle::fsMDIChild) return MDIFrame();
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  if (menu_ == nullptr || !menu_->AutoMerge() || main == nullptr || main == this) return nullptr;
  return main;
}

void TCustomForm::MergeMenu(bool active) {
  TCustomForm* frame = MergeTarget();
  if (frame == nullptr || frame->Menu() == nullptr) return;
  TMainMenu* shown = frame->Menu();
  // Unmerging removes this form's menu only while it is the one merged. A child deactivated after
  // another child has merged therefore leaves that merge alone.
  if (active) shown->Merge(menu_);
  else if (menu_ != nullptr && shown->Merged() == menu_) shown->Unmerge(menu_);
}

void TCustomForm::RefreshMenu() {
  // MDI children never set their own menu bar.
  if (!HandleAllocated() || formStyle_ == TFormStyle::fsMDIChild) return;
  // A menu merged into the main form's shows there only.
  HMENU menu = menu_ != nullptr && MergeTarget() == nullptr ? menu_->Handle() : nullptr;
  if (clientHandle_ != nullptr && menu != nullptr) {
    // The client lists the children in the window menu of the new handle.
    HMENU window = windowMenu_ != nullptr ? windowMenu_->Handle() : nullptr;
    SendMessageW(clientHandle_, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), reinterpret_cast<LPARAM>(window));
  }
  if (menu == nullptr && GetMenu(Handle()) == nullptr) return;  // a form without menu is left alone
  ::SetMenu(Handle(), menu);
  DrawMenuBar(Handle());
}

int TCustomForm::MDIChildCount() const {
  // Asks MDIChildren for successive indexes until one is null, and each call walks the client's
  // windows from the start.
  int count = 0;
  while (MDIChildren(count) != nullptr) ++count;
  return count;
}

TForm* TCustomForm::MDIChildren(int index) const {
  // Counts only windows that belong to TForm objects with the MDI child style, in the client's
  // z-order, with the active child first. Other windows are skipped, and an index out of range
  // gives null.
  if (clientHandle_ == nullptr || index < 0) return nullptr;
  for (HWND window = GetWindow(clientHandle_, GW_CHILD); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
    auto* child = dynamic_cast<TForm*>(TWinControl::FindControl(window));
    if (child == nullptr || child->FormStyle() != TFormStyle::fsMDIChild) continue;
    if (index-- == 0) return child;
  }
  return nullptr;
}

TForm* TCustomForm::ActiveMDIChild() const {
  if (clientHandle_ == nullptr) return nullptr;
  // Null when the form has no client or the active window is not a TForm.
  auto* active = reinterpret_cast<HWND>(SendMessageW(clientHandle_, WM_MDIGETACTIVE, 0, 0));
  return dynamic_cast<TForm*>(TWinControl::FindControl(active));
}

void TCustomForm::SetWindowMenu(TMenuItem* item) {
  if (item == windowMenu_) return;
  // The free notification lets Notification clear the pointer when the item is freed. RefreshMenu
  // passes the item to the client as its window-list menu.
  if (windowMenu_ != nullptr) windowMenu_->RemoveFreeNotification(this);
  windowMenu_ = item;
  if (item != nullptr) item->FreeNotification(this);
  RefreshMenu();
}

void TCustomForm::Tile() {
  // The arrangement commands act only on an MDI frame and do nothing on other forms.
  if (clientHandle_ == nullptr) return;
  SendMessageW(clientHandle_, WM_MDITILE, tileMode_ == TTileMode::tbHorizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL,
               0);
}

void TCustomForm::Cascade() {
  if (clientHandle_ != nullptr) SendMessageW(clientHandle_, WM_MDICASCADE, 0, 0);
}

void TCustomForm::ArrangeIcons() {
  if (clientHandle_ != nullptr) SendMessageW(clientHandle_, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
  if (clientHandle_ != nullptr) SendMessageW(clientHandle_, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
  // A nonzero lParam makes WM_MDINEXT activate the previous child instead of the next.
  if (clientHandle_ != nullptr) SendMessageW(clientHandle_, WM_MDINEXT, 0, 1);
}

void TCustomForm::BeforeDestruction() {
  if (Screen != nullptr) {
    // Screen forgets this as its last active form, so it holds no pointer to a freed form. An
    // exception from OnFormDestroy is reported and does not stop destruction.
    if (Screen->lastActiveForm_ == this) Screen->lastActiveForm_ = nullptr;
    if (Screen->OnFormDestroy) {
      try {
        Screen->OnFormDestroy(this);
      } catch (...) {
        if (Application != nullptr) Application->HandleException(this);
      }
    }
  }
  TCustomControl::BeforeDestruction();
}

RECT TCustomForm::ClientRect() {
  if (HandleAllocated()) return TCustomControl::ClientRect();
  // Without a window: the frame that the window will have, taken off.
  struct { DWORD Style; } params{};
  // Without a window, the frame size is estimated from the border style alone: caption, plus thick
  // frame for sizeable styles, popup for none, with a menu bar if a menu is set. If the estimated
  // frame adds 16 px to the width, a Width of 320 gives a client width of 304. Sizes never go
  // below 0.
  params.Style = WS_CAPTION;
  switch (borderStyle_) {
    case TFormBorderStyle::bsNone: params.Style = WS_POPUP; break;
    case TFormBorderStyle::bsSizeable:
    case TFormBorderStyle::bsSizeToolWin: params.Style |= WS_THICKFRAME; break;
    default: break;
  }
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, params.Style, menu_ != nullptr ? TRUE : FALSE,
                     borderStyle_ == TFormBorderStyle::bsToolWindow || borderStyle_ == TFormBorderStyle::bsSizeToolWin
                         ? WS_EX_TOOLWINDOW : 0);
  return {0, 0, std::max(0L, Width() - (frame.right - frame.left)), std::max(0L, Height() - (frame.bottom - frame.top))};
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  // Border style and icons are window styles, so the window is rebuilt to apply them.
  borderStyle_ = style;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  // Switching between normal and stay-on-top applies to an existing window at once. MDI styles
  // take effect when the window is next created.
  if (HandleAllocated() && (style == TFormStyle::fsStayOnTop || style == TFormStyle::fsNormal)) {
    SetWindowPos(Handle(), style == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

TWindowState TCustomForm::WindowState() const {
  // While the form shows, the state is read from the window, so a user's minimise or maximise
  // counts. Otherwise the stored value is returned.
  if (const_cast<TCustomForm*>(this)->HandleAllocated() && Showing()) {
    HWND window = const_cast<TCustomForm*>(this)->Handle();
    if (IsIconic(window)) return TWindowState::wsMinimized;
    if (IsZoomed(window)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
  }
  return windowState_;
}

void TCustomForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (!HandleAllocated() || !Showing()) return;
  // Indexed by enum order: normal, minimised, maximised. The value is always stored and applied
  // only while the form shows.
  static constexpr int kCommands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
  ShowWindow(Handle(), kCommands[static_cast<int>(state)]);
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu_ != nullptr) menu_->RemoveFreeNotification(this);
  menu_ = menu;
  if (menu != nullptr) menu->FreeNotification(this);
  if (HandleAllocated()) {
    // An MDI child shows its menu through the frame, and only while it is the active child. Other
    // forms set their own bar.
    if (formStyle_ == TFormStyle::fsMDIChild) {
      if (ActiveMDIChildOf(this)) MergeMenu(true);
    } else {
      RefreshMenu();
    }
    Perform(CM_MENUCHANGED, 0, 0);
  }
}

void TCustomForm::SetIcon(HICON icon) {
  icon_ = icon;
  // Applied to the window when there is one. CM_ICONCHANGED is sent in both cases.
  if (HandleAllocated()) SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  Perform(CM_ICONCHANGED, 0, 0);
}

void TCustomForm::SetAlphaBlend(bool value) {
  if (value == alphaBlend_) return;
  alphaBlend_ = value;
  ApplyAlphaBlend();
}

void TCustomForm::SetAlphaBlendValue(BYTE value) {
  alphaBlendValue_ = value;
  ApplyAlphaBlend();
}

void TCustomForm::ApplyAlphaBlend() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  if (alphaBlend_) {
    SetWindowLongW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // Opacity 0 is fully transparent and 255 opaque. Turning blending off removes the layered
    // style only when the window has it.
    SetLayeredWindowAttributes(window, 0, alphaBlendValue_, LWA_ALPHA);
  } else if ((exStyle & WS_EX_LAYERED) != 0) {
    SetWindowLongW(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  }
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  activeControl_ = control;
  // The control is stored even when it cannot take focus now, and WM_ACTIVATE focuses it when the
  // form is next activated.
  if (control != nullptr && Showing() && control->CanFocus()) control->SetFocus();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Forgets a menu, window menu or active control that is being freed. A non-child form also drops
  // the freed menu from its menu bar.
  if (operation != TOperation::opRemove) return;
  if (component == menu_) {
    menu_ = nullptr;
    if (HandleAllocated() && formStyle_ != TFormStyle::fsMDIChild) ::SetMenu(Handle(), nullptr);
  }
  if (component == windowMenu_) windowMenu_ = nullptr;
  if (component == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_FOCUSCHANGED: OnFocusChanged(message); return;
    case CM_RELEASE:
      delete this;  // nothing of this object may be touched after this
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_GETICON:
      // The task bar and Alt+Tab ask the window for its icon: a form that
      // gave its window none shows the application's, unless it is a dialog
      // (which has none, as the system's own dialogs).
      TCustomControl::WndProc(message);
      if (message.Result == 0 && icon_ == nullptr && borderStyle_ != TFormBorderStyle::bsDialog &&
          Application != nullptr && Application->Handle() != Handle())
        message.Result = SendMessageW(Application->Handle(), WM_GETICON, message.WParam, 0);
      return;
    // Menu and accelerator commands arrive with lParam 0. On a frame, only commands of known menu
    // items are handled here, and the rest go to the frame's default procedure.
    case WM_COMMAND:
      // The window list's commands are the frame's default procedure's.
      if (message.LParam == 0 && (clientHandle_ == nullptr || HIWORD(message.WParam) > 1 ||
                                  TMenuItem::FindByCommand(LOWORD(message.WParam)) != nullptr)) {
        OnCommand(message);
        return;
      }
      break;
    case WM_MDIACTIVATE:
      // The client sends this to both children: lParam names the one activated, which merges its
      // menu, and wParam names the one deactivated, which unmerges its menu.
      if ((formState_ & fsCreatedMDIChild) != 0) {
        if (message.LParam == reinterpret_cast<LPARAM>(Handle())) MergeMenu(true);
        else if (message.WParam == reinterpret_cast<WPARAM>(Handle())) MergeMenu(false);
      }
      break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_INITMENUPOPUP:
      // Owner-drawn menu items and popup initialisation go to the menus. A nonzero result means a
      // menu handled the message and the default is skipped.
      OnMenuItemMessage(message);
      if (message.Result != 0) return;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The form's own bars (a bar control of a child says so in lParam).
      if (autoScroll_ && !(message.LParam != 0 && IsChild(Handle(), reinterpret_cast<HWND>(message.LParam)))) {
        OnScroll(message);
        return;
      }
      break;
    case WM_ACTIVATE:
      // On activation the form marks itself activated, tells Screen, runs CM_ACTIVATE and
      // OnActivate, and then gives focus back to its remembered control. Both branches still reach
      // the inherited handler.
      if (LOWORD(message.WParam) != WA_INACTIVE) {
        formState_ |= fsActivated;
        if (Screen != nullptr) Screen->FormActivated(this);
        Perform(CM_ACTIVATE, 0, 0);
        if (OnActivate) OnActivate(this);
        if (activeControl_ != nullptr && activeControl_->CanFocus() && activeControl_->HandleAllocated())
          ::SetFocus(activeControl_->Handle());
      } else {
        Perform(CM_DEACTIVATE, 0, 0);
        if (OnDeactivate) OnDeactivate(this);
      }
      break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

void TCustomForm::OnFocusChanged(TMessage& message) {
  auto* control = reinterpret_cast<TWinControl*>(message.LParam);
  // lParam carries the control that received focus. The form itself is never stored, so
  // activeControl_ keeps the last focused child.
  if (control != nullptr && control != this) activeControl_ = control;
}

void TCustomForm::OnCommand(TMessage& message) {
  // High word 0 means a menu and 1 an accelerator. Control notifications are ignored.
  if (HIWORD(message.WParam) > 1) return;
  if (TMenuItem* item = TMenuItem::FindByCommand(LOWORD(message.WParam))) item->Click();
}

void TCustomForm::OnMenuItemMessage(TMessage& message) {
  message.Result = TMenu::DispatchMenuMessage(message.Msg, message.WParam, message.LParam) ? 1 : 0;
}

void TCustomForm::OnShowingChanged(TMessage&) {
  // fsShowing stays set only while the change runs, and it is cleared on failure too.
  formState_ |= fsShowing;
  try {
    if (Showing()) {
      DoShow();
      // OnShow runs first and the form is placed, once only, before its window appears in the
      // stored window state.
      ApplyPosition();
      static constexpr int kCommands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
      ShowWindow(Handle(), kCommands[static_cast<int>(windowState_)]);
      // A child activates itself in its client, and the resulting WM_MDIACTIVATE merges its menu.
      // Other forms merge directly.
      if ((formState_ & fsCreatedMDIChild) != 0)
        SendMessageW(GetParent(Handle()), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Handle()), 0);
      else if (MergeTarget() != nullptr)
        MergeMenu(true);
      formState_ |= fsVisible;
    } else {
      DoHide();
      if (HandleAllocated() && (formState_ & fsCreatedMDIChild) != 0 && ActiveMDIChildOf(this)) {
        // The next child becomes the active one; the last takes its menu away.
        SendMessageW(GetParent(Handle()), WM_MDINEXT, reinterpret_cast<WPARAM>(Handle()), 0);
        if (ActiveMDIChildOf(this)) MergeMenu(false);
      } else if (formStyle_ != TFormStyle::fsMDIChild) {
        MergeMenu(false);
      }
      if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
      formState_ &= ~static_cast<unsigned>(fsVisible);
    }
  } catch (...) {
    formState_ &= ~static_cast<unsigned>(fsShowing);
    throw;
  }
  formState_ &= ~static_cast<unsigned>(fsShowing);
}

void TCustomForm::ApplyPosition() {
  // Runs only on the first show. Centring a 320 by 240 form in a work area of 1920 by 1040 places
  // it at 800, 400. poOwnerFormCenter also centres on the main form, and with no usable main form
  // both fall back to the screen.
  if (positioned_) return;
  positioned_ = true;
  RECT area{};
  switch (position_) {
    case TPosition::poScreenCenter:
      area = Screen != nullptr ? Screen->WorkAreaRect() : RECT{0, 0, 800, 600};
      break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      TCustomForm* center = Application != nullptr ? Application->MainForm() : nullptr;
      if (center == nullptr || center == this || !center->HandleAllocated()) {
        area = Screen != nullptr ? Screen->WorkAreaRect() : RECT{0, 0, 800, 600};
      } else {
        GetWindowRect(center->Handle(), &area);
      }
      break;
    }
    default: return;
  }
  SetBounds(area.left + (area.right - area.left - Width()) / 2, area.top + (area.bottom - area.top - Height()) / 2,
            Width(), Height());
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

bool TCustomForm::CloseQuery() {
  // OnCloseQuery can veto by clearing canClose.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  // A modal form only records mrCancel here, and its modal loop then runs the close query and
  // OnClose.
  if ((formState_ & fsModal) != 0) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // An MDI child cannot hide: it is minimised if it can be.
  TCloseAction action = TCloseAction::caHide;
  if (formStyle_ == TFormStyle::fsMDIChild)
    action = (borderIcons_ & biMinimize) != 0 ? TCloseAction::caMinimize : TCloseAction::caNone;
  DoClose(action);
  if (action == TCloseAction::caNone) return;
  // Closing the main form ends the application whatever action was chosen, unless the action is
  // caNone.
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::Release() {
  // A form with a window is deleted by a posted CM_RELEASE, after the handler that asked for it
  // has returned. A form without a window is deleted at once.
  if (HandleAllocated()) PostMessageW(Handle(), CM_RELEASE, 0, 0);
  else delete this;
}

namespace {

// The modal form's window, which stays enabled, and the windows disabled for it.
struct DisabledWindows {
  HWND keep;
  std::vector<HWND> windows;
};

// Disables every visible, enabled top-level window of the thread except the kept one, and records
// each. Windows that were already disabled are not recorded, so they stay disabled when the modal
// loop ends.
BOOL CALLBACK DisableTaskWindow(HWND window, LPARAM data) {
  auto* disabled = reinterpret_cast<DisabledWindows*>(data);
  if (window != disabled->keep && IsWindowVisible(window) && IsWindowEnabled(window)) {
    disabled->windows.push_back(window);
    EnableWindow(window, FALSE);
  }
  return TRUE;
}

}  // namespace

TModalResult TCustomForm::ShowModal() {
  // The form must be hidden, enabled and not already modal. Mouse capture is cancelled so that no
  // other control keeps the mouse.
  if (Visible() || !Enabled() || (formState_ & fsModal) != 0)
    throw EComponentError("Cannot make a visible window modal");
  if (GetCapture() != nullptr) SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  HWND activeBefore = GetActiveWindow();
  formState_ |= fsModal;
  // The window is created before enumeration, so it can be recognised and left enabled.
  HandleNeeded();
  DisabledWindows disabled{Handle(), {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableTaskWindow, reinterpret_cast<LPARAM>(&disabled));
  Application->ModalStarted();
  // Re-enables the recorded windows that still exist, reactivates the window that was active
  // before, and ends the modal state. It runs on both normal and failed exits.
  auto restore = [&] {
    for (HWND window : disabled.windows)
      if (IsWindow(window)) EnableWindow(window, TRUE);
    if (activeBefore != nullptr && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
    formState_ &= ~static_cast<unsigned>(fsModal);
    Application->ModalFinished();
  };
  try {
    modalResult_ = mrNone;
    Show();
    SetActiveWindow(Handle());
    for (;;) {
      // Handles one message at a time. Termination ends the loop with mrCancel.
      Application->HandleMessage();
      if (Application->Terminated()) {
        modalResult_ = mrCancel;
        break;
      }
      // A modal result, set by Close or by a control, triggers CloseQuery and OnClose. A veto or
      // caNone clears the result and keeps the form open.
      if (modalResult_ != mrNone) {
        TCloseAction action = TCloseAction::caHide;
        try {
          if (!CloseQuery()) action = TCloseAction::caNone;
          else DoClose(action);
        } catch (...) {
          // A failing close handler is reported; the dialog stays open.
          Application->HandleException(this);
          action = TCloseAction::caNone;
        }
        if (action == TCloseAction::caNone) {
          modalResult_ = mrNone;
          continue;
        }
        break;
      }
    }
    Hide();
  } catch (...) {
    // Showing or hiding failed: the form does not stay on screen without
    // the windows it disabled.
    try {
      if (Visible()) Hide();
    } catch (...) {
    }
    if (HandleAllocated() && IsWindowVisible(Handle())) ShowWindow(Handle(), SW_HIDE);
    restore();
    throw;
  }
  restore();
  // The result that ended the loop, such as mrCancel after Close or termination.
  return modalResult_;
}

// ---- TFrame

TFrame::TFrame(TComponent* owner) : TCustomControl(owner) {
  // A container that accepts controls and takes its parent's colour.
  controlStyle_ |= csAcceptsControls;
  SetParentColor(true);
  SetBounds(0, 0, 320, 240);
}

// ---- TScreen

namespace {

int CALLBACK AddFontName(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* list = reinterpret_cast<std::vector<std::string>*>(data);
  // Names starting with '@' are vertical-writing variants and are skipped. Fonts sorts the names
  // and drops duplicates, since enumeration across character sets can report a family more than
  // once.
  if (font->lfFaceName[0] != L'@') list->push_back(WideToUtf8(font->lfFaceName));
  return 1;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // A monitor whose information cannot be read is left out.
  if (GetMonitorInfoW(monitor, &info) != 0)
    reinterpret_cast<std::vector<TMonitorInfo>*>(data)->push_back(
        {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

void AssignLogFont(TFont& font, const LOGFONTW& from) {
  font.SetName(WideToUtf8(from.lfFaceName));
  // A height of 0 means the font's default size, so the current height is kept. A weight of
  // FW_BOLD or more counts as bold.
  if (from.lfHeight != 0) font.SetHeight(from.lfHeight);
  font.SetStyle((from.lfWeight >= FW_BOLD ? fsBold : 0u) | (from.lfItalic != 0 ? fsItalic : 0u) |
                (from.lfUnderline != 0 ? fsUnderline : 0u) | (from.lfStrikeOut != 0 ? fsStrikeOut : 0u));
  font.SetCharset(from.lfCharSet);
}

}  // namespace

TScreen::TScreen() : TComponent(nullptr) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // If the system metrics cannot be read, both fonts keep their defaults. Their colours are set in
  // either case.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != 0) {
    AssignLogFont(menuFont_, metrics.lfMenuFont);
    AssignLogFont(hintFont_, metrics.lfStatusFont);  // what tool tips are written in
  }
  hintFont_.SetColor(clInfoText);
  menuFont_.SetColor(clMenuText);
}

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  // Any cursor other than crDefault shows the system's wait cursor.
  if (cursor != crDefault) {
    ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return;
  }
  // Going back to the default makes the window under the mouse set its own cursor again, through a
  // hit test and a WM_SETCURSOR as if the mouse had moved.
  POINT at{};
  if (!GetCursorPos(&at)) return;
  if (HWND under = WindowFromPoint(at)) {
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE));
  }
}

void TScreen::FormActivated(TCustomForm* form) {
  // OnActiveFormChange fires only when the activated form differs from the last one.
  if (form == lastActiveForm_) return;
  lastActiveForm_ = form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

TCustomForm* TScreen::ActiveForm() const {
  // Matches the thread's active window against the listed forms. A window that belongs to none
  // gives null.
  HWND active = GetActiveWindow();
  for (TCustomForm* form : forms_)
    if (form->HandleAllocated() && form->Handle() == active) return form;
  return nullptr;
}

std::vector<std::string> TScreen::Fonts() const {
  std::vector<std::string> names;
  HDC dc = GetDC(nullptr);
  LOGFONTW filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &filter, AddFontName, reinterpret_cast<LPARAM>(&names), 0);
  ReleaseDC(nullptr, dc);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<TMonitorInfo> TScreen::Monitors() const {
  std::vector<TMonitorInfo> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

RECT TScreen::WorkAreaRect() const {
  // Starts as the whole screen and is replaced by the system's work area. If that query fails, the
  // whole screen is returned.
  RECT area{0, 0, Width(), Height()};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// ---- THintWindow

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetVisible(false);
  SetColor(clInfoBk);
  Font().SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A bordered popup that stays on top and is owned by the application window, so it gets no
  // taskbar button. The class keeps a drop shadow and saves the pixels it covers.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = Application != nullptr ? Application->Handle() : nullptr;
  params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& text, void*) {
  // Measures the word-wrapped text in the hint font on a screen DC, then adds 8 px of width and 4
  // px of height. Text that measures 100 by 14 gives 0, 0, 108, 18, which the caller offsets to
  // the hint position.
  HDC screen = GetDC(nullptr);
  TCanvas measure;
  measure.SetHandle(screen);
  measure.Font().Assign(Font());
  RECT rect{0, 0, maxWidth, 0};
  measure.DrawText(text, rect, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  measure.SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
  rect.right += 6 + 2;  // text margins and the border
  rect.bottom += 2 + 2;
  return rect;
}

void THintWindow::ActivateHint(RECT rect, const std::string& text) {
  SetCaption(text);
  // Kept on the monitor the hint points into.
  HMONITOR monitor = MonitorFromPoint({rect.left, rect.top}, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info) != 0) {
    const RECT& work = info.rcWork;
    if (rect.right > work.right) OffsetRect(&rect, work.right - rect.right, 0);
    if (rect.bottom > work.bottom) OffsetRect(&rect, 0, work.bottom - rect.bottom);
    if (rect.left < work.left) OffsetRect(&rect, work.left - rect.left, 0);
    if (rect.top < work.top) OffsetRect(&rect, 0, work.top - rect.top);
  }
  SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // Shown on top without taking activation from the form under the mouse.
  SetWindowPos(Handle(), HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  // Only hides the window. The hint window object and its window are kept for the next hint.
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas& canvas = Canvas();
  RECT rect = ClientRect();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(rect);
  canvas.Font().SetColor(Font().Color());
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  // The text sits 2 px from the left and 1 px from the top, over the background filled just
  // before.
  rect.left += 2;
  rect.top += 1;
  canvas.DrawText(Caption(), rect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- TApplication

// The application window carries the program file's own icon (its first
// icon resource), large and small, as the task bar and the title bars of the
// program's forms ask it for one; a program without one keeps the system's.
namespace {
void SetProgramIcons(HWND window, HINSTANCE instance) {
  const auto load = [instance](int width, int height) {
    // LR_SHARED leaves the loaded icons to the system, so nothing here frees them.
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, width, height, LR_SHARED));
  };
  if (HICON bigIcon = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)))
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  if (HICON smallIcon = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)))
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
  // A second application object throws. Screen is created here and deleted with the application.
  if (Application != nullptr) throw EComponentError("There is one application object only");
  Application = this;
  Screen = new TScreen;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // The window class is registered only once per process, even if a later application object is
  // created.
  if (GetClassInfoExW(instance, L"TApplication", &windowClass) == 0) {
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = AppWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"TApplication";
    RegisterClassExW(&windowClass);
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  // The title is the program's file name without directory or extension, so "C:\Apps\Player.exe"
  // gives "Player".
  name = name.substr(name.find_last_of(L"\\/") + 1);
  if (auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
  title_ = WideToUtf8(name);
  handle_ = CreateWindowExW(0, L"TApplication", name.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                            nullptr, nullptr, instance, nullptr);
  SetProgramIcons(handle_, instance);
  HWND window = handle_;
  // Other threads wake the main thread by posting WM_NULL to this window. AppWndProc answers that
  // message by running the synchronisation queue.
  TThread::SetWakeMainThread([window] { PostMessageW(window, WM_NULL, 0, 0); });
  mainThread_ = std::make_unique<TApplicationMainThread>();
  SetMainThread(mainThread_.get());
  // By default hints use THintWindow. Assigning another maker frees the current hint window.
  HintWindowClass = [](TComponent* owner) { return new THintWindow(owner); };
}

TApplication::~TApplication() {
  Destroying();
  CancelHint();
  DestroyComponents();
  // A form may own other forms and free them with itself: each round frees
  // the last form still there.
  while (!Screen->forms_.empty()) delete Screen->forms_.back();
  // Wake-ups are switched off before the window goes, and Screen is deleted only after every form
  // is gone, so form destructors can still leave its list.
  SetMainThread(nullptr);
  TThread::SetWakeMainThread(nullptr);
  DestroyWindow(handle_);
  delete Screen;
  Screen = nullptr;
  Application = nullptr;
}

void TApplication::HookMainWindow(TApplicationHook hook) {
  // Empty hooks are ignored, and the same hook may be added more than once.
  if (hook) hooks_.push_back(hook);
}

void TApplication::UnhookMainWindow(TApplicationHook hook) {
  // Searches from the end, so the most recently added matching hook is the one removed.
  auto found = std::find(hooks_.rbegin(), hooks_.rend(), hook);
  if (found != hooks_.rend()) hooks_.erase(std::next(found).base());
}

LRESULT CALLBACK TApplication::AppWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    // Hooks run newest first, on a copy of the list. A hook that another hook has removed is
    // skipped. A hook that reports the message handled returns its own result.
    if (Application != nullptr && !Application->hooks_.empty()) {
      // A hook may take itself or others off while it runs.
      const std::vector<TApplicationHook> hooks = Application->hooks_;
      TMessage message{msg, wParam, lParam, 0};
      for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) {
        if (Application == nullptr) break;
        const auto& current = Application->hooks_;
        if (std::find(current.begin(), current.end(), *hook) == current.end()) continue;
        bool handled = false;
        (*hook)(message, handled);
        if (handled) return message.Result;
      }
    }
    switch (msg) {
      // A wake-up from another thread runs the queued synchronised calls.
      case WM_NULL: TThread::CheckSynchronize(); return 0;
      case WM_TIMER:
        if (Application != nullptr && wParam == Application->hintTimer_) Application->HintTimerExpired();
        return 0;
      // Closing the application window, for example from the taskbar, closes the main form
      // instead.
      case WM_CLOSE:
        if (Application != nullptr && Application->MainForm() != nullptr) Application->MainForm()->Close();
        return 0;
      default: break;
    }
  } catch (...) {
    // An exception is reported and the message is answered with 0 rather than passed on.
    if (Application != nullptr) Application->HandleException(Application);
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  SetWindowTextW(handle_, Utf8ToWide(title).c_str());
}

void TApplication::Run() {
  // The main form is shown only when ShowMainForm allows it, and messages are handled until
  // termination.
  if (mainForm_ != nullptr && showMainForm_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::ModalStarted() {
  // Nested modal forms count up. OnModalBegin fires only for the outermost, and OnModalEnd only
  // when the count returns to 0. A surplus ModalFinished is ignored.
  if (++modalLevel_ == 1 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
  if (modalLevel_ == 0) return;
  if (--modalLevel_ == 0 && OnModalEnd) OnModalEnd(this);
}

bool TApplication::HelpContext(int context) { return OnHelp ? OnHelp(context) : false; }

void TApplication::Terminate() {
  // Besides the flag, a WM_QUIT is posted, so a loop waiting in Idle wakes and sees it.
  terminated_ = true;
  PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& msg) {
  // Returns false only when the queue is empty. WM_QUIT ends the loop without being dispatched.
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) == 0) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  // Shortcuts, keys given to controls and the handlers they run are the
  // loop's own work: what they throw is reported, and the loop goes on.
  try {
    DispatchLoopMessage(msg);
  } catch (...) {
    HandleException(this);
  }
  return true;
}

void TApplication::DispatchLoopMessage(MSG& msg) {
  // Every message first feeds hint tracking, then shortcuts may take it, and keys are offered to
  // their control before normal dispatch.
  HintMouseMessage(msg);
  if (IsShortCut(msg)) return;
  // Keys go to the focused control first, reflected as CN_KEYDOWN etc.
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    if (TWinControl* control = TWinControl::FindControl(msg.hwnd)) {
      // A nonzero result from the reflected key message means the control used the key, so it is
      // not dispatched again.
      if (control->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0) return;
    }
    // Tab and arrow navigation between controls of a form.
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    // Only Tab presses in a window whose root is a framework form go to IsDialogMessage.
    if (root != nullptr && msg.message == WM_KEYDOWN && msg.wParam == VK_TAB &&
        TWinControl::FindControl(root) != nullptr) {
      if (IsDialogMessageW(root, &msg) != 0) return;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool TApplication::IsShortCut(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // The virtual key's low byte plus the modifier flags currently held: Ctrl+S is 'S' with scCtrl.
  TShortCut shortCut = static_cast<TShortCut>(msg.wParam & 0xFF);
  if (GetKeyState(VK_SHIFT) < 0) shortCut |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) shortCut |= scCtrl;
  if (GetKeyState(VK_MENU) < 0) shortCut |= scAlt;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  auto* form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(root));
  // A disabled form, such as one behind a modal form, runs no shortcuts. Its menu is tried before
  // its action lists.
  if (form == nullptr || !form->Enabled()) return false;
  if (form->Menu() != nullptr && form->Menu()->IsShortCut(shortCut)) return true;
  return TActionList::ExecuteShortCut(form, shortCut);
}

// ---- Hints: the control under the mouse shows its hint after HintPause
// (HintShortPause while hints are showing) and hides it after HintHidePause.

TControl* TApplication::ControlAt(HWND window, POINT screen) {
  // A windowless control under the point wins over the windowed control that contains it. A window
  // with no framework control gives null.
  TWinControl* control = TWinControl::FindControl(window);
  if (control == nullptr) return nullptr;
  POINT client = screen;
  ::ScreenToClient(control->Handle(), &client);
  if (TControl* graphic = control->ControlAtPos(client)) return graphic;
  return control;
}

void TApplication::SetShowHint(bool value) {
  showHint_ = value;
  // Turning hints off also frees the hint window.
  if (!value) FreeHintWindow();
}

void TApplication::FreeHintWindow() {
  CancelHint();
  delete hintWindow_;
  hintWindow_ = nullptr;
}

THintWindowClass& THintWindowClass::operator=(Maker maker) {
  maker_ = std::move(maker);
  // Changing the maker frees the current window, so the next hint is made by the new maker.
  application_.FreeHintWindow();
  return *this;
}

void TApplication::StartHintTimer(unsigned ms, bool toShow) {
  if (hintTimer_ != 0) KillTimer(handle_, hintTimer_);
  hintTimerToShow_ = toShow;
  // One timer, with id 1, on the application window. A new start replaces the running one, and a
  // delay of 0 becomes 1 ms. toShow tells a show delay apart from a hide timeout.
  hintTimer_ = SetTimer(handle_, 1, std::max(ms, 1u), nullptr);
}

void TApplication::HintMouseMessage(const MSG& msg) {
  if (!showHint_) return;
  if (msg.message == WM_MOUSEMOVE) {
    // lParam holds client coordinates as signed 16-bit values, so positions on monitors left of or
    // above the primary stay negative.
    POINT screen{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    ::ClientToScreen(msg.hwnd, &screen);
    TControl* control = ControlAt(msg.hwnd, screen);
    // Movement inside the same control's cursor rectangle, while its hint shows, changes nothing.
    if (control == hintControl_) {
      if (hintWindow_ == nullptr || !hintWindow_->HandleAllocated() || !IsWindowVisible(hintWindow_->Handle())) return;
      POINT local = control != nullptr ? control->ScreenToClient(screen) : screen;
      if (PtInRect(&hintCursorRect_, local) != 0) return;
    }
    bool wasActive = hintActive_;
    CancelHint();
    hintControl_ = control;
    hintMousePos_ = screen;
    // The hint restarts for the control under the mouse. If a hint was just showing, the shorter
    // pause applies, so moving between controls shows the next hint sooner.
    if (control != nullptr && control->ShowHint() && !control->Hint().empty())
      StartHintTimer(static_cast<unsigned>(wasActive ? hintShortPause_ : hintPause_), true);
  } else if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_LBUTTONDOWN ||
             msg.message == WM_RBUTTONDOWN || msg.message == WM_MOUSEWHEEL) {
    // Keys, clicks and the wheel hide the hint and stop any pending timer.
    CancelHint();
  }
}

void TApplication::HintTimerExpired() {
  KillTimer(handle_, hintTimer_);
  hintTimer_ = 0;
  // When the hide timeout ends, the hint window is only hidden.
  if (!hintTimerToShow_) {
    if (hintWindow_ != nullptr) hintWindow_->ReleaseHandle();
    return;
  }
  // Where the mouse was last seen moving over the control.
  ActivateHint(hintMousePos_);
}

void TApplication::ActivateHint(POINT cursor) {
  HWND window = WindowFromPoint(cursor);
  TControl* control = ControlAt(window, cursor);
  // The control is looked up again at the stored point, since the layout may have changed during
  // the pause.
  if (control == nullptr || !control->ShowHint() || control->Hint().empty()) return;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = control->ScreenToClient(cursor);
  info.CursorRect = control->ClientRect();
  // The hint goes half a cursor height plus 4 px below the mouse. The cursor rectangle is the
  // whole control, so moving inside the control keeps the hint.
  info.HintPos = {cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
  info.HintMaxWidth = Screen != nullptr ? Screen->Width() : 800;
  info.HideTimeout = hintHidePause_;
  info.HintStr = control->Hint();
  // A nonzero CM_HINTSHOW reply from the control cancels the hint. OnShowHint can then change the
  // text, place or colour, or veto it.
  if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0) return;
  bool canShow = true;
  if (OnShowHint) OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.empty()) return;
  // The hint window is created only when a hint is first shown.
  if (hintWindow_ == nullptr) hintWindow_ = HintWindowClass(this);
  hintWindow_->SetColor(info.HintColor);
  RECT rect = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, nullptr);
  OffsetRect(&rect, info.HintPos.x, info.HintPos.y);
  hintWindow_->ActivateHint(rect, info.HintStr);
  hintControl_ = control;
  hintCursorRect_ = info.CursorRect;
  hintActive_ = true;
  if (info.HideTimeout > 0) StartHintTimer(static_cast<unsigned>(info.HideTimeout), false);
}

void TApplication::ForgetControl(TControl* control) {
  // Called for a control that is going away, so no hint stays attached to it.
  if (control != hintControl_) return;
  CancelHint();
}

void TApplication::CancelHint() {
  if (hintTimer_ != 0) {
    KillTimer(handle_, hintTimer_);
    hintTimer_ = 0;
  }
  // Records whether a hint was visible when cancelled, which makes the next hint use the short
  // pause.
  hintActive_ = hintWindow_ != nullptr && hintWindow_->HandleAllocated() &&
                IsWindowVisible(hintWindow_->Handle());
  if (hintWindow_ != nullptr) hintWindow_->ReleaseHandle();
  hintControl_ = nullptr;
}

void TApplication::ProcessMessages() {
  MSG msg;
  // Empties the queue, then runs the queued synchronised calls even when no message came.
  while (ProcessMessage(msg)) {
  }
  TThread::CheckSynchronize();
}

void TApplication::HandleMessage() {
  MSG msg;
  // Handles one message, or does the idle work when the queue is empty.
  if (!ProcessMessage(msg)) Idle();
}

bool TApplication::DoIdle() {
  // Idle counts as done unless OnIdle clears the flag. Synchronised calls that ran also make it
  // not done, so the loop checks again before it blocks.
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
    TActionList::UpdateAll();
  } catch (...) {
    HandleException(this);
  }
  if (TThread::CheckSynchronize()) done = false;
  return done;
}

void TApplication::Idle() {
  // When done, blocks until input arrives or the synchronisation event is signalled.
  if (DoIdle()) {
    HANDLE sync = TThread::SyncEvent();
    MsgWaitForMultipleObjects(1, &sync, FALSE, INFINITE, QS_ALLINPUT);
    TThread::CheckSynchronize();
  }
}

void TApplication::HandleException(TObject* sender) {
  // Must be called while an exception is being handled. Its text is the std::exception message, or
  // a generic one otherwise.
  std::string text = "An unknown error occurred";
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& error) {
    text = error.what();
  } catch (...) {
  }
  // OnException replaces the message box, and anything it throws is swallowed.
  if (OnException) {
    try {
      OnException(sender, text);
    } catch (...) {
    }
    return;
  }
  ShowException(text);
}

void TApplication::ShowException(const std::string& message) {
  std::string text = message;
  // Adds a full stop when missing, so "File not found" becomes "File not found.".
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  HWND owner = GetActiveWindow();
  // The active window owns the box, and without one the application window does.
  if (owner == nullptr) owner = handle_;
  return ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags);
}

}  // namespace lv
