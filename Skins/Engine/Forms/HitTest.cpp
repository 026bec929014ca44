// Hit testing of a skinned form's frame (the decisions are in
// HitTestGeometry) and the repaint of one title button when its state
// changes.
#include <windowsx.h>

#include <algorithm>

#include "BitmapUtils.h"
#include "BorderForm.h"
#include "FormMenuLine.h"
#include "FormRouter.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "GlowWindows.h"
#include "HitTestGeometry.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinUtils.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Gathers every frame fact the hit-test geometry needs. It runs anew for each hit test, so it
// reflects the frame at that moment.
HitTestFrame GatherHitTestFrame(TsSkinProvider& p) {
  HitTestFrame f;
  TCustomForm& form = *p.HostForm;
  HWND window = p.FormWindow();
  // Without a system menu, the visibility and enabled flags keep HitTestFrame's defaults.
  if (p.SysMenu) {
    const TsSystemMenu& menu = *p.SysMenu;
    f.VisibleClose = menu.VisibleClose();
    f.VisibleMax = menu.VisibleMax();
    f.VisibleMin = menu.VisibleMin();
    f.EnabledMax = menu.EnabledMax();
    f.EnabledMin = menu.EnabledMin();
    f.EnabledRestore = menu.EnabledRestore();
  }
  f.HelpButton = (form.BorderIcons() & biHelp) != 0;
  // A missing window counts as neither iconic, maximised nor sizing, and the size then comes from
  // the form.
  f.Iconic = window != nullptr && IsIconic(window);
  f.Maximized = window != nullptr && IsZoomed(window);
  f.SizingFrame = window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  f.ExtBorder = p.ExtBorder != nullptr;
  f.CloseRect = ToPixelRect(p.CloseButton.Rect);
  f.MaxRect = ToPixelRect(p.MaxButton.Rect);
  f.MinRect = ToPixelRect(p.MinButton.Rect);
  f.HelpRect = ToPixelRect(p.HelpButton.Rect);
  const TsTitleButtons& buttons = p.TitleButtons();
  for (int i = 0; i < buttons.Count(); ++i) {
    const TsTitleButton& b = buttons.GetItem(i);
    f.UserButtons.push_back({ToPixelRect(b.Data.Rect), b.Visible, b.Enabled});
  }

  f.Width = window != nullptr ? WindowWidthOf(window) : form.Width();
  f.Height = window != nullptr ? WindowHeightOf(window) : form.Height();
  f.FrameBorder = p.FrameBorderWidth(true);
  f.TopBorder = p.TopBorderWidth(false);
  f.TopBorderExt = p.TopBorderWidth(true);
  f.SysCaption = SysCaptionHeight(form);
  f.CaptionHeight = p.CaptionHeight(false);
  f.IconRect = ToPixelRect(GetIconRect(p));

  f.MenuLineHeight = MenuLineHeight(p);
  f.MenuLineCount = GetMenuLineCount(p);
  f.MdiButtonsShown = MdiChildButtonsShown(p);
  const RECT margins = GetExtBorderMargins(p);
  const TacBorderForm* border = p.ExtBorder.get();
  // The offset from window coordinates to the frame cache under an extended border; for example,
  // an extra of 8 plus a margin of 2 gives 10.
  const FramePoint toCache{ExtBorderExtra(border) + margins.left, ExtTitleExtra(border) + margins.top};
  f.MdiButtonOffset = toCache;
  f.MdiCloseRect = ToPixelRect(p.MdiCloseButton.Rect);
  f.MdiRestoreRect = ToPixelRect(p.MdiMaxButton.Rect);
  f.MdiMinRect = ToPixelRect(p.MdiMinButton.Rect);

  // The corner between both skinned scroll bars counts as grip too.
  f.GripArea = GripShown(p);
  RECT horizontal{}, vertical{};
  // The corner counts only when no grip is shown and both skinned bars are. Its box in window
  // coordinates runs from the horizontal bar's right edge and top to the vertical bar's right edge
  // and the horizontal bar's bottom.
  if (!f.GripArea && window != nullptr && SkinnedScrollBarRects(p, horizontal, vertical)) {
    RECT place{};
    GetWindowRect(window, &place);
    f.ScrollCorner = true;
    f.ScrollCornerBox = PixelRect{int(horizontal.right - place.left), int(horizontal.top - place.top),
                                  int(vertical.right - place.left), int(horizontal.bottom - place.top)};
  }
  const TsSkinManager* manager = p.Manager();
  if ((f.GripArea || f.ScrollCorner) && manager != nullptr) {
    const int grip = manager->FindMaskIndex(manager->GlobalInfoIndex(), "GLOBALINFO", "GRIPIMAGE");
    f.GripImageValid = manager->IsValidMaskIndex(grip);
    if (f.GripImageValid) {
      const POINT origin = GetGripOrigin(p, grip);
      // The grip origin is in cache coordinates; subtracting the offset brings it into window
      // coordinates.
      f.GripOrigin = {origin.x - toCache.X, origin.y - toCache.Y};
    }
  }
  return f;
}

// The record a hit code names; nullptr for none and for a hidden user button.
TitleButtonData* ButtonOf(TsSkinProvider& p, int code) {
  TsTitleButton* user = nullptr;
  TitleButtonData* data = TitleButtonByHitCode(p, code, &user);
  // A hidden user button gives nullptr, so it is neither repainted nor made to glow.
  return user != nullptr && !user->Visible ? nullptr : data;
}

// A mask of GLOBALINFO, else of the form's own section.
int GlobalOrFormMask(TsSkinProvider& p, const TsSkinManager& manager, const char* name) {
  const int global = manager.FindMaskIndex(manager.GlobalInfoIndex(), "GLOBALINFO", name);
  if (manager.IsValidMaskIndex(global)) return global;
  return manager.FindMaskIndex(p.SkinData->SectionIndex, p.SkinData->SkinSection(), name);
}

void CloseButtonGlow(TitleButtonData& button) {
  // The number is reset to -1 either way, so a later call does nothing.
  if (button.GlowId >= 0) CloseGlowWindow(button.GlowId);
  button.GlowId = -1;
}

// The title-bar strip behind the button, back into the frame cache.
void RestoreButtonBackground(TsSkinProvider& p, const TitleButtonData& button, Bitmap32& cache) {
  // Without a backup the cache is left as it is, and the mask paints over it.
  if (!p.ButtonAreaBackup || p.ButtonAreaBackup->Empty()) return;
  const int width = p.TitleButtonWidth(button), height = p.TitleButtonHeight();
  // The backup was taken from the cache's right end, one pixel short of it.
  const int backupLeft = FrameCacheWidth(p) - p.ButtonAreaBackup->Width() - 1;
  const int sourceX = button.Rect.left - backupLeft;
  BlitRect(cache, button.Rect.left, button.Rect.top, *p.ButtonAreaBackup,
           RectOfSize(sourceX, button.Rect.top, width, height));
}

// A user button's glyph, centred, one pixel further while pressed.
void PaintUserGlyph(TsTitleButton& button, Bitmap32& cache) {
  if (button.Glyph.Empty()) return;
  const RECT& r = button.Data.Rect;
  // State 2 is pressed, and the glyph moves one pixel right and down.
  const int shift = button.Data.State == 2 ? 1 : 0;
  DrawTitleButtonGlyph(cache, button.Glyph, r.left + (r.right - r.left - button.Glyph.Width()) / 2 + shift,
                       r.top + (r.bottom - r.top - button.Glyph.Height()) / 2 + shift);
}

// The button's rectangle from the frame cache onto the window.
void CopyButtonToWindow(TsSkinProvider& p, const TitleButtonData& button, const Bitmap32& cache) {
  HWND window = p.FormWindow();
  if (window == nullptr) return;
  // The button's rectangle is in cache coordinates; under an extended border the border and title
  // extras plus the margins are taken off.
  int x = button.Rect.left, y = button.Rect.top;
  if (p.ExtBorder) {
    const RECT margins = GetExtBorderMargins(p);
    x -= ExtBorderExtra(p.ExtBorder.get()) + margins.left;
    y -= ExtTitleExtra(p.ExtBorder.get()) + margins.top;
  }
  const int width = button.Rect.right - button.Rect.left, height = button.Rect.bottom - button.Rect.top;
  if (width <= 0 || height <= 0) return;
  Bitmap32 part(width, height);
  // The button's rectangle is copied pixel by pixel into a bitmap of its own.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      part.SetPixel(col, row, cache.Pixel(button.Rect.left + col, button.Rect.top + row));
  // The title bar is non-client, so the window DC is used; SaveDC and RestoreDC undo whatever
  // DrawToDC changes.
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  DrawToDC(dc, x, y, part);
  RestoreDC(dc, saved);
  ReleaseDC(window, dc);
}

// The glow of a hot minimise, maximise or close button.
void UpdateButtonGlowWindow(TsSkinProvider& p, int code, TitleButtonData& button, int maskIndex) {
  TsSkinManager* manager = p.Manager();
  // Only a hot (State 1) minimise, maximise or close button glows; any other state closes the
  // glow.
  const bool glowing = button.State == 1 && (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE);
  if (!glowing || manager == nullptr) {
    CloseButtonGlow(button);
    return;
  }
  const TsSkinData& skin = manager->LoadedSkin();
  int size = 0, margin = 0;
  switch (code) {
    case HTMINBUTTON: size = skin.MinGlowSize; margin = skin.MinGlowMargin; break;
    case HTMAXBUTTON: size = skin.MaxGlowSize; margin = skin.MaxGlowMargin; break;
    default: size = skin.CloseGlowSize; margin = skin.CloseGlowMargin; break;
  }
  // A size of 0 or less means this skin has no glow for the button, so none is opened.
  if (size <= 0) return;
  TCustomForm& form = *p.HostForm;
  // Forms with a parent and MDI children get no glow window.
  if (!manager->Effects().GetAllowGlowing() || form.Parent() != nullptr ||
      form.FormStyle() == TFormStyle::fsMDIChild)
    return;
  HWND owner = p.FormWindow();
  if (p.ExtBorder && p.ExtBorder->BorderWindow != nullptr && p.ExtBorder->BorderWindow->HandleAllocated())
    owner = p.ExtBorder->BorderWindow->Handle();
  RECT r{};
  GetWindowRect(owner, &r);
  // Adding the button's rectangle to the owner's top-left gives the button's screen rectangle.
  OffsetRect(&r, button.Rect.left, button.Rect.top);
  r.right = r.left + (button.Rect.right - button.Rect.left);
  r.bottom = r.top + (button.Rect.bottom - button.Rect.top);
  std::string maskName;
  if (manager->IsValidMaskIndex(maskIndex)) maskName = manager->MaskTable()[maskIndex].PropertyName;
  // For example, PropertyName "X" becomes "XGLOW", and OpenGlowWindow then looks up "XGLOW0".
  // GlowId is -1 when nothing opened.
  button.GlowId = OpenGlowWindow(r, r, "GLOBALINFO", maskName + "GLOW", margin, 255, owner, manager);
}

}  // namespace

int TitleButtonAtPoint(TsSkinProvider& provider, POINT framePoint) {
  return TitleButtonAtPoint(GatherHitTestFrame(provider), {framePoint.x, framePoint.y});
}

int NcHitTest(TsSkinProvider& provider, TMessage& message) {
  // GET_X_LPARAM keeps the coordinates signed for monitors left of or above the primary one.
  const POINT frame = ScreenToFrame(provider, {GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
  const NcHitAnswer answer = NcHitTestFrame(GatherHitTestFrame(provider), {frame.x, frame.y});
  // Hit testing also sets the hot title button as a side effect.
  if (answer.Hot == THotChange::Set) SetHotTitleButton(provider, answer.HotCode, true);
  return answer.Code;
}

// Takes one of two paths: a layered fade when allowed, or else a direct repaint of the button into
// the frame cache and the window, followed by its glow window.
void TsSkinProvider::UpdateTitleButtonGlow(int hitCode) {
  TitleButtonData* button = ButtonOf(*this, hitCode);
  if (hitCode == htMdiClose && !MdiChildButtonsShown(*this)) return;
  TsSkinManager* manager = Manager();
  const bool mdiButton = hitCode >= htMdiClose && hitCode <= htMdiMinimize;
  // The fade path skips MDI buttons and needs FrameStateBits 0. A pressed button gets 1 level,
  // other states get 10, and the fade rises unless the button is normal.
  if (button != nullptr && !mdiButton && FrameStateBits == 0 && manager != nullptr &&
      (manager->Effects().GetAllowGlowing() || ExtBorder)) {
    const int state = button->State;
    StartTitleButtonGlow(*button, state, state == 2 ? 1 : 10, nullptr, this, state != 0);
    return;
  }
  if (button == nullptr || manager == nullptr) return;
  const RECT icon = GetIconRect(*this);
  // A button at or left of the icon's right edge is not repainted, and its glow is closed.
  if (icon.right >= button->Rect.left) {
    CloseButtonGlow(*button);
    return;
  }
  if (!SkinData->CacheBitmap) return;
  Bitmap32& cache = *SkinData->CacheBitmap;
  // The background goes back first so that a partly transparent mask does not stack on the old
  // picture.
  RestoreButtonBackground(*this, *button, cache);

  HWND window = FormWindow();
  const bool iconic = window != nullptr && IsIconic(window);
  const bool zoomed = window != nullptr && IsZoomed(window);
  int mask = button->MaskIndex;
  bool disabled = false;
  TsSkinProvider* maxChild = ProviderGlobals().MaxMdiChildProvider;
  // The maximise button of a zoomed form takes the restore look.
  if (hitCode == HTMAXBUTTON && zoomed) {
    mask = manager->FindMaskIndex(manager->GlobalInfoIndex(), "GLOBALINFO", "BICONNORM");
  } else if (hitCode == htMdiRestore) {
    HWND child = nullptr;
    // The active MDI child is asked of the MDICLIENT window; SICONNORM is preferred, with
    // BICONNORM as the fallback.
    if (HWND client = FindWindowExW(window, nullptr, L"MDICLIENT", nullptr))
      child = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
    if (child != nullptr && IsZoomed(child)) {
      mask = manager->FindMaskIndex(manager->GlobalInfoIndex(), "GLOBALINFO", "SICONNORM");
      if (!manager->IsValidMaskIndex(mask))
        mask = manager->FindMaskIndex(manager->GlobalInfoIndex(), "GLOBALINFO", "BICONNORM");
    }
    if (maxChild != nullptr && maxChild->SysMenu) disabled = !maxChild->SysMenu->EnabledRestore();
  } else if (hitCode == htMdiMinimize) {
    // A minimise that the maximised child has disabled is left unpainted.
    if (maxChild != nullptr && maxChild->SysMenu && !maxChild->SysMenu->EnabledMin()) return;
  } else if (iconic && hitCode == HTMINBUTTON) {
    // A minimised form's minimise button shows the restore look, and its maximise button is
    // disabled without a system menu or when maximise is not enabled.
    mask = GlobalOrFormMask(*this, *manager, "BICONNORM");
  } else if (iconic && hitCode == HTMAXBUTTON) {
    mask = GlobalOrFormMask(*this, *manager, "BICONMAX");
    disabled = !(SysMenu && SysMenu->EnabledMax());
  }

  TsTitleButton* user = nullptr;
  if (hitCode >= htUserButton) user = &TitleButtons().GetItem(hitCode - htUserButton);
  if (manager->IsValidMaskIndex(mask)) {
    const TsMaskData& maskData = manager->MaskTable()[mask];
    const TParentCacheRef self = MakeCacheInfo(&cache, 0, 0);
    if (user == nullptr) {
      // Mode 2 draws the dimmed look, for a disabled button or for a normal button in an inactive
      // frame.
      const int mode = disabled || (!FrameActive && button->State == 0) ? 2 : 1;
      PaintMaskStateFrame(cache, button->Rect.left, button->Rect.top, button->State, self, maskData, mode);
    } else if (user->UseSkinData) {
      const int mode = !FrameActive && button->State == 0 ? 2 : 1;
      PaintMaskStateFrame(cache, button->Rect.left, button->Rect.top, button->State, self, maskData, mode);
    }
  }
  if (user != nullptr) PaintUserGlyph(*user, cache);
  // The cache is finished before it is copied to the window, and the glow window follows the
  // painted state.
  CopyButtonToWindow(*this, *button, cache);
  UpdateButtonGlowWindow(*this, hitCode, *button, mask);
}

}  // namespace lv
