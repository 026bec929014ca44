/*
 * Builds the border bitmap and window region of each skinned popup menu and keeps a record of them
 * per popup. PrepareMenuBorder asks the application about the extra line and sets IconLineWidth.
 * It then reuses the one kept border or paints a new one through PaintMenuBorder, which also fills
 * menus.RegionCutOuts. It adds the record to MenuInfoArray's list and sets the window's region.
 * GetMenuInfo finds a record by a popup's first item or by its window, and ShapeMenuWindow applies
 * the recorded region when a shape message arrives.
 */
#include "MenuBorders.h"

#include <algorithm>
#include <string_view>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "Menus.h"
#include "SkinAppHook.h"
#include "SkinCommands.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "ControlTree.h"
#include "SkinableMenus.h"
#include "TextWin32.h"

namespace lv {

// PrepareMenuBorder sets this width before it paints, so PaintMenuBorder reads the value of the
// same call.
int IconLineWidth = 0;
bool MenuMeasured = false;

namespace {

// The answer of the last extra-line query.
std::string gExtraLineSection;
std::string gExtraLineCaption;
// Shared so the application's handler can hand over its own picture; it is released once painted,
// or when the line is hidden.
std::shared_ptr<Bitmap32> gExtraLineGlyph;

// Popup menus' windows have the system class "#32768"; a longer name, cut to fit the buffer,
// cannot match it.
bool IsPopupMenuWindow(HWND window) {
  wchar_t name[16] = {};
  return GetClassNameW(window, name, 16) > 0 && std::wstring_view(name) == L"#32768";
}

// The key that all items of one popup share: the parent's first item, or the item itself when it
// has no parent or the parent is empty.
TMenuItem* FirstItemOf(TMenuItem& item) {
  TMenuItem* parent = item.Parent();
  if (parent == nullptr || parent->Count() == 0) return &item;
  return parent->Items(0);
}

// A GDI surface over a 32-bit bitmap: GDI drawing (text) goes into its copy
// of the pixels and comes back with TakeBack.
class TDibSurface {
public:
  // The DIB is at least 1 by 1, so an empty bitmap still gets a surface; only a non-empty bitmap's
  // pixels are copied into it.
  explicit TDibSurface(const Bitmap32& bitmap) : width_(bitmap.Width()), height_(bitmap.Height()) {
    dc_ = CreateCompatibleDC(nullptr);
    dib_ = CreateTopDownDib(std::max(width_, 1), std::max(height_, 1), &bits_);
    old_ = SelectObject(dc_, dib_);
    if (bits_ != nullptr && !bitmap.Empty())
      std::copy(bitmap.Data(), bitmap.Data() + bitmap.PixelCount(), static_cast<std::uint32_t*>(bits_));
  }
  ~TDibSurface() {
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    DeleteDC(dc_);
  }
  TDibSurface(const TDibSurface&) = delete;
  TDibSurface& operator=(const TDibSurface&) = delete;
  HDC DC() const { return dc_; }
  void TakeBack(Bitmap32& bitmap) const {
    // GdiFlush lets batched GDI drawing reach the DIB's bits before they are read.
    GdiFlush();
    if (bits_ == nullptr || bitmap.Empty()) return;
    const auto* pixels = static_cast<const std::uint32_t*>(bits_);
    std::copy(pixels, pixels + bitmap.PixelCount(), bitmap.Data());
  }

private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// The extra line of a popup: its section, glyph and upward caption.
void PaintExtraLine(TsSkinableMenus& menus, Bitmap32& border, int height) {
  TsSkinManager& manager = menus.Manager();
  const TacMenuSupport& support = manager.MenuSupport();
  const int sbw = menus.SkinBorderWidth();
  // The line fills the popup's height inside the skin border: height 300 with border width 3 gives
  // 294. A line with no width or no height is not drawn.
  Bitmap32 line = NewBitmap32(support.ExtraLineWidth, std::max(height - 2 * sbw, 0));
  if (line.Empty()) return;
  const int section = manager.FindSectionIndex(gExtraLineSection);
  if (manager.IsValidSectionIndex(section))
    PaintSectionItem(section, gExtraLineSection, TParentCacheRef{&border, sbw, sbw, KeyColor, true}, -1, -1,
                     &manager, line, {0, 0}, line.Bounds(), 0);
  int bottomOffset = ExtraLineCaptionOffset(false, 0);
  if (gExtraLineGlyph && !gExtraLineGlyph->Empty()) {
    const Bitmap32& glyph = *gExtraLineGlyph;
    // The glyph is centred across the line and ends 12 pixels above its bottom; with a glyph, the
    // caption's offset from the bottom is worked out from the glyph's height.
    BlitRect(line, (line.Width() - glyph.Width()) / 2, line.Height() - 12 - glyph.Height(), glyph, glyph.Bounds());
    bottomOffset = ExtraLineCaptionOffset(true, glyph.Height());
  }
  if (!gExtraLineCaption.empty()) {
    TDibSurface surface(line);
    const TacMenuFont& f = support.ExtraLineFont;
    LOGFONTW log{};
    log.lfHeight = std::abs(f.Height) * 72 / 96;  // the point size as a cell height
    if (log.lfHeight == 0) log.lfHeight = 8;
    // An escapement of -2700 tenths of a degree turns the text so that it reads upward from the
    // line's bottom.
    log.lfEscapement = log.lfOrientation = -2700;
    log.lfWeight = FW_NORMAL;  // bold is never used
    log.lfItalic = f.Italic, log.lfUnderline = f.Underline, log.lfStrikeOut = f.StrikeOut;
    log.lfCharSet = static_cast<BYTE>(f.Charset);
    const std::wstring face = Utf8ToWide(f.Name);
    face.copy(log.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&log);
    HGDIOBJ old = SelectObject(surface.DC(), font);
    const std::wstring caption = Utf8ToWide(gExtraLineCaption);
    const int textHeight = DCTextExtent(surface.DC(), caption).cy;
    SetBkMode(surface.DC(), TRANSPARENT);
    TColor color = f.Color;
    // A valid section's first font colour wins over the font's own colour.
    if (manager.IsValidSectionIndex(section)) color = manager.SectionTable()[static_cast<size_t>(section)].FontColor[0];
    SetTextColor(surface.DC(), ColorToRGB(color));
    RECT all{0, 0, line.Width(), line.Height()};
    // The rotated text's height lies across the line, so the text is centred by it: width 22 and
    // text height 14 give x 4. The text starts bottomOffset above the bottom and is clipped to the
    // line.
    ExtTextOutW(surface.DC(), (line.Width() - textHeight) / 2, line.Height() - bottomOffset, ETO_CLIPPED, &all,
                caption.c_str(), static_cast<UINT>(caption.size()), nullptr);
    SelectObject(surface.DC(), old);
    DeleteObject(font);
    surface.TakeBack(line);
  }
  BlitRect(border, sbw, sbw, line, line.Bounds());
}

// The border bitmap last made and what it was made from: a popup opened
// again at the same size takes it instead of painting the skin anew. The
// extra line is never kept (the application's handler may change it).
struct TBorderKey {
  const TsSkinManager* Manager = nullptr;
  int Width = 0, Height = 0, IconLine = 0;
  std::string IcoLineSkin;
  bool RightToLeft = false;
  bool operator==(const TBorderKey&) const = default;
};

struct TKeptBorder {
  TBorderKey Key;
  std::shared_ptr<Bitmap32> Bitmap;
  std::vector<PixelRect> CutOuts;
};

TKeptBorder& KeptBorder() {
  static TKeptBorder kept;
  return kept;
}

}  // namespace

// Empties the kept border, so the next popup paints from the skin again.
void ForgetMenuBorders() { KeptBorder() = TKeptBorder{}; }

std::vector<TacMenuInfo>& MenuInfoArray() {
  static std::vector<TacMenuInfo> list;
  return list;
}

void ClearMenuInfoList() { MenuInfoArray().clear(); }

bool QueryExtraLine(TsSkinManager& manager, TMenuItem& first) {
  // A popup headed by an item named "SkinSelectItem" gets no extra line, and the handler is not
  // asked.
  if (first.Name() == "SkinSelectItem") return false;
  gExtraLineSection = "EXTRALINE";
  gExtraLineGlyph.reset();
  // These are the defaults the handler may change: the EXTRALINE section, no glyph, and a caption
  // that names the event to use.
  gExtraLineCaption = "Use OnGetExtraLineData event";
  bool visible = true;
  if (manager.OnGetMenuExtraLineData)
    manager.OnGetMenuExtraLineData(first, gExtraLineSection, gExtraLineCaption, gExtraLineGlyph, visible);
  // The '&' signs are removed, so "&File" is written "File".
  gExtraLineCaption.erase(std::remove(gExtraLineCaption.begin(), gExtraLineCaption.end(), '&'),
                          gExtraLineCaption.end());
  if (!visible) gExtraLineGlyph.reset();
  return visible;
}

void GetMenuInfo(TsSkinableMenus& menus, TMenuItem* item, int width, int height, HWND window, TacMenuInfo& info) {
  // Cleared first, so a miss leaves no item or bitmap from an earlier record.
  info.FirstItem = nullptr;
  info.Bitmap.reset();
  auto& list = MenuInfoArray();
  if (item != nullptr) {
    TMenuItem* first = FirstItemOf(*item);
    // The first pass looks the popup up. On a miss with a width, the border is prepared, which
    // adds a record, and the second pass finds that record. With width 0, a miss leaves info
    // cleared and nothing is painted.
    for (int pass = 0; pass < 2; ++pass) {
      for (const TacMenuInfo& record : list)
        if (record.FirstItem == first) {
          info = record;
          return;
        }
      if (width == 0 || pass == 1) return;
      PrepareMenuBorder(menus, *first, width, height, window);
    }
  } else if (window != nullptr) {
    for (const TacMenuInfo& record : list)
      if (record.Wnd == window) {
        info = record;
        return;
      }
  }
}

namespace {

// The border bitmap of a popup: the menu's section, the glyph column's strip,
// the border mask and the extra line; the region's cut-outs go to menus.
void PaintMenuBorder(TsSkinableMenus& menus, TacMenuInfo& record, int width, int height, bool rightToLeft) {
  TsSkinManager& manager = menus.Manager();
  record.Bitmap = std::make_shared<Bitmap32>(NewBitmap32(std::max(width, 0), std::max(height, 0)));
  Bitmap32& border = *record.Bitmap;
  const int mainMenu = manager.FindSectionIndex("MAINMENU");
  int maskIndex = -1;
  // Without a MAINMENU section, or with an empty border, nothing is painted and no cut-outs are
  // collected.
  if (manager.IsValidSectionIndex(mainMenu) && !border.Empty()) {
    PaintSectionBackground(mainMenu, "MAINMENU", TParentCacheRef{}, KeyColor, -1, -1, &manager, border, {0, 0},
                           border.Bounds(), 0);
    const int sbw = menus.SkinBorderWidth();
    // The strip starts past the extra line's width, inside the skin border.
    const int extra = menus.ExtraLineWidthOf(record.HaveExtraLine);
    const std::string& icoLine = manager.MenuSupport().IcoLineSkin;
    const int icoSection = icoLine.empty() ? -1 : manager.FindSectionIndex(icoLine);
    // A menu laid out right to left has its glyphs on the right: no strip.
    if (!rightToLeft && manager.IsValidSectionIndex(icoSection)) {
      Bitmap32 strip = NewBitmap32(IconLineWidth, std::max(height - 2 * sbw, 0));
      if (!strip.Empty()) {
        PaintSectionItem(icoSection, icoLine, TParentCacheRef{&border, extra + sbw, sbw, KeyColor, true}, -1, -1,
                         &manager, strip, {0, 0}, strip.Bounds(), 0);
        BlitRect(border, extra + sbw, sbw, strip, strip.Bounds());
      }
    }
    maskIndex = manager.FindMaskIndex(mainMenu, "MAINMENU", "BORDERSMASK");
    if (manager.IsValidMaskIndex(maskIndex))
      PaintMaskNineSlice(border, border.Bounds(), false, 0, manager.MaskTable()[static_cast<size_t>(maskIndex)],
                         TParentCacheRef{});
    if (manager.MenuSupport().UseExtraLine && record.HaveExtraLine) PaintExtraLine(menus, border, height);
  }
  gExtraLineGlyph.reset();
  menus.RegionCutOuts.clear();
  // The mask's corners are collected twice: once at offset 0, and once at the height less the
  // mask's bottom margin, which is 196 for height 200 and margin 4.
  if (manager.IsValidMaskIndex(maskIndex)) {
    const TsMaskData& mask = manager.MaskTable()[static_cast<size_t>(maskIndex)];
    CollectMaskCornerRects(menus.RegionCutOuts, border.Width(), mask, false, 0);
    CollectMaskCornerRects(menus.RegionCutOuts, border.Width(), mask, true,
                           border.Height() - manager.MaskMarginBottom(maskIndex));
  }
}

}  // namespace

void PrepareMenuBorder(TsSkinableMenus& menus, TMenuItem& item, int width, int height, HWND window) {
  TsSkinManager& manager = menus.Manager();
  TacMenuInfo record;
  record.FirstItem = &item;
  record.Wnd = window;
  record.HaveExtraLine = QueryExtraLine(manager, item);
  // The strip's width: Margin 2, a 16-pixel glyph and Spacing 4 give 22.
  IconLineWidth = menus.Margin + menus.GetMenuGlyphSize(item).cx + menus.Spacing;
  const bool extraLine = manager.MenuSupport().UseExtraLine && record.HaveExtraLine;
  const bool rightToLeft = MenuDirectionOf(item).RightToLeft;
  const TBorderKey key{&manager, width, height, IconLineWidth, manager.MenuSupport().IcoLineSkin, rightToLeft};
  TKeptBorder& kept = KeptBorder();
  // A hit shares the kept bitmap and copies its cut-outs back into menus, from which the region is
  // built.
  if (!extraLine && kept.Bitmap && kept.Key == key) {
    record.Bitmap = kept.Bitmap;
    menus.RegionCutOuts = kept.CutOuts;
    gExtraLineGlyph.reset();
  } else {
    PaintMenuBorder(menus, record, width, height, rightToLeft);
    if (!extraLine) kept = TKeptBorder{key, record.Bitmap, menus.RegionCutOuts};
  }
  // Both paths leave record.Bitmap set, though the bitmap may be empty.
  const Bitmap32& border = *record.Bitmap;
  if (window != nullptr) SetMenuWindowRegion(menus, window, border);
  MenuInfoArray().push_back(std::move(record));
}

void SetMenuWindowRegion(TsSkinableMenus& menus, HWND window, const Bitmap32& bitmap) {
  // With BorderDrawing set, a call that arrives while a region is being set returns at once.
  if (menus.BorderDrawing || window == nullptr || bitmap.Empty()) return;
  if (SendSkinCommandToWnd(window, SkinCmdSetUpdating) != 0) return;
  SendSkinCommandToWnd(window, static_cast<TSkinCommand>(14));
  menus.BorderDrawing = true;
  HRGN region = CreateRectRgn(0, 0, bitmap.Width(), bitmap.Height());
  auto cut = [region](const PixelRect& r) {
    HRGN part = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    CombineRgn(region, region, part, RGN_DIFF);
    DeleteObject(part);
  };
  // With no cut-outs, the top-left pixel is still removed from the rectangle.
  if (menus.RegionCutOuts.empty()) cut({0, 0, 1, 1});
  for (const PixelRect& r : menus.RegionCutOuts) cut(r);
  // On success the system owns the region, so it is deleted here only on failure.
  if (SetWindowRgn(window, region, TRUE) == 0) DeleteObject(region);
  menus.BorderDrawing = false;
}

void ShapeMenuWindow(TsSkinableMenus& menus, UINT message, LPARAM lParam) {
  if (!menus.Manager().SkinnedPopups()) return;
  TacMenuInfo info;
  HWND window = nullptr;
  if (message == kShapeMenuFromItem) {
    // A command number: the item may have gone since the message was posted.
    TMenuItem* item = TMenuItem::FindByCommand(static_cast<UINT>(lParam));
    if (item == nullptr || item->Parent() == nullptr || item->Parent()->Count() == 0) return;
    TMenuItem* first = item->Parent()->Items(0);
    TMenu* menu = first->GetParentMenu();
    // Items placed directly on the menu use the menu's handle, and deeper items use their parent's
    // handle; the rectangle asked for is the first item's.
    HMENU handle = item->Parent()->Parent() == nullptr && menu != nullptr ? menu->Handle() : item->Parent()->Handle();
    RECT rect{};
    if (!GetMenuItemRect(nullptr, handle, 0, &rect) && !GetMenuItemRect(PopupListWindow(), handle, 0, &rect)) return;
    // The window under the first item's centre is taken to be the popup.
    window = WindowFromPoint(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    // Only a popup menu's window takes the shape: another window may lie over
    // the menu, and for a menu no longer shown the popup list's window
    // answers a place at the screen's corner.
    if (window == nullptr || !IsPopupMenuWindow(window)) return;
    // With width 0, only an existing record is used and nothing is painted.
    GetMenuInfo(menus, item, 0, 0, window, info);
  } else if (message == kShapeMenuWindow) {
    window = reinterpret_cast<HWND>(lParam);
    GetMenuInfo(menus, nullptr, 0, 0, window, info);
  }
  if (window != nullptr && info.Bitmap) SetMenuWindowRegion(menus, window, *info.Bitmap);
}

}  // namespace lv
