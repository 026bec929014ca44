// The provider's set-up for the current skin (InitSkinFrame once per skin,
// InitSkinnedForm once per provider), the effects of its properties, and the
// services the routers call: the system-menu style, the extended border's
// creation, the maximised size, the rmBorder outline drag and the size grip's
// place.
#include <windows.h>

#include "BorderForm.h"
#include "FormMenuLine.h"
#include "ControlTree.h"
#include "FormTaskbar.h"
#include "MdiForm.h"
#include "FrameGeometry.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMasks.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

// True while the provider or its host form is still being streamed in (csLoading); the setters and
// InitSkinFrame put off their window work until it clears.
bool Loading(const TsSkinProvider& provider) {
  return (provider.ComponentState() & csLoading) != 0 ||
         (provider.HostForm != nullptr && (provider.HostForm->ComponentState() & csLoading) != 0);
}

// A provider without a window counts as not showing.
bool FormShowing(const TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  return window != nullptr && IsWindowVisible(window);
}

// Without a manager the answer is false, so SetExtBorderEnabled removes any extended border.
bool ManagerExtendedBorders(const TsSkinProvider& provider) {
  const TsSkinManager* manager = provider.Manager();
  return manager != nullptr && manager->ExtendedBorders();
}

// The window's visual style back, where the system has them.
void ResetWindowTheme(HWND window) {
  // Null for both names drops the window's own theme settings; when SetWindowThemeProc yields no
  // function nothing is done.
  if (TSetWindowTheme setTheme = SetWindowThemeProc()) setTheme(window, nullptr, nullptr);
}

}  // namespace

// Does nothing while InitPending is set (InitSkinnedForm clears it before calling), for a
// redundant provider, or without a manager, host form or window handle; the router also calls it
// on SkinCmdRefresh while no system menu exists yet.
void InitSkinFrame(TsSkinProvider& provider) {
  TsSkinManager* manager = provider.Manager();
  if (provider.InitPending || provider.Redundant || manager == nullptr || provider.HostForm == nullptr ||
      !provider.HostForm->HandleAllocated())
    return;
  TCustomForm& form = *provider.HostForm;
  provider.SkinData->ApplyAfterLoad();
  // The first call builds the system menu; later calls keep the object and refresh its items.
  if (!provider.SysMenu) {
    provider.SysMenu = std::make_unique<TsSystemMenu>(&provider);
    provider.SysMenu->UpdateItems();
  } else {
    // Set up again: the menu follows the window's system menu as it is now.
    provider.SysMenu->UpdateItems(true);
  }
  AdjustSysMenuStyle(provider, true);
  // The pending flag is cleared only once the loaded skin is active, so an inactive skin leaves
  // the MDI client skinner to a later call.
  if (provider.MdiButtonsPending && manager->LoadedSkin().SkinActive) {
    provider.MdiButtonsPending = 0;
    if (form.FormStyle() == TFormStyle::fsMDIForm && !provider.Designing()) UpdateMdiClientSkinner(provider, true);
  }
  provider.SkinData->UpdateSkinIndexes();
  provider.CaptionSectionIndex = manager->FindSectionIndex("CAPTION");
  provider.FindTitleButtonMasks();
  TsSkinProvider* mdiParent = ProviderGlobals().MDISkinProvider;
  // A skinned MDI child marks its MDI parent's background changed and resets the parent's menu row
  // count to -1, as the router's refresh commands do for their own form.
  if (form.FormStyle() == TFormStyle::fsMDIChild && mdiParent != nullptr && !mdiParent->Destroying() &&
      provider.SkinData->Skinned()) {
    mdiParent->SkinData->BackgroundChanged = true;
    mdiParent->MenuLineCount = -1;
  }
  if (!Loading(provider) && provider.UseGlobalColor() && !provider.SkinData->CustomColor())
    provider.ApplyGlobalColor(manager->GetGlobalColor());
  PrepareFormMenus(provider);
  // MenusPrepared latches only after RemeasureMainMenu reports success, so later calls keep trying
  // until it does.
  if (!provider.MenusPrepared && RemeasureMainMenu(provider)) provider.MenusPrepared = 1;
  // The extended border waits for a loaded, visible form; CM_VISIBLECHANGED and SetNewSkin in the
  // router call SetExtBorderEnabled later.
  if (!Loading(provider) && FormShowing(provider)) SetExtBorderEnabled(provider, manager->ExtendedBorders());
}

// InitPending is cleared first so the guard in InitSkinFrame lets it run, and DWM transitions are
// turned off before the frame is set up. HostForm must not be null: its border style is read at
// the end.
void InitSkinnedForm(TsSkinProvider& provider) {
  provider.InitPending = 0;
  if (HWND window = provider.FormWindow()) DisableDwmTransitions(window);
  InitSkinFrame(provider);
  if (provider.ControlAdapter == nullptr) provider.CreateAdapter();
  if (provider.SysMenu) provider.SysMenu->UpdateItems();
  if (provider.MdiClientSkinner) provider.MdiClientSkinner->UpdateClientHandler();
  const TsSkinManager* manager = provider.Manager();
  // Every title button that uses skin data gets the skin's GLOBALINFO TITLEBUTTON mask, the rest
  // get -1; with no manager all get -1.
  const int buttonMask = manager != nullptr ? manager->FindMaskIndexByName("GLOBALINFO", "TITLEBUTTON") : -1;
  TsTitleButtons& buttons = provider.TitleButtons();
  for (int i = 0; i < buttons.Count(); ++i) {
    TsTitleButton& button = buttons.GetItem(i);
    button.Data.MaskIndex = button.UseSkinData ? buttonMask : -1;
  }
  // Size tool windows never blend while moving and always follow the skin's global colour.
  if (provider.HostForm->BorderStyle() == TFormBorderStyle::bsSizeToolWin) {
    provider.AllowBlendOnMoving = false;
    provider.SetUseGlobalColor(true);
  }
}

void UpdateMdiClientSkinner(TsSkinProvider& provider, bool on) {
  if (!on) {
    // Turning off only frees the skinner; MDISkinProvider keeps pointing at this provider.
    provider.MdiClientSkinner.reset();
    return;
  }
  // A client whose handler no longer answers gets a new skinner.
  HWND client = provider.HostForm != nullptr ? provider.HostForm->ClientHandle() : nullptr;
  // A skinned client answers SkinCmdIsSkinned with 1, as EarlyCommand in the router does; any
  // other answer, or no client window, drops the old skinner.
  if (client == nullptr || SendSkinCommandToWnd(client, SkinCmdIsSkinned) != 1) provider.MdiClientSkinner.reset();
  if (provider.MdiClientSkinner == nullptr) {
    // Registered before the skinner is built; there is one global slot, so the MDI form connected
    // last is the one InitSkinFrame, MdiOutlineShift and MdiChildGone see.
    ProviderGlobals().MDISkinProvider = &provider;
    provider.MdiClientSkinner = std::make_unique<TsMDIForm>(&provider);
    provider.MdiClientSkinner->ConnectToClient();
  }
}

// At design time nothing is sent and the adapter stays.
void ReleaseAdapter(TsSkinProvider& provider) {
  if (provider.Designing()) return;
  // The command sits in WParam's high word, where CommandOf reads it, and LParam carries the
  // manager so receivers can check that it is theirs.
  TMessage remove{SkinMessage(), static_cast<WPARAM>(SkinCmdRemoveSkin) << 16,
                  reinterpret_cast<LPARAM>(provider.Manager()), 0};
  SendToAdapter(provider, remove);
  // The items' windows may have freed the adapter meanwhile (their form going).
  std::unique_ptr<TacCustomCtrlAdapter> adapter = std::move(provider.ControlAdapter);
}

void AddAllAdapterItems(TsSkinProvider& provider, TWinControl* parent) {
  if (provider.Designing() || provider.ControlAdapter == nullptr) return;
  provider.ControlAdapter->AddAllItems(parent);
}

// The control adapter hands the message to its items; without one nothing is
// sent.
void SendToAdapter(TsSkinProvider& provider, TMessage& message) {
  if (provider.Designing() || provider.ControlAdapter == nullptr) return;
  provider.ControlAdapter->SendToItems(message);
}

// With on, a window that has WS_SYSMENU, or lost it to an earlier call, has it removed while the
// skin draws the non-client area and restored otherwise; RemovedSysMenuStyle then records 1 so a
// later off call can add it back. A window that never had the style records 0 and is left alone.
// Example: WS_SYSMENU set and the skin drawing: on clears the bit and records 1, off sets it again
// and records 0.
void AdjustSysMenuStyle(TsSkinProvider& provider, bool on) {
  HWND window = provider.FormWindow();
  if (window == nullptr) return;
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if (on) {
    if ((style & WS_SYSMENU) != 0 || provider.RemovedSysMenuStyle) {
      const LONG wanted = provider.DrawNonClientArea() ? style & ~WS_SYSMENU : style | WS_SYSMENU;
      if (wanted != style) SetWindowLongW(window, GWL_STYLE, wanted);
      provider.RemovedSysMenuStyle = 1;
    } else {
      provider.RemovedSysMenuStyle = 0;
    }
  } else {
    if (provider.RemovedSysMenuStyle && (style & WS_SYSMENU) == 0) SetWindowLongW(window, GWL_STYLE, style | WS_SYSMENU);
    provider.RemovedSysMenuStyle = 0;
  }
}

// Every condition must hold, or any existing border window is destroyed; an existing one is kept
// as it is, and a new one shares the provider's skin data and is updated at once.
void SetExtBorderEnabled(TsSkinProvider& provider, bool on) {
  const bool wanted = on && provider.HostForm != nullptr && HasFormFrame(provider) && provider.DrawNonClientArea() &&
                      provider.HostForm->Parent() == nullptr &&
                      provider.HostForm->FormStyle() != TFormStyle::fsMDIChild && provider.AllowExtBorders();
  if (!wanted) {
    provider.ExtBorder.reset();
    return;
  }
  if (provider.ExtBorder) return;
  provider.ExtBorder = std::make_unique<TacBorderForm>(&provider);
  provider.ExtBorder->OwnerSkinData = provider.SkinData.get();
  provider.SkinData->BackgroundChanged = true;
  provider.ExtBorder->UpdateExBorder(true, 255);
}

// Fills in the maximised place only for a bordered, top-level form whose frame the skin draws and
// that is not an MDI child; in every case the saved window procedure then runs with the message,
// changed or not.
void HandleGetMinMaxInfo(TsSkinProvider& provider, TMessage& message) {
  TCustomForm& form = *provider.HostForm;
  HWND window = provider.FormWindow();
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  if (provider.DrawNonClientArea() && form.BorderStyle() != TFormBorderStyle::bsNone &&
      form.FormStyle() != TFormStyle::fsMDIChild && form.Parent() == nullptr && window != nullptr && info != nullptr) {
    const RECT work = GetFormWorkArea(form);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    int titleOffset = 0;
    const TsSkinManager* manager = provider.Manager();
    // WS_CAPTION is two bits (WS_BORDER | WS_DLGFRAME), so the comparison needs both; only then,
    // and with an extended border, does the title height give an offset.
    if (provider.ExtBorder && manager != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
      const TsSkinData& skin = manager->LoadedSkin();
      provider.UseSystemCaptionHeight =
          UsesSystemCaptionHeight(IsZoomed(window) != FALSE, skin.ExtMaxTitleHeight, skin.ExtTitleHeight,
                                  GetSystemMetrics(SM_CYCAPTION))
              ? 1
              : 0;
      titleOffset = MaximizedTitleOffset(provider);
    }
    const TMaximizedPlace place =
        MaximizedPlace(work.right - work.left, work.bottom - work.top, frame, titleOffset);
    info->ptMaxPosition = POINT{place.X, place.Y};
    info->ptMaxSize = POINT{place.Width, place.Height};
    message.Result = 0;
  }
  provider.CallSavedWindowProc(message);
}

namespace {

// A closed five-point line; drawn twice with R2_NOT it is gone again.
void DrawOutlineRect(HDC dc, const RECT& r) {
  // Right and bottom are exclusive, so the last pixel column and row are right - 1 and bottom - 1.
  const POINT points[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                           {r.left, r.bottom - 1}, {r.left, r.top}};
  Polyline(dc, points, 5);
}

// An MDI child's outline is drawn in its parent's client area.
POINT MdiOutlineShift(const TsSkinProvider& provider) {
  // No shift for a form that is not an MDI child, or when no MDI parent provider is registered.
  if (provider.HostForm->FormStyle() != TFormStyle::fsMDIChild) return POINT{};
  const TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (parent == nullptr || parent->HostForm == nullptr) return POINT{};
  const TCustomForm& form = *parent->HostForm;
  const int frameX = parent->FrameBorderWidth(false), frameY = parent->TopBorderWidth(false);
  // The parent's menu rows count only when it draws its main menu in its frame.
  const int menuRows = ShowsSkinnedMainMenu(*parent) ? GetMenuLineCount(const_cast<TsSkinProvider&>(*parent)) : 0;
  return POINT{frameX + form.Left() + parent->FormBorderWidth() + 1,
               2 * frameY + form.Top() + parent->CaptionHeight(true) + menuRows * MenuLineHeight(*parent) +
                   parent->FormBorderWidth() - 2};
}

// While moving, the outline is the form's size placed at (x, y); while sizing it is the rectangle
// kept in the globals, whatever x and y are.
RECT OutlineRect(const TsSkinProvider& provider, int x, int y) {
  const TProviderGlobals& g = ProviderGlobals();
  RECT r = g.OutlineMoving ? RECT{x, y, x + provider.HostForm->Width(), y + provider.HostForm->Height()}
                           : RECT{g.OutlineRect.left, g.OutlineRect.top, g.OutlineRect.right, g.OutlineRect.bottom};
  const POINT shift = MdiOutlineShift(provider);
  OffsetRect(&r, shift.x, shift.y);
  return r;
}

}  // namespace

// One drag at a time for the whole program: a begin while one is active, or on a disabled form, is
// ignored. The desktop window's DC is held, with its state saved, until EndOutlineDrag restores
// and releases it, so every begin needs its end.
void BeginOutlineDrag(TsSkinProvider& provider, int x, int y) {
  TProviderGlobals& g = ProviderGlobals();
  TCustomForm& form = *provider.HostForm;
  if (!form.Enabled() || g.OutlineDragActive) return;
  g.OutlineDragActive = true;
  g.OutlineDesktop = GetDesktopWindow();
  g.OutlineDC = GetWindowDC(g.OutlineDesktop);
  g.OutlineSavedDC = SaveDC(g.OutlineDC);
  g.OutlineRect = RECT{form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
  // R2_NOT inverts the pixels under each line, so drawing the same outline again erases it.
  SetROP2(g.OutlineDC, R2_NOT);
  // The outline follows the pointer from where it was pressed.
  g.OutlineOffset = POINT{x, y};
  // The minimum sizes are kept only for sizing.
  if (!g.OutlineMoving) {
    g.OutlineMinWidth = form.Constraints().MinWidth;
    g.OutlineMinHeight = form.Constraints().MinHeight;
  }
  DrawDragOutline(provider, form.Left(), form.Top());
}

void DrawDragOutline(TsSkinProvider& provider, int x, int y) {
  TProviderGlobals& g = ProviderGlobals();
  if (g.OutlineDC == nullptr) return;
  // The last position is kept so EndOutlineDrag can invert that very outline away.
  g.OutlineLast = POINT{x, y};
  DrawOutlineRect(g.OutlineDC, OutlineRect(provider, x, y));
}

// Nothing happens unless a drag is active. The last outline is erased before the DC goes back;
// then a move keeps the form's size at the outline's corner, while a sizing applies the whole
// outline unless OutlineFirstMove is set, which is cleared every time.
void EndOutlineDrag(TsSkinProvider& provider) {
  TProviderGlobals& g = ProviderGlobals();
  if (!g.OutlineDragActive) return;
  ReleaseCapture();
  g.OutlineDragActive = false;
  if (g.OutlineDC != nullptr) {
    DrawOutlineRect(g.OutlineDC, OutlineRect(provider, g.OutlineLast.x, g.OutlineLast.y));
    RestoreDC(g.OutlineDC, g.OutlineSavedDC);
    ReleaseDC(g.OutlineDesktop, g.OutlineDC);
    g.OutlineDC = nullptr;
  }
  HWND window = provider.FormWindow();
  if (window == nullptr) return;
  if (g.OutlineMoving) {
    MoveWindow(window, g.OutlineRect.left, g.OutlineRect.top, provider.HostForm->Width(), provider.HostForm->Height(),
               TRUE);
  } else if (!g.OutlineFirstMove) {
    MoveWindow(window, g.OutlineRect.left, g.OutlineRect.top, g.OutlineRect.right - g.OutlineRect.left,
               g.OutlineRect.bottom - g.OutlineRect.top, TRUE);
  }
  g.OutlineFirstMove = false;
}

void ForwardMouseWheel(TsSkinProvider& provider, TMessage& message) {
  // One flag for every provider: a wheel message that arrives while another is being forwarded
  // returns at once, as does one already answered (Result not zero).
  static bool forwarding = false;
  if (forwarding || message.Result != 0) return;
  forwarding = true;
  POINT cursor{};
  GetCursorPos(&cursor);
  // No control of the program takes wheel input this way: the search finds
  // none and the message stays unhandled.
  (void)FindControlAtPoint(*provider.HostForm, cursor);
  forwarding = false;
}

// The search for a wheel target under a screen point: none of the program's
// controls is one, so it answers nothing.
TControl* FindControlAtPoint(TControl& control, POINT screenPoint) {
  (void)control;
  (void)screenPoint;
  return nullptr;
}

// Both coordinates are in the frame cache: the grip image's size, the frame border, the extended
// margins and one more pixel back from the right and bottom edges. Without a valid mask the image
// counts as 0 x 0; without a cache bitmap the height is the window's plus the top and bottom
// margins. Example: cache width 400, image 12, border 4, right margin 0 gives x = 400 - 12 - 4 - 0
// - 1 = 383.
POINT GetGripOrigin(TsSkinProvider& provider, int gripMaskIndex) {
  const TsSkinManager* manager = provider.Manager();
  int imageWidth = 0, imageHeight = 0;
  if (manager != nullptr && manager->IsValidMaskIndex(gripMaskIndex)) {
    const TsMaskData& mask = manager->MaskTable()[static_cast<size_t>(gripMaskIndex)];
    imageWidth = MaskImageWidth(mask);
    imageHeight = MaskImageHeight(mask);
  }
  const RECT margins = GetExtBorderMargins(provider);
  const Bitmap32* cache = provider.SkinData->CacheBitmap.get();
  const int cacheHeight = cache != nullptr && cache->Height() > 0
                              ? cache->Height()
                              : WindowHeightOf(provider.FormWindow()) + margins.top + margins.bottom;
  const int border = provider.FrameBorderWidth(true);
  return POINT{FrameCacheWidth(provider) - imageWidth - border - margins.right - 1,
               cacheHeight - imageHeight - border - margins.bottom - 1};
}

void CaptionCoverWndProc(TsSkinProvider& provider, TMessage& message) {
  // Erasing is reported done (1) without painting, so the cover's background is never filled;
  // other messages go to the saved procedure, or stay unanswered when there is none.
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  if (provider.CaptionCoverSavedProc) provider.CaptionCoverSavedProc(message);
}

// True only when this call made the window layered, at alpha 1 of 255; an already layered window
// gives false and is left unchanged. Any other case, off or on without layered windows, clears
// WS_VISIBLE straight in the style and drops WS_EX_LAYERED.
bool PrepareLayeredAnimation(HWND window, bool on) {
  if (window == nullptr) return false;
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  if (on && LayeredWindowsAvailable()) {
    if ((exStyle & WS_EX_LAYERED) != 0) return false;
    SetWindowLongW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    if (SetLayeredWindowAttributesProc attributes = LayeredAttributes()) attributes(window, clNone, 1, LWA_ALPHA);
    return true;
  }
  SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_VISIBLE);
  SetWindowLongW(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  return false;
}

void NotifySkinEditorPreview(HWND window) {
  TProviderGlobals& g = ProviderGlobals();
  // Runs once: it needs preview mode and no recorded window, and it records the window and leaves
  // preview mode before telling the editor. When the program has a main form, only that form's
  // window qualifies.
  if (!g.PreviewMode || g.PreviewWindow != nullptr) return;
  if (Application != nullptr && Application->MainForm() != nullptr &&
      (!Application->MainForm()->HandleAllocated() || Application->MainForm()->Handle() != window))
    return;
  g.PreviewWindow = window;
  g.PreviewMode = false;
  // Up to 101 tries, ending early when no window has the editor's title or the editor answers 1.
  for (int attempt = 0; attempt < 101; ++attempt) {
    HWND editor = FindWindowW(nullptr, kSkinEditorTitle);
    if (editor == nullptr) break;
    if (SendMessageW(editor, kSkinEditorMessage, 3, reinterpret_cast<LPARAM>(window)) == 1) break;
  }
}

void TsSkinProvider::SetAllowExtBorders(bool value) {
  if (value == allowExtBorders_) return;
  allowExtBorders_ = value;
  // While loading only the value is stored; InitSkinFrame applies the border later.
  if (Loading(*this)) return;
  // SetExtBorderEnabled reads AllowExtBorders(), so the field must be set before this call.
  SetExtBorderEnabled(*this, ManagerExtendedBorders(*this));
  if (SkinData) SkinData->BackgroundChanged = true;
  if (HWND window = FormWindow()) RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TsSkinProvider::SetCaptionAlignment(TAlignment value) {
  if (value == captionAlignment_) return;
  captionAlignment_ = value;
  // The background is marked changed in any case; it repaints at once only on a shown, skinned
  // run-time form, and otherwise at its next frame paint.
  if (SkinData) SkinData->BackgroundChanged = true;
  if (FormShowing(*this) && !Designing() && SkinData && SkinData->Skinned()) RepaintFrameNow(*this);
}

namespace {

// The form's main menu drawn by the skin in the menu line (active) or by the
// system; the menu bar is measured again for its new owner.
void PrepareMainMenu(TsSkinProvider& provider, bool active) {
  TMainMenu* menu = provider.HostForm != nullptr ? provider.HostForm->Menu() : nullptr;
  const auto& prepare = FormMenuServices().PrepareMainMenu;
  // Nothing is done without a menu, the prepare service, a manager or its menu painter.
  if (menu == nullptr || !prepare || provider.Manager() == nullptr || provider.Manager()->MenuPainter() == nullptr)
    return;
  prepare(*menu, active);
  RemeasureMainMenu(provider);
}

}  // namespace

// The field changes first because AdjustSysMenuStyle and SetExtBorderEnabled read
// DrawNonClientArea(). At design time only the value is stored.
void TsSkinProvider::SetDrawNonClientArea(bool value) {
  if (value == drawNonClientArea_) return;
  drawNonClientArea_ = value;
  if (Designing()) return;
  HWND window = FormWindow();
  if (value) {
    AdjustSysMenuStyle(*this, true);
    // Turning on touches the menu, border, frame and scroll bars only for a shown, skinned form;
    // otherwise only the system-menu style changes.
    if (FormShowing(*this) && SkinData && SkinData->Skinned()) {
      SkinData->BackgroundChanged = true;
      PrepareMainMenu(*this, true);
      SetExtBorderEnabled(*this, ManagerExtendedBorders(*this));
      RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
      UpdateScrollHandler(*this, ScrollHandler);
    }
  } else {
    // Turning off undoes the skin's frame in turn: border window, skinned menu, theme, scroll
    // handler, WS_SYSMENU and, on a shown form, the window region.
    ExtBorder.reset();
    PrepareMainMenu(*this, false);
    if (window != nullptr) ResetWindowTheme(window);
    FreeScrollHandler(*this, true);
    AdjustSysMenuStyle(*this, false);
    if (FormShowing(*this)) SetWindowRgn(window, nullptr, TRUE);
  }
}

// At run time the menu line's section takes effect at the next frame paint.
void TsSkinProvider::SetMenuLineSkin(const std::string& value) { menuLineSkin_ = value; }

void TsSkinProvider::SetShowAppIcon(bool value) {
  if (value == showAppIcon_) return;
  showAppIcon_ = value;
  if (SkinData) SkinData->BackgroundChanged = true;
  // SendMessageW repaints the frame before the setter returns.
  if (FormShowing(*this)) SendMessageW(FormWindow(), WM_NCPAINT, 0, 0);
}

// The buttons are copied into the provider's own collection, which must already exist.
void TsSkinProvider::SetTitleButtons(const TsTitleButtons& value) { titleButtons_->Assign(value); }

void TsSkinProvider::SetTitleSkin(const std::string& value) {
  if (value == titleSkin_) return;
  titleSkin_ = value;
  // -1 drops the cached title section, so it is looked up again for the new name.
  TitleSectionIndex = -1;
  if (SkinData) SkinData->BackgroundChanged = true;
  if (!FormShowing(*this)) return;
  // With an extended border the caption belongs to that window, so it updates instead of the
  // form's frame.
  if (ExtBorder) {
    ExtBorder->UpdateExBorder(true, 255);
  } else {
    SendMessageW(FormWindow(), WM_NCPAINT, 0, 0);
  }
}

void TsSkinProvider::SetUseGlobalColor(bool value) {
  if (value == useGlobalColor_) return;
  useGlobalColor_ = value;
  if (HostForm == nullptr || !SkinData) return;
  const TsSkinManager* manager = Manager();
  // Turning on applies the manager's colour only to a skinned form without a custom colour; any
  // other case puts back the colour saved before the first application, if one was applied.
  if (value && SkinData->Skinned() && manager != nullptr && !SkinData->CustomColor()) {
    ApplyGlobalColor(manager->GetGlobalColor());
  } else if (globalColorApplied_) {
    globalColorApplied_ = false;
    HostForm->SetColor(colorBeforeGlobal_);
  }
}

void TsSkinProvider::ApplyGlobalColor(TColor color) {
  // The form's own colour is saved only on the first application, so later ones cannot overwrite
  // it. Example: a form in clWindow gets colour A, then B; turning the global colour off restores
  // clWindow.
  if (!globalColorApplied_) {
    colorBeforeGlobal_ = HostForm->Color();
    globalColorApplied_ = true;
  }
  HostForm->SetColor(color);
}

void TacAddedTitle::Changed() {
  // No repaint without an owner or while the owner is loading.
  if (TitleOwner != nullptr && !Loading(*TitleOwner)) RepaintFrameNow(*TitleOwner);
}

}  // namespace lv
