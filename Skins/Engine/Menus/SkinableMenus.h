// The menu painter of a skin manager: the program's popup menus and the
// top-level items of its main menus are switched to owner drawing and every
// item gets this object's measuring and drawing events, which paint it from
// the skin ("MENUITEM", "GLOBALINFO"'s check masks, "DIVIDERV", "TOOLBAR" for
// headings, "MENULINE" for the menu bar) over the popup's border bitmap
// (MenuBorders.h).
//
// Each item is painted off-screen into a bitmap of its size and copied to the
// menu at once. Captions stay wide text from the item to the screen. An item
// that had its own drawing or measuring event before its menu was hooked
// keeps it; unhooking clears only this object's own events.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "Classes.h"
#include "Graphics.h"
#include "MenuGeometry.h"
#include "Menus.h"
#include "SkinMenuPainter.h"
#include "StdCtrls.h"

namespace lv {

class TsSkinManager;
class TMainMenu;

using TsMenuManagerDrawItemEvent =
    std::function<void(TObject* sender, TCanvas& canvas, RECT rect, TOwnerDrawState state, TsMenuItemType type)>;

struct TMenuDib;

class TsSkinableMenus : public TObject, public ISkinMenuPainter {
public:
  explicit TsSkinableMenus(TsSkinManager& manager);
  ~TsSkinableMenus() override;
  LV_CLASS(TsSkinableMenus, TObject)

  // ISkinMenuPainter.
  void UpdateActive() override;
  // The popups' border bitmaps of the old skin go; the menus follow the new one.
  void SkinChanged() override;
  void HookPopupMenu(TPopupMenu& menu, bool on) override { HookMenu(menu, on); }

  bool Active() const { return active_; }
  void SetActive(bool value);
  void ApplyToAllMenus(bool value);
  void HookMenu(TPopupMenu& menu, bool on);
  void HookItem(TMenuItem& item, bool on);
  void HookMainMenu(TMainMenu& menu, bool on);
  void HookSingleItem(TMenuItem& item, bool on);
  // Hooks (skinned) or unhooks the menus form owns, those of its frames too:
  // a main menu's top items only when the form draws its menu line.
  void PrepareFormMenus(TComponent& form, bool skinned, bool menuLine);

  // The item events.
  void MeasureMenuItem(TMenuItem& item, TCanvas& canvas, int& width, int& height);
  virtual void DrawMenuItem(TMenuItem& item, TCanvas& canvas, RECT rect, TOwnerDrawState state);
  void MeasureMainMenuItem(TMenuItem& item, TCanvas& canvas, int& width, int& height);
  virtual void DrawMainMenuItem(TMenuItem& item, TCanvas& canvas, RECT rect, TOwnerDrawState state);

  int ItemHeight(HDC dc, TMenuItem& item);
  int CalcMenuWidth(HDC dc, TMenuItem& item);
  int CalcMenuHeight(HDC dc, TMenuItem& item);
  // The glyph size of an item: its menu's images, else 16 x 16.
  SIZE GetMenuGlyphSize(const TMenuItem& item) const;
  int ExtraLineWidthOf(bool haveExtraLine) const;
  // The width of the skin's popup border; computed again after a skin change.
  int SkinBorderWidth();
  void SetSkinBorderWidth(int value) { skinBorderWidth_ = value; }
  bool IsCaptionItem(const TMenuItem& item) const;
  TMenuMetrics Metrics() const { return {Margin, Spacing, BorderWidth}; }

  TsSkinManager& Manager() { return manager_; }

  int Margin = 2;
  TAlignment Alignment = TAlignment::taLeftJustify;
  int BevelWidth = 0;
  int BorderWidth = 3;
  TFont CaptionFont;
  int Spacing = 8;
  TsMenuManagerDrawItemEvent OnDrawItem;
  // The rectangles cut out of the popup window's region.
  std::vector<PixelRect> RegionCutOuts;
  // True while SetMenuWindowRegion runs.
  bool BorderDrawing = false;

private:
  void HookOne(TMenuItem& item, bool on);
  void DrawSeparator(TMenuItem& item, HDC dc, const RECT& rect, const Bitmap32* border, int extraLine);
  void DrawCaptionItem(TMenuItem& item, HDC dc, const RECT& rect, const Bitmap32* border, int extraLine);
  void PaintFrameStrips(TMenuItem& item, HWND window, const RECT& rect, const Bitmap32& border, int extraLine,
                        bool firstColumn);
  void RequestRegion(TMenuItem& item);
  // The font of the items of menus (bold for a default item) in a character
  // set (kScreenCharset: the screen's menu font's own); owned by the caller.
  HFONT MakeMenuFont(bool bold, int charset) const;
  // The same, made once and kept until the next skin change.
  HFONT MenuFont(bool bold, int charset);
  void ReleaseMenuFonts();
  // A context for measuring item texts, the menu font (bold or not) in it.
  HDC MeasureDC(bool bold, int charset);
  // The height of "W" in the menu font, measured once per character set.
  int MenuTextHeight(int charset);
  // The context and DIB that items are painted through.
  TMenuDib& ItemDib();

  TsSkinManager& manager_;
  bool active_ = false;
  bool appliedPopups_ = false;  // SkinnedPopups when the menus were last hooked
  int skinBorderWidth_ = 0;
  struct TMenuFontEntry {
    bool Bold;
    int Charset;
    HFONT Font;
    int TextHeight;  // of "W"; -1 until measured
  };
  TMenuFontEntry& MenuFontEntry(bool bold, int charset);
  std::vector<TMenuFontEntry> menuFonts_;
  std::unique_ptr<TMenuDib> measureDib_, itemDib_;
  HFONT measureFont_ = nullptr;
  // This painter while it lives; the items' events hold it.
  std::shared_ptr<TsSkinableMenus*> alive_ = std::make_shared<TsSkinableMenus*>(this);
};

// The direction of a menu's items, from its window's extended style: laid
// out right to left (WS_EX_RIGHT), read right to left (WS_EX_RTLREADING).
struct TMenuDirection {
  bool RightToLeft = false;
  bool RtlReading = false;
};
TMenuDirection MenuDirectionOf(const TMenuItem& item);

// The character set of the menu font for item: that of the font of the form
// that owns its menu (the first form up the menu's owner chain), or
// kScreenCharset without such a form.
inline constexpr int kScreenCharset = -1;
int MenuOwnerCharset(const TMenuItem& item);

// The popup's item events assigned to an item? (what unhooking compares)
bool HasSkinnedMenuEvents(const TMenuItem& item);
// The kind of an item by its caption (wide text).
TsMenuItemType MenuItemTypeOfItem(const TMenuItem& item);

// The menu painter of the default manager, or nullptr.
TsSkinableMenus* DefaultMenuPainter();

// Lets every skin manager own a TsSkinableMenus, lets the application window
// shape popup windows through it and hands controls' popup menus to it before
// they open. The program calls it at start, tests before they open menus.
void RegisterSkinnedMenus();

}  // namespace lv
