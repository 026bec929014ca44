/*
 * Skins owner-drawn menus: it attaches measure and draw functors to menu items, sizes each item
 * from the menu font and its glyph, and paints each popup item over its popup's border bitmap,
 * which GetMenuInfo creates on the first item drawn and later items reuse. Top-level items of a
 * main menu are drawn over their form's menu line background instead. The painter keeps shared
 * state from item to item: a font cache keyed by weight and charset with measured text heights,
 * two reusable DIB contexts, the cached skin border width, and a shared alive cell through which
 * the functors reach it. SkinChanged empties the caches and reapplies the hooks.
 * RegisterSkinnedMenus installs the factory and the services through which forms, controls and the
 * application window reach the default manager's painter.
 */
#include "SkinableMenus.h"

#include <algorithm>
#include <memory>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "Controls.h"
#include "FormMenuLine.h"
#include "Forms.h"
#include "MainWnd.h"
#include "MenuBorders.h"
#include "SkinAppHook.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "SkinUtils.h"
#include "TextWin32.h"

namespace lv {

// A memory device context with a top-down 32-bit DIB selected, remade only
// when a different size is asked for.
struct TMenuDib {
  HDC DC = nullptr;
  HBITMAP Dib = nullptr;
  HGDIOBJ Old = nullptr;
  void* Bits = nullptr;
  int Width = 0, Height = 0;

  TMenuDib() = default;
  TMenuDib(const TMenuDib&) = delete;
  TMenuDib& operator=(const TMenuDib&) = delete;
  ~TMenuDib() { Release(); }
  // Calling it again with the same size keeps the context, its DIB and whatever is selected into
  // it, such as the measuring font.
  void Prepare(int width, int height) {
    if (DC != nullptr && width == Width && height == Height) return;
    Release();
    DC = CreateCompatibleDC(nullptr);
    Dib = CreateTopDownDib(width, height, &Bits);
    // The previous object is kept so Release can select it back; GDI will not delete a bitmap that
    // is still selected into a context.
    Old = SelectObject(DC, Dib);
    Width = width;
    Height = height;
  }
  void Release() {
    if (DC == nullptr) return;
    SelectObject(DC, Old);
    DeleteObject(Dib);
    DeleteDC(DC);
    DC = nullptr, Dib = nullptr, Old = nullptr, Bits = nullptr;
    Width = Height = 0;
  }
};

namespace {

// The events this object gives items; unhooking recognises them by type.
// Both hold the painter through a cell that the painter empties when it goes,
// so an item that outlives it is left to the framework's own drawing.
struct TSkinnedMeasure {
  // This cell is shared with the painter; its destructor writes nullptr into it, so the functor
  // returns without acting from then on.
  std::shared_ptr<TsSkinableMenus*> Alive;
  bool TopLine;
  void operator()(TObject* sender, TCanvas& canvas, int& width, int& height) const {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    TsSkinableMenus* Menus = Alive ? *Alive : nullptr;
    // Events raised by anything other than a menu item, or after the painter is gone, are ignored.
    if (item == nullptr || Menus == nullptr) return;
    try {
      if (TopLine) Menus->MeasureMainMenuItem(*item, canvas, width, height);
      else Menus->MeasureMenuItem(*item, canvas, width, height);
    } catch (...) {
      // A menu that cannot be measured by the skin keeps the framework's size.
    }
  }
};

struct TSkinnedDraw {
  std::shared_ptr<TsSkinableMenus*> Alive;
  bool TopLine;
  void operator()(TObject* sender, TCanvas& canvas, RECT rect, TOwnerDrawState state) const {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    TsSkinableMenus* Menus = Alive ? *Alive : nullptr;
    if (item == nullptr || Menus == nullptr) return;
    try {
      if (TopLine) Menus->DrawMainMenuItem(*item, canvas, rect, state);
      else Menus->DrawMenuItem(*item, canvas, rect, state);
    } catch (...) {
      // Nothing thrown while painting may leave the menu's window procedure.
    }
  }
};

// std::function::target returns non-null only when the stored callable has exactly this type, so
// events the application installed are never mistaken for the painter's.
bool OwnMeasure(const TMenuItem& item) { return item.OnMeasureItem.target<TSkinnedMeasure>() != nullptr; }
bool OwnDraw(const TMenuItem& item) { return item.OnAdvancedDrawItem.target<TSkinnedDraw>() != nullptr; }

// True for a direct child of the root item of a main menu, which is a bar item rather than a popup
// item.
bool IsTopMainMenuItem(const TMenuItem& item) {
  const TMenuItem* parent = item.Parent();
  return parent != nullptr && parent->Parent() == nullptr &&
         dynamic_cast<TMainMenu*>(item.GetParentMenu()) != nullptr;
}

// The siblings are walked from the start: a Break met before reaching the item means it sits in a
// later column. An item that is not found counts as first column.
bool InFirstColumn(const TMenuItem& item) {
  const TMenuItem* parent = item.Parent();
  if (parent == nullptr) return !item.Break();
  for (int i = 0; i < parent->Count(); ++i) {
    if (parent->Items(i)->Break()) return false;
    if (parent->Items(i) == &item) return true;
  }
  return true;
}

std::wstring WideCaption(const TMenuItem& item) { return Utf8ToWide(item.Caption()); }

// A device context's selected font for the life of the object; a font made
// for it (owned) is deleted afterwards.
class TSelectFont {
public:
  // With owned set to false the font stays in the painter's cache and only the old selection is
  // restored.
  TSelectFont(HDC dc, HFONT font, bool owned = true)
      : dc_(dc), font_(owned ? font : nullptr), old_(SelectObject(dc, font)) {}
  ~TSelectFont() {
    SelectObject(dc_, old_);
    if (font_ != nullptr) DeleteObject(font_);
  }
  TSelectFont(const TSelectFont&) = delete;
  TSelectFont& operator=(const TSelectFont&) = delete;

private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

int TextHeightW(HDC dc) { return DCTextExtent(dc, L"W").cy; }

// A 32-bit bitmap with a device context over a copy of its pixels. The
// context and its DIB are the painter's, kept from item to item (a DIB made
// and freed for every item costs more than painting it); the context's state
// is saved and restored around each use.
class TItemSurface {
public:
  TItemSurface(TMenuDib& dib, Bitmap32& bitmap) : bitmap_(bitmap), dib_(dib) {
    // The context is at least 1x1 because an empty bitmap still needs a valid DIB. The bitmap's
    // pixels are copied in here, so any pixel-level work on the bitmap must happen before the
    // surface is made.
    dib_.Prepare(std::max(bitmap.Width(), 1), std::max(bitmap.Height(), 1));
    saved_ = SaveDC(dib_.DC);
    if (dib_.Bits != nullptr && !bitmap.Empty())
      std::copy(bitmap.Data(), bitmap.Data() + bitmap.PixelCount(), static_cast<std::uint32_t*>(dib_.Bits));
  }
  ~TItemSurface() {
    if (saved_ != 0) RestoreDC(dib_.DC, saved_);
  }
  TItemSurface(const TItemSurface&) = delete;
  TItemSurface& operator=(const TItemSurface&) = delete;
  HDC DC() const { return dib_.DC; }
  // The pixels drawn through the context, back into the bitmap.
  void Commit() {
    // GDI may batch drawing calls; the flush makes sure the DIB bits are complete before they are
    // read back.
    GdiFlush();
    if (dib_.Bits == nullptr || bitmap_.Empty()) return;
    const auto* pixels = static_cast<const std::uint32_t*>(dib_.Bits);
    std::copy(pixels, pixels + bitmap_.PixelCount(), bitmap_.Data());
  }

private:
  Bitmap32& bitmap_;
  TMenuDib& dib_;
  int saved_ = 0;
};

RECT ToRect(const PixelRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

UINT AlignmentFlag(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taRightJustify: return DT_RIGHT;
    case TAlignment::taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// The symbol of the Webdings font a system menu command shows where its item
// has no picture (nothing for other commands).
const wchar_t* SystemMenuSymbol(std::int64_t command) {
  switch (command) {
    case SC_MINIMIZE: return L"0";
    case SC_MAXIMIZE: return L"1";
    case SC_CLOSE: return L"r";
    case SC_RESTORE: return L"2";
    default: return nullptr;
  }
}

// The symbol of a skinned system menu's item in the glyph column, in the
// colours of "MENUITEM".
void DrawSystemMenuSymbol(const TMenuItem& item, HDC dc, int width, int height, bool rightToLeft, bool enabled,
                          bool hot, int section) {
  const wchar_t* symbol = SystemMenuSymbol(item.Tag());
  if (symbol == nullptr) return;
  LOGFONTW log{};
  // The font is 10 points, converted to pixels for the context's vertical resolution; a negative
  // height means the character height.
  log.lfHeight = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
  log.lfWeight = FW_NORMAL;
  log.lfCharSet = SYMBOL_CHARSET;
  wcscpy_s(log.lfFaceName, L"Webdings");
  TSelectFont font(dc, CreateFontIndirectW(&log));
  const int h = DCTextExtent(dc, symbol).cy;
  const int top = (height - h) / 2;
  // The symbol sits 4 pixels from the item's left edge, or from its right edge when the item is
  // mirrored.
  const RECT rect = rightToLeft ? RECT{width - 4 - h, top, width - 4, top + h} : RECT{4, top, h + 14, top + h};
  WriteSectionText(dc, symbol, enabled, TsSkinManager::Default(), hot ? 1 : 0, section,
                   DT_SINGLELINE | DT_NOCLIP | (rightToLeft ? DT_RIGHT : DT_LEFT), rect);
}

}  // namespace

// Both flags come from the menu window's extended style; with no menu or no window both are false.
TMenuDirection MenuDirectionOf(const TMenuItem& item) {
  const TMenu* menu = item.GetParentMenu();
  HWND window = menu != nullptr ? menu->WindowHandle() : nullptr;
  const LONG exStyle = window != nullptr ? GetWindowLongW(window, GWL_EXSTYLE) : 0;
  return {(exStyle & WS_EX_RIGHT) != 0, (exStyle & WS_EX_RTLREADING) != 0};
}

bool HasSkinnedMenuEvents(const TMenuItem& item) { return OwnMeasure(item) || OwnDraw(item); }

TsMenuItemType MenuItemTypeOfItem(const TMenuItem& item) { return MenuItemTypeOf(WideCaption(item)); }

TsSkinableMenus::TsSkinableMenus(TsSkinManager& manager) : manager_(manager) {}

// Order matters here. The menus are unhooked while the painter still exists, then the cell is
// emptied so any item still hooked stops calling in, and only then are the fonts, records and
// bitmaps freed.
TsSkinableMenus::~TsSkinableMenus() {
  // The menus it hooked go back to the framework's drawing; items hooked
  // elsewhere find the painter gone.
  try {
    if (active_) ApplyToAllMenus(false);
  } catch (...) {
  }
  *alive_ = nullptr;
  ReleaseMenuFonts();
  // The records name items of the menus this painter drew.
  ClearMenuInfoList();
  ForgetMenuBorders();
}

// ---- Hooking

void TsSkinableMenus::SkinChanged() {
  // -1 makes SkinBorderWidth read the new skin's mask on its next call.
  skinBorderWidth_ = -1;
  ReleaseMenuFonts();
  ClearMenuInfoList();
  ForgetMenuBorders();
  UpdateActive();
}

void TsSkinableMenus::UpdateActive() {
  const bool value = manager_.LoadedSkin().SkinActive && manager_.Active();
  // SkinnedPopups switched while the skin stays on: the popups go to the
  // system or come back to the skin.
  if (value && active_ && appliedPopups_ != manager_.SkinnedPopups()) ApplyToAllMenus(true);
  else SetActive(value);
}

void TsSkinableMenus::SetActive(bool value) {
  if (value != active_) ApplyToAllMenus(value);
}

// appliedPopups_ is stored so UpdateActive can tell when SkinnedPopups changes while the skin
// stays on. The walk goes through every component of the application, recursively through owned
// components.
void TsSkinableMenus::ApplyToAllMenus(bool value) {
  active_ = value;
  appliedPopups_ = manager_.SkinnedPopups();
  if (Application == nullptr) return;
  const std::function<void(TComponent&)> apply = [&](TComponent& component) {
    if (auto* main = dynamic_cast<TMainMenu*>(&component)) {
      HookMainMenu(*main, value);
      // The bar items themselves are handled by HookMainMenu; HookItem hooks what lies below them,
      // and only when popups are skinned.
      for (int i = 0; i < main->Items().Count(); ++i) HookItem(*main->Items().Items(i), value && manager_.SkinnedPopups());
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(&component)) {
      HookMenu(*popup, value && manager_.SkinnedPopups());
    } else if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
      // Items that belong to a main menu are skipped here because the TMainMenu branch already
      // reaches them.
      if (dynamic_cast<TMainMenu*>(item->GetParentMenu()) == nullptr) HookItem(*item, value && manager_.SkinnedPopups());
    }
    for (int i = 0; i < component.ComponentCount(); ++i) apply(*component.Components(i));
  };
  for (int i = 0; i < Application->ComponentCount(); ++i) apply(*Application->Components(i));
}

// menuLine decides only whether the bar items are skinned; popups also depend on SkinnedPopups.
// Frames and main-menu items are visited as owners of further components.
void TsSkinableMenus::PrepareFormMenus(TComponent& form, bool skinned, bool menuLine) {
  const bool popups = skinned && manager_.SkinnedPopups();
  const std::function<void(TComponent&)> visit = [&](TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
      TComponent& component = *owner.Components(i);
      if (auto* main = dynamic_cast<TMainMenu*>(&component)) {
        HookMainMenu(*main, skinned && menuLine);
        for (int j = 0; j < main->Items().Count(); ++j) HookItem(*main->Items().Items(j), popups);
      } else if (auto* popup = dynamic_cast<TPopupMenu*>(&component)) {
        HookMenu(*popup, popups);
      } else if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
        if (dynamic_cast<TMainMenu*>(item->GetParentMenu()) != nullptr)
          visit(*item);
        else
          HookItem(*item, popups);
      } else if (dynamic_cast<TFrame*>(&component) != nullptr) {
        visit(component);
      }
    }
  };
  visit(form);
}

// Hooking fills only empty events, so handlers the application set are kept. Unhooking clears only
// events this painter installed.
void TsSkinableMenus::HookOne(TMenuItem& item, bool on) {
  if (on) {
    if (!item.OnAdvancedDrawItem) item.OnAdvancedDrawItem = TSkinnedDraw{alive_, false};
    if (!item.OnMeasureItem) item.OnMeasureItem = TSkinnedMeasure{alive_, false};
  } else {
    if (OwnDraw(item)) item.OnAdvancedDrawItem = nullptr;
    if (OwnMeasure(item)) item.OnMeasureItem = nullptr;
  }
}

void TsSkinableMenus::HookMenu(TPopupMenu& menu, bool on) {
  menu.SetOwnerDraw(on && manager_.SkinnedPopups());
  // The skin frames and shapes the popup's window as it appears: a slide of
  // the system's would show the window before its frame and shape.
  menu.SetMenuAnimation(on ? menu.MenuAnimation() | maNone : menu.MenuAnimation() & ~unsigned(maNone));
  const std::function<void(TMenuItem&)> walk = [&](TMenuItem& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
      HookOne(*parent.Items(i), on);
      walk(*parent.Items(i));
    }
  };
  walk(menu.Items());
}

// Bar items are skipped because they carry the top-line functors from HookMainMenu; the recursion
// still reaches their sub-items.
void TsSkinableMenus::HookItem(TMenuItem& item, bool on) {
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem& child = *item.Items(i);
    if (!IsTopMainMenuItem(child)) HookOne(child, on);
    HookItem(child, on);
  }
}

// Unlike HookOne, hooking here overwrites the bar items' events. Without skinned popups the
// function returns before touching any event or the owner-draw flag.
void TsSkinableMenus::HookMainMenu(TMainMenu& menu, bool on) {
  const bool loaded = manager_.LoadedSkin().SkinActive;
  for (int i = 0; i < menu.Items().Count(); ++i) {
    TMenuItem& item = *menu.Items().Items(i);
    if (on && loaded) {
      if (!manager_.SkinnedPopups()) return;
      item.OnAdvancedDrawItem = TSkinnedDraw{alive_, true};
      item.OnMeasureItem = TSkinnedMeasure{alive_, true};
    } else if (!on) {
      if (OwnDraw(item)) item.OnAdvancedDrawItem = nullptr;
      if (OwnMeasure(item)) item.OnMeasureItem = nullptr;
    }
  }
  // A menu that is being destroyed keeps its current owner-draw setting.
  if ((menu.ComponentState() & csDestroying) == 0) menu.SetOwnerDraw(on);
}

// Used for a single item added after hooking. Bar items get the top-line functors; other items are
// hooked only while popups are skinned.
void TsSkinableMenus::HookSingleItem(TMenuItem& item, bool on) {
  if (TMenu* menu = item.GetParentMenu()) menu->SetOwnerDraw(on);
  if (!on) {
    HookOne(item, false);
  } else if (IsTopMainMenuItem(item)) {
    item.OnAdvancedDrawItem = TSkinnedDraw{alive_, true};
    item.OnMeasureItem = TSkinnedMeasure{alive_, true};
  } else if (manager_.SkinnedPopups()) {
    HookOne(item, true);
  }
}

// ---- Sizes

int MenuOwnerCharset(const TMenuItem& item) {
  const TMenu* menu = item.GetParentMenu();
  for (TComponent* owner = menu != nullptr ? menu->Owner() : item.Owner(); owner != nullptr; owner = owner->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(owner)) return form->Font().Charset();
  return kScreenCharset;
}

// The cache is a small list keyed by bold and charset. On a miss the font is created, with
// TextHeight set to -1 to mean not measured yet. Because push_back can move the entries, a
// returned reference is valid only until the next miss.
TsSkinableMenus::TMenuFontEntry& TsSkinableMenus::MenuFontEntry(bool bold, int charset) {
  for (TMenuFontEntry& entry : menuFonts_)
    if (entry.Bold == bold && entry.Charset == charset) return entry;
  menuFonts_.push_back({bold, charset, MakeMenuFont(bold, charset), -1});
  return menuFonts_.back();
}

HFONT TsSkinableMenus::MenuFont(bool bold, int charset) { return MenuFontEntry(bold, charset).Font; }

void TsSkinableMenus::ReleaseMenuFonts() {
  // The measuring context lets go of the fonts before they are deleted.
  if (measureDib_) measureDib_->Release();
  // Clearing the remembered font forces MeasureDC to select a font again before it measures
  // anything.
  measureFont_ = nullptr;
  for (const TMenuFontEntry& entry : menuFonts_)
    if (entry.Font != nullptr) DeleteObject(entry.Font);
  menuFonts_.clear();
}

HFONT TsSkinableMenus::MakeMenuFont(bool bold, int charset) const {
  LOGFONTW log{};
  if (Screen != nullptr) {
    TFont& font = Screen->MenuFont();
    // The screen's menu font is the base. Only its weight is replaced, and its charset is replaced
    // unless the screen charset is asked for.
    GetObjectW(font.Handle(), sizeof(log), &log);
  } else {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    log = metrics.lfMenuFont;
  }
  log.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  if (charset != kScreenCharset) log.lfCharSet = static_cast<BYTE>(charset);
  return CreateFontIndirectW(&log);
}

namespace {

// The pictures an item's image index points into: those its parent item
// gives its sub-items, else the menu's.
TCustomImageList* ImageListOf(const TMenuItem& item) {
  if (item.Parent() != nullptr && item.Parent()->SubMenuImages() != nullptr) return item.Parent()->SubMenuImages();
  const TMenu* menu = item.GetParentMenu();
  return menu != nullptr ? menu->Images() : nullptr;
}

}  // namespace

// The item's own bitmap takes priority, then the image list its parent or menu provides, then the
// 16-pixel default.
SIZE TsSkinableMenus::GetMenuGlyphSize(const TMenuItem& item) const {
  if (!item.Bitmap().Empty()) return SIZE{item.Bitmap().Width(), item.Bitmap().Height()};
  if (const TCustomImageList* images = ImageListOf(item)) return SIZE{images->Width(), images->Height()};
  return SIZE{kDefaultMenuGlyphSize, kDefaultMenuGlyphSize};
}

// The extra line has width only when the skin uses extra lines and this popup has one.
int TsSkinableMenus::ExtraLineWidthOf(bool haveExtraLine) const {
  return manager_.MenuSupport().UseExtraLine && haveExtraLine ? manager_.MenuSupport().ExtraLineWidth : 0;
}

int TsSkinableMenus::SkinBorderWidth() {
  // The value is computed once per skin from the "MAINMENU" border mask and kept until
  // SkinChanged.
  if (skinBorderWidth_ < 0) {
    const int mask = manager_.FindMaskIndexByName("MAINMENU", "BORDERSMASK");
    const bool has = manager_.IsValidMaskIndex(mask);
    skinBorderWidth_ =
        SkinMenuBorderWidth(has, has ? manager_.MaskTable()[static_cast<size_t>(mask)].BorderWidth : 0);
  }
  return skinBorderWidth_;
}

bool TsSkinableMenus::IsCaptionItem(const TMenuItem& item) const {
  return MenuItemTypeOfItem(item) == TsMenuItemType::smCaption;
}

// The context argument is unused; the height comes from the cached height of "W" for the item's
// charset and from the glyph size.
int TsSkinableMenus::ItemHeight(HDC, TMenuItem& item) {
  return MenuItemHeight(Metrics(), MenuItemTypeOfItem(item), MenuTextHeight(MenuOwnerCharset(item)),
                        GetMenuGlyphSize(item).cy);
}

TMenuDib& TsSkinableMenus::ItemDib() {
  if (!itemDib_) itemDib_ = std::make_unique<TMenuDib>();
  return *itemDib_;
}

HDC TsSkinableMenus::MeasureDC(bool bold, int charset) {
  if (!measureDib_) measureDib_ = std::make_unique<TMenuDib>();
  // The DIB is 1x1 because this context is only used for measuring text, never for showing it.
  measureDib_->Prepare(1, 1);
  HFONT font = MenuFont(bold, charset);
  // Fonts go into this context only when the one asked for changes.
  if (measureFont_ != font) {
    SelectObject(measureDib_->DC, font);
    measureFont_ = font;
  }
  return measureDib_->DC;
}

int TsSkinableMenus::MenuTextHeight(int charset) {
  // Each charset's height is measured once, on its non-bold font, and then cached in that entry.
  if (MenuFontEntry(false, charset).TextHeight < 0) {
    const int height = TextHeightW(MeasureDC(false, charset));
    // Found again: measuring may have added fonts to the list.
    MenuFontEntry(false, charset).TextHeight = height;
  }
  return MenuFontEntry(false, charset).TextHeight;
}

void TsSkinableMenus::MeasureMenuItem(TMenuItem& item, TCanvas& canvas, int& width, int& height) {
  // An item being destroyed is not measured at all, so its width and height stay as the caller
  // passed them.
  if ((item.ComponentState() & csDestroying) != 0) return;
  MenuMeasured = true;
  TacMenuInfo info;
  // A width of 0 only looks the record up and never creates one; the border bitmap does not exist
  // yet while measuring.
  GetMenuInfo(*this, &item, 0, 0, nullptr, info);
  const TsMenuItemType type = MenuItemTypeOfItem(item);
  bool extraLine = false;
  if (info.FirstItem != nullptr) {
    extraLine = info.HaveExtraLine;
  } else if (item.Parent() != nullptr && item.Parent()->Count() > 0) {
    // This flag guards against re-entry: a measuring that arrives while the query is running skips
    // it and assumes no extra line. On an exception the flag is reset before the error is passed
    // on, so later measurings can query again.
    static bool queryActive = false;
    if (!queryActive) {
      queryActive = true;
      try {
        extraLine = QueryExtraLine(manager_, *item.Parent()->Items(0));
      } catch (...) {
        queryActive = false;
        throw;
      }
      queryActive = false;
    }
  }
  // Measured on the painter's own context with the menu font in it: the
  // same font as the canvas would get, selected once rather than per item.
  HDC dc = MeasureDC(item.Default(), MenuOwnerCharset(item));
  int textWidth = 0;
  {
    const std::wstring text = MeasuredMenuText(WideCaption(item), Utf8ToWide(ShortCutToText(item.ShortCut())));
    // With DT_CALCRECT and DT_SINGLELINE, DrawTextW widens r.right to fit the text, so the width
    // is read from r.
    RECT r{0, 0, 1, 0};
    if (!text.empty())
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE);
    textWidth = text.empty() ? 0 : r.right - r.left;
  }
  (void)type;
  width = MenuItemWidth(Metrics(), GetMenuGlyphSize(item).cx, textWidth, ExtraLineWidthOf(extraLine),
                        InFirstColumn(item));
  height = ItemHeight(canvas.Handle(), item);
}

namespace {

// Every visible sibling is measured, including the item itself. The canvas borrows dc only for the
// loop and lets go of it afterwards, so the context is never freed through the canvas.
std::vector<TMenuColumnItem> ColumnItems(TsSkinableMenus& menus, HDC dc, TMenuItem& item) {
  std::vector<TMenuColumnItem> items;
  TMenuItem* parent = item.Parent();
  if (parent == nullptr) return items;
  TCanvas canvas;
  canvas.SetHandle(dc);
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem& child = *parent->Items(i);
    if (!child.Visible()) continue;
    int width = 0, height = 0;
    menus.MeasureMenuItem(child, canvas, width, height);
    items.push_back({width, menus.ItemHeight(dc, child), child.Break()});
  }
  canvas.SetHandle(nullptr);
  return items;
}

}  // namespace

int TsSkinableMenus::CalcMenuWidth(HDC dc, TMenuItem& item) { return lv::CalcMenuWidth(ColumnItems(*this, dc, item)); }

int TsSkinableMenus::CalcMenuHeight(HDC dc, TMenuItem& item) {
  return lv::CalcMenuHeight(ColumnItems(*this, dc, item));
}

// ---- Popup items

void TsSkinableMenus::PaintFrameStrips(TMenuItem& item, HWND window, const RECT& rect, const Bitmap32& border,
                                       int extraLine, bool firstColumn) {
  TMenuItem* parent = item.Parent();
  // firstVisible and lastVisible decide whether this item also copies the popup's top and bottom
  // strips.
  int firstVisible = -1, lastVisible = -1;
  if (parent != nullptr)
    for (int i = 0; i < parent->Count(); ++i)
      if (parent->Items(i)->Visible()) {
        if (firstVisible < 0) firstVisible = i;
        lastVisible = i;
      }
  const int index = parent != nullptr ? parent->IndexOf(&item) : 0;
  // The window's own context reaches the non-client frame, which lies outside the item's client
  // rectangle.
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  for (const PixelRect& strip :
       MenuFrameStrips(Metrics(), border.Width(), border.Height(), SkinBorderWidth(), extraLine, firstColumn,
                       index == firstVisible, index == lastVisible, rect.top, rect.bottom - rect.top))
    DrawBitmapPart(dc, strip.Left, strip.Top, border, strip);
  ReleaseDC(window, dc);
}

void TsSkinableMenus::RequestRegion(TMenuItem& item) {
  if (Application == nullptr || Application->Handle() == nullptr) return;
  MSG waiting{};
  // A message in that range already waiting in the queue means a request is pending, so at most
  // one is queued at a time.
  if (PeekMessageW(&waiting, Application->Handle(), kShapeMenuFromItem, kShapeMenuWindow, PM_NOREMOVE)) return;
  // The item's command number, looked up when the message arrives.
  PostMessageW(Application->Handle(), kShapeMenuFromItem, 0, static_cast<LPARAM>(item.Command()));
}

// Order of work: find the popup window's size, get or create the border record, paint the frame
// strips (or ask for the region), handle dividers and caption items, then build the item bitmap.
// On that bitmap come the MENUITEM section, the check mark or glyph, the texts and OnDrawItem,
// then the disabled blend, and finally it is drawn at the item's place.
void TsSkinableMenus::DrawMenuItem(TMenuItem& item, TCanvas& canvas, RECT rect, TOwnerDrawState state) {
  if (!manager_.Active()) return;
  HDC dc = canvas.Handle();
  const TMenuDirection direction = MenuDirectionOf(item);
  const bool firstColumn = InFirstColumn(item);
  const int fc = firstColumn ? 1 : 0;
  HWND window = WindowFromDC(dc);
  int popupWidth = 0, popupHeight = 0;
  if (window != nullptr) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    popupWidth = bounds.right - bounds.left;
    popupHeight = bounds.bottom - bounds.top;
  } else {
    // With no window the size is rebuilt from all visible items' measurements plus BorderWidth on
    // each side; the record is keyed by the first item, so this size is used only when the record
    // is first made.
    popupWidth = CalcMenuWidth(dc, item) + 2 * BorderWidth;
    popupHeight = CalcMenuHeight(dc, item) + 2 * BorderWidth;
  }
  TacMenuInfo info;
  GetMenuInfo(*this, &item, popupWidth, popupHeight, window, info);
  const int extraLine = ExtraLineWidthOf(info.HaveExtraLine);
  if (window != nullptr) {
    if (info.Bitmap && !info.Bitmap->Empty())
      PaintFrameStrips(item, window, rect, *info.Bitmap, extraLine * fc, firstColumn);
  } else {
    RequestRegion(item);
  }
  const std::wstring caption = WideCaption(item);
  const TsMenuItemType type = MenuItemTypeOf(caption);
  if (type == TsMenuItemType::smDivider) {
    DrawSeparator(item, dc, rect, info.Bitmap.get(), extraLine);
    return;
  }
  if (type == TsMenuItemType::smCaption) {
    DrawCaptionItem(item, dc, rect, info.Bitmap.get(), extraLine);
    return;
  }
  if (!info.Bitmap || info.Bitmap->Empty()) return;
  const Bitmap32& border = *info.Bitmap;
  // This is the client height inside the border bitmap; for example, a border 200 high gives 194.
  const int clientBottom = border.Height() - 2 * kMenuFrameWidth;
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;

  // The background around the item where the columns leave room.
  TMenuItem* parent = item.Parent();
  const int index = parent != nullptr ? parent->IndexOf(&item) : 0;
  const bool nextBreaks = parent != nullptr && index + 1 < parent->Count() && parent->Items(index + 1)->Break();
  const bool last = parent != nullptr && index == parent->Count() - 1;
  // Below the last item of a column that ends above the client bottom, the remaining strip is
  // filled from the border bitmap so no gap shows.
  if ((nextBreaks || (last && rect.bottom < clientBottom)) && clientBottom > rect.bottom)
    DrawBitmapPart(dc, rect.left, rect.bottom, border,
                   {rect.left + kMenuFrameWidth, rect.bottom + kMenuFrameWidth, rect.right + kMenuFrameWidth,
                    border.Height() - kMenuFrameWidth});
  // An item that starts a column also paints the 4-pixel gap to its left over the full client
  // height; this is the same gap CalcMenuWidth counts.
  if (item.Break())
    DrawBitmapPart(dc, rect.left - 4, rect.top, border,
                   {rect.left - 4 + kMenuFrameWidth, rect.top + kMenuFrameWidth, rect.left + kMenuFrameWidth,
                    rect.top + kMenuFrameWidth + clientBottom});

  // In the first column the item bitmap starts after the extra line, which is painted separately
  // from the border bitmap.
  const int left = rect.left + extraLine * fc;
  Bitmap32 b = NewBitmap32(std::max(0, rw - extraLine * fc), std::max(rh, 0));
  if (b.Empty()) return;
  const bool enabled = item.Enabled();
  const bool hot = enabled && (state & odSelected) != 0;
  const int itemState = hot ? 1 : 0;
  // The border bitmap, offset by the frame, serves as the parent background, so see-through parts
  // of the MENUITEM section show the popup's own background.
  const TParentCacheRef parentCache{&border, kMenuFrameWidth, kMenuFrameWidth, KeyColor, true};
  BlitRect(b, 0, 0, border, {left + kMenuFrameWidth, rect.top + kMenuFrameWidth, left + kMenuFrameWidth + b.Width(),
                             rect.top + kMenuFrameWidth + b.Height()});
  const int itemSection = manager_.FindSectionIndex("MENUITEM");
  if (manager_.IsValidSectionIndex(itemSection))
    PaintSectionItem(itemSection, "MENUITEM", parentCache, -1, -1, &manager_, b, {left, rect.top}, b.Bounds(),
                     itemState);

  // The check mark of an item without a picture.
  const SIZE glyph = GetMenuGlyphSize(item);
  const TMenu* menu = item.GetParentMenu();
  const bool hasBitmap = !item.Bitmap().Empty();
  TCustomImageList* images = ImageListOf(item);
  const bool hasImage = !hasBitmap && images != nullptr && item.ImageIndex() >= 0;
  int checkMask = -1;
  // A check mark is drawn only for checked items without a picture. The radio or check mask is
  // tried first, with BOXCHECKED as the fallback.
  if ((state & odChecked) != 0 && !hasBitmap && !hasImage) {
    checkMask = manager_.FindMaskIndexByName("GLOBALINFO", item.RadioItem() ? "RADIOCHECKED" : "CHECK");
    if (!manager_.IsValidMaskIndex(checkMask)) checkMask = manager_.FindMaskIndexByName("GLOBALINFO", "BOXCHECKED");
  }
  int checkWidth = 0, checkHeight = 0;
  if (manager_.IsValidMaskIndex(checkMask)) {
    const TsMaskData& mask = manager_.MaskTable()[static_cast<size_t>(checkMask)];
    checkWidth = MaskImageWidth(mask);
    checkHeight = MaskImageHeight(mask);
  }
  const TMenuItemLayout layout = LayoutMenuItem(Metrics(), b.Width(), b.Height(), glyph.cx, glyph.cy, checkWidth,
                                                checkHeight, direction.RightToLeft);
  if (manager_.IsValidMaskIndex(checkMask))
    PaintMaskStateFrame(b, layout.Check.Left, layout.Check.Top, itemState, TParentCacheRef{},
                        manager_.MaskTable()[static_cast<size_t>(checkMask)], 1);

  // The picture (a checked one stands on a pressed frame).
  if ((hasBitmap || hasImage) && (state & odChecked) != 0) {
    const int pressed = manager_.FindSectionIndex("SPEEDBUTTON_SMALL");
    if (manager_.IsValidSectionIndex(pressed)) {
      // The pressed frame extends 1 pixel around the glyph, clipped to the item bitmap, and is
      // painted in state 2.
      PixelRect frame{layout.Glyph.Left - 1, layout.Glyph.Top - 1, layout.Glyph.Right + 1, layout.Glyph.Bottom + 1};
      frame = frame.Intersect(b.Bounds());
      if (!frame.IsEmpty())
        PaintSectionItem(pressed, "SPEEDBUTTON_SMALL", TParentCacheRef{&b, 0, 0, KeyColor, true}, -1, -1, &manager_,
                         b, {frame.Left, frame.Top}, frame, 2);
    }
  }

  // A 32-bit bitmap is alpha-blended here, before the surface is made; any other bitmap is copied
  // with BitBlt after it.
  const bool blendBitmap = hasBitmap && item.Bitmap().PixelFormat() == TBitmap::TPixelFormat::pf32bit;
  if (blendBitmap) {
    Bitmap32 picture = FromTBitmap(item.Bitmap());
    picture.PixelFormat = TPixelFormat::pf32bit;
    BlendAlphaBitmap(RectOfSize(layout.Glyph.Left, layout.Glyph.Top, picture.Width(), picture.Height()),
                     picture.Bounds(), b, false, TParentCacheRef{}, picture);
  }

  // The surface copies b's pixels now, so all pixel-level work on b happens above this line and
  // all GDI drawing below it, until Commit writes the pixels back.
  TItemSurface surface(ItemDib(), b);
  HDC bdc = surface.DC();
  if (hasBitmap) {
    if (!blendBitmap)
      BitBlt(bdc, layout.Glyph.Left, layout.Glyph.Top, item.Bitmap().Width(), item.Bitmap().Height(),
             item.Bitmap().Canvas().Handle(), 0, 0, SRCCOPY);
  } else if (hasImage) {
    TCanvas imageCanvas;
    imageCanvas.SetHandle(bdc);
    images->Draw(imageCanvas, layout.Glyph.Left, layout.Glyph.Top, item.ImageIndex(), true);
    imageCanvas.SetHandle(nullptr);
  } else if (menu != nullptr && menu->Name() == "SysMenu") {
    DrawSystemMenuSymbol(item, bdc, b.Width(), b.Height(), direction.RightToLeft, enabled,
                         (state & (odSelected | odHotLight)) != 0, itemSection);
  }

  // Caption and shortcut, wide text all the way.
  {
    TSelectFont font(bdc, MenuFont((state & odDefault) != 0, MenuOwnerCharset(item)), false);
    const TMenuCaptionText text = MenuCaptionText(caption);
    UINT flags = DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
    flags |= text.RightAligned ? DT_RIGHT : AlignmentFlag(Alignment);
    // A mirrored menu aligns every caption to the right, overriding the Alignment setting.
    if (direction.RightToLeft) flags |= DT_RIGHT;
    if ((state & odNoAccel) != 0) flags |= DT_HIDEPREFIX;
    if (direction.RtlReading) flags |= DT_RTLREADING;
    WriteSectionText(bdc, text.Text, enabled, &manager_, itemState, itemSection, flags, ToRect(layout.Caption));
    const std::wstring shortCut = Utf8ToWide(ShortCutToText(item.ShortCut()));
    if (!shortCut.empty()) {
      // The shortcut is measured with the font already selected, so its rectangle matches the font
      // it is drawn in.
      const int shortCutWidth = DCTextExtent(bdc, shortCut).cx;
      WriteSectionText(bdc, shortCut, enabled, &manager_, itemState, itemSection, DT_SINGLELINE | DT_VCENTER,
                       ToRect(MenuShortCutRect(b.Width(), b.Height(), shortCutWidth, direction.RightToLeft)));
    }
  }
  if (OnDrawItem) {
    TCanvas itemCanvas;
    itemCanvas.SetHandle(bdc);
    // The painter's OnDrawItem draws on the finished item bitmap in item coordinates, before the
    // disabled blend.
    OnDrawItem(&item, itemCanvas, RECT{0, 0, b.Width(), b.Height()}, state, TsMenuItemType::smNormal);
    itemCanvas.SetHandle(nullptr);
  }
  // The write-back must come before the disabled blend and DrawToDC, because both of them read b
  // directly.
  surface.Commit();

  // A disabled item shows at 40 % over the menu's background.
  if (!enabled) {
    // bx and by locate the item inside the border bitmap, so the blend mixes b with the background
    // exactly under it.
    const int bx = rect.left + extraLine * fc + BorderWidth, by = rect.top + BorderWidth;
    BlendRectExceptKey(b, 0, 0, KeyPixel, 0.4, {bx, by, bx + b.Width(), by + b.Height()}, border);
  }
  DrawToDC(dc, left, rect.top, b);
  // The first item also copies the extra-line strip from the border bitmap, covering the whole
  // height of the popup's client area.
  if (parent != nullptr && index == 0 && extraLine > 0)
    DrawBitmapPart(dc, 0, 0, border,
                   {kMenuFrameWidth, kMenuFrameWidth, kMenuFrameWidth + extraLine, border.Height()});
  // The item's own OnDrawItem runs last, on the menu's canvas and rectangle, on top of the skin's
  // drawing.
  if (item.OnDrawItem) item.OnDrawItem(&item, canvas, rect, (state & odSelected) != 0);
}

void TsSkinableMenus::DrawSeparator(TMenuItem&, HDC dc, const RECT& rect, const Bitmap32* border, int extraLine) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  // Without a DIVIDERV mask the separator is a single line in the skin's border colour on the
  // item's top row; the key colour falls back to clBtnShadow.
  const PixelRect line = MenuSeparatorRect(Metrics(), w, h, extraLine, IconLineWidth);
  const PixelRect source{rect.left + kMenuFrameWidth, rect.top + kMenuFrameWidth, rect.right + kMenuFrameWidth,
                         rect.bottom + kMenuFrameWidth};
  const int section = manager_.FindSectionIndex("DIVIDERV");
  const int mask = manager_.IsValidSectionIndex(section) ? manager_.FindMaskIndex(section, "DIVIDERV", "BORDERSMASK")
                                                         : -1;
  Bitmap32 t = NewBitmap32(w, h);
  // The separator's background comes from the popup's border bitmap at the item's place, shifted
  // by the frame width.
  if (border != nullptr) BlitRect(t, 0, 0, *border, source);
  if (manager_.IsValidMaskIndex(mask)) {
    if (!line.IsEmpty())
      PaintMaskNineSlice(t, line, false, 0, manager_.MaskTable()[static_cast<size_t>(mask)], TParentCacheRef{});
  } else {
    TColor color = manager_.LoadedSkin().BorderColor;
    if (color == KeyColor) color = clBtnShadow;
    const std::uint32_t pixel = ColorToPixel(SkinColorToRGB(color));
    for (int x = std::max(line.Left, 0); x < std::min(line.Right, w); ++x) t.SetPixel(x, 0, pixel);
  }
  DrawToDC(dc, rect.left, rect.top, t);
}

void TsSkinableMenus::DrawCaptionItem(TMenuItem& item, HDC dc, const RECT& rect, const Bitmap32* border,
                                      int extraLine) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  Bitmap32 t = NewBitmap32(w, h);
  if (border != nullptr)
    BlitRect(t, 0, 0, *border,
             {rect.left + kMenuFrameWidth, rect.top + kMenuFrameWidth, rect.right + kMenuFrameWidth,
              rect.bottom + kMenuFrameWidth});
  // The TOOLBAR section is inset by 1 pixel and starts after the extra line.
  const PixelRect inner{extraLine + 1, 1, w - 1, h - 1};
  const int toolbar = manager_.FindSectionIndex("TOOLBAR");
  if (manager_.IsValidSectionIndex(toolbar) && !inner.IsEmpty())
    PaintSectionItem(toolbar, "TOOLBAR",
                     border != nullptr ? TParentCacheRef{border, kMenuFrameWidth, kMenuFrameWidth, KeyColor, true}
                                       : TParentCacheRef{},
                     -1, -1, &manager_, t, {rect.left + inner.Left, rect.top + inner.Top}, inner, 0);
  TItemSurface surface(ItemDib(), t);
  {
    LOGFONTW log{};
    // The caption font is copied into a new font so that TSelectFont can delete the new one
    // without touching CaptionFont's handle.
    GetObjectW(CaptionFont.Handle(), sizeof(log), &log);
    TSelectFont font(surface.DC(), CreateFontIndirectW(&log));
    // The heading keeps its wide text: a Chinese title shows as it is.
    const std::wstring title = CaptionItemTitle(WideCaption(item));
    WriteSectionText(surface.DC(), title, true, TsSkinManager::Default(), 0, toolbar,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX, RECT{extraLine, 0, w, h});
  }
  surface.Commit();
  DrawToDC(dc, rect.left, rect.top, t);
}

// ---- Top-level items of a main menu

void TsSkinableMenus::MeasureMainMenuItem(TMenuItem& item, TCanvas& canvas, int& width, int& height) {
  HDC dc = canvas.Handle();
  TSelectFont font(dc, MenuFont(false, MenuOwnerCharset(item)), false);
  // For example, an SM_CYMENU of 20 gives a height of 19.
  height = MainMenuItemHeight(GetSystemMetrics(SM_CYMENU));
  const std::wstring text = WithoutAmpersands(WideCaption(item));
  const TMenu* menu = item.GetParentMenu();
  int glyph = 0;
  // Here the image list takes priority over the item's bitmap, the reverse of GetMenuGlyphSize.
  if (menu != nullptr && menu->Images() != nullptr && item.ImageIndex() > -1) glyph = menu->Images()->Width();
  else if (!item.Bitmap().Empty()) glyph = item.Bitmap().Width();
  width = MainMenuItemWidth(text.empty() ? 0 : DCTextExtent(dc, text).cx, glyph);
}

void TsSkinableMenus::DrawMainMenuItem(TMenuItem& item, TCanvas& canvas, RECT rect, TOwnerDrawState state) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || !manager_.LoadedSkin().SkinActive) return;
  const int lineSection = manager_.FindSectionIndex("MENULINE");
  // The item lies over its form's menu line: the line's background copy
  // under the item, whether the canvas is the frame cache's (the frame
  // painter draws the line) or the window's (the system redraws the item).
  Bitmap32 background = NewBitmap32(w, h);
  // odReserved1 marks drawing into the frame cache; the menu line's origin differs between cache
  // and window.
  const bool inCache = (state & odReserved1) != 0;
  TsSkinProvider* provider = MenuLineProviderOf(item);
  const Bitmap32* line = provider != nullptr ? provider->MenuLineBackground.get() : nullptr;
  bool overLine = false;
  if (line != nullptr && !line->Empty()) {
    const POINT origin = MenuLineOrigin(*provider, inCache);
    const PixelRect under = RectOfSize(rect.left - origin.x, rect.top - origin.y, w, h);
    // The line's background is used only when it covers the whole item; otherwise the MENULINE
    // section, or failing that the global colour, is painted instead.
    if (under.Intersect(line->Bounds()) == under) {
      BlitRect(background, 0, 0, *line, under);
      overLine = true;
    }
  }
  if (!overLine && manager_.IsValidSectionIndex(lineSection))
    PaintSectionBackground(lineSection, "MENULINE", TParentCacheRef{}, KeyColor, -1, -1, &manager_, background,
                           {0, 0}, background.Bounds(), 0);
  else if (!overLine)
    background.Fill(ColorToPixel(SkinColorToRGB(manager_.GetGlobalColor())));
  // Hot while its drop-down is open (selected) and while the mouse is over
  // it (the system's hot tracking of the menu bar).
  const bool hot = item.Enabled() && (state & (odSelected | odHotLight)) != 0;
  if (provider != nullptr && hot) {
    // Remembered in the cache's coordinates, to be drawn normal again.
    RECT cacheRect = rect;
    if (!inCache) {
      // A window rectangle is moved by the difference between the two origins so the remembered
      // rectangle is always in cache coordinates.
      const POINT cache = MenuLineOrigin(*provider, true), window = MenuLineOrigin(*provider, false);
      OffsetRect(&cacheRect, cache.x - window.x, cache.y - window.y);
    }
    RememberHotMenuLineItem(*provider, item, cacheRect);
  }
  // b is a copy; background stays unchanged as the parent for the MENUITEM section and for the
  // disabled blend.
  Bitmap32 b = background;
  const bool enabled = item.Enabled();
  const int itemState = hot ? 1 : 0;
  const int itemSection = manager_.FindSectionIndex("MENUITEM");
  if (manager_.IsValidSectionIndex(itemSection))
    PaintSectionItem(itemSection, "MENUITEM", TParentCacheRef{&background, 0, 0, KeyColor, true}, -1, -1, &manager_,
                     b, {0, 0}, b.Bounds(), itemState);
  TItemSurface surface(ItemDib(), b);
  int glyph = 0;
  const TMenu* menu = item.GetParentMenu();
  // A right-to-left menu has the picture right of the caption.
  const bool rightToLeft = menu != nullptr && menu->BiDiMode() == TBiDiMode::bdRightToLeft;
  // The picture sits 3 pixels from the left edge, or from the right edge in a right-to-left menu.
  const auto glyphLeft = [&](int glyphWidth) { return rightToLeft ? w - 3 - glyphWidth : 3; };
  if (!item.Bitmap().Empty()) {
    TBitmap& bitmap = item.Bitmap();
    // A disabled item's bitmap is placed 1 pixel from the top instead of centred.
    const int top = enabled ? (h - bitmap.Height()) / 2 : 1;
    BitBlt(surface.DC(), glyphLeft(bitmap.Width()), top, bitmap.Width(), bitmap.Height(), bitmap.Canvas().Handle(),
           0, 0, SRCCOPY);
    // glyph is the picture's width plus a 3-pixel gap, by which the caption rectangle is shifted.
    glyph = bitmap.Width() + 3;
  } else if (menu != nullptr && menu->Images() != nullptr && item.ImageIndex() >= 0) {
    TCanvas imageCanvas;
    imageCanvas.SetHandle(surface.DC());
    menu->Images()->Draw(imageCanvas, glyphLeft(menu->Images()->Width()), (h - menu->Images()->Height()) / 2,
                         item.ImageIndex(), true);
    imageCanvas.SetHandle(nullptr);
    glyph = menu->Images()->Width() + 3;
  }
  // Over an extended border the frame reaches the screen with its alpha:
  // the caption is drawn into the pixels with it, as the title is.
  const bool extendedBorder = provider != nullptr && provider->ExtBorder != nullptr;
  UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | AlignmentFlag(Alignment);
  if ((state & odNoAccel) != 0) flags |= DT_HIDEPREFIX;
  if (MenuDirectionOf(item).RtlReading) flags |= DT_RTLREADING;
  const int textSection = manager_.IsValidSectionIndex(lineSection) ? lineSection : itemSection;
  const RECT textRect{rightToLeft ? 2 - glyph : 2 + glyph, 0, w - 2 * Margin + 2, h};
  HFONT textFont = MenuFont((state & odDefault) != 0, MenuOwnerCharset(item));
  // Without an extended border the caption goes through GDI on the surface. With one, it is drawn
  // into b's pixels after Commit so that its alpha is kept.
  if (!extendedBorder) {
    TSelectFont font(surface.DC(), textFont, false);
    WriteSectionText(surface.DC(), WideCaption(item), enabled, &manager_, itemState, textSection, flags, textRect);
  }
  surface.Commit();
  if (extendedBorder)
    DrawTextWithSectionEffects(b, WideCaption(item), true, &manager_, itemState == 1, textSection, flags,
                               {textRect.left, textRect.top, textRect.right, textRect.bottom}, textFont,
                               clMenuText);
  if (OnDrawItem) {
    // A second surface over the same DIB copies b again, so OnDrawItem sees the caption drawn into
    // the pixels.
    TItemSurface drawn(ItemDib(), b);
    TCanvas itemCanvas;
    itemCanvas.SetHandle(drawn.DC());
    OnDrawItem(&item, itemCanvas, RECT{0, 0, w, h}, state, TsMenuItemType::smTopLine);
    itemCanvas.SetHandle(nullptr);
    drawn.Commit();
  }
  // A disabled item is blended with the untouched background.
  if (!enabled) BlendBitmapAt(b, background, 102, 0, 0, background.Bounds());
  DrawToDC(canvas.Handle(), rect.left, rect.top, b);
}

// ---- Registration

TsSkinableMenus* DefaultMenuPainter() {
  // The painter is reached through the default manager, and only when it is a TsSkinableMenus.
  TsSkinManager* manager = TsSkinManager::Default();
  return manager != nullptr ? dynamic_cast<TsSkinableMenus*>(manager->MenuPainter()) : nullptr;
}

void RegisterSkinnedMenus() {
  SkinMenuPainterMaker() = [](TsSkinManager& manager) -> std::unique_ptr<ISkinMenuPainter> {
    return std::make_unique<TsSkinableMenus>(manager);
  };
  // A manager made before this (the program's) gets its painter now.
  if (TsSkinManager* manager = TsSkinManager::Default()) manager->MenuPainter();
  // The application window's region requests go to whichever painter is current when the message
  // is handled.
  SkinWindowServices().ShapeMenuWindow = [](UINT message, LPARAM lParam) {
    if (TsSkinableMenus* menus = DefaultMenuPainter()) ShapeMenuWindow(*menus, message, lParam);
  };
  TFormMenuServices& forms = FormMenuServices();
  forms.PrepareMenus = [](TComponent& form, bool skinned, bool menuLine) {
    if (TsSkinableMenus* menus = DefaultMenuPainter()) menus->PrepareFormMenus(form, skinned, menuLine);
  };
  forms.PrepareMainMenu = [](TMainMenu& menu, bool active) {
    if (TsSkinableMenus* menus = DefaultMenuPainter()) menus->HookMainMenu(menu, active);
  };
  forms.HookSingleItem = [](TMenuItem& item, bool on) {
    if (TsSkinableMenus* menus = DefaultMenuPainter()) menus->HookSingleItem(item, on);
  };
  forms.ClearMenuInfoList = [] { ClearMenuInfoList(); };
  // This resets the flag that the popup-window handler reads before it paints the frame from the
  // border bitmap.
  forms.ClearMenuMeasured = [] { MenuMeasured = false; };
  // Popup menus made after the skin was applied (a control's context menu
  // about to show, a frame's menus, a tool bar's) reach the painter here.
  SkinMenuHook() = [](TsSkinManager& manager, TMenu& menu, bool attach) {
    auto* menus = dynamic_cast<TsSkinableMenus*>(manager.MenuPainter());
    if (auto* popup = dynamic_cast<TPopupMenu*>(&menu); popup != nullptr && menus != nullptr)
      menus->HookMenu(*popup, attach);
  };
  HandlerServices().HookPopupMenu = [](TsSkinManager& manager, TControl& control) {
    auto* menus = dynamic_cast<TsSkinableMenus*>(manager.MenuPainter());
    if (menus == nullptr) return;
    // A control's popup menu is hooked or unhooked to match whether the painter is active at that
    // moment.
    if (TPopupMenu* popup = control.PopupMenu()) menus->HookMenu(*popup, menus->Active());
  };
}

}  // namespace lv
