/*
 * Binds the window-free title button arithmetic to a skin provider and keeps the user buttons' own
 * state: copies, glyph, visibility, hint window and glow timer. FindTitleButtonMasks stores mask
 * indices and hit codes after a skin change. PaintFormTitleButtons builds the row from the
 * provider, picks the masks for the window's zoomed or iconic state, lays the row out and paints
 * each drawn button, recording its rectangle in its TitleButtonData. SetHotTitleButton and
 * SetPressedTitleButton move p.HotHitCode and the buttons' State between 0, 1 and 2, then hand the
 * change to UpdateTitleButtonGlow. ProviderGlobals().TitleButtonPressed is shared between them.
 */
#include "TitleButtons.h"

#include <algorithm>
#include <array>

#include "BitmapUtils.h"
#include "BorderForm.h"
#include "FormMenuLine.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "GlowWindows.h"
#include "MdiMenuLine.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SystemMenu.h"
#include "TextWin32.h"
#include "TitleButtonGeometry.h"

namespace lv {

void TsTitleButton::Assign(const TsTitleButton& other) {
  if (&other == this) return;
  // Everything the user set but whether it shows: a copied button starts visible.
  Enabled = other.Enabled;
  Hint = other.Hint;
  // An empty source name falls back to the class name, so a copy always has a name.
  Name = other.Name.empty() ? "TsTitleButton" : other.Name;
  UseSkinData = other.UseSkinData;
  OnMouseDown = other.OnMouseDown;
  OnMouseUp = other.OnMouseUp;
  // SetGlyph fires the glyph's OnChange, which deletes this button's glow timer, so a copied
  // button never keeps an old fade.
  SetGlyph(other.Glyph);
}

// Glyph's handler captures this; with the timer deleted, GlowRuns answers false and the button is
// painted in its own state until a new fade starts.
TsTitleButton::TsTitleButton() {
  // A changed glyph is drawn anew, not faded in the old one's picture.
  Glyph.OnChange = [this](TObject*) {
    delete Data.GlowTimer;
    Data.GlowTimer = nullptr;
  };
}

// A glyph passed to itself skips the copy but still fires OnChange.
void TsTitleButton::SetGlyph(const TBitmap& glyph) {
  if (&glyph != &Glyph) {
    Glyph.SetSize(glyph.Width(), glyph.Height());
    // The format says whether the fourth byte of a pixel is its alpha.
    Glyph.SetPixelFormat(glyph.PixelFormat());
    for (int y = 0; y < glyph.Height(); ++y) {
      // ScanLine is not const, hence the cast; each row copies Width 32-bit pixels.
      const std::uint32_t* from = const_cast<TBitmap&>(glyph).ScanLine(y);
      std::copy(from, from + glyph.Width(), Glyph.ScanLine(y));
    }
  }
  // Pixels copied in are not announced by the glyph itself.
  if (Glyph.OnChange) Glyph.OnChange(&Glyph);
}

// Hidden user buttons take no room in LayOutTitleButtons, so a change moves the buttons to their
// left; the frame's background is marked changed and repainted at once. A button outside a
// collection, or in one without an owner, only records the flag.
void TsTitleButton::SetVisible(bool value) {
  if (value == Visible) return;
  Visible = value;
  if (Collection != nullptr && Collection->Owner != nullptr) {
    TsSkinProvider& p = *Collection->Owner;
    if (p.SkinData) p.SkinData->BackgroundChanged = true;
    RepaintFrameNow(p);
  }
}

// The user's handler is called only when one is assigned; DoMouseUp does the same.
void TsTitleButton::DoMouseDown(int button, unsigned shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TsTitleButton::DoMouseUp(int button, unsigned shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

// Items own the buttons on the heap, so the returned reference stays valid across later Adds,
// until Items is cleared. Collection is set so SetVisible can reach the provider.
TsTitleButton& TsTitleButtons::Add() {
  Items.push_back(std::make_unique<TsTitleButton>());
  Items.back()->Collection = this;
  return *Items.back();
}

// Clearing destroys the old buttons, deleting their timers and hints. The self check keeps the
// source from being cleared. Each copy is made through Add, so it gets its collection pointer.
void TsTitleButtons::Assign(const TsTitleButtons& other) {
  if (&other == this) return;
  Items.clear();
  for (const auto& item : other.Items) Add().Assign(*item);
}

// The hint is deleted here, before the button's HintWindow field goes away, so the hint's
// destructor never writes to a dead slot.
TsTitleButton::~TsTitleButton() {
  delete Data.GlowTimer;
  HideTitleButtonHint(*this);
}

namespace {

// Answers null without a manager or for an index the manager rejects, -1 included. The pointer
// points into the manager's mask table.
const TsMaskData* MaskOf(const TsSkinManager* manager, int index) {
  if (manager == nullptr || !manager->IsValidMaskIndex(index)) return nullptr;
  return &manager->MaskTable()[size_t(index)];
}

// A provider without a host form counts as a small frame.
bool BigFrame(const TsSkinProvider& p) {
  if (p.HostForm == nullptr) return false;
  const TFormBorderStyle style = p.HostForm->BorderStyle();
  return style == TFormBorderStyle::bsSingle || style == TFormBorderStyle::bsSizeable;
}

// Without a system menu no standard button is shown.
bool CloseShown(const TsSkinProvider& p) { return p.SysMenu && p.SysMenu->VisibleClose(); }

// A mask of "GLOBALINFO", else of the form's own section.
int GlobalOrFormMask(const TsSkinProvider& p, const std::string& name) {
  const TsSkinManager* m = p.Manager();
  if (m == nullptr) return -1;
  const int global = m->FindMaskIndex(m->GlobalInfoIndex(), "GLOBALINFO", name);
  // The form's own section is searched only when GLOBALINFO lacks the mask and the form has a
  // valid section; otherwise the global answer, possibly -1, is returned.
  if (global >= 0 || !p.SkinData || !m->IsValidSectionIndex(p.SkinData->SectionIndex)) return global;
  const int section = p.SkinData->SectionIndex;
  return m->FindMaskIndex(section, m->SectionTable()[size_t(section)].SectionName, name);
}

// A timer that exists but is disabled means no fade is running, so the button is painted in its
// own state.
bool GlowRuns(const TitleButtonData& d) { return d.GlowTimer != nullptr && d.GlowTimer->Enabled(); }

// The row as the provider's state gives it, the standard buttons with the
// masks they have now.
TitleButtonRowInput RowInput(const TsSkinProvider& p) {
  const TsSkinManager* m = p.Manager();
  TitleButtonRowInput row;
  row.FrameWidth = FrameCacheWidth(p);
  row.RightMargin = m != nullptr ? m->LoadedSkin().TitleButtonRightMargin : 0;
  row.ExtRight = GetExtBorderMargins(p).right;
  row.BorderWidth = p.FrameBorderWidth(true);
  row.Spacing = TitleButtonSpacing(BigFrame(p), m != nullptr ? m->LoadedSkin().TitleButtonSpacing : 0);
  row.CloseVisible = CloseShown(p);
  row.MaxVisible = row.CloseVisible && p.SysMenu->VisibleMax();
  row.MinVisible = row.CloseVisible && p.SysMenu->VisibleMin();
  row.HelpVisible = row.CloseVisible && p.HostForm != nullptr && (p.HostForm->BorderIcons() & biHelp) != 0;
  const TitleButtonData* standard[4] = {&p.CloseButton, &p.MaxButton, &p.MinButton, &p.HelpButton};
  for (int i = 0; i < 4; ++i) {
    row.Widths[size_t(i)] = p.TitleButtonWidth(*standard[i]);
    row.HasMask[size_t(i)] = MaskOf(m, standard[i]->MaskIndex) != nullptr;
  }
  const TsTitleButtons& users = p.TitleButtons();
  for (int i = 0; i < users.Count(); ++i) row.Users.push_back({users.GetItem(i).Visible, UserButtonWidth(p, users.GetItem(i))});
  return row;
}

// Without a manager the skin's values stay at their defaults of 0.
TitleButtonTopInput TopInput(const TsSkinProvider& p, bool usesBigMask) {
  const TsSkinManager* m = p.Manager();
  const HWND window = p.FormWindow();
  const RECT margins = GetExtBorderMargins(p);
  TitleButtonTopInput in;
  in.UsesBigMask = usesBigMask;
  in.ExtBorder = p.ExtBorder != nullptr;
  in.Zoomed = window != nullptr && IsZoomed(window);
  in.UseSystemCaptionHeight = p.UseSystemCaptionHeight != 0;
  in.ExtTop = margins.top;
  in.ExtTitleExtra = ExtTitleExtra(p.ExtBorder.get());
  in.BorderOffsetY = p.ExtBorder ? p.ExtBorder->OffsetY() : 0;
  in.SysBorderWidth = p.FrameBorderWidth(false);
  in.MaximizedTitleOffset = MaximizedTitleOffset(p);
  in.Composition = p.CompositionPainting != 0;
  in.TopBorder = p.TopBorderWidth(false);
  in.CaptionHeight = p.CaptionHeight();
  in.ButtonHeight = p.TitleButtonHeight();
  in.BigFrame = BigFrame(p);
  if (m != nullptr) {
    const TsSkinData& skin = m->LoadedSkin();
    in.VAlign = skin.TitleButtonVAlign;
    in.BiTop = skin.TitleButtonTopMargin;
    in.CenterOffset = skin.ExtCenterOffset;
    in.TitleHeight = skin.ExtTitleHeight;
    in.MaxHeight = skin.ExtMaxTitleHeight;
  }
  return in;
}

// Places the button's rectangle on the span and draws its mask's state image.
void PaintTitleButton(TsSkinProvider& p, Bitmap32& cache, TitleButtonData& d, const TitleButtonSpan& span,
                      int maskIndex, bool enabled) {
  const int top = TitleButtonTop(TopInput(p, d.UsesBigMask != 0));
  // The rectangle is stored before the mask check, so a button whose mask is missing still has its
  // place recorded.
  d.Rect = {span.Left, top, span.Right, top + p.TitleButtonHeight()};
  const TsMaskData* mask = MaskOf(p.Manager(), maskIndex);
  if (mask == nullptr) return;
  const bool glow = GlowRuns(d);
  // While the glow runs, state image 0 is drawn under the glow window, and an inactive or disabled
  // button is half opaque.
  PaintMaskStateFrame(cache, span.Left, top, TitleButtonPaintState(d.State, glow), TParentCacheRef{}, *mask,
                      TitleButtonPaintMode(p.FrameActive != 0, enabled, d.State, glow));
}

// Painted only on the provider that is the MDI parent, with the MDI minimise mask found and a
// maximised child present.
void PaintMdiButtons(TsSkinProvider& p, Bitmap32& cache) {
  TProviderGlobals& g = ProviderGlobals();
  // The child last activated may be a restored one: the buttons are there
  // only while the active child is maximised.
  if (g.MDISkinProvider != &p || g.MaxMdiChildProvider == nullptr || p.MdiMinButton.MaskIndex < 0 ||
      !MdiChildButtonsShown(p))
    return;
  const TsSkinManager* m = p.Manager();
  const TsSystemMenu* child = g.MaxMdiChildProvider->SysMenu.get();
  MdiButtonInput in;
  in.FrameWidth = FrameCacheWidth(p);
  in.BorderWidth = p.FrameBorderWidth(true);
  const RECT margins = GetExtBorderMargins(p);
  in.ExtRight = margins.right;
  in.ExtTop = margins.top;
  in.TopBorder = p.TopBorderWidth(false);
  in.CaptionHeight = p.CaptionHeight();
  in.MenuLineHeight = MenuLineHeight(p);
  // At least one menu line is assumed, so the buttons never fall into the caption.
  in.MenuLineCount = std::max(p.MenuLineCount, 1);
  in.Width = MdiButtonWidth(p);
  in.Height = MdiButtonHeight(p);
  const MdiButtonRects r = LayOutMdiButtons(in);
  const bool active = p.FrameActive != 0;
  const HWND childWindow = g.MaxMdiChildProvider->FormWindow();
  int restoreMask = p.MdiMaxButton.MaskIndex;
  // A zoomed child's middle button shows the restore image, the small set first and then the big
  // one. Otherwise it shows MdiMaxButton's own mask.
  if (childWindow != nullptr && IsZoomed(childWindow) && m != nullptr) {
    restoreMask = m->FindMaskIndex(m->GlobalInfoIndex(), "GLOBALINFO", "SICONNORM");
    if (restoreMask < 0) restoreMask = m->FindMaskIndex(m->GlobalInfoIndex(), "GLOBALINFO", "BICONNORM");
  }
  // These buttons have no glow: mode 1 when enabled, 2 (half opaque) when not. As with the title
  // buttons, the rectangle is stored even without a mask.
  const auto paint = [&](TitleButtonData& d, const PixelRect& rect, int maskIndex, bool enabled) {
    d.Rect = {rect.Left, rect.Top, rect.Right, rect.Bottom};
    if (const TsMaskData* mask = MaskOf(m, maskIndex))
      PaintMaskStateFrame(cache, rect.Left, rect.Top, d.State, TParentCacheRef{}, *mask, enabled ? 1 : 2);
  };
  // Minimise and restore follow the maximised child's system menu and the frame's activity; close
  // depends only on the frame being active.
  paint(p.MdiMinButton, r.Min, p.MdiMinButton.MaskIndex, active && child != nullptr && child->EnabledMin());
  paint(p.MdiMaxButton, r.Restore, restoreMask, active && child != nullptr && child->EnabledRestore());
  paint(p.MdiCloseButton, r.Close, p.MdiCloseButton.MaskIndex, active);
}

}  // namespace

void DrawTitleButtonGlyph(Bitmap32& cache, TBitmap& glyph, int left, int top) {
  const Bitmap32 picture = FromTBitmap(glyph);
  if (picture.Empty()) return;
  // Only a 32-bit glyph carries an alpha; any other leaves out the colour of
  // its bottom-left pixel, whatever its fourth bytes hold.
  if (glyph.PixelFormat() == TBitmap::TPixelFormat::pf32bit)
    BlendAlphaBitmap(RectOfSize(left, top, picture.Width(), picture.Height()), picture.Bounds(), cache, false,
                     TParentCacheRef{}, picture);
  else
    CopyBitmapExceptKey(cache, picture, left, PixelToColor(picture.Pixel(0, picture.Height() - 1)) & 0xFFFFFF, top);
}

void TsSkinProvider::FindTitleButtonMasks() {
  TsSkinManager* m = Manager();
  // Without a manager or a valid GLOBALINFO section, nothing changes, hit codes included.
  if (m == nullptr || !m->IsValidSectionIndex(m->GlobalInfoIndex())) return;
  MinButton.HitCode = htMinButton;
  MaxButton.HitCode = htMaxButton;
  CloseButton.HitCode = htClose;
  HelpButton.HitCode = htHelp;
  MdiMinButton.HitCode = htMdiMinimize;
  MdiMaxButton.HitCode = htMdiRestore;
  MdiCloseButton.HitCode = htMdiClose;
  // At design time an MDI form is treated as an ordinary one.
  const bool mdiParent = HostForm != nullptr && HostForm->FormStyle() == TFormStyle::fsMDIForm && !Designing();
  const TitleButtonMasks masks =
      ChooseTitleButtonMasks(BigFrame(*this), SysMenu && (SysMenu->VisibleMax() || SysMenu->VisibleMin()), mdiParent,
                             [m](const std::string& name) { return m->FindMaskIndex(m->GlobalInfoIndex(), "GLOBALINFO", name); });
  MinButton.MaskIndex = masks.Min;
  MaxButton.MaskIndex = masks.Max;
  CloseButton.MaskIndex = masks.Close;
  HelpButton.MaskIndex = masks.Help;
  MinButton.UsesBigMask = masks.MinBig;
  MaxButton.UsesBigMask = masks.MaxBig;
  CloseButton.UsesBigMask = masks.CloseBig;
  HelpButton.UsesBigMask = masks.HelpBig;
  MdiMinButton.MaskIndex = masks.MdiMin;
  MdiMaxButton.MaskIndex = masks.MdiMax;
  MdiCloseButton.MaskIndex = masks.MdiClose;
  // The three MDI buttons share one big or small flag.
  MdiMinButton.UsesBigMask = MdiMaxButton.UsesBigMask = MdiCloseButton.UsesBigMask = masks.MdiBig;
  UserButtonMaskIndex = masks.UserButton;
}

void PaintFormTitleButtons(TsSkinProvider& p) {
  if (!HasFormFrame(p) || !p.SkinData || !p.SkinData->CacheBitmap) return;
  TsSkinManager* m = p.Manager();
  if (m == nullptr) return;
  Bitmap32& cache = *p.SkinData->CacheBitmap;
  RestoreButtonArea(p, false);

  const HWND window = p.FormWindow();
  const bool zoomed = window != nullptr && IsZoomed(window), iconic = window != nullptr && IsIconic(window);
  TitleButtonRowInput row = RowInput(p);
  // Close and help keep their stored masks and are always enabled. Maximise and minimise have no
  // mask and are disabled unless close is visible.
  std::array<int, 4> masks{p.CloseButton.MaskIndex, -1, -1, p.HelpButton.MaskIndex};
  std::array<bool, 4> enabled{true, false, false, true};
  if (row.CloseVisible) {
    // A zoomed window's maximise button shows the restore image and is enabled by EnabledRestore.
    if (zoomed) {
      masks[tbMax] = GlobalOrFormMask(p, "BICONNORM");
      enabled[tbMax] = p.SysMenu->EnabledRestore();
    } else {
      masks[tbMax] = m->FindMaskIndex(m->GlobalInfoIndex(), "GLOBALINFO", "BICONMAX");
      enabled[tbMax] = p.SysMenu->EnabledMax();
    }
    // The stored maximise mask follows only while the button is visible, so later width queries
    // through RowInput see the same image.
    if (row.MaxVisible) p.MaxButton.MaskIndex = masks[tbMax];
    // An iconic window's minimise button shows the restore image, but MinButton.MaskIndex keeps
    // its own mask.
    masks[tbMin] = iconic ? GlobalOrFormMask(p, "BICONNORM") : p.MinButton.MaskIndex;
    enabled[tbMin] = iconic ? p.SysMenu->EnabledRestore() : p.SysMenu->EnabledMin();
  }
  for (int i = 0; i < 4; ++i) {
    // A missing mask gives the default width with HasMask false: the button is not drawn, yet
    // TitleButtonsWidth still reserves its room.
    row.Widths[size_t(i)] = StandardTitleButtonWidth(MaskOf(m, masks[size_t(i)]));
    row.HasMask[size_t(i)] = masks[size_t(i)] >= 0 && MaskOf(m, masks[size_t(i)]) != nullptr;
  }
  const TitleButtonRow laid = LayOutTitleButtons(row);
  TitleButtonData* standard[4] = {&p.CloseButton, &p.MaxButton, &p.MinButton, &p.HelpButton};
  for (int i = 0; i < 4; ++i)
    if (laid.Standard[size_t(i)].Drawn)
      PaintTitleButton(p, cache, *standard[i], laid.Standard[size_t(i)], masks[size_t(i)], enabled[size_t(i)]);

  TsTitleButtons& users = p.TitleButtons();
  for (int i = 0; i < users.Count(); ++i) {
    TsTitleButton& user = users.GetItem(i);
    TitleButtonData& d = user.Data;
    // Every user button gets its hit code from its collection index, drawn or not, so
    // TitleButtonByHitCode can find it by subtraction.
    d.HitCode = htUserButton + i;
    if (!laid.Users[size_t(i)].Drawn) continue;
    // Without UseSkinData, or without a "TITLEBUTTON" mask in the skin, the mask is -1 and only
    // the glyph is drawn.
    d.MaskIndex = user.UseSkinData && MaskOf(m, p.UserButtonMaskIndex) != nullptr ? p.UserButtonMaskIndex : -1;
    PaintTitleButton(p, cache, d, laid.Users[size_t(i)], d.MaskIndex, user.Enabled);
    // The glyph is centred. For example, a button 21 wide with a glyph 16 wide puts the glyph at
    // Left + (21 - 16) / 2 = Left + 2.
    if (!user.Glyph.Empty())
      DrawTitleButtonGlyph(cache, user.Glyph, d.Rect.left + (UserButtonWidth(p, user) - user.Glyph.Width()) / 2,
                           d.Rect.top + (p.TitleButtonHeight() - user.Glyph.Height()) / 2);
  }
  // The MDI buttons are drawn last, over the menu line rather than the title row.
  PaintMdiButtons(p, cache);
}

// Uses the stored masks, not the zoomed or iconic ones that painting picks.
int TitleButtonsWidth(const TsSkinProvider& p) { return TitleButtonsWidth(RowInput(p)); }

int UserButtonWidth(const TsSkinProvider& p, const TsTitleButton& button) {
  // An empty glyph counts as width 0, so the button takes only the mask's width.
  return UserTitleButtonWidth(MaskOf(p.Manager(), p.UserButtonMaskIndex), button.Glyph.Empty() ? 0 : button.Glyph.Width());
}

int MdiButtonWidth(const TsSkinProvider& p) { return MdiTitleButtonWidth(MaskOf(p.Manager(), p.MdiMinButton.MaskIndex)); }
int MdiButtonHeight(const TsSkinProvider& p) { return MdiTitleButtonHeight(MaskOf(p.Manager(), p.MdiMinButton.MaskIndex)); }

// *user is set only for a user button. A code that is neither a standard one nor within
// htUserButton to htUserButton + Count - 1 answers null.
TitleButtonData* TitleButtonByHitCode(TsSkinProvider& p, int hitCode, TsTitleButton** user) {
  if (user != nullptr) *user = nullptr;
  switch (hitCode) {
    case htMinButton: return &p.MinButton;
    case htMaxButton: return &p.MaxButton;
    case htClose: return &p.CloseButton;
    case htHelp: return &p.HelpButton;
    case htMdiClose: return &p.MdiCloseButton;
    case htMdiRestore: return &p.MdiMaxButton;
    case htMdiMinimize: return &p.MdiMinButton;
    default: break;
  }
  const int n = hitCode - htUserButton;
  if (n < 0 || n >= p.TitleButtons().Count()) return nullptr;
  TsTitleButton& button = p.TitleButtons().GetItem(n);
  if (user != nullptr) *user = &button;
  return &button.Data;
}

void SetHotTitleButton(TsSkinProvider& p, int hitCode, bool repaint) {
  if (!p.DrawNonClientArea()) return;
  // A menu-line item the menu left drawn hot is drawn normal first.
  RestoreHotMenuLineItem(p);
  // Nothing hot is written as -1 or 0, so asking for 0 when -1 is held is no change.
  if (hitCode == p.HotHitCode || (p.HotHitCode == -1 && hitCode == 0)) return;
  // Only a positive old code leads to a button: its state returns to 0 and its hint closes. Its
  // glow is updated only when repaint is asked.
  if (p.HotHitCode > 0) {
    const int old = p.HotHitCode;
    TsTitleButton* user = nullptr;
    if (TitleButtonData* d = TitleButtonByHitCode(p, old, &user)) {
      d->State = 0;
      if (user != nullptr) HideTitleButtonHint(*user);
      if (repaint) p.UpdateTitleButtonGlow(old);
    }
  }
  // The new code is kept even when it maps to no button, such as 0 for none.
  p.HotHitCode = hitCode;
  TsTitleButton* user = nullptr;
  TitleButtonData* d = TitleButtonByHitCode(p, hitCode, &user);
  if (d != nullptr) {
    d->State = 1;
    if (user != nullptr) ShowTitleButtonHint(*user, p.FormWindow());
  }
  // Hovering always clears the pressed flag.
  ProviderGlobals().TitleButtonPressed = false;
  if (repaint && d != nullptr) p.UpdateTitleButtonGlow(hitCode);
}

void SetPressedTitleButton(TsSkinProvider& p, int hitCode) {
  // The previous hot button is reset, and its glow always updated, whatever the caller wants
  // repainted.
  if (hitCode != p.HotHitCode && p.HotHitCode != 0) {
    const int old = p.HotHitCode;
    if (TitleButtonData* d = TitleButtonByHitCode(p, old)) {
      d->State = 0;
      p.UpdateTitleButtonGlow(old);
    }
  }
  p.HotHitCode = hitCode;
  TitleButtonData* d = TitleButtonByHitCode(p, hitCode);
  if (d == nullptr) return;
  const HWND window = p.FormWindow();
  const bool enabledMax = p.SysMenu && p.SysMenu->EnabledMax();
  // A maximise press is refused, clearing the hot code, unless maximise is enabled or the zoomed
  // window can be restored. The MDI restore press is refused when this form's system menu does not
  // enable maximise.
  if (hitCode == htMaxButton) {
    const bool restore = window != nullptr && IsZoomed(window) && p.SysMenu && p.SysMenu->EnabledRestore();
    if (!enabledMax && !restore) {
      p.HotHitCode = 0;
      return;
    }
  } else if (hitCode == htMdiRestore && !enabledMax) {
    p.HotHitCode = 0;
    return;
  }
  // State 2 is pressed, and the flag is shared through ProviderGlobals.
  d->State = 2;
  ProviderGlobals().TitleButtonPressed = true;
  p.UpdateTitleButtonGlow(hitCode);
}

namespace {

// The hint of a title button, owned by the application: whoever frees it
// first (the button, or the application at its end), the button forgets it.
class TTitleButtonHint : public THintWindow {
public:
  // slot_ is the button's HintWindow field, which HideTitleButtonHint clears before deleting the
  // hint.
  TTitleButtonHint(TComponent* owner, THintWindow*& slot) : THintWindow(owner), slot_(slot) {}
  ~TTitleButtonHint() override {
    // The slot is cleared only if it still points here, so a newer hint stored in it is left
    // alone.
    if (slot_ == this) slot_ = nullptr;
  }
  TTitleButtonHint(const TTitleButtonHint&) = delete;
  TTitleButtonHint& operator=(const TTitleButtonHint&) = delete;

private:
  THintWindow*& slot_;
};

bool SystemSetting(UINT action) {
  BOOL on = FALSE;
  // False both when the call fails and when the setting is off.
  return SystemParametersInfoW(action, 0, &on, 0) && on;
}

}  // namespace

bool TitleButtonHintFades(const std::string& hint) {
  // Fades only hints under 100 UTF-16 units, and only with both tooltip animation and tooltip fade
  // switched on in the system.
  return Utf8ToWide(hint).size() < 100 && SystemSetting(SPI_GETTOOLTIPANIMATION) &&
         SystemSetting(SPI_GETTOOLTIPFADE);
}

void ShowTitleButtonHint(TsTitleButton& button, HWND form) {
  // An empty hint shows nothing, and an older hint is closed first, so a button has at most one.
  if (button.Hint.empty()) return;
  HideTitleButtonHint(button);
  try {
    auto* hint = new TTitleButtonHint(Application, button.HintWindow);
    button.HintWindow = hint;
    hint->SetColor(clInfoBk);
    // The text wraps at 800 pixels wide; the rectangle is then placed 8 right of and 16 below the
    // cursor.
    RECT r = hint->CalcHintRect(800, button.Hint, nullptr);
    POINT cursor{};
    GetCursorPos(&cursor);
    OffsetRect(&r, cursor.x + 8, cursor.y + 16);
    // Grown before it is fitted, so that it keeps to the work area whole.
    r.bottom += 4;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The work area is taken from the form's monitor, or from the cursor's monitor without a form.
    HMONITOR monitor = form != nullptr ? MonitorFromWindow(form, MONITOR_DEFAULTTONEAREST)
                                       : MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    if (GetMonitorInfoW(monitor, &info)) {
      const RECT& work = info.rcWork;
      // Only the right and bottom edges are checked: the hint is shifted left or up by its
      // overhang.
      if (r.right > work.right) OffsetRect(&r, work.right - r.right, 0);
      if (r.bottom > work.bottom) OffsetRect(&r, 0, work.bottom - r.bottom);
    }
    hint->SetText(button.Hint);
    hint->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    HWND window = hint->Handle();
    // Topmost without activating, so the form keeps focus.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // The fade blends in over 200 ms before the window is shown without activation.
    if (TitleButtonHintFades(button.Hint)) AnimateWindow(window, 200, AW_BLEND);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    hint->Invalidate();
  } catch (...) {
    // A hint that cannot be shown is left out.
    HideTitleButtonHint(button);
  }
}

void HideTitleButtonHint(TsTitleButton& button) {
  // The field is cleared before the delete, so the hint's destructor finds its slot no longer
  // pointing at it; with no hint, deleting null does nothing.
  THintWindow* doomed = button.HintWindow;
  button.HintWindow = nullptr;
  delete doomed;
}

// Deletes the timers of all seven standard and MDI buttons and of every user button, so GlowRuns
// answers false for each afterwards.
void FreeTitleButtonTimers(TsSkinProvider& p) {
  for (TitleButtonData* d : {&p.MinButton, &p.MaxButton, &p.CloseButton, &p.HelpButton, &p.MdiMinButton,
                             &p.MdiMaxButton, &p.MdiCloseButton}) {
    delete d->GlowTimer;
    d->GlowTimer = nullptr;
  }
  TsTitleButtons& users = p.TitleButtons();
  for (int i = 0; i < users.Count(); ++i) {
    delete users.GetItem(i).Data.GlowTimer;
    users.GetItem(i).Data.GlowTimer = nullptr;
  }
}

}  // namespace lv
