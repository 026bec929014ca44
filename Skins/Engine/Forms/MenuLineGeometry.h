// The form's menu line as plain arithmetic: whether a form draws its main
// menu in the frame, how high a row is, how many rows the system's menu bar
// took, and where the line, its copy and its items lie in the frame cache.
// Numbers in, decisions and rectangles out (FormMenuLine.cpp reads them from
// the form and the system's menu bar).
#pragma once

#include "Bitmap32.h"

namespace lv {

// What decides whether a form's main menu shows in its menu line.
struct TMenuLineForm {
  bool HasMenu = false;       // the form's Menu is assigned
  bool AutoMerge = false;     // the menu merges into an MDI parent's instead
  int ItemCount = 0;          // top-level items of the menu
  bool AnyItemVisible = false;
  bool MdiChild = false;
  bool MdiParent = false;
  bool DialogBorder = false;  // BorderStyle bsDialog
  // An MDI parent's active child has a menu with a visible item.
  bool ActiveChildItemVisible = false;
};

// The menu is the form's, not merged away, has items, and the form is
// neither an MDI child nor a dialog.
bool ShowsSkinnedMainMenu(const TMenuLineForm& form);
// The line has something to show: as above with a visible item (an MDI
// parent's line also shows for its active child's visible items).
bool MenuLineVisible(const TMenuLineForm& form);
// One row of the line: the system's menu height less the line below the bar
// (MH), or 0 when the form draws no main menu.
int MenuLineHeight(bool showsSkinnedMainMenu, int systemMenuHeight);

// The screen y where the client area starts, below the menu bar.
int MenuLineClientTop(int formTop, int formHeight, int clientHeight, int topBorder, int formBorderWidth,
                      int hScrollHeight);
// The rows of the system's menu bar (LC): one when the first item's
// rectangle is unknown or reaches the client area, else one more than the
// whole rows between its bottom and the client area.
int MenuLineRows(bool firstItemKnown, int firstItemBottom, int clientTop, int rowHeight);

// The rectangle the line's section is painted into: the window's width,
// from the title's bottom, rows x MH + 1 high.
PixelRect MenuLineRect(const PixelRect& margins, int titleBottom, int cacheWidth, int rows, int rowHeight);
// The part of the cache kept as the line's background (MenuLineBackground):
// from the client's left edge less the form's border width, up from the
// client's top by the rows and the line below them.
PixelRect MenuLineBackgroundRect(int cacheWidth, const PixelRect& margins, int clientOffsetX, int clientOffsetY,
                                 int rows, int rowHeight, int formBorderWidth);

}  // namespace lv
