#include "FormMenuLine.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "BitmapUtils.h"
#include "ControlTree.h"
#include "DibCanvas.h"
#include "FramePaint.h"
#include "FormTaskbar.h"
#include "FrameServices.h"
#include "MenuLineGeometry.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"

namespace lv {

namespace {

bool AnyItemVisible(TMainMenu& menu) {
  for (int i = 0; i < menu.Items().Count(); ++i)
    if (menu.Items().Items(i)->Visible()) return true;
  return false;
}

// The offset from window to cache coordinates of the line: nothing without
// an extended border; with one, the band PaintFrame copies into the window.
POINT WindowToCacheOffset(const TsSkinProvider& provider) {
  if (!provider.ExtBorder) return POINT{0, 0};
  const POINT cache = MenuLineOrigin(provider, true);
  const POINT window = MenuLineOrigin(provider, false);
  return POINT{cache.x - window.x, cache.y - window.y};
}

// An item's rectangle in the form's window, from the system's menu bar.
bool MenuItemWindowRect(HWND window, HMENU menu, int position, RECT& rect) {
  RECT bounds{};
  if (!GetMenuItemRect(window, menu, static_cast<UINT>(position), &rect) || IsRectEmpty(&rect) ||
      !GetWindowRect(window, &bounds))
    return false;
  OffsetRect(&rect, -bounds.left, -bounds.top);
  return true;
}

int MenuLineSectionIndex(const TsSkinProvider& provider, const TsSkinManager& manager, std::string& name) {
  if (!provider.MenuLineSkin().empty()) {
    const int own = manager.FindSectionIndex(provider.MenuLineSkin());
    if (manager.IsValidSectionIndex(own)) {
      name = provider.MenuLineSkin();
      return own;
    }
  }
  name = "MENULINE";
  return manager.FindSectionIndex(name);
}

// The top item the painter last drew hot, by its command number (the item
// may go before it is drawn normal again).
struct THotItem {
  const TsSkinProvider* Provider = nullptr;
  UINT Command = 0;
  RECT Rect{};
};
THotItem& HotItem() {
  static THotItem hot;
  return hot;
}

bool gRemeasuring = false;

}  // namespace

TFormMenuServices& FormMenuServices() {
  static TFormMenuServices services;
  return services;
}

TMenuLineForm MenuLineFormOf(const TsSkinProvider& provider) {
  TMenuLineForm f;
  if (provider.HostForm == nullptr) return f;
  const TCustomForm& form = *provider.HostForm;
  TMainMenu* menu = form.Menu();
  f.HasMenu = menu != nullptr;
  if (menu != nullptr) {
    f.ItemCount = menu->Items().Count();
    f.AnyItemVisible = AnyItemVisible(*menu);
    // The framework shows an AutoMerge menu in the form it merges into (the
    // main form), not in this one.
    f.AutoMerge = menu->AutoMerge() && form.MergeTarget() != nullptr;
  }
  f.MdiChild = form.FormStyle() == TFormStyle::fsMDIChild;
  f.MdiParent = form.FormStyle() == TFormStyle::fsMDIForm;
  f.DialogBorder = form.BorderStyle() == TFormBorderStyle::bsDialog;
  if (f.MdiParent) {
    // The active child's items show in the parent's line.
    TForm* child = form.ActiveMDIChild();
    TMainMenu* childMenu = child != nullptr ? child->Menu() : nullptr;
    f.ActiveChildItemVisible = childMenu != nullptr && AnyItemVisible(*childMenu);
  }
  return f;
}

bool MenuLineVisible(const TsSkinProvider& provider) { return lv::MenuLineVisible(MenuLineFormOf(provider)); }

int MenuLineHeight(const TsSkinProvider& provider) {
  return lv::MenuLineHeight(provider.HostForm != nullptr && ShowsSkinnedMainMenu(provider),
                            GetSystemMetrics(SM_CYMENU));
}

int GetMenuLineCount(TsSkinProvider& provider) {
  if (provider.MenuLineCount != -1) return provider.MenuLineCount;
  TMainMenu* menu = provider.HostForm != nullptr ? provider.HostForm->Menu() : nullptr;
  HWND window = provider.FormWindow();
  if (menu == nullptr || window == nullptr) return 0;
  RECT item{}, bounds{};
  const bool known = GetMenu(window) != nullptr && GetMenuItemRect(window, GetMenu(window), 0, &item) &&
                     !IsRectEmpty(&item) && GetWindowRect(window, &bounds);
  // A skinned horizontal bar lies between the client area and the bottom
  // border, in the window's height but not in the client's.
  const int hScroll = ShownSkinnedScrollBars(provider).cy != 0 ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  const int clientTop = MenuLineClientTop(bounds.top, bounds.bottom - bounds.top, ClientHeightOf(window),
                                          provider.TopBorderWidth(false), provider.FormBorderWidth(), hScroll);
  provider.MenuLineCount =
      MenuLineRows(known, item.bottom, clientTop, lv::MenuLineHeight(true, GetSystemMetrics(SM_CYMENU)));
  return provider.MenuLineCount;
}

bool MenuLinePaintedBySkin(const TsSkinProvider& provider) {
  // Without a menu painter the items cannot be drawn by the skin.
  TsSkinManager* manager = provider.Manager();
  return manager != nullptr && manager->SkinnedPopups() && provider.DrawNonClientArea() &&
         manager->MenuPainter() != nullptr &&
         MenuLineHeight(provider) > 0 && MenuLineVisible(provider);
}

POINT MenuLineOrigin(const TsSkinProvider& provider, bool inCache) {
  auto& p = const_cast<TsSkinProvider&>(provider);
  const int rows = GetMenuLineCount(p) * MenuLineHeight(provider);
  const int fbw = provider.FormBorderWidth();
  if (inCache || !provider.ExtBorder)
    return POINT{ClientOffsetX(provider) - fbw, ClientOffsetY(provider) - rows - fbw - 1};
  // The band of the line goes to the window below the system's caption.
  const int frame = provider.FrameBorderWidth(false);
  return POINT{frame, provider.CaptionHeight(false) + frame - (provider.UseSystemCaptionHeight ? 4 : 0)};
}

TsSkinProvider* MenuLineProviderOf(const TMenuItem& item) {
  auto* menu = dynamic_cast<TMainMenu*>(item.GetParentMenu());
  if (menu == nullptr || Screen == nullptr) return nullptr;
  for (int i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* form = Screen->CustomForms(i);
    if (form->Menu() != menu || !form->HandleAllocated()) continue;
    if (auto* provider = dynamic_cast<TsSkinProvider*>(GetFormSkinProvider(form->Handle()))) return provider;
  }
  return ProviderGlobals().MDISkinProvider;
}

void PaintMenuLine(TsSkinProvider& provider, Bitmap32& cache, const TFrameLayoutInput& in, int state) {
  TsSkinManager* manager = provider.Manager();
  HWND window = provider.FormWindow();
  TMainMenu* menu = provider.HostForm != nullptr ? provider.HostForm->Menu() : nullptr;
  if (manager == nullptr || window == nullptr || menu == nullptr || in.MenuLineHeight <= 0 ||
      !MenuLinePaintedBySkin(provider))
    return;
  const int rows = std::max(in.MenuLineCount, 1);

  // The line's section over the window's width.
  std::string name;
  const int section = MenuLineSectionIndex(provider, *manager, name);
  const PixelRect line =
      MenuLineRect(in.Margins, TitleBottom(in), cache.Width(), rows, in.MenuLineHeight).Intersect(cache.Bounds());
  if (manager->IsValidSectionIndex(section) && !line.IsEmpty())
    PaintSectionItem(section, name, MakeCacheInfo(&cache, 0, 0), -1, -1, manager, cache, {}, line, state);

  // Its copy, the background every item is drawn over.
  const PixelRect copy = MenuLineBackgroundRect(cache.Width(), in.Margins, ClientOffsetX(in), ClientOffsetY(in), rows,
                                                in.MenuLineHeight, in.FormBorderWidth);
  if (!provider.MenuLineBackground) provider.MenuLineBackground = std::make_unique<Bitmap32>();
  provider.MenuLineBackground->SetSize(std::max(copy.Width(), 0), std::max(copy.Height(), 0));
  provider.MenuLineBackground->Fill(KeyPixel);
  BlitRect(*provider.MenuLineBackground, 0, 0, cache, copy);

  // A maximised MDI child's icon starts the line (its system menu's place).
  PaintMdiChildIcon(provider, cache, POINT{in.BorderWidth + in.Margins.Left + 1, TitleBottom(in) + 1},
                    in.MenuLineHeight - 2);

  // The top items, drawn by their own events into the cache.
  if (line.IsEmpty()) return;
  // Under desktop composition the painter gets the main menu before any item
  // is drawn (its handle may be rebuilt by that).
  if (DwmCompositionActive() && manager == TsSkinManager::Default())
    if (const auto& prepare = FormMenuServices().PrepareMainMenu) prepare(*menu, provider.DrawNonClientArea());
  HMENU handle = GetMenu(window);
  if (handle == nullptr) return;
  Bitmap32 band = NewBitmap32(line.Width(), line.Height());
  BlitRect(band, 0, 0, cache, line);
  TDibCanvas dib(band);
  if (dib.DC() == nullptr) return;
  SetWindowOrgEx(dib.DC(), line.Left, line.Top, nullptr);
  const POINT offset = WindowToCacheOffset(provider);
  TCanvas canvas;
  canvas.SetHandle(dib.DC());
  struct TCanvasRelease {
    TCanvas& canvas;
    ~TCanvasRelease() { canvas.SetHandle(nullptr); }
  } release{canvas};
  // An MDI parent's bar holds its active child's items among its own, by
  // group, and a maximised child's system menu first.
  const bool mdiParent = provider.HostForm->FormStyle() == TFormStyle::fsMDIForm;
  // Where the next item goes in the cache: the child's items are laid out
  // here, row by row, the parent's own only move it on.
  TMdiMenuLineState mdi;
  mdi.RowLeft = mdi.X = in.BorderWidth + in.Margins.Left;
  mdi.Y = TitleBottom(in);
  mdi.RowRight = in.Width - 2 * in.BorderWidth - 2 * in.FormBorderWidth;
  mdi.RowHeight = in.MenuLineHeight;
  int position = 0;
  if (mdiParent && MdiChildWithIconInLine(provider) != nullptr) {
    // The maximised child's system menu takes the bar's first place.
    RECT icon{};
    if (GetMenuItemRect(window, handle, 0, &icon)) mdi.X += icon.right - icon.left;
    position = 1;
  }
  const TMdiMenuItemDraw drawChildItem = [&](TMenuItem& child, const RECT& rect) {
    if (child.OnAdvancedDrawItem) child.OnAdvancedDrawItem(&child, canvas, rect, TOwnerDrawState{});
  };
  const auto childItemsBefore = [&](int group, bool parentHasMore) {
    if (!mdiParent) return false;
    mdi.Position = position;
    const bool replaced = PaintMdiChildMenuItems(provider, mdi, group, parentHasMore, drawChildItem);
    position = mdi.Position;
    return replaced;
  };
  for (int i = 0; i < menu->Items().Count(); ++i) {
    TMenuItem& item = *menu->Items().Items(i);
    // The child's items of a group come before the parent's item of it, even
    // when that item is hidden.
    if (mdiParent && (item.GroupIndex() == mdi.LastGroup || childItemsBefore(item.GroupIndex(), true))) continue;
    if (!item.Visible()) continue;
    if (!item.OnMeasureItem || !item.OnAdvancedDrawItem) {
      const bool ownerDrawn = menu->OwnerDraw();
      PrepareFormMenus(provider);
      // Measured again only when that made the menu owner-drawn: a menu the
      // painter leaves alone is not rebuilt at every paint.
      if (!ownerDrawn && menu->OwnerDraw()) RemeasureMainMenu(provider);
      // A rebuilt menu has a new handle.
      handle = GetMenu(window);
      if (handle == nullptr) return;
    }
    RECT rect{};
    if (item.OnAdvancedDrawItem && MenuItemWindowRect(window, handle, position, rect)) {
      OffsetRect(&rect, offset.x, offset.y);
      item.OnAdvancedDrawItem(&item, canvas, rect, odNoAccel | odReserved1);
      mdi.X += rect.right - rect.left;
    }
    ++position;
  }
  childItemsBefore(INT_MAX, false);
  dib.CopyBack(band);
  BlitRect(cache, line.Left, line.Top, band, band.Bounds());
}

void RepaintMenuLineItem(TsSkinProvider& provider, TMenuItem& item, const RECT& rect, TOwnerDrawState state) {
  HWND window = provider.FormWindow();
  TMainMenu* menu = provider.HostForm != nullptr ? provider.HostForm->Menu() : nullptr;
  Bitmap32* cache = provider.SkinData ? provider.SkinData->CacheBitmap.get() : nullptr;
  if (window == nullptr || menu == nullptr || cache == nullptr || cache->Empty() || !MenuLineVisible(provider) ||
      !item.OnAdvancedDrawItem || item.GetParentMenu() != menu)
    return;
  const PixelRect area = PixelRect{rect.left, rect.top, rect.right, rect.bottom}.Intersect(cache->Bounds());
  if (area.IsEmpty()) return;
  Bitmap32 part = NewBitmap32(area.Width(), area.Height());
  BlitRect(part, 0, 0, *cache, area);
  {
    TDibCanvas dib(part);
    if (dib.DC() == nullptr) return;
    SetWindowOrgEx(dib.DC(), area.Left, area.Top, nullptr);
    TCanvas canvas;
    canvas.SetHandle(dib.DC());
    try {
      item.OnAdvancedDrawItem(&item, canvas, rect, state | odReserved1);
    } catch (...) {
      canvas.SetHandle(nullptr);
      throw;
    }
    canvas.SetHandle(nullptr);
    dib.CopyBack(part);
  }
  BlitRect(*cache, area.Left, area.Top, part, part.Bounds());
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  const POINT offset = WindowToCacheOffset(provider);
  DrawBitmapPart(dc, area.Left - offset.x, area.Top - offset.y, *cache, area);
  RestoreDC(dc, saved);
  ReleaseDC(window, dc);
}

void RememberHotMenuLineItem(TsSkinProvider& provider, const TMenuItem& item, const RECT& rect) {
  HotItem() = THotItem{&provider, item.Command(), rect};
}

void RestoreHotMenuLineItem(TsSkinProvider& provider) {
  THotItem& hot = HotItem();
  if (hot.Provider != &provider || hot.Command == 0) return;
  const THotItem was = hot;
  hot = THotItem{};
  if (TMenuItem* item = TMenuItem::FindByCommand(was.Command)) RepaintMenuLineItem(provider, *item, was.Rect, 0);
}

void ForgetHotMenuLineItem(const TsSkinProvider& provider) {
  if (HotItem().Provider == &provider) HotItem() = THotItem{};
}

void PrepareFormMenus(TsSkinProvider& provider) {
  PrepareFormMenus(provider, provider.SkinData != nullptr && provider.SkinData->Skinned());
}

void PrepareFormMenus(TsSkinProvider& provider, bool skinned) {
  TsSkinManager* manager = provider.Manager();
  const TFormMenuServices& services = FormMenuServices();
  if (provider.Designing() || provider.HostForm == nullptr || manager == nullptr || !services.PrepareMenus ||
      manager != TsSkinManager::Default() || manager->MenuPainter() == nullptr)
    return;
  services.PrepareMenus(*provider.HostForm, skinned, provider.DrawNonClientArea());
}

bool RemeasureMainMenu(TsSkinProvider& provider) {
  if (gRemeasuring || provider.HostForm == nullptr) return false;
  TMainMenu* menu = provider.HostForm->Menu();
  if (menu == nullptr || menu->Items().Count() == 0) return false;
  gRemeasuring = true;
  try {
    menu->Items().Items(0)->RebuildMenu();
  } catch (...) {
    gRemeasuring = false;
    throw;
  }
  gRemeasuring = false;
  return true;
}

void InvalidateMenuLine(TsSkinProvider& provider) {
  if (provider.SkinData) provider.SkinData->BackgroundChanged = true;
  provider.MenuLineChanged = 1;
  provider.MenuLineCount = -1;
  if (HWND window = provider.FormWindow()) SendMessageW(window, WM_NCPAINT, 0, 0);
}


}  // namespace lv
