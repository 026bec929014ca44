/*
 * Pure arithmetic for the form's menu line, free of the form and the window system. The two
 * predicates read only TMenuLineForm's flags; MenuLineHeight gives the row height that
 * MenuLineRows divides by, and the two rectangle functions place the line and its background copy
 * in the frame cache from those rows and that height.
 */
#include "MenuLineGeometry.h"

#include <algorithm>

namespace lv {

bool ShowsSkinnedMainMenu(const TMenuLineForm& form) {
  return form.HasMenu && !form.AutoMerge && form.ItemCount > 0 && !form.MdiChild && !form.DialogBorder;
}

bool MenuLineVisible(const TMenuLineForm& form) {
  if (form.DialogBorder || form.MdiChild || !form.HasMenu || form.AutoMerge) return false;
  return form.AnyItemVisible || (form.MdiParent && form.ActiveChildItemVisible);
}

int MenuLineHeight(bool showsSkinnedMainMenu, int systemMenuHeight) {
  // One pixel less than the system's menu height, never below zero: 20 gives 19, and 0 gives 0.
  return showsSkinnedMainMenu ? std::max(systemMenuHeight - 1, 0) : 0;
}

int MenuLineClientTop(int formTop, int formHeight, int clientHeight, int topBorder, int formBorderWidth,
                      int hScrollHeight) {
  return formTop + formHeight - clientHeight - (topBorder + formBorderWidth) - hScrollHeight - 2 * formBorderWidth;
}

int MenuLineRows(bool firstItemKnown, int firstItemBottom, int clientTop, int rowHeight) {
  if (!firstItemKnown || rowHeight <= 0 || firstItemBottom >= clientTop) return 1;
  // Example: first item bottom 50, client top 90, row height 19: (90 - 50) / 19 = 2, plus 1 gives
  // 3 rows.
  return (clientTop - firstItemBottom) / rowHeight + 1;
}

PixelRect MenuLineRect(const PixelRect& margins, int titleBottom, int cacheWidth, int rows, int rowHeight) {
  return {margins.Left, titleBottom, cacheWidth - margins.Right, titleBottom + rows * rowHeight + 1};
}

PixelRect MenuLineBackgroundRect(int cacheWidth, const PixelRect& margins, int clientOffsetX, int clientOffsetY,
                                 int rows, int rowHeight, int formBorderWidth) {
  const int left = clientOffsetX - formBorderWidth;
  const int top = clientOffsetY - rows * rowHeight - formBorderWidth - 1;
  return {left, top, left + cacheWidth - margins.Left - margins.Right, top + rows * rowHeight + 1};
}

}  // namespace lv
