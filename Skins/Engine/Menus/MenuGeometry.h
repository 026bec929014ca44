// The arithmetic of skinned menus, free of any window: what kind an item is
// by its caption, how wide and high it measures, how the items of a popup
// fill its columns, where the check mark, glyph, caption and shortcut of an
// item go inside its own bitmap, which frame strips of the popup's border
// bitmap an item copies to the popup window, and the border width of the
// skin's popup frame.
//
// Captions are wide text (UTF-16) from end to end: a menu shows Chinese
// captions, which no 8-bit code page keeps.
#pragma once

#include <string>
#include <vector>

#include "Bitmap32.h"

namespace lv {

// The kinds of item the menu painter tells its OnDrawItem about.
enum class TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };

// The width of the popup window's frame as the menu system draws it: a
// client point (x, y) is (x + 3, y + 3) in the popup's border bitmap.
constexpr int kMenuFrameWidth = 3;
// The glyph size of an item without any picture source.
constexpr int kDefaultMenuGlyphSize = 16;

// A separator is exactly "-"; a caption item begins and ends with "-"
// ("-Title-"); everything else is a normal item.
TsMenuItemType MenuItemTypeOf(const std::wstring& caption);

// The text an item is measured by: a caption item with one more dash on each
// side, a separator nothing, a normal item its caption directly followed by
// its shortcut text.
std::wstring MeasuredMenuText(const std::wstring& caption, const std::wstring& shortCutText);

// The title of a caption item: its first run of characters that are not "-".
std::wstring CaptionItemTitle(const std::wstring& caption);

// A caption that starts with a backspace is drawn right-aligned, without the
// backspace and with six spaces after it.
struct TMenuCaptionText {
  std::wstring Text;
  bool RightAligned = false;
};
TMenuCaptionText MenuCaptionText(const std::wstring& caption);

struct TMenuMetrics {
  int Margin = 2;
  int Spacing = 8;
  int BorderWidth = 3;
};

// The measured width of a popup item: two glyph widths, the text, three
// margins and the spacing, plus the extra line in the first column.
int MenuItemWidth(const TMenuMetrics& metrics, int glyphWidth, int textWidth, int extraLineWidth, bool firstColumn);
// The measured height: 2 for a separator; otherwise 1.25 times the height of
// "W" (rounded to the nearest, halves to even), no less than the glyph for a
// normal item, plus two margins.
int MenuItemHeight(const TMenuMetrics& metrics, TsMenuItemType type, int textHeightW, int glyphHeight);
// The width of the glyph column: glyph, two margins and the spacing.
int MenuGlyphColumn(const TMenuMetrics& metrics, int glyphWidth);

// One visible item of a popup as its columns see it.
struct TMenuColumnItem {
  int Width = 0, Height = 0;
  bool Break = false;  // starts a new column
};
// The client size of a popup from its visible items, used when the popup
// window itself cannot be found: each column is its widest item + 12 wide,
// columns 4 apart; the height is the tallest column's.
int CalcMenuWidth(const std::vector<TMenuColumnItem>& items);
int CalcMenuHeight(const std::vector<TMenuColumnItem>& items);

// Where the parts of a normal popup item go inside its own bitmap
// (width x height), left to right unless rightToLeft.
struct TMenuItemLayout {
  PixelRect Check;     // one frame of the check mask (empty without one)
  PixelRect Glyph;     // the item's picture
  PixelRect Caption;   // the caption's rectangle
};
TMenuItemLayout LayoutMenuItem(const TMenuMetrics& metrics, int width, int height, int glyphWidth,
                               int glyphHeight, int checkWidth, int checkHeight, bool rightToLeft);
// The shortcut's rectangle for a measured shortcut width.
PixelRect MenuShortCutRect(int width, int height, int shortCutWidth, bool rightToLeft);

// The rectangle of a separator's line inside the item (width x height).
PixelRect MenuSeparatorRect(const TMenuMetrics& metrics, int width, int height, int extraLineWidth,
                            int iconLineWidth);

// One frame strip of the popup window, copied from the border bitmap at the
// same coordinates.
struct TMenuFrameStrip {
  PixelRect Rect;
};
// The strips one item copies: the top strip for the first visible item, the
// bottom strip for the last, and the left and right strips beside the item
// (the left one wide enough for the skin's border and, in the first column,
// the extra line). itemTop, itemHeight: the item's client rectangle.
std::vector<PixelRect> MenuFrameStrips(const TMenuMetrics& metrics, int bitmapWidth, int bitmapHeight,
                                       int skinBorderWidth, int extraLineWidth, bool firstColumn,
                                       bool firstVisible, bool lastVisible, int itemTop, int itemHeight);

// The border width of the skin's popup frame: the border width of "MAINMENU"'s
// border mask, 3 when that is 0 or less, 0 without the mask.
int SkinMenuBorderWidth(bool hasMask, int maskBorderWidth);

// Where the extra line's caption starts, counted up from the strip's bottom:
// 12 pixels, or the glyph's height + 20 when the strip shows a glyph.
int ExtraLineCaptionOffset(bool hasGlyph, int glyphHeight);

// The height of a top-level item of a main menu (SM_CYMENU - 1) and its width:
// the caption without "&" plus the picture and 6 when it has one.
int MainMenuItemHeight(int systemMenuHeight);
int MainMenuItemWidth(int textWidth, int glyphWidth);
// The caption of a top-level item with every "&" removed (it is measured so).
std::wstring WithoutAmpersands(const std::wstring& caption);

}  // namespace lv
