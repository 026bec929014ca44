/*
 * Skins a standard dialog window: TacDialogWnd replaces its frame with a cache painted from the
 * skin, draws title, icon and title buttons, answers hits on them, runs its own system menu and
 * attaches skin handlers to the child controls. HandleMessage routes each message; FrameInput
 * measures the window, PaintNonClient builds SkinData's cache from those numbers, and CopyFrame,
 * PaintClient or the extended border window put parts of it on screen. BackgroundChanged marks the
 * cache stale and FrameDirty the window region; many handlers set them and the painters clear
 * them. Sending a command can destroy the handler, so senders keep a copy of alive_ and check it
 * afterwards.
 */
#include "DialogHandler.h"

#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "BitmapUtils.h"
#include "ControlTree.h"
#include "CreationHook.h"
#include "DialogAnimations.h"
#include "Graphics.h"
#include "BorderForm.h"
#include "FormAnimations.h"
#include "FormTaskbar.h"
#include "GlowWindows.h"
#include "HandlerFactories.h"
#include "Menus.h"
#include "SkinMenuPainter.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinMasks.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "SmallHandlers.h"
#include "StdCtrls.h"
#include "TextWin32.h"
#include "WindowStateGeometry.h"

namespace lv {

namespace {

// Shared by all skinned dialogs: a title button is held down, and the region
// is being set (SetWindowRgn sends WM_NCPAINT again from inside).
bool DialogButtonPressed = false;
// PaintFrame skips rebuilding the region while this is set, so the WM_NCPAINT that SetWindowRgn
// sends from inside does not start another region update.
bool DialogRegionUpdating = false;

// Captions are one line, vertically centred, with ampersands written literally and an ellipsis
// where the text is cut.
constexpr UINT kCaptionFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
// UpdateRegion leaves the region alone when the window answers kRegionProbe with
// kRegionProbeAnswer.
constexpr int kRegionProbe = 0xBC4D, kRegionProbeAnswer = 0x41A2;
constexpr UINT kSetDefId = 0x401, kDialogRefresh = 0x52E;
constexpr WPARAM kDragMove = 0xF012;

// Both lookups give null for an index out of range, which covers the -1 of a missing mask or
// section.
const TsMaskData* MaskAt(const TsSkinManager& manager, int index) {
  return manager.IsValidMaskIndex(index) ? &manager.MaskTable()[size_t(index)] : nullptr;
}
const TsGeneralData* SectionAt(const TsSkinManager& manager, int index) {
  return manager.IsValidSectionIndex(index) ? &manager.SectionTable()[size_t(index)] : nullptr;
}
// Clamps a paint state to the states the section has, or 0 without a section. Example: state 1 on
// a section with one state gives 0.
int CappedState(const TsGeneralData* section, int state) {
  return section == nullptr ? 0 : std::max(0, std::min(state, section->States - 1));
}

// Falls back to the stock GUI font when no caption font is available.
HFONT CaptionFont() {
  const auto font = static_cast<HFONT>(SystemCaptionFont());
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The caption font in the character set of the program's main form font, so
// that a title in the program's language is written in a face that has its
// characters; the system's caption font as it is without a main form.
HFONT TitleFontFor(HFONT system) {
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  if (main == nullptr) return system;
  const int charset = main->Font().Charset();
  // One derived font is cached in statics across all dialogs. It is reused while both the system
  // font and the charset match, and deleted only when a new one replaces it.
  static HFONT made = nullptr, madeFrom = nullptr;
  static int madeCharset = -1;
  if (made != nullptr && madeFrom == system && madeCharset == charset) return made;
  LOGFONTW font{};
  // A font that cannot be read, or is already in that charset, is used as it is without making a
  // new one.
  if (GetObjectW(system, sizeof font, &font) == 0 || font.lfCharSet == charset) return system;
  font.lfCharSet = static_cast<BYTE>(charset);
  HFONT next = CreateFontIndirectW(&font);
  if (next == nullptr) return system;
  if (made != nullptr) DeleteObject(made);
  made = next;
  madeFrom = system;
  madeCharset = charset;
  return made;
}

// The height of a sample with both an ascender and a descender, measured in that font on a memory
// device context.
int TextHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const SIZE size = DCTextExtent(dc, L"Wg");
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cy;
}

// An icon drawn into a part of a bitmap through a DIB section.
void DrawIconInto(Bitmap32& bitmap, HICON icon, const PixelRect& rect) {
  // r is the part of rect inside the bitmap; the DIB covers all of rect, so the icon is drawn at
  // its full size even when partly outside.
  const PixelRect r = rect.Intersect(bitmap.Bounds());
  if (r.IsEmpty() || icon == nullptr) return;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = TopDownDibInfo(rect.Width(), rect.Height());
  std::uint32_t* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  if (dc != nullptr && dib != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(dc, dib);
    // The DIB first takes the bitmap's pixels under the icon, 0 outside the bitmap, so the icon's
    // transparent parts keep the frame beneath them.
    for (int y = 0; y < rect.Height(); ++y)
      for (int x = 0; x < rect.Width(); ++x)
        bits[y * rect.Width() + x] = bitmap.Bounds().Contains(rect.Left + x, rect.Top + y)
                                         ? bitmap.Pixel(rect.Left + x, rect.Top + y)
                                         : 0;
    DrawIconEx(dc, 0, 0, icon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
    // GdiFlush makes GDI finish drawing into the DIB before its bits are read back.
    GdiFlush();
    // Only the part inside the bitmap is written back, and every pixel of it is made opaque.
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        bitmap.SetPixel(x, y, bits[(y - rect.Top) * rect.Width() + (x - rect.Left)] | 0xFF000000u);
    SelectObject(dc, old);
  }
  if (dib != nullptr) DeleteObject(dib);
  if (dc != nullptr) DeleteDC(dc);
}

int WindowWidth(const RECT& r) { return r.right - r.left; }
int WindowHeight(const RECT& r) { return r.bottom - r.top; }

// A zero or failed length gives an empty string. The buffer has room for the terminator and is cut
// back to what was copied.
std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(size_t(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? size_t(copied) : 0);
  return text;
}

// The animation settings of the default manager (the dialog's own without).
const TacAnimEffects* AnimationSettings(const TsSkinManager* own) {
  const TsSkinManager* manager = TsSkinManager::Default();
  if (manager == nullptr) manager = own;
  return manager != nullptr ? &manager->AnimEffects() : nullptr;
}

// The provider's dialog handler is returned only when it really is a TacDialogWnd; any other kind
// gives null.
TacDialogWnd* DialogHandlerOf(HWND dialog) {
  TacProvider* provider = FindDialogProvider(dialog);
  return provider != nullptr ? dynamic_cast<TacDialogWnd*>(provider->DialogHandler) : nullptr;
}

// The dialog whose skinning a child belongs to: the outermost dialog above it.
HWND OwningDialog(HWND child) {
  // The search stops at the first ancestor without WS_CHILD, and gives null when every ancestor is
  // a child.
  HWND found = nullptr;
  for (HWND w = GetParent(child); w != nullptr; w = GetParent(w))
    if ((GetWindowLongW(w, GWL_STYLE) & WS_CHILD) == 0) {
      found = w;
      break;
    }
  return found;
}

using TMaker = TacMainWnd* (*)(HWND, TsCommonData*, TsSkinManager*, const std::string&);

// Panel and silent panel share one maker; InitDialogControls tells them apart after the handler is
// made.
TMaker MakerOf(TDialogChildHandler handler) {
  switch (handler) {
    case TDialogChildHandler::None: return nullptr;
    case TDialogChildHandler::Edge: return MakeEdgeWnd;
    case TDialogChildHandler::Icon: return MakeIconWnd;
    case TDialogChildHandler::Static: return MakeStaticWnd;
    case TDialogChildHandler::TransPanel: return MakeTransPanelWnd;
    case TDialogChildHandler::Panel:
    case TDialogChildHandler::SilentPanel: return MakePanelWnd;
    case TDialogChildHandler::Edit: return MakeEditWnd;
    case TDialogChildHandler::GroupBox: return MakeGroupBoxWnd;
    case TDialogChildHandler::CheckBox: return MakeCheckBoxWnd;
    case TDialogChildHandler::Button: return MakeBtnWnd;
    case TDialogChildHandler::ComboBox: return MakeComboBoxWnd;
    case TDialogChildHandler::Sizer: return MakeSizerWnd;
    case TDialogChildHandler::TabControl: return MakeTabControlWnd;
    case TDialogChildHandler::ListView: return MakeListViewWnd;
    case TDialogChildHandler::Spin: return MakeSpinWnd;
    case TDialogChildHandler::Track: return MakeTrackWnd;
    case TDialogChildHandler::Link: return MakeLinkWnd;
    case TDialogChildHandler::ToolBar: return MakeToolBarWnd;
    case TDialogChildHandler::TreeView: return MakeTreeViewWnd;
  }
  return nullptr;
}

// Sets InitializingDialogControls for the life of the scope.
class TInitializingScope {
public:
  // The prior value is kept, so nested scopes restore the right state when InitDialogControls
  // recurses through a framework panel.
  TInitializingScope() : saved_(InitializingDialogControls) { InitializingDialogControls = true; }
  ~TInitializingScope() { InitializingDialogControls = saved_; }
  TInitializingScope(const TInitializingScope&) = delete;
  TInitializingScope& operator=(const TInitializingScope&) = delete;

private:
  bool saved_;
};

// A framework panel inside a dialog: its labels take the skin's font colour,
// its windowed children are attached like the dialog's, and it takes the
// skin's colour.
void PrepareFrameworkPanel(HWND window, TacMainWnd& handler, std::vector<TacMainWnd*>& handlers, bool silent) {
  // Only a window the framework knows as one of its controls, with skin data on its handler, is
  // prepared.
  TWinControl* panel = TWinControl::FindControl(window);
  if (panel == nullptr || handler.SkinData == nullptr) return;
  handler.SkinData->HostControl = panel;
  // A silent panel only loses its text and has its background marked stale; its children are not
  // attached here.
  if (silent) {
    panel->SetText("");
    handler.SkinData->BackgroundChanged = true;
    return;
  }
  const TsSkinManager* manager = handler.SkinManager != nullptr ? handler.SkinManager : TsSkinManager::Default();
  for (int i = 0; i < panel->ControlCount(); ++i) {
    TControl* child = panel->Controls(i);
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
      // Windowed children go through InitDialogControls, which recurses into any panels among
      // them. Children whose handles are not yet allocated are skipped.
      if (windowed->HandleAllocated()) InitDialogControls(windowed->Handle(), handlers);
    } else if (auto* label = dynamic_cast<TCustomLabel*>(child)) {
      // The label's text is written in its font's colour: over the skin's
      // background it takes the skin's.
      if (manager != nullptr) label->Font().SetColor(manager->GetGlobalFontColor());
      label->SetTransparent(true);
    }
  }
  if (manager != nullptr) panel->SetColor(manager->GetGlobalColor());
}

}  // namespace

// ---- The system menu

namespace {

// ThenUpdate marks the commands that change the window's zoom state (restore and maximize), after
// which the item states are read again.
struct TMenuItemDef {
  TDialogMenuItem Item;
  UINT Command;
  const char* Caption;  // UTF-8
  const char* Name;
  bool ThenUpdate;
};
// The array order is the menu order; the constructor inserts a separator before Close, and the
// captions carry ampersand access keys.
const TMenuItemDef kMenuItems[] = {
    {dmiRestore, SC_RESTORE, "还原(&R)", "miRestore", true},
    {dmiMove, SC_MOVE, "移动(&M)", "miMove", false},
    {dmiSize, SC_SIZE, "大小(&S)", "miSize", false},
    {dmiMinimize, SC_MINIMIZE, "最小化(&N)", "miMinimize", false},
    {dmiMaximize, SC_MAXIMIZE, "最大化(&X)", "miMaximize", true},
    {dmiClose, SC_CLOSE, "关闭(&C)", "miClose", false},
};

}  // namespace

// The items belong to the popup menu, while Items keeps raw pointers by TDialogMenuItem index for
// UpdateItems. Each click sends its SC_ command to the dialog, and Close also shows Alt+F4 as its
// shortcut.
TacSystemMenu::TacSystemMenu(TacDialogWnd& owner) : Owner(owner), menu_(std::make_unique<TPopupMenu>(nullptr)) {
  TMenuItem& root = menu_->Items();
  for (const TMenuItemDef& def : kMenuItems) {
    if (def.Item == dmiClose) {
      auto* line = new TMenuItem(menu_.get());
      line->SetCaption("-");
      root.Add(line);
    }
    auto* item = new TMenuItem(menu_.get());
    item->SetName(def.Name);
    item->SetCaption(def.Caption);
    item->SetTag(int(def.Command));
    const UINT command = def.Command;
    const bool thenUpdate = def.ThenUpdate;
    // The lambda captures this; SendCommand copes with the menu being destroyed by the command it
    // sends.
    item->OnClick = [this, command, thenUpdate](TObject*) { SendCommand(command, thenUpdate); };
    if (def.Item == dmiClose) item->SetShortCut(ShortCut(VK_F4, scAlt));
    root.Add(item);
    Items[size_t(def.Item)] = item;
  }
  // States are set here once and again before every popup.
  UpdateItems();
}

TacSystemMenu::~TacSystemMenu() {
  *alive_ = false;
  menu_.reset();
}

// Reads the stored style, because InitDialogFrame takes WS_SYSMENU off the live window.
bool TacSystemMenu::VisibleClose() const { return (Owner.Style & WS_SYSMENU) != 0; }

// Visibility and enabling come from DialogSystemMenuItems for the dialog's current state; slots
// left null are skipped.
void TacSystemMenu::UpdateItems() {
  const TDialogMenuItems items = DialogSystemMenuItems(Owner.WindowState());
  for (int i = 0; i < dmiCount; ++i) {
    if (Items[size_t(i)] == nullptr) continue;
    Items[size_t(i)]->SetVisible(items.Visible[size_t(i)]);
    Items[size_t(i)]->SetEnabled(items.Enabled[size_t(i)]);
  }
}

void TacSystemMenu::SendCommand(UINT command, bool thenUpdate) {
  if (Owner.Wnd == nullptr || !IsWindow(Owner.Wnd)) return;
  // The command may close the dialog and free this menu with its handler.
  const std::shared_ptr<bool> alive = alive_;
  SendMessageW(Owner.Wnd, WM_SYSCOMMAND, command, 0);
  if (*alive && thenUpdate) UpdateItems();
}

// The states are refreshed first; the skin's menu painter hooks the popup only when the manager
// skins popups.
void TacSystemMenu::Popup(int x, int y) {
  UpdateItems();
  if (Owner.Wnd == nullptr) return;
  TsSkinManager* manager = Owner.SkinManager != nullptr ? Owner.SkinManager : TsSkinManager::Default();
  ISkinMenuPainter* painter = manager != nullptr && manager->SkinnedPopups() ? manager->MenuPainter() : nullptr;
  if (painter != nullptr) painter->HookPopupMenu(*menu_, true);
  menu_->Popup(x, y);
}

// ---- TacDialogWnd

TacDialogWnd::TacDialogWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                           bool repaint)
    : TacScrollWnd(window, skinData, manager, section, repaint) {
  // Windows 6 and later paint a dialog's client area themselves; until a
  // child that needs it (an edit, a list) shows up ours paints nothing.
  SuppressClientPaint = true;
  // Only these three get hit codes here; ButtonByCode maps HTHELP to the help button by its code
  // alone.
  Buttons[dbMin].HitCode = HTMINBUTTON;
  Buttons[dbMax].HitCode = HTMAXBUTTON;
  Buttons[dbClose].HitCode = HTCLOSE;
  // The system menu keeps a reference to this handler, and the destructor resets it before the
  // rest of the handler goes.
  SystemMenu = std::make_unique<TacSystemMenu>(*this);
  // The system's fades of the window would show it unskinned.
  DisableDwmTransitions(window);
}

// The destructor hands a live, still hooked window back to the system, then frees members in an
// order that respects their links.
TacDialogWnd::~TacDialogWnd() {
  // A dialog that lives on takes back what the skin took: its system menu
  // and buttons, and the whole of its window.
  if (Wnd != nullptr && IsWindow(Wnd) && !Unhooked) {
    // The stored style still has WS_SYSMENU; the live style had it taken off by InitDialogFrame.
    if ((Style & WS_SYSMENU) != 0)
      SetWindowLongW(Wnd, GWL_STYLE, LONG(GetWindowLongW(Wnd, GWL_STYLE) | WS_SYSMENU));
    // Removes the skin's window region so the window shows whole again.
    SetWindowRgn(Wnd, nullptr, FALSE);
    // Painted by the system once this handler has let go.
    if (IsWindowVisible(Wnd))
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  *alive_ = false;
  // The move timer, menu and glow timers go before ExtBorder, since the move timer is made with it
  // and glow timers follow its window.
  MoveTimer.reset();
  SystemMenu.reset();
  FreeGlowTimers();
  CloseAllGlows();
  ExtBorder.reset();
  // The brush made by DialogBrush is owned here and freed only here or when its colour changes.
  if (brush_ != nullptr) DeleteObject(brush_);
}

void TacDialogWnd::FreeGlowTimers() {
  for (TDialogTitleButton& button : Buttons) delete button.GlowTimer;  // clears button.GlowTimer
}

HWND TacDialogWnd::BorderClientBorderWindow() const { return ExtBorder ? ExtBorder->Window() : nullptr; }

// Where the window lies inside the border window: the extra border width plus the left margin
// across, and the extra title height plus the top margin down.
POINT TacDialogWnd::BorderClientOffset() const {
  const TDialogFrameInput in = FrameInput();
  return POINT{in.ExtBorderExtra + in.Margins.Left, in.ExtTitleExtra + in.Margins.Top};
}

// The client area expressed in frame-cache coordinates, for the border window to place the client
// picture.
RECT TacDialogWnd::BorderClientContent() const {
  const TDialogFrameInput in = FrameInput();
  const int x = DialogClientOffsetX(in), y = DialogClientOffsetY(in);
  return RECT{x, y, x + in.ClientWidth, y + in.ClientHeight};
}

// Answers points the border window passes on. A code from HitTest wins; otherwise the title band
// above the client gives HTCAPTION and any other point -1, and the hot button is cleared unless
// one is held down.
LRESULT TacDialogWnd::BorderClientHitTest(POINT screen) {
  const TDialogHit hit = HitTest(screen);
  if (hit.SetsHot && !DialogButtonPressed) SetHotItem(hit.Hot);
  if (hit.Code != 0) return hit.Code;
  // Above the client area the title bar moves the dialog.
  RECT window{};
  GetWindowRect(Wnd, &window);
  const TDialogFrameInput in = FrameInput();
  const int y = screen.y - window.top + in.ExtTitleExtra;
  if (!DialogButtonPressed) SetHotItem(0);
  return y >= 0 && y < in.TopBorderExt + in.CaptionHeight ? HTCAPTION : -1;
}

void TacDialogWnd::UpdateBorder(bool repaint) {
  if (ExtBorder) ExtBorder->UpdateExBorder(repaint, 255);
}

// Creates or drops the extended border window; a repeat call with the same setting returns early
// and changes nothing. Without a skin manager the border is always dropped. When the dialog is
// visible, the frame is repainted, the region recomputed and the border repainted after the
// change.
void TacDialogWnd::SetDialogExBorder(bool on) {
  // BorderShowing is reset whenever no border window exists yet.
  if (!ExtBorder) BorderShowing = false;
  if (!on || SkinManager == nullptr) {
    if (!ExtBorder) return;
    FreeGlowTimers();
    ExtBorder.reset();
  } else {
    if (ExtBorder) return;
    ExtBorder = std::make_unique<TacBorderForm>(this);
    ExtBorder->OwnerSkinData = SkinData;
  }
  // The frame, the cache and the region change with the border.
  if (SkinData != nullptr) SkinData->BackgroundChanged = true;
  FrameDirty = true;
  if (Wnd != nullptr && IsWindowVisible(Wnd)) {
    // Going back to a plain frame, the client-only region of the border mode is removed before the
    // frame is repainted.
    if (!ExtBorder) SetWindowRgn(Wnd, nullptr, FALSE);
    PaintNonClient();
    UpdateRegion(false);
    UpdateBorder(true);
    // The title buttons now lie in the border window, placed anew.
    for (TDialogTitleButton& button : Buttons)
      if (button.GlowTimer != nullptr) button.GlowTimer->FollowBorder(BorderClientBorderWindow());
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

// Zoom and iconic state come from the live window; the box flags come from the stored style.
TDialogWindowState TacDialogWnd::WindowState() const {
  TDialogWindowState s;
  s.FrameKind = FrameKind;
  s.SysMenu = (Style & WS_SYSMENU) != 0;
  s.MinBox = (Style & WS_MINIMIZEBOX) != 0;
  s.MaxBox = (Style & WS_MAXIMIZEBOX) != 0;
  s.Zoomed = Wnd != nullptr && IsZoomed(Wnd);
  s.Iconic = Wnd != nullptr && IsIconic(Wnd);
  return s;
}

// Must run once right after construction, as MakeDialogWnd does. It stores the styles before
// WS_SYSMENU is taken off the window, so the system draws no caption buttons of its own while
// Style keeps the flag for the skin's buttons and menu.
void TacDialogWnd::InitDialogFrame() {
  Style = std::uint32_t(GetWindowLongW(Wnd, GWL_STYLE));
  ExStyle = std::uint32_t(GetWindowLongW(Wnd, GWL_EXSTYLE));
  FrameKind = DialogFrameKind(Style);
  // Small icon first, then the big one; PaintTitle asks again when both were missing.
  Icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, ICON_SMALL, 0));
  if (Icon == nullptr) Icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, ICON_BIG, 0));
  FindTitleButtonMasks();
  if ((Style & WS_SYSMENU) != 0) SetWindowLongW(Wnd, GWL_STYLE, LONG(Style & ~DWORD(WS_SYSMENU)));
  SystemMenu->UpdateItems();
}

// Without a loaded GLOBALINFO section the masks keep whatever values they had.
void TacDialogWnd::FindTitleButtonMasks() {
  const TsSkinManager* manager = SkinManager;
  if (manager == nullptr || manager->GlobalInfoIndex() < 0) return;
  const int global = manager->GlobalInfoIndex();
  const TDialogButtonMasks masks = ChooseDialogButtonMasks(
      FrameKind, (Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0,
      [&](const std::string& name) { return manager->FindMaskIndex(global, "GLOBALINFO", name); });
  Buttons[dbClose].MaskIndex = masks.Close;
  Buttons[dbMax].MaskIndex = masks.Max;
  Buttons[dbMin].MaskIndex = masks.Min;
  Buttons[dbHelp].MaskIndex = masks.Help;
  Buttons[dbClose].UsesBigMask = masks.CloseBig ? 1 : 0;
  Buttons[dbMax].UsesBigMask = masks.MaxBig ? 1 : 0;
  Buttons[dbMin].UsesBigMask = masks.MinBig ? 1 : 0;
  Buttons[dbHelp].UsesBigMask = masks.HelpBig ? 1 : 0;
}

// Measures the live window. Without an extended border the frame is the system's: half the
// non-client width on each side, with the system caption height. With one, the skin's border width
// and title height replace them, and XW and XH hold how much the cache grows beyond the window.
TDialogFrameInput TacDialogWnd::FrameInput() const {
  TDialogFrameInput in;
  RECT window{}, client{};
  GetWindowRect(Wnd, &window);
  GetClientRect(Wnd, &client);
  in.Width = WindowWidth(window);
  in.Height = WindowHeight(window);
  in.ClientWidth = client.right;
  in.ClientHeight = client.bottom;
  in.Iconic = IsIconic(Wnd) != FALSE;
  in.Zoomed = IsZoomed(Wnd) != FALSE;
  // Example: a window 300 wide with a client 292 wide gives F = F0 = 4.
  in.BorderWidth = in.SysBorderWidth = std::max(0, (in.Width - in.ClientWidth) / 2);
  in.TopBorder = in.TopBorderExt = in.BorderWidth;
  const bool fullCaption = (Style & WS_CAPTION) == WS_CAPTION;
  in.CaptionHeight = DialogCaptionHeight(fullCaption, in.Iconic, 0, GetSystemMetrics(SM_CYCAPTION));
  // A caption taller than the system's frame leaves no room: keep within it.
  in.CaptionHeight = std::min(in.CaptionHeight, std::max(0, in.Height - in.ClientHeight - in.BorderWidth - in.TopBorder));
  const TsSkinManager* manager = SkinManager;
  if (manager != nullptr) in.BiLeft = manager->LoadedSkin().TitleButtonLeftMargin;
  in.SmallIconWidth = GetSystemMetrics(SM_CXSMICON);
  in.SmallIconHeight = GetSystemMetrics(SM_CYSMICON);
  if (ExtBorder && manager != nullptr) {
    // The border window shows the skin's wide frame and title around the
    // window, which keeps only its client area.
    const TsSkinData& skin = manager->LoadedSkin();
    const int systemCaption = in.CaptionHeight;
    in.ExtBorder = true;
    in.Margins = manager->ExtBorderMargins();
    in.BorderWidth = skin.ExtBorderWidth != 0 ? skin.ExtBorderWidth : in.SysBorderWidth;
    in.TopBorder = in.TopBorderExt = 0;
    in.CaptionHeight = DialogCaptionHeight(fullCaption, in.Iconic, skin.ExtTitleHeight, systemCaption);
    // A window with no system caption gets none in the border either, whatever the skin's title
    // height.
    if (systemCaption == 0) in.CaptionHeight = 0;
    in.ExtBorderExtra = in.BorderWidth - in.SysBorderWidth;
    // Example: skin title 30, system caption 22 and F0 4 give XH = 30 - 22 - 4 = 4.
    in.ExtTitleExtra = in.CaptionHeight - systemCaption - in.SysBorderWidth;
    in.ExDraw = skin.ExtBorderMode == 1;
    in.CenterOffset = skin.ExtCenterOffset;
  }
  return in;
}

HFONT TacDialogWnd::TitleFont() const { return TitleFontFor(CaptionFont()); }

int TacDialogWnd::ClientOffsetX() const { return DialogClientOffsetX(FrameInput()); }
int TacDialogWnd::ClientOffsetY() const { return DialogClientOffsetY(FrameInput()); }

// The cache is rebuilt only when its size changed or BackgroundChanged is set, and never during a
// blended drag. The order is background, title (inside PaintShadow in ExDraw mode), shadow, a
// backup of the title band, then the buttons over it. RepaintButton relies on that backup to
// restore a button's place.
void TacDialogWnd::PaintNonClient() {
  if (SkinData == nullptr || SkinManager == nullptr) return;
  const TDialogFrameInput in = FrameInput();
  const int width = DialogCacheWidth(in), height = DialogCacheHeight(in);
  if (width <= 0 || height <= 0) return;
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  if (cache.Width() != width || cache.Height() != height) {
    cache.SetSize(width, height);
    SkinData->BackgroundChanged = true;
  }
  if (!SkinData->BackgroundChanged || !SkinManager->IsValidSectionIndex(SkinData->SectionIndex)) return;
  // Nothing while a blended drag shows the picture as it was.
  if ((MovingFlags & kBlendMoving) != 0) return;
  FrameDirty = true;
  const PixelRect frame = DialogFrameRect(in).Intersect(cache.Bounds());
  const int state = CappedState(SectionAt(*SkinManager, SkinData->SectionIndex), Active ? 1 : 0);
  // Under an extended border the cache starts transparent, so the margins outside the frame stay
  // empty until the shadow fills them.
  if (in.ExtBorder) cache.Fill(0);
  if (in.ExDraw)
    PaintSectionBackground(SkinData->SectionIndex, SkinData->SkinSection(), TParentCacheRef{}, KeyColor, -1, -1,
                           SkinManager, cache, {}, frame, state);
  else
    PaintControlItem(*SkinData, TParentCacheRef{}, state, cache, 0, 0, frame, false);
  if (!in.ExDraw) PaintTitle(cache, in);
  if (in.ExtBorder) PaintShadow(cache, in);
  if (in.CaptionHeight != 0) {
    const int band = std::min(DialogTitleBottom(in), cache.Height());
    // The backup keeps the band without buttons and is at least one row high even when the band
    // has none.
    ButtonAreaBackup.SetSize(width, std::max(band, 1));
    BlitRect(ButtonAreaBackup, 0, 0, cache, {0, 0, width, band});
    PaintTitleButtons(cache, in);
  }
  SkinData->BackgroundChanged = false;
}

// The extended border's shadow: the manager's shadow image drawn in nine
// stretched parts around the frame, and the frame's see-through corners
// filled from it.
void TacDialogWnd::PaintShadow(Bitmap32& cache, const TDialogFrameInput& in) {
  const TsSkinManager& manager = *SkinManager;
  const Bitmap32* shadow = manager.ExtBorderShadow(Active);
  // The border window is handed the same shadow picture.
  if (ExtBorder) ExtBorder->ShadowTemplate = shadow;
  const bool haveShadow = shadow != nullptr && !shadow->Empty();
  const int width = cache.Width(), height = cache.Height();
  const TNineSliceModes stretched{1, 1, 1, 1, 1};
  const PixelRect& m = in.Margins;
  if (in.ExDraw) {
    // Without the skin's border picture the border is left out, and only it.
    if (const TsMaskData* mask = MaskAt(manager, manager.CommonMasks().ExBorder); haveShadow && mask != nullptr) {
      // The border mask's margins, each capped at 255, are used as the nine-slice cuts on both
      // sides of the stretch.
      const PixelRect cut{std::min<int>(mask->MarginLeft, 255), std::min<int>(mask->MarginTop, 255),
                          std::min<int>(mask->MarginRight, 255), std::min<int>(mask->MarginBottom, 255)};
      BlitNineSlice(cache, *shadow, cache.Bounds(), false, stretched, cut, cut, shadow->Bounds());
    }
    PaintTitle(cache, in);
    // In ExDraw mode the title is drawn over the border picture, and no other part of the shadow
    // is drawn.
    return;
  }
  if (!haveShadow) return;
  Bitmap32 spread(width, height);
  const int offset = manager.LoadedSkin().ExtFormOffset;
  // The shadow is stretched into a full-size picture, with the margins and the margins grown by
  // ExtFormOffset as its two sets of cuts.
  BlitNineSlice(spread, *shadow, spread.Bounds(), true, stretched, m,
                {offset + m.Left, offset + m.Top, offset + m.Right, offset + m.Bottom}, shadow->Bounds());
  // The margins around the frame take the shadow as it is.
  const PixelRect frame = DialogFrameRect(in).Intersect(cache.Bounds());
  // The four copies cover above, below, left and right of the frame; the frame itself keeps what
  // PaintNonClient drew.
  BlitRect(cache, 0, 0, spread, {0, 0, width, frame.Top});
  BlitRect(cache, 0, frame.Bottom, spread, {0, frame.Bottom, width, height});
  BlitRect(cache, 0, frame.Top, spread, {0, frame.Top, frame.Left, frame.Bottom});
  BlitRect(cache, frame.Right, frame.Top, spread, {frame.Right, frame.Top, width, frame.Bottom});
  // The frame's see-through corners show the shadow below them.
  const int border = SkinData->BorderMaskIndex;
  // The top corners come from the title's border mask when FORMTITLE has one, else from the
  // dialog's own border mask with corners of at most 8 pixels.
  const TsGeneralData* title = SectionAt(manager, manager.FindSectionIndex("FORMTITLE"));
  const int titleMask = title != nullptr ? title->BordersMaskIndex : -1;
  if (const TsMaskData* mask = MaskAt(manager, titleMask)) {
    const PixelRect left = RectOfSize(m.Left, m.Top, mask->MarginLeft, mask->MarginTop);
    const PixelRect right = RectOfSize(width - m.Right - mask->MarginRight, m.Top, mask->MarginRight, mask->MarginTop);
    CopyPixelsUnderKeyMask(cache, spread, left, 13, manager, titleMask, left.Left, left.Top);
    CopyPixelsUnderKeyMask(cache, spread, right, 14, manager, titleMask, right.Left, right.Top);
  } else if (const TsMaskData* own = MaskAt(manager, border)) {
    const int w = std::min<int>(own->MarginLeft, 8), h = std::min<int>(own->MarginTop, 8);
    const int wr = std::min<int>(own->MarginRight, 8);
    CopyPixelsUnderKeyMask(cache, spread, RectOfSize(m.Left, m.Top, w, h), 13, manager, border, m.Left, m.Top);
    CopyPixelsUnderKeyMask(cache, spread, RectOfSize(width - m.Right - wr, m.Top, wr, h), 14, manager, border,
                           width - m.Right - wr, m.Top);
  }
  // The bottom corners always come from the dialog's own border mask.
  if (const TsMaskData* own = MaskAt(manager, border)) {
    const int b = own->MarginBottom;
    const PixelRect left = RectOfSize(m.Left, height - m.Bottom - b, own->MarginLeft, b);
    const PixelRect right = RectOfSize(width - m.Right - own->MarginRight, height - m.Bottom - b, own->MarginRight, b);
    CopyPixelsUnderKeyMask(cache, spread, left, 16, manager, border, left.Left, left.Top);
    CopyPixelsUnderKeyMask(cache, spread, right, 17, manager, border, right.Left, right.Top);
  }
}

// Paints the title band, icon and caption into the cache. The caption band leaves room for the
// title buttons by measuring their masks, so FindTitleButtonMasks must have run first.
void TacDialogWnd::PaintTitle(Bitmap32& cache, const TDialogFrameInput& in) {
  if (in.CaptionHeight == 0) return;
  const TsSkinManager& manager = *SkinManager;
  const PixelRect frame = DialogFrameRect(in);
  const int titleIndex = manager.FindSectionIndex("FORMTITLE");
  // A skin that draws the extended border itself has the title in its
  // border's picture, painted before.
  if (const TsGeneralData* title = SectionAt(manager, titleIndex); title != nullptr && !in.ExDraw) {
    // Iconic, the whole frame is painted as title.
    const PixelRect rect =
        in.Iconic ? frame : PixelRect{frame.Left, frame.Top, frame.Right, DialogTitleBottom(in)};
    PaintSectionItem(titleIndex, "FORMTITLE", MakeCacheInfo(&cache, 0, 0), -1, -1, &manager, cache, {},
                     rect.Intersect(cache.Bounds()), CappedState(title, Active ? 1 : 0));
  }
  if (Icon == nullptr) Icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, ICON_SMALL, 0));
  if (Icon == nullptr) Icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, ICON_BIG, 0));
  if (Icon != nullptr) {
    const PixelRect iconRect = DialogIconRect(in);
    // The icon is copied at the icon rectangle's size from its resource when possible; when
    // copying fails, the stock application icon is drawn instead.
    HICON copy = static_cast<HICON>(
        CopyImage(Icon, IMAGE_ICON, iconRect.Width(), iconRect.Height(), LR_COPYFROMRESOURCE));
    DrawIconInto(cache, copy != nullptr ? copy : LoadIconW(nullptr, IDI_APPLICATION), iconRect);
    if (copy != nullptr) DestroyIcon(copy);
  }

  const TDialogButtonsPresent present{(Style & WS_SYSMENU) != 0, (Style & WS_MAXIMIZEBOX) != 0,
                                      (Style & WS_MINIMIZEBOX) != 0, (ExStyle & WS_EX_CONTEXTHELP) != 0, in.Iconic};
  std::array<int, 4> widths{};
  for (int b = dbClose; b <= dbHelp; ++b) {
    const TsMaskData* mask = MaskAt(manager, Buttons[size_t(b)].MaskIndex);
    widths[size_t(b)] = mask != nullptr ? MaskImageWidth(*mask) : kDialogDefaultButtonSize;
  }
  const std::wstring text = WindowText(Wnd);
  HFONT font = TitleFont();
  PixelRect rect = CentreDialogCaption(DialogCaptionArea(in, Icon != nullptr, DialogButtonsWidth(present, widths)),
                                       TextHeight(font));
  // With no room or no text, nothing more is drawn.
  if (rect.IsEmpty() || text.empty()) return;
  UINT flags = kCaptionFlags;
  // Right-to-left windows get right-aligned, right-to-left text.
  if ((ExStyle & (WS_EX_RTLREADING | WS_EX_LAYOUTRTL)) != 0) flags |= DT_RTLREADING | DT_RIGHT;
  int textSection = titleIndex;
  // With a CAPTION section, the measured text gets a plate 4 pixels wider and 2 taller on each
  // side, painted over a copy of the title band. The text then takes the caption section's colours
  // and glow.
  if (const TsGeneralData* caption = SectionAt(manager, CaptionSection)) {
    RECT measured{rect.Left, rect.Top, rect.Right, rect.Bottom};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextToDC(dc, text, measured, flags | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    const PixelRect plate =
        PixelRect{measured.left - 4, measured.top - 2, std::min<int>(measured.right, rect.Right) + 4,
                  measured.bottom + 2}
            .Intersect(cache.Bounds());
    Bitmap32 under(cache.Width(), std::max(1, std::min(DialogTitleBottom(in), cache.Height())));
    BlitRect(under, 0, 0, cache, under.Bounds());
    PaintSectionItem(CaptionSection, "CAPTION", MakeCacheInfo(&under, 0, 0), -1, -1, &manager, cache,
                     {plate.Left, plate.Top}, plate, CappedState(caption, Active ? 1 : 0));
    textSection = CaptionSection;
  }
  // The text section's glow of this state lies under the caption.
  const TsGeneralData* textData = SectionAt(manager, textSection);
  // The glow is skipped when system glows are off or the section's glow size for this state is 0.
  if (textData != nullptr && !SkinSystemCaps().GlowOff) {
    const int glowSize = Active ? textData->HotTextGlowSize : textData->TextGlowSize;
    if (glowSize != 0) {
      Bitmap8 glow;
      DrawGlowingText(cache, text, rect, glow, Active ? textData->HotTextGlowColor : textData->TextGlowColor, glowSize,
                      gcAll, flags, font);
    }
  }
  DrawTextWithSectionEffects(cache, text, true, &manager, Active, textSection, flags, rect, font, 0);
}

// Lays out the buttons from the masks they show now and paints each placed one in its state. Each
// button's rectangle is stored for hit tests and repaints, and an unplaced button gets an empty
// one.
void TacDialogWnd::PaintTitleButtons(Bitmap32& cache, const TDialogFrameInput& in) {
  const TsSkinManager& manager = *SkinManager;
  const TsSkinData& skin = manager.LoadedSkin();
  const int global = manager.GlobalInfoIndex();
  const bool zoomed = in.Zoomed, iconic = in.Iconic;
  const int restore = GlobalOrOwnMask("BICONNORM");
  const int bigClose = manager.FindMaskIndex(global, "GLOBALINFO", "BICONCLOSE");
  // The mask each button shows now (restore instead of maximize or minimize).
  std::array<int, 4> shown{Buttons[dbClose].MaskIndex, Buttons[dbMax].MaskIndex, Buttons[dbMin].MaskIndex,
                           Buttons[dbHelp].MaskIndex};
  // Zoomed, maximize shows the restore picture; iconic, minimize does.
  if (zoomed && restore >= 0) shown[dbMax] = restore;
  if (iconic && restore >= 0) shown[dbMin] = restore;

  TDialogButtonRowInput row;
  row.CacheWidth = cache.Width();
  row.BiRight = skin.TitleButtonRightMargin;
  row.MarginRight = in.Margins.Right;
  row.BorderWidth = in.BorderWidth;
  // The gap applies only to big frames, or when the close button is the big BICONCLOSE one.
  row.Gap = DialogButtonGap(FrameKind, Buttons[dbClose].MaskIndex == bigClose && bigClose >= 0,
                            skin.TitleButtonSpacing);
  row.Present = {(Style & WS_SYSMENU) != 0, (Style & WS_MAXIMIZEBOX) != 0, (Style & WS_MINIMIZEBOX) != 0,
                 (ExStyle & WS_EX_CONTEXTHELP) != 0, iconic};
  row.CloseHasMask = MaskAt(manager, shown[dbClose]) != nullptr;
  row.HelpHasMask = MaskAt(manager, shown[dbHelp]) != nullptr;
  for (int b = dbClose; b <= dbHelp; ++b) {
    const TsMaskData* mask = MaskAt(manager, shown[size_t(b)]);
    row.Widths[size_t(b)] = mask != nullptr ? MaskImageWidth(*mask) : kDialogDefaultButtonSize;
  }
  const auto spans = LayOutDialogButtons(row);
  const TDialogWindowState state = WindowState();
  // Close is disabled by CS_NOCLOSE on the class, maximize and minimize by whether restore or
  // their own action is possible, and help is always enabled.
  const std::array<bool, 4> enabled{(GetClassLongPtrW(Wnd, GCL_STYLE) & CS_NOCLOSE) == 0,
                                    zoomed ? CanRestoreDialog(state) : CanMaximizeDialog(state),
                                    iconic ? CanRestoreDialog(state) : CanMinimizeDialog(state), true};
  for (int b = dbClose; b <= dbHelp; ++b) {
    TDialogTitleButton& button = Buttons[size_t(b)];
    const TDialogButtonSpan& span = spans[size_t(b)];
    if (!span.Placed) {
      button.Rect = {};
      continue;
    }
    const TsMaskData* mask = MaskAt(manager, shown[size_t(b)]);
    TDialogButtonTopInput top;
    top.Big = button.UsesBigMask != 0;
    top.ExtBorder = in.ExtBorder;
    top.ExDraw = in.ExDraw;
    top.CenterOffset = in.CenterOffset;
    top.Help = b == dbHelp;
    top.VAlign = skin.TitleButtonVAlign;
    top.Zoomed = zoomed;
    top.MarginTop = in.Margins.Top;
    top.BiTop = skin.TitleButtonTopMargin;
    top.CaptionHeight = in.CaptionHeight;
    top.ButtonHeight = mask != nullptr ? MaskImageHeight(*mask) : kDialogDefaultButtonSize;
    top.TopBorderExt = in.TopBorderExt;
    top.SysBorderWidth = in.SysBorderWidth;
    const int y = DialogButtonTop(top);
    button.Rect = {span.Left, y, span.Right, y + top.ButtonHeight};
    // Disabled buttons, and all of them while the dialog is inactive, take the mask's second look.
    if (mask != nullptr)
      PaintMaskStateFrame(cache, span.Left, y, button.State, MakeCacheInfo(&cache, 0, 0), *mask,
                          Active && enabled[size_t(b)] ? 1 : 2);
  }
}

// A stale cache is refreshed first, then the four frame strips are copied onto the window's device
// context; the client area is left to PaintClient.
void TacDialogWnd::CopyFrame(HDC dc) {
  if (SkinData == nullptr) return;
  if (SkinData->BackgroundChanged) PaintNonClient();
  if (!SkinData->CacheBitmap || SkinData->CacheBitmap->Empty()) return;
  const TDialogFrameInput in = FrameInput();
  for (const TDialogStrip& s : DialogFrameStrips(in))
    DrawBitmapPart(dc, s.X, s.Y, *SkinData->CacheBitmap, RectOfSize(s.SourceX, s.SourceY, s.Width, s.Height));
}

// Sets the window region. With a border window it is cut to the client part; otherwise it is the
// full window less the corner cutouts PaintFrame collected. Popups that are not iconic keep their
// region.
void TacDialogWnd::UpdateRegion(bool redraw) {
  const TDialogFrameInput in = FrameInput();
  if (!in.Iconic && FrameKind == dfkPopup) return;
  if (SendMessageW(Wnd, kRegionProbe, kRegionProbeAnswer, 0) == kRegionProbeAnswer) return;
  DialogRegionUpdating = true;
  if (in.ExtBorder) {
    // The border window shows the frame: the window keeps its client area.
    const int f = in.SysBorderWidth, top = f + std::max(0, in.Height - in.ClientHeight - 2 * f);
    // Example: F 4, height 200, client 170 give top = 4 + 22 = 26, the client's own top, so only
    // the client area remains visible.
    HRGN inner = CreateRectRgn(f, top, in.Width - f, in.Height - f);
    // SetWindowRgn takes the region on success; it is freed here only when the call fails.
    if (SetWindowRgn(Wnd, inner, redraw ? TRUE : FALSE) == 0) DeleteObject(inner);
    DialogRegionUpdating = false;
    return;
  }
  HRGN region = CreateRectRgn(0, 0, in.Width, in.Height);
  for (const PixelRect& cut : Cutouts) {
    HRGN part = CreateRectRgn(cut.Left, cut.Top, cut.Right, cut.Bottom);
    CombineRgn(region, region, part, RGN_DIFF);
    DeleteObject(part);
  }
  // The window owns the region from here on.
  if (SetWindowRgn(Wnd, region, redraw ? TRUE : FALSE) == 0) DeleteObject(region);
  DialogRegionUpdating = false;
}

// Handles the frame paint. When the frame is dirty (popups only with a sizing frame), the corner
// cutouts are collected again and the region reset. The cache is then copied to the window unless
// a border window shows it.
void TacDialogWnd::PaintFrame() {
  AttachChildren();
  const bool sizing = (GetWindowLongW(Wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
  if (!DialogRegionUpdating && FrameDirty && (FrameKind != dfkPopup || sizing) && SkinManager != nullptr) {
    Cutouts.clear();
    const TDialogFrameInput in = FrameInput();
    if (const TsMaskData* border = MaskAt(*SkinManager, SkinData->BorderMaskIndex)) {
      // The border mask's top and bottom corners, then the title's top corners, are cut out of the
      // region.
      CollectMaskCornerRects(Cutouts, in.Width, *border, false, 0);
      CollectMaskCornerRects(Cutouts, in.Width, *border, true, in.Height - border->MarginBottom);
    }
    const int title = SkinManager->FindSectionIndex("FORMTITLE");
    if (const TsGeneralData* section = SectionAt(*SkinManager, title))
      if (const TsMaskData* titleBorder = MaskAt(*SkinManager, section->BordersMaskIndex))
        CollectMaskCornerRects(Cutouts, in.Width, *titleBorder, false, 0);
    FrameDirty = false;
    if (!DialogRegionUpdating) UpdateRegion(true);
  }
  if (ExtBorder && SkinData != nullptr && SkinData->BackgroundChanged) UpdateBorder(true);
  HDC dc = ExtBorder ? nullptr : GetWindowDC(Wnd);
  if (dc != nullptr) {
    CopyFrame(dc);
    ReleaseDC(Wnd, dc);
  }
  // Both flags are cleared, since a painted frame ends any update in progress.
  Updating = false;
  DialogRegionUpdating = false;
}

// Paints the client background for WM_ERASEBKGND from the cache at the client offset, attaching
// the children on first use.
void TacDialogWnd::PaintClient(HDC given) {
  if (!ChildrenAttached) {
    ChildrenAttached = true;
    AttachChildren();
  }
  HDC dc = given != nullptr ? given : GetDC(Wnd);
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  Updating = false;
  // A see-through child (a flat tool bar) asks the dialog to erase into its
  // own device context, moved to the dialog's coordinates: it gets all of
  // the background. Into the dialog's own context the children are left out,
  // but for those that paint only their frame or text over what lies below
  // (group boxes, tab-stop statics).
  const bool ownDC = given == nullptr || WindowFromDC(dc) == Wnd;
  RECT painted{};
  // painted is the clip box taken before any child is excluded, and limits which see-through
  // children are redrawn.
  GetClipBox(dc, &painted);
  struct TPaintedChild {
    HWND Window;
    RECT Bounds;
    bool SeeThrough;
  };
  std::vector<TPaintedChild> children;
  for (HWND child = GetTopWindow(Wnd); ownDC && child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const auto style = std::uint32_t(GetWindowLongW(child, GWL_STYLE));
    if ((style & WS_VISIBLE) == 0) continue;
    std::string name = GetWndClassName(child);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, Wnd, reinterpret_cast<POINT*>(&r), 2);
    // Tab-stop statics without all three low style bits set, and group boxes, count as
    // see-through.
    const bool seeThrough = (name == "static" && (style & WS_TABSTOP) != 0 && (style & 7) != 7) ||
                            (name == "button" && ButtonType(style) == 7);
    children.push_back({child, r, seeThrough});
    if (!seeThrough) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  if (SkinData != nullptr && SkinData->BackgroundChanged) PaintNonClient();
  if (SkinData != nullptr && SkinData->CacheBitmap && !SkinData->CacheBitmap->Empty()) {
    const TDialogFrameInput in = FrameInput();
    DrawBitmapPart(dc, 0, 0, *SkinData->CacheBitmap,
                   RectOfSize(DialogClientOffsetX(in), DialogClientOffsetY(in), in.ClientWidth, in.ClientHeight));
  }
  // What those children drew is gone under the background: they draw it
  // again at once, and then the children after them that they overlap (the
  // controls in a group box), as a whole repaint would. A repaint of the
  // dialog alone (on activation, on sizing) would leave them blank until
  // their queued paint.
  for (std::size_t i = 0; i < children.size(); ++i) {
    // A see-through child is redrawn only when it lies in the painted area.
    RECT common{};
    if (!children[i].SeeThrough || !IntersectRect(&common, &children[i].Bounds, &painted)) continue;
    RedrawWindow(children[i].Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (std::size_t j = i + 1; j < children.size(); ++j)
      if (!children[j].SeeThrough && IntersectRect(&common, &children[i].Bounds, &children[j].Bounds))
        RedrawWindow(children[j].Window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  RepaintChildWindowsAfterUpdate(Wnd);
  RestoreDC(dc, saved);
  if (given == nullptr) ReleaseDC(Wnd, dc);
}

// Gives WM_CTLCOLORDLG a brush in the default manager's colour, or the button face colour without
// one. The brush is remade only when the colour changes, and the colour's top byte is masked off.
HBRUSH TacDialogWnd::DialogBrush() {
  const TsSkinManager* manager = TsSkinManager::Default();
  const TColor color = manager != nullptr ? manager->GetGlobalColor() : TColor(GetSysColor(COLOR_BTNFACE));
  if (brush_ == nullptr || color != brushColor_) {
    if (brush_ != nullptr) DeleteObject(brush_);
    brush_ = CreateSolidBrush(COLORREF(ResolveColor(color) & 0xFFFFFF));
    brushColor_ = color;
  }
  return brush_;
}

void TacDialogWnd::AttachChildren() {
  if (Provider != nullptr) Provider->AttachChildren(Wnd);
}

// Marks the cache and region stale, repaints frame and client at once, then the border window.
void TacDialogWnd::Repaint() {
  if (SkinData != nullptr) SkinData->BackgroundChanged = true;
  FrameDirty = true;
  RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  UpdateBorder(true);
}

// ---- Title buttons and hit testing

namespace {
PixelRect RectOf(const TDialogTitleButton& button) {
  return {button.Rect.left, button.Rect.top, button.Rect.right, button.Rect.bottom};
}
}  // namespace

TDialogHit TacDialogWnd::HitTest(POINT screen) const {
  RECT window{};
  GetWindowRect(Wnd, &window);
  const TDialogFrameInput in = FrameInput();
  TDialogHitInput hit;
  // Relative to the frame: with an extended border it reaches beyond the
  // window by the border's extra width and title height.
  hit.X = screen.x - window.left + in.ExtBorderExtra;
  // Example: with XH 4, a point 2 pixels below the window top is at Y 6 of the frame.
  hit.Y = screen.y - window.top + in.ExtTitleExtra;
  hit.Width = in.Width + 2 * in.ExtBorderExtra;
  hit.Height = in.Height + in.ExtTitleExtra + in.ExtBorderExtra;
  hit.CaptionHeight = in.CaptionHeight;
  hit.TopBorderExt = in.TopBorderExt;
  hit.BorderWidth = in.BorderWidth;
  hit.SmallIconWidth = in.SmallIconWidth;
  const PixelRect close = RectOf(Buttons[dbClose]);
  // Before the first layout the close button has no rectangle, and the default height is used.
  hit.CloseHeight = close.IsEmpty() ? kDialogDefaultButtonSize : close.Height();
  hit.Present = {(Style & WS_SYSMENU) != 0, (Style & WS_MAXIMIZEBOX) != 0, (Style & WS_MINIMIZEBOX) != 0,
                 (ExStyle & WS_EX_CONTEXTHELP) != 0, in.Iconic};
  hit.Zoomed = in.Zoomed;
  const TDialogWindowState state = WindowState();
  hit.CanMaximize = CanMaximizeDialog(state);
  hit.CanRestore = CanRestoreDialog(state);
  hit.CanMinimize = CanMinimizeDialog(state);
  for (int b = dbClose; b <= dbHelp; ++b) {
    const PixelRect r = RectOf(Buttons[size_t(b)]);
    // Button rectangles are in cache coordinates; moving them left by the left margin puts them in
    // the frame coordinates X uses.
    hit.Buttons[size_t(b)] = {!r.IsEmpty(), r.Left - in.Margins.Left, r.Right - in.Margins.Left};
  }
  return DialogHitTest(hit);
}

TDialogTitleButton* TacDialogWnd::ButtonByCode(int code) {
  switch (code) {
    case HTCLOSE: return &Buttons[dbClose];
    case HTMAXBUTTON: return &Buttons[dbMax];
    case HTMINBUTTON: return &Buttons[dbMin];
    case HTHELP: return &Buttons[dbHelp];
    default: return nullptr;
  }
}

// A title-button picture of the skin's global options, else of the dialog's
// own section; -1 when neither has it.
int TacDialogWnd::GlobalOrOwnMask(const char* name) const {
  // Returns -1 without a manager; the section lookup is tried only when GLOBALINFO lacks the
  // picture and skin data exists.
  if (SkinManager == nullptr) return -1;
  const int global = SkinManager->FindMaskIndex(SkinManager->GlobalInfoIndex(), "GLOBALINFO", name);
  if (global >= 0 || SkinData == nullptr) return global;
  return SkinManager->FindMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), name);
}

// Repaints one title button in its state: its place restored from the
// backup of the title band, its mask drawn, the rectangle put on the window.
void TacDialogWnd::RepaintButton(int code) {
  TDialogTitleButton* button = ButtonByCode(code);
  if (button == nullptr || RectOf(*button).IsEmpty() || SkinManager == nullptr || SkinData == nullptr ||
      !SkinData->CacheBitmap)
    return;
  // A button squeezed onto the icon of a too narrow title is left alone.
  if (button->Rect.left <= FrameInput().BorderWidth + GetSystemMetrics(SM_CXSMICON)) return;
  // The button is skipped without a usable mask or a rectangle inside the cache.
  Bitmap32& cache = *SkinData->CacheBitmap;
  const TsSkinManager& manager = *SkinManager;
  int maskIndex = button->MaskIndex;
  const bool zoomed = IsZoomed(Wnd) != FALSE, iconic = IsIconic(Wnd) != FALSE;
  // Zoomed maximize and iconic minimize show restore, and an iconic maximize shows the maximize
  // picture when the skin has one.
  if ((code == HTMAXBUTTON && zoomed) || (code == HTMINBUTTON && iconic)) {
    const int restore = GlobalOrOwnMask("BICONNORM");
    if (restore >= 0) maskIndex = restore;
  } else if (code == HTMAXBUTTON && iconic) {
    const int maximize = GlobalOrOwnMask("BICONMAX");
    if (maximize >= 0) maskIndex = maximize;
  }
  const TsMaskData* mask = MaskAt(manager, maskIndex);
  if (mask == nullptr) return;
  const PixelRect r = RectOf(*button).Intersect(cache.Bounds());
  if (r.IsEmpty()) return;
  if (!ButtonAreaBackup.Empty()) BlitRect(cache, r.Left, r.Top, ButtonAreaBackup, r.Intersect(ButtonAreaBackup.Bounds()));
  // Faded when maximize cannot act while iconic, or when a normal-state button's dialog is
  // inactive.
  const bool faded = (code == HTMAXBUTTON && iconic && !CanMaximizeDialog(WindowState())) ||
                     (button->State == 0 && !Active);
  PaintMaskStateFrame(cache, button->Rect.left, button->Rect.top, button->State, MakeCacheInfo(&cache, 0, 0), *mask,
                      faded ? 2 : 1);
  // Any glow window of the button is closed and its id reset, except when the button is hot and
  // has no glow yet.
  if (button->State != 1 || button->GlowId >= 0) {
    CloseGlowWindow(button->GlowId);
    button->GlowId = -1;
  }
  if (ExtBorder) {
    // The title lies in the border window.
    UpdateBorder(true);
    return;
  }
  HDC dc = GetWindowDC(Wnd);
  if (dc == nullptr) return;
  DrawBitmapPart(dc, r.Left, r.Top, cache, r);
  ReleaseDC(Wnd, dc);
}

// With glowing allowed the glow window shows the state; otherwise the button is repainted into the
// cache and the screen.
void TacDialogWnd::UpdateDialogButtonGlow(int code) {
  TDialogTitleButton* button = ButtonByCode(code);
  if (button == nullptr) return;
  if (SkinManager != nullptr && SkinManager->Effects().GetAllowGlowing()) {
    // The glow window over the button shows its hot or pressed look.
    const int state = button->State;
    StartTitleButtonGlow(*button, state, state == 2 ? 1 : 10, this, nullptr, state != 0);
    return;
  }
  RepaintButton(code);
}

// Returns the old hot button to normal, lights the new one and clears the shared pressed flag.
// Code 0, or any code that is no button, lights nothing.
void TacDialogWnd::SetHotItem(int code) {
  if (code == HotItem) return;
  if (TDialogTitleButton* old = ButtonByCode(HotItem)) {
    old->State = 0;
    UpdateDialogButtonGlow(HotItem);
  }
  HotItem = code;
  DialogButtonPressed = false;
  if (TDialogTitleButton* lit = ButtonByCode(code)) {
    lit->State = 1;
    UpdateDialogButtonGlow(code);
    // Over the border window the mouse is never in the dialog's window: the
    // glow's own watch tells when it leaves the button.
    if (!trackingLeave_ && !ExtBorder) {
      // TME_NONCLIENT makes leaving the title bar post WM_NCMOUSELEAVE, which clears the hot item.
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, Wnd, 0};
      trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
  }
}

// Sets the shared pressed flag, so until the release hit tests no longer move the hot item.
void TacDialogWnd::SetPressedItem(int code) {
  const TDialogWindowState state = WindowState();
  // A maximize that can neither maximize nor restore from zoomed is ignored, and nothing is marked
  // pressed.
  if (code == HTMAXBUTTON && !CanMaximizeDialog(state) && !(state.Zoomed && CanRestoreDialog(state))) return;
  if (code != HotItem) {
    if (TDialogTitleButton* old = ButtonByCode(HotItem)) {
      old->State = 0;
      UpdateDialogButtonGlow(HotItem);
    }
  }
  HotItem = code;
  if (TDialogTitleButton* pressed = ButtonByCode(code)) {
    pressed->State = 2;
    UpdateDialogButtonGlow(code);
  }
  DialogButtonPressed = true;
}

void TacDialogWnd::ShowSystemMenu(int x, int y) {
  SetHotItem(0);
  SystemMenu->Popup(x, y);
}

// Returns true when the press is fully handled here, and false to let the system act on it. A
// press on a title button only marks it pressed; its action comes on release in NcButtonUp.
bool TacDialogWnd::NcButtonDown(TMessage& message) {
  POINT point{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  int code = int(message.WParam);
  int borderCode = 0;
  if (ExtBorder) {
    // A press passed on by the border window.
    if (code == -1) code = borderCode = int(BorderClientHitTest(point));
    if (code == HTOBJECT) return false;
    if (code == -1) return true;
  }
  // Except for the sizing corner, the code is taken again from the point and written back into the
  // message for the system.
  if (code != HTBOTTOMRIGHT) code = HitTest(point).Code;
  if (code == 0 && borderCode > 0) code = borderCode;
  if (code > 0) message.WParam = WPARAM(code);
  switch (code) {
    case HTSYSMENU: {
      RECT window{};
      GetWindowRect(Wnd, &window);
      const TDialogFrameInput in = FrameInput();
      // The menu opens just below the icon, in screen coordinates.
      ShowSystemMenu(window.left - in.ExtBorderExtra + in.BorderWidth,
                     window.top - in.ExtTitleExtra + in.TopBorderExt + in.SmallIconHeight);
      return true;
    }
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP: SetPressedItem(code); return true;
    default: break;
  }
  // Iconic, a press anywhere else drags the window.
  if (IsIconic(Wnd)) {
    SendMessageW(Wnd, WM_SYSCOMMAND, kDragMove, 0);
    return true;
  }
  SetHotItem(0);
  if (IsZoomed(Wnd)) {
    RECT window{};
    GetWindowRect(Wnd, &window);
    const TDialogFrameInput in = FrameInput();
    // Zoomed, a press on the title bar only focuses the dialog, and no drag starts.
    if (point.y - window.top + in.ExtTitleExtra < in.TopBorderExt + in.CaptionHeight) {
      if (GetActiveWindow() != Wnd) SetFocus(Wnd);
      return true;
    }
  }
  const TacAnimEffects* effects = AnimationSettings(SkinManager);
  // A caption press with blending on and a blend value below 255 starts the blended move loop
  // instead of the system's drag.
  if (code == HTCAPTION && effects != nullptr && effects->BlendOnMoving.Active &&
      effects->BlendOnMoving.BlendValue < 255 && SkinData != nullptr) {
    SkinData->BackgroundChanged = true;
    Active = true;
    PaintNonClient();
    StartDialogBlendMoving();
    return true;
  }
  return false;
}

// Runs a modal move loop while the dialog fades to the blend value, and returns when the drag
// ends. The cache is repainted and the live client captured first, so the dragged picture shows
// the dialog as it is.
void TacDialogWnd::StartDialogBlendMoving() {
  const TacAnimEffects* effects = AnimationSettings(SkinManager);
  if ((MovingFlags & kBlendMoving) != 0 || effects == nullptr || SkinData == nullptr) return;
  const TacBlendOnMoving& blend = effects->BlendOnMoving;
  // What the dialog shows now becomes the picture dragged about.
  PaintNonClient();
  if (SkinData->CacheBitmap && !SkinData->CacheBitmap->Empty()) CaptureDialogClient(*this, *SkinData->CacheBitmap);
  MovingFlags |= kBlendMoving;
  MoveTimer = std::make_unique<TacMoveTimer>(Wnd, ExtBorder.get());
  MoveTimer->BlendNow = 255;
  MoveTimer->BlendTarget = blend.BlendValue;
  // Example: BlendValue 135 gives a step of (255 - 135) / 30 = 4, about 30 ticks of 12 to reach
  // the target.
  MoveTimer->BlendDecrement = std::uint8_t((255 - blend.BlendValue) / 30);
  MoveTimer->SetInterval(12);
  const std::shared_ptr<bool> alive = alive_;
  HWND drag = Wnd;
  // With a border window, the border shows the whole dialog at full alpha and is what is dragged,
  // and the dialog goes just behind it.
  if (HWND border = BorderClientBorderWindow()) {
    ExtBorder->UpdateRunning = false;
    ExtBorder->UpdateExBorder(true, 255);
    SetWindowPos(Wnd, border, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
    ShowLayeredBitmap(Wnd, nullptr, 0);
    drag = border;
  } else {
    // The switch to a layered window would flash: a still cover hides it.
    std::unique_ptr<TForm> cover(CreateImageCover(Wnd));
    // The cover made above lives until this block ends, after the now layered dialog has been
    // redrawn.
    SetWindowLongW(Wnd, GWL_EXSTYLE, GetWindowLongW(Wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    if (SetLayeredWindowAttributesProc attributes = LayeredAttributes()) attributes(Wnd, 0, 255, LWA_ALPHA);
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  MoveTimer->SetEnabled(true);
  RunBlendMoveLoop(drag);
  // The loop may end with the dialog destroyed, so cleanup runs only on a live handler.
  if (*alive) EndDialogBlendMoving();
}

// Undoes the blended move. The dialog is put where the border window ended and loses its layered
// style, then it is repainted with the border placed back behind it.
void TacDialogWnd::EndDialogBlendMoving() {
  if ((MovingFlags & kBlendMoving) == 0) return;
  if (MoveTimer) MoveTimer->SetEnabled(false);
  HWND border = BorderClientBorderWindow();
  if (border != nullptr) {
    RECT r{};
    GetWindowRect(border, &r);
    const POINT offset = BorderClientOffset();
    SetWindowPos(Wnd, nullptr, r.left + offset.x, r.top + offset.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  SetWindowLongW(Wnd, GWL_EXSTYLE, GetWindowLongW(Wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  SetFocus(Wnd);
  RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  if (border != nullptr)
    SetWindowPos(border, Wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
  if (MoveTimer) {
    MoveTimer->BlendNow = 255;
    MoveTimer.reset();
  }
  MovingFlags &= ~kBlendMoving;
  if (SkinData != nullptr) SkinData->BackgroundChanged = true;
  if (ExtBorder) {
    ExtBorder->UpdateRunning = false;
    UpdateBorder(true);
  }
}

// Without a press, the release goes to the original procedure unless it is on a title button, and
// the hot item is cleared except over close. With a press, the released button's command is sent.
void TacDialogWnd::NcButtonUp(TMessage& message) {
  const int code = int(message.WParam);
  if (!DialogButtonPressed) {
    if (code != HTCLOSE) SetHotItem(0);
    if (ButtonByCode(code) == nullptr) CallOldProcInto(message);
    return;
  }
  DialogButtonPressed = false;
  const TDialogWindowState state = WindowState();
  switch (code) {
    case HTMINBUTTON: {
      POINT point{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      // Iconic, a release on anything the hit test recognises restores the window.
      if (HitTest(point).Code == HTMINBUTTON || (state.Iconic && HitTest(point).Code != 0)) {
        SetHotItem(0);
        SendMessageW(Wnd, WM_SYSCOMMAND, state.Iconic ? SC_RESTORE : SC_MINIMIZE, 0);
      } else {
        CallOldProcInto(message);
      }
      break;
    }
    case HTMAXBUTTON:
      // Iconic with maximizing not allowed, the release does nothing.
      if (state.Iconic && !CanMaximizeDialog(state)) break;
      SetHotItem(0);
      SendMessageW(Wnd, WM_SYSCOMMAND, state.Zoomed ? SC_RESTORE : SC_MAXIMIZE, 0);
      SystemMenu->UpdateItems();
      break;
    case HTCLOSE:
      Buttons[dbClose].State = 0;
      SetHotItem(0);
      SendMessageW(Wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case HTHELP:
      SendMessageW(Wnd, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
      SetHotItem(0);
      SystemMenu->UpdateItems();
      // The frame is repainted once the help mode has started.
      SendMessageW(Wnd, WM_NCPAINT, 1, 0);
      break;
    default: CallOldProcInto(message); break;
  }
}

// ---- Skin commands

bool TacDialogWnd::HandleSkinCommand(TMessage& message) {
  // Returns true when the command is fully handled, false to let TacScrollWnd see it too. own is
  // true only for a command from this dialog's manager; another manager's refresh only sets the
  // border.
  const bool own = reinterpret_cast<const TsSkinManager*>(message.LParam) == SkinManager;
  switch (HIWORD(message.WParam)) {
    case SkinCmdRefresh:
      SetDialogExBorder(SkinManager->GetExtendedBorders());
      if (own) {
        SkinData->UpdateSkinIndexes();
        SkinData->BackgroundChanged = true;
        FrameDirty = true;
        CaptionSection = SkinManager->FindSectionIndex("CAPTION");
        FindTitleButtonMasks();
        // The children get the same command, so they rebuild their own skins.
        SendToChildWindows(Wnd, message.Msg, message.WParam, message.LParam);
      }
      return true;
    case SkinCmdSetNewSkin:
      if (own) {
        SkinData->UpdateSkinIndexes();
        SetDialogExBorder(SkinManager->GetExtendedBorders());
        CaptionSection = SkinManager->FindSectionIndex("CAPTION");
        FindTitleButtonMasks();
        SkinData->BackgroundChanged = true;
        FrameDirty = true;
        SendToChildWindows(Wnd, message.Msg, message.WParam, message.LParam);
        if (IsWindowVisible(Wnd)) {
          Repaint();
          UpdateBorder(true);
        }
      }
      return true;
    case SkinCmdRepaintControl:
      UpdateBorder(false);
      return false;
    case SkinCmdSetUpdating:
      Updating = LOWORD(message.WParam) == 1;
      if (Updating) SkinData->BackgroundChanged = true;
      return false;
    case SkinCmdGetUpdating: message.Result = Updating ? 1 : 0; return true;
    case SkinCmdGetComplexBackground: {
      const TsGeneralData* s = SectionAt(*SkinManager, SkinData->SectionIndex);
      // A section is complex when it has any gradient or image.
      message.Result = s != nullptr && s->GradientPercent + s->ImagePercent > 0 ? 1 : 0;
      return true;
    }
    case SkinCmdGetColor: message.Result = LRESULT(std::uint32_t(SkinData->GetBackgroundColor(0, Wnd))); return true;
    case SkinCmdAttachChildren: AttachChildren(); return false;
    case SkinCmdGetBackground: {
      // A child asks for its background. Asked to draw, its point is moved into cache coordinates;
      // asked for the picture, it gets the cache and the client offset.
      TBackgroundQuery* query = LiveBackgroundQuery(message.LParam);
      if (query == nullptr) return true;
      const int x = ClientOffsetX(), y = ClientOffsetY();
      if (query->PleaseDraw != 0) {
        query->X += x;
        query->Y += y;
      }
      if (SkinData->BackgroundChanged) PaintNonClient();
      SkinData->FillBackgroundInfo(*query, 0, Wnd);
      if (query->Kind == 2 && query->PleaseDraw == 0) {
        if (query->Bitmap == nullptr) query->Bitmap = SkinData->CacheBitmap.get();
        query->X = x;
        query->Y = y;
      }
      return true;
    }
    // Packed as MAKELONG(x, y), 16 bits each.
    case SkinCmdGetClientOffset: message.Result = MAKELONG(ClientOffsetX(), ClientOffsetY()); return true;
    default: return false;
  }
}

// Without a border window the frame is rebuilt and everything redrawn after the default sizing.
// With one, right-hand corner pictures are wiped first. The cache, border and frame are rebuilt
// only when the cache no longer fits and the dialog is not minimized under composition.
void TacDialogWnd::HandleSize(TMessage& message) {
  if (!ExtBorder) {
    if (SkinData != nullptr) SkinData->BackgroundChanged = true;
    FrameDirty = true;
    CallOldProcInto(message);
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    GetClientRect(Wnd, &LastClientRect);
    return;
  }
  if (SkinData == nullptr || SkinData->IsUpdating()) {
    CallOldProcInto(message);
    TacScrollWnd::HandleMessage(message);
    return;
  }
  // The corner pictures at the right of a shrinking client area are wiped
  // where they stood.
  const int width = LOWORD(message.LParam), height = HIWORD(message.LParam);
  // Only when shrinking, or on the first size when no client rectangle is saved yet.
  if (LastClientRect.right == 0 || width < LastClientRect.right || height < LastClientRect.bottom)
    for (const char* name : {"IMGTOPRIGHT", "IMGBTMRIGHT"})
      if (const TsMaskData* mask =
              MaskAt(*SkinManager, SkinManager->FindMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), name))) {
        const RECT corner{LastClientRect.right - MaskImageWidth(*mask), LastClientRect.bottom - MaskImageHeight(*mask),
                          LastClientRect.right, LastClientRect.bottom};
        InvalidateRect(Wnd, &corner, SkinData->NeedsBackgroundCheck() ? FALSE : TRUE);
      }
  Updating = true;
  CallOldProcInto(message);
  Updating = false;
  if (!AnimationInProgress) {
    if (!IsWindowVisible(Wnd)) {
      SkinData->BackgroundChanged = true;
    } else {
      const TDialogFrameInput in = FrameInput();
      const Bitmap32* cache = SkinData->CacheBitmap.get();
      const bool composed = DwmCompositionActive();
      // Minimized under composition the dialog is out of sight in the
      // taskbar: its frame waits for the restore.
      const bool hidden = in.Iconic && composed;
      const bool resized =
          cache == nullptr || cache->Width() != DialogCacheWidth(in) || cache->Height() != DialogCacheHeight(in);
      // A smaller window than the cache was made for: the children drawn
      // over the old background are drawn anew (the system redraws nothing
      // of a shrinking window without composition).
      const bool shrank =
          cache != nullptr && (cache->Width() > DialogCacheWidth(in) || cache->Height() > DialogCacheHeight(in));
      if (resized && !hidden) {
        FrameDirty = true;
        SkinData->BackgroundChanged = true;
        UpdateBorder(true);
        SendMessageW(Wnd, WM_NCPAINT, 1, 0);
        // Children showing a part of a gradient along the changed side take
        // their backgrounds again.
        if (((SkinData->BackgroundKind & 2) != 0 && height != LastClientRect.bottom) ||
            ((SkinData->BackgroundKind & 1) != 0 && width != LastClientRect.right))
          BroadcastToChildWindows(Wnd, TMessage{SkinMessage(), MAKEWPARAM(1, SkinCmdRefreshBackground), 0, 0});
        // A shown scroll bar would flicker under an erase: the client is then
        // only repainted, and the border window keeps its place.
        HWND border = BorderClientBorderWindow();
        // A shown scroll bar of either direction takes the path without an erase.
        const bool scrollBarShown = (HBar && HBar->Shown) || (VBar && VBar->Shown);
        if (border != nullptr && !scrollBarShown) {
          RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOFRAME);
          SetWindowPos(border, Wnd, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
        } else {
          RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW | RDW_NOFRAME);
        }
        if (shrank && !composed) InvalidateRect(Wnd, nullptr, TRUE);
      }
    }
  }
  // LastClientRect is what the next WM_SIZE compares against.
  GetClientRect(Wnd, &LastClientRect);
  TacScrollWnd::HandleMessage(message);
}

// ---- Animations

void TacDialogWnd::HandleShowWindow(TMessage& message) {
  // Under composition the window stays layered (unseen) while the system
  // shows it, so its own first paint never shows; the system's fades stay off.
  const bool composed = DwmCompositionActive();
  // The style is read before the layered bit is added, though it is read again when the bit is
  // taken off.
  const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
  if (composed) SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  TacScrollWnd::HandleMessage(message);
  if (composed && IsWindow(Wnd)) SetWindowLongW(Wnd, GWL_EXSTYLE, GetWindowLongW(Wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  if (!IsWindow(Wnd)) return;
  DisableDwmTransitions(Wnd);
  // Nothing more happens on a hide; the hide fade runs from WM_WINDOWPOSCHANGED.
  if (message.WParam == 0) return;
  // A dialog hidden before lost its border window: it comes back with it.
  if (SkinManager != nullptr) SetDialogExBorder(SkinManager->GetExtendedBorders());
  ClientCaptured = false;
  const TacAnimEffects* effects = AnimationSettings(SkinManager);
  // Fewer than one animation step, as with too short a time, shows the dialog without animation.
  if (effects == nullptr || !effects->DialogShow.Active || AnimationSteps(effects->DialogShow.Time) < 1) return;
  Caption = GetWndText(Wnd);
  AttachChildren();
  // The cover ends at full alpha, 255.
  AnimateDialogAppear(*this, effects->DialogShow.Time, 255, effects->DialogShow.Mode);
}

// Clicks on OK, Cancel or Yes keep the dialog's last look before the default handling may close
// it, when a hide fade is due.
void TacDialogWnd::HandleCommand(TMessage& message) {
  const WORD command = LOWORD(message.WParam);
  const bool closing =
      (command == IDOK || command == IDCANCEL || command == IDYES) && HIWORD(message.WParam) == BN_CLICKED;
  const TacAnimEffects* effects = AnimationSettings(SkinManager);
  if (closing && effects != nullptr && HideAnimates(effects->DialogHide) && IsWindowVisible(Wnd) &&
      SkinData != nullptr) {
    // The dialog is about to close: its last look is kept for the fade.
    PaintNonClient();
    if (SkinData->CacheBitmap && !SkinData->CacheBitmap->Empty()) {
      CaptureDialogClient(*this, *SkinData->CacheBitmap);
      ClientCaptured = true;
      if (HWND border = BorderClientBorderWindow()) {
        // The border window shows the whole dialog while it goes.
        BorderShowing = true;
        SetWindowRgn(border, nullptr, FALSE);
        ShowLayeredBitmap(border, SkinData->CacheBitmap.get(), 255);
      } else {
        // A still picture of the dialog stays where it was from the moment
        // the window hides until the fade shows it, so that nothing of what
        // lies below flashes up in between.
        CoverForm.reset(CreateImageCover(Wnd));
      }
    }
  }
  // Copied before the default handling, which may destroy this handler.
  const std::shared_ptr<bool> alive = alive_;
  TacScrollWnd::HandleMessage(message);
  // A command that left the dialog open leaves no picture over it.
  if (*alive) CoverForm.reset();
}

// A hide starts the vanish fade after the default handling, then drops the cover, border window
// and glow timers. Any other position change of a visible dialog, outside a blended drag, only
// updates the border.
void TacDialogWnd::HandleWindowPosChanged(TMessage& message) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
  const bool hiding = pos != nullptr && (pos->flags & SWP_HIDEWINDOW) != 0;
  // The region is marked stale so it is rebuilt on the next show.
  if (hiding) FrameDirty = true;
  TacScrollWnd::HandleMessage(message);
  if (!hiding) {
    if (pos != nullptr && (pos->flags & SWP_SHOWWINDOW) == 0 && (MovingFlags & kBlendMoving) == 0 &&
        IsWindowVisible(Wnd))
      UpdateBorder(false);
    return;
  }
  const TacAnimEffects* effects = AnimationSettings(SkinManager);
  if (effects != nullptr && HideAnimates(effects->DialogHide)) AnimateDialogVanish(*this);
  // The fade's own picture is up by now.
  CoverForm.reset();
  ClientCaptured = false;
  FreeGlowTimers();
  ExtBorder.reset();
  BorderShowing = false;
}

// ---- Messages

void TacDialogWnd::HandleMessage(TMessage& message) {
  // Without an active skin every message goes straight to TacScrollWnd. A case that returns has
  // handled its message; a break passes it to TacScrollWnd and then AfterInherited.
  if (SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active()) {
    TacScrollWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    if (!HandleSkinCommand(message)) TacScrollWnd::HandleMessage(message);
    return;
  }
  const bool visible = IsWindowVisible(Wnd) != FALSE;
  switch (message.Msg) {
    case WM_NCPAINT:
      // Hidden, frame paints go to the default handling.
      if (!visible) break;
      HandleNcPaint();
      message.Result = 1;
      return;
    case WM_ERASEBKGND:
      PaintClient(reinterpret_cast<HDC>(message.WParam));
      message.Result = 1;
      return;
    case WM_PAINT:
      // While suppressed, WM_PAINT only validates the client area; the background comes from
      // WM_ERASEBKGND.
      if (!SuppressClientPaint) break;
      {
        PAINTSTRUCT paint{};
        BeginPaint(Wnd, &paint);
        EndPaint(Wnd, &paint);
      }
      message.Result = 0;
      return;
    case WM_CTLCOLORDLG: message.Result = reinterpret_cast<LRESULT>(DialogBrush()); return;
    case WM_NCACTIVATE:
      if (!visible) break;
      // Redraw is off while the original procedure handles activation, so only the skin's frame,
      // repainted afterwards, shows the new state.
      SendMessageW(Wnd, WM_SETREDRAW, FALSE, 0);
      CallOldProcInto(message);
      Active = LOWORD(message.WParam) != 0;
      SendMessageW(Wnd, WM_SETREDRAW, TRUE, 0);
      Repaint();
      return;
    case WM_SETTEXT:
    case WM_ENABLE:
      if (!visible) break;
      TacScrollWnd::HandleMessage(message);
      if (SkinData != nullptr) SkinData->BackgroundChanged = true;
      // With a border window the title lies there; otherwise the frame is repainted.
      if (message.Msg == WM_SETTEXT && ExtBorder)
        UpdateBorder(false);
      else
        SendMessageW(Wnd, WM_NCPAINT, 1, 0);
      return;
    case CM_VISIBLECHANGED:
      TacScrollWnd::HandleMessage(message);
      // A dialog being hidden drops its glow timers.
      if (message.WParam == 0) FreeGlowTimers();
      return;
    case WM_SIZE: HandleSize(message); return;
    case WM_SETFOCUS:
      CallOldProcInto(message);
      if (HWND active = GetActiveWindow()) {
        // Focused from inside the dialog's own frame paint, the repaint is
        // left to follow it: painted now, the children would be painted
        // before the erase of the paint under way, which then covers those
        // it leaves in (group boxes) after they were marked valid.
        const UINT now = inFramePaint_ ? 0 : RDW_UPDATENOW;
        RedrawWindow(active, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | now);
      }
      return;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
      // Owner-drawn statics draw their text transparently over the skin's background.
      if (item != nullptr && item->CtlType == ODT_STATIC) SetBkMode(item->hDC, TRANSPARENT);
      break;
    }
    case WM_WINDOWPOSCHANGED: HandleWindowPosChanged(message); return;
    case WM_SHOWWINDOW: HandleShowWindow(message); return;
    case WM_COMMAND: HandleCommand(message); return;
    case WM_NCHITTEST: {
      const TDialogHit hit = HitTest(POINT{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
      // Off the buttons the hot item is cleared and the system answers, which can give caption or
      // sizing codes.
      if (hit.Code == 0 || hit.Code == HTCAPTION) {
        SetHotItem(0);
        break;
      }
      if (hit.SetsHot && !DialogButtonPressed) SetHotItem(hit.Hot);
      message.Result = hit.Code;
      return;
    }
    case WM_NCLBUTTONDOWN:
      if (NcButtonDown(message)) return;
      break;
    case WM_NCLBUTTONUP:
      // -1 from the border window means no code was given, so the border hit test supplies one.
      if (ExtBorder && LRESULT(message.WParam) == -1)
        message.WParam = WPARAM(BorderClientHitTest(POINT{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}));
      NcButtonUp(message);
      return;
    case WM_LBUTTONUP:
      if (!DialogButtonPressed) break;
      NcButtonUp(message);
      return;
    case WM_NCLBUTTONDBLCLK: {
      const TDialogWindowState state = WindowState();
      // A double click on the caption maximizes or restores, and on the icon it closes.
      if (message.WParam == HTCAPTION && (CanMaximizeDialog(state) || CanRestoreDialog(state))) {
        SendMessageW(Wnd, WM_SYSCOMMAND, state.Zoomed || state.Iconic ? SC_RESTORE : SC_MAXIMIZE, 0);
        SystemMenu->UpdateItems();
      } else if (message.WParam == HTSYSMENU) {
        SendMessageW(Wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return;
    }
    case WM_NCRBUTTONUP:
      if (ExtBorder && LRESULT(message.WParam) == -1)
        message.WParam = WPARAM(BorderClientHitTest(POINT{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}));
      if (message.WParam == HTCAPTION || message.WParam == HTSYSMENU) {
        ShowSystemMenu(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
        return;
      }
      break;
    case WM_NCRBUTTONDOWN:
      // Right presses on the title are swallowed, since the menu opens on release.
      if (message.WParam == HTCAPTION || message.WParam == HTSYSMENU) return;
      break;
    case WM_CONTEXTMENU:
      // The system would show its own menu for the title bar: ours is shown
      // on the button's release instead.
      if (SendMessageW(Wnd, WM_NCHITTEST, 0, message.LParam) == HTCAPTION) return;
      break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
      trackingLeave_ = false;
      if (!DialogButtonPressed) SetHotItem(0);
      break;
    case WM_MOUSEMOVE:
      // The dialog itself under the mouse clears the manager's hovered control.
      if (IsWindowEnabled(Wnd) && HandlerServices().SetHoveredControl)
        HandlerServices().SetHoveredControl(*SkinManager, nullptr);
      CallOldProcInto(message);
      return;
    case WM_GETDLGCODE: message.Result = 0; return;
    case kSetDefId:
      TacScrollWnd::HandleMessage(message);
      AttachChildren();
      return;
    case kDialogRefresh:
      CallOldProcInto(message);
      AttachChildren();
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
      return;
    default: break;
  }
  TacScrollWnd::HandleMessage(message);
  AfterInherited(message);
}

// Runs after TacScrollWnd only for messages that fell through HandleMessage's switch, and only
// while the window is hooked and alive.
void TacDialogWnd::AfterInherited(const TMessage& message) {
  if (Unhooked || !IsWindow(Wnd)) return;
  if (message.Msg == WM_SIZING) {
    if ((MovingFlags & kBlendMoving) == 0 && IsWindowVisible(Wnd)) UpdateBorder(false);
    return;
  }
  if (message.Msg != WM_SYSCOMMAND) return;
  // After a drag-move loop ends, the window and its border are brought up to date.
  if (message.WParam == kDragMove) {
    UpdateWindow(Wnd);
    if (IsWindowVisible(Wnd)) UpdateBorder(false);
    return;
  }
  switch (message.WParam & 0xFFF0) {
    case SC_MAXIMIZE:
    case SC_RESTORE:
      // The button the window state changed under is drawn normal again.
      if ((Style & WS_MAXIMIZEBOX) != 0) {
        // Lighting maximize and then clearing it repaints the button in its normal state with the
        // picture of the new window state.
        SetHotItem(HTMAXBUTTON);
        SetHotItem(0);
      }
      break;
    default: break;
  }
}

// A border window that is not showing, outside an animation, is shown first. Under composition the
// region is also reset and the dialog focused; without it the border is only updated.
void TacDialogWnd::HandleNcPaint() {
  Caption = GetWndText(Wnd);
  HWND border = BorderClientBorderWindow();
  if (border != nullptr && !IsWindowVisible(border) && !AnimationInProgress) {
    if (DwmCompositionActive()) {
      UpdateRegion(false);
      UpdateBorder(true);
      // The repaint the focus brings waits for this paint to end
      // (WM_SETFOCUS).
      inFramePaint_ = true;
      SetFocus(Wnd);
      inFramePaint_ = false;
    } else {
      UpdateBorder(false);
    }
  }
  PaintFrame();
}

// ---- Attachment

bool InitDialogControls(HWND child, std::vector<TacMainWnd*>& handlers) {
  // Attaches a handler to one child and returns false only for a null handle. Children already
  // skinned are left alone, and each handler made is added to handlers.
  if (child == nullptr) return false;
  if (QueryWndSkinCommand(child, SkinCmdIsSkinned)) return true;
  TInitializingScope scope;
  std::string name = GetWndClassName(child);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const auto style = std::uint32_t(GetWindowLongW(child, GWL_STYLE));
  const auto exStyle = std::uint32_t(GetWindowLongW(child, GWL_EXSTYLE));
  const TDialogChildChoice choice = ChooseDialogChildHandler(name, style, exStyle, (style & WS_VISIBLE) != 0);
  // The owning dialog's handler supplies the skin manager, and loses its paint suppression when
  // the child needs it even if no handler is made.
  TacDialogWnd* dialog = DialogHandlerOf(OwningDialog(child));
  if (choice.ClearsSuppressPaint && dialog != nullptr) dialog->SuppressClientPaint = false;
  const TMaker make = MakerOf(choice.Handler);
  if (make == nullptr) return true;
  TsSkinManager* manager = dialog != nullptr && dialog->SkinData != nullptr ? dialog->SkinData->GetSkinManager()
                                                                            : TsSkinManager::Default();
  TacMainWnd* handler = make(child, nullptr, manager, choice.Section);
  // A child its maker declines (no handler made) keeps the look the system gives it.
  if (handler == nullptr) return true;
  handlers.push_back(handler);
  if (auto* spin = dynamic_cast<TacSpinWnd*>(handler)) spin->LeftOffset = choice.SpinButtonOffset;
  if (choice.Handler == TDialogChildHandler::Panel || choice.Handler == TDialogChildHandler::SilentPanel)
    PrepareFrameworkPanel(child, *handler, handlers, choice.Handler == TDialogChildHandler::SilentPanel);
  GetWindowGeometry(child, handler->ParentWnd, handler->WindowRect, handler->PosInParent, handler->WindowSize,
                    handler->ParentRect);
  return true;
}

// Gives null for a dead window, and an empty section means DIALOG. InitDialogFrame runs right
// after creation, before any painting.
TacMainWnd* MakeDialogWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  auto* handler = TacMainWnd::Create<TacDialogWnd>(window, skinData, manager, section.empty() ? "DIALOG" : section,
                                                   false);
  handler->InitDialogFrame();
  return handler;
}

// Installs the dialog maker, the test for a gone dialog and the child attacher; the made handler
// records its provider, which AttachChildren goes through.
void RegisterDialogSkinning() {
  TSkinAttachFactories& factories = SkinAttachFactories();
  factories.DialogHandler = [](HWND dialog, TacProvider& provider) -> TacMainWnd* {
    TacMainWnd* made = MakeDialogWnd(dialog, nullptr, TsSkinManager::Default(), "DIALOG");
    if (auto* handler = dynamic_cast<TacDialogWnd*>(made)) handler->Provider = &provider;
    return made;
  };
  // A dialog counts as gone once it is unhooked or its window is destroyed.
  factories.DialogDestroyed = [](TacMainWnd& handler) { return handler.Unhooked || !IsWindow(handler.Wnd); };
  factories.InitDialogControls = [](HWND child, std::vector<TacMainWnd*>& handlers) {
    return InitDialogControls(child, handlers);
  };
}

}  // namespace lv
