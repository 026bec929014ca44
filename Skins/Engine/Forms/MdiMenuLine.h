// The MDI side of the form's menu line: the buttons of a maximised child in
// the parent's line, the active child's menu items painted among the
// parent's by group, the small cover that keeps the child's buttons seen
// while a menu is open, and the Window menu's list of children as the skin
// shows it.
#pragma once

#include <windows.h>

#include <functional>

#include "SkinProvider.h"

namespace lv {

class Bitmap32;
class TMenuItem;

// The parent shows its maximised active child's buttons in its menu line.
bool MdiChildButtonsShown(const TsSkinProvider& provider);

// The maximised active child with a system menu whose icon starts the
// parent's menu line; nullptr when the line has none.
TCustomForm* MdiChildWithIconInLine(const TsSkinProvider& provider);
// Paints that child's icon (its own, else the program's small icon, else the
// system's application icon) side x side at the cache point.
void PaintMdiChildIcon(const TsSkinProvider& provider, Bitmap32& cache, POINT at, int side);

// Where the menu line's paint loop stands while it paints an MDI parent's
// line with its active child's items merged in.
struct TMdiMenuLineState {
  int LastGroup = -1;  // the group of the child's items painted last
  int ChildIndex = 0;  // the next of the child's items
  int Position = 0;    // the menu bar position of the next item
  int X = 0, Y = 0;    // where the next item goes in the frame cache
  int RowLeft = 0;     // x of a new row
  int RowRight = 0;    // items that would pass it start a new row
  int RowHeight = 0;   // the menu line's row height
};
using TMdiMenuItemDraw = std::function<void(TMenuItem& item, const RECT& rect)>;

// Paints the active child's items that come before or in place of the
// parent's items of group (INT_MAX: all that are left). True when the
// parent's item of that group is replaced by the child's. parentHasMore:
// the parent still has items after this group.
bool PaintMdiChildMenuItems(TsSkinProvider& provider, TMdiMenuLineState& state, int group, bool parentHasMore,
                            const TMdiMenuItemDraw& draw);

// The OnPaint of the cover form "acMDIIcons": the right end of the menu
// line from the frame cache.
void PaintMdiIconsCover(TsSkinProvider& provider);
void PaintMdiIconsCover(TsSkinProvider& provider, TCustomForm& cover);

// WM_INITMENUPOPUP of an MDI parent: the Window menu gets one skinned item
// per child (the active one checked) in place of the entries the system
// adds. True when the message is answered (result 0); false: it goes on to
// the form.
bool RebuildMdiWindowMenu(TsSkinProvider& provider, TMessage& message);
// A Window menu item made by RebuildMdiWindowMenu was clicked: its child
// becomes the active one.
void MdiWindowItemClick(TsSkinProvider& provider, TMenuItem& item);

// The Tag bit of the Window menu's child items.
constexpr int kMdiWindowItemTag = 0x200;

}  // namespace lv
