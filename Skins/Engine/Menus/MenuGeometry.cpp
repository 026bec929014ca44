/*
 * Pure arithmetic for skinned menus: it classifies items by caption, measures them, spreads a
 * popup's items over columns, places each part inside an item's bitmap and lists the frame strips
 * to copy. Everything is in pixels and works without a window or device context. The painter
 * supplies measured text extents, glyph sizes and the metrics, then uses the results to size items
 * and to place what it draws.
 */
#include "MenuGeometry.h"

#include <algorithm>

namespace lv {

namespace {

// 1.25 x value rounded to the nearest integer, halves to even.
int RoundQuarterMore(int value) {
  // The value is multiplied by five in 64 bits, so large inputs cannot overflow. For example, 10
  // gives 50 / 4 = 12 remainder 2; 12 is even, so the result is 12. Likewise 14 gives 17 remainder
  // 2; 17 is odd, so the result rounds up to 18.
  const long long scaled = 5LL * value;
  long long quotient = scaled / 4, remainder = scaled % 4;
  // C++ division truncates toward zero, so this step turns it into floor division with a remainder
  // of 0 to 3. For example, -3 gives -15 / 4 = -3 remainder -3, which becomes -4 remainder 1, so
  // the result is -4 (for -3.75).
  if (remainder < 0) {
    remainder += 4;
    --quotient;
  }
  if (remainder > 2 || (remainder == 2 && (quotient & 1) != 0)) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace

TsMenuItemType MenuItemTypeOf(const std::wstring& caption) {
  // Only a lone dash is a divider; "--" falls through to the next test and counts as a caption
  // item.
  if (caption == L"-") return TsMenuItemType::smDivider;
  if (caption.size() >= 2 && caption.front() == L'-' && caption.back() == L'-') return TsMenuItemType::smCaption;
  return TsMenuItemType::smNormal;
}

std::wstring MeasuredMenuText(const std::wstring& caption, const std::wstring& shortCutText) {
  switch (MenuItemTypeOf(caption)) {
    case TsMenuItemType::smDivider: return L"";
    // For example, "-Title-" is measured as "--Title--".
    case TsMenuItemType::smCaption: return L"-" + caption + L"-";
    default: return caption + shortCutText;
  }
}

std::wstring CaptionItemTitle(const std::wstring& caption) {
  // "-Title-" gives first 1 and end 6, so the title is "Title". A caption of dashes only gives an
  // empty title, and anything after a later dash is dropped.
  const size_t first = caption.find_first_not_of(L'-');
  if (first == std::wstring::npos) return L"";
  const size_t end = caption.find(L'-', first);
  return caption.substr(first, end == std::wstring::npos ? std::wstring::npos : end - first);
}

TMenuCaptionText MenuCaptionText(const std::wstring& caption) {
  if (!caption.empty() && caption.front() == L'\b') return {caption.substr(1) + L"      ", true};
  return {caption, false};
}

int MenuItemWidth(const TMenuMetrics& metrics, int glyphWidth, int textWidth, int extraLineWidth, bool firstColumn) {
  // Example with glyph 16, text 100 and the default metrics: 32 + 100 + 6 + 8 = 146. The extra
  // line is added only in the first column.
  int width = 2 * glyphWidth + textWidth + 3 * metrics.Margin + metrics.Spacing;
  if (firstColumn) width += extraLineWidth;
  return width;
}

int MenuItemHeight(const TMenuMetrics& metrics, TsMenuItemType type, int textHeightW, int glyphHeight) {
  if (type == TsMenuItemType::smDivider) return 2;
  // Example: a "W" 13 high gives 65 / 4 = 16.25, rounded to 16. A 16-pixel glyph keeps it at 16,
  // and two margins make 20. Caption items ignore the glyph height.
  int height = RoundQuarterMore(textHeightW);
  if (type != TsMenuItemType::smCaption) height = std::max(height, glyphHeight);
  return height + 2 * metrics.Margin;
}

int MenuGlyphColumn(const TMenuMetrics& metrics, int glyphWidth) {
  return glyphWidth + 2 * metrics.Margin + metrics.Spacing;
}

int CalcMenuWidth(const std::vector<TMenuColumnItem>& items) {
  int total = 0, column = 0;
  for (const TMenuColumnItem& item : items) {
    if (item.Break) {
      // A break closes the current column, adding its width plus the 4-pixel gap to the total.
      // Example: widths 100 and 80, then 50 with Break, give 112, then 116, then 116 + 62 = 178.
      total += column + 4;
      column = 0;
    }
    column = std::max(column, item.Width + 12);
  }
  return total + column;
}

int CalcMenuHeight(const std::vector<TMenuColumnItem>& items) {
  int tallest = 0, column = 0;
  for (const TMenuColumnItem& item : items) {
    // Heights add up within a column and a break starts a new sum; the result is the largest sum.
    // Example: 20, 20, then 20 with Break gives 40.
    if (item.Break) {
      tallest = std::max(tallest, column);
      column = 0;
    }
    column += item.Height;
  }
  return std::max(tallest, column);
}

TMenuItemLayout LayoutMenuItem(const TMenuMetrics& metrics, int width, int height, int glyphWidth,
                               int glyphHeight, int checkWidth, int checkHeight, bool rightToLeft) {
  TMenuItemLayout layout;
  if (checkWidth > 0 && checkHeight > 0) {
    const int left = rightToLeft ? width - 2 + metrics.Margin - checkWidth : metrics.Margin;
    const int top = (height - checkHeight) / 2;
    layout.Check = {left, top, left + checkWidth, top + checkHeight};
  }
  // The glyph is centred vertically, and its left offset equals that same top gap (measured from
  // the right edge when mirrored).
  const int top = (height - glyphHeight) / 2;
  const int left = rightToLeft ? width - top - glyphWidth : top;
  layout.Glyph = {left, top, left + glyphWidth, top + glyphHeight};
  const int column = MenuGlyphColumn(metrics, glyphWidth);
  // The caption takes the whole item beyond the glyph column, or the part before it when mirrored.
  layout.Caption = rightToLeft ? PixelRect{0, 0, width - column, height} : PixelRect{column, 0, width, height};
  return layout;
}

PixelRect MenuShortCutRect(int width, int height, int shortCutWidth, bool rightToLeft) {
  // When mirrored the shortcut rectangle spans almost the whole item and the text flags place the
  // text. Otherwise it is exactly the shortcut width, ending 8 pixels from the right edge.
  if (rightToLeft) return {6, 0, width - 8, height};
  return {width - shortCutWidth - 8, 0, width - 8, height};
}

PixelRect MenuSeparatorRect(const TMenuMetrics& metrics, int width, int height, int extraLineWidth,
                            int iconLineWidth) {
  PixelRect line{extraLineWidth + metrics.Margin + metrics.Spacing, 0, width - metrics.Margin, height};
  // The line never starts inside the extra line plus glyph column; when it would, it starts 2
  // pixels past them.
  if (line.Left < extraLineWidth + iconLineWidth) line.Left = extraLineWidth + iconLineWidth + 2;
  return line;
}

std::vector<PixelRect> MenuFrameStrips(const TMenuMetrics& metrics, int bitmapWidth, int bitmapHeight,
                                       int skinBorderWidth, int extraLineWidth, bool firstColumn,
                                       bool firstVisible, bool lastVisible, int itemTop, int itemHeight) {
  const int bw = metrics.BorderWidth;
  std::vector<PixelRect> strips;
  // Rectangles are in border-bitmap coordinates. The item's client offsets are shifted by bw
  // because the bitmap includes the frame around the client area.
  if (firstVisible) strips.push_back({0, 0, bitmapWidth, bw});
  if (lastVisible) strips.push_back({0, bitmapHeight - bw, bitmapWidth, bitmapHeight});
  // In the first column the left strip also covers the extra line, so that part of the frame is
  // repainted together with each item.
  const int leftWidth = std::max(skinBorderWidth, bw) + (firstColumn ? extraLineWidth : 0);
  strips.push_back({0, bw + itemTop, leftWidth, bw + itemTop + itemHeight});
  strips.push_back({bitmapWidth - bw, bw + itemTop, bitmapWidth, bw + itemTop + itemHeight});
  return strips;
}

int SkinMenuBorderWidth(bool hasMask, int maskBorderWidth) {
  if (!hasMask) return 0;
  return maskBorderWidth > 0 ? maskBorderWidth : 3;
}

int ExtraLineCaptionOffset(bool hasGlyph, int glyphHeight) { return hasGlyph ? glyphHeight + 20 : 12; }

int MainMenuItemHeight(int systemMenuHeight) { return systemMenuHeight - 1; }

int MainMenuItemWidth(int textWidth, int glyphWidth) { return textWidth + (glyphWidth > 0 ? glyphWidth + 6 : 0); }

std::wstring WithoutAmpersands(const std::wstring& caption) {
  std::wstring text = caption;
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  return text;
}

}  // namespace lv
