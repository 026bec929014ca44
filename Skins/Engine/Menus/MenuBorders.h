// The popup windows of skinned menus: one border bitmap per open popup (an
// image of the whole popup window, from which its items take their
// background and its frame is painted), the popup's extra line, and the
// window region that makes the border mask's key-coloured corners see-through.
//
// The records are kept in MenuInfoArray, keyed by the popup's first item; the
// first item drawn of a popup makes its record, the later ones reuse it, and
// the list is emptied when a skinned popup window is destroyed, when a skin is
// applied and at the end. Main thread only.
//
// A popup whose window is not known while its items are drawn asks for its
// region through the application window (kShapeMenuFromItem). The message
// carries the item's command number, never the item itself: the item may be
// gone by the time the message arrives, and a number that no longer names an
// item is simply dropped.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Bitmap32.h"

namespace lv {

class TMenuItem;
class TsSkinableMenus;
class TsSkinManager;

struct TacMenuInfo {
  TMenuItem* FirstItem = nullptr;
  std::shared_ptr<Bitmap32> Bitmap;  // the border bitmap; nullptr when none
  HWND Wnd = nullptr;
  bool HaveExtraLine = false;
};

std::vector<TacMenuInfo>& MenuInfoArray();

// The width of the glyph column of the popup prepared last.
extern int IconLineWidth;
// Set by every measuring of a popup item; the popup-window handler paints the
// frame from the border bitmap while it is set.
extern bool MenuMeasured;

// Looks the popup of item up (by its first item), making its record when there
// is none and width is not 0; with no item, the record of the window. Info is
// empty (no bitmap) when nothing was found.
void GetMenuInfo(TsSkinableMenus& menus, TMenuItem* item, int width, int height, HWND window, TacMenuInfo& info);
// Builds and appends the record of the popup whose first item is item.
void PrepareMenuBorder(TsSkinableMenus& menus, TMenuItem& item, int width, int height, HWND window);
// The popup window's region from the border bitmap's cut-outs.
void SetMenuWindowRegion(TsSkinableMenus& menus, HWND window, const Bitmap32& bitmap);
// Frees every record.
void ClearMenuInfoList();
// Drops the border bitmap kept for the next opening of a popup of the same
// size (a skin change, a painter gone).
void ForgetMenuBorders();

// The extra-line query for the popup whose first item is first: whether it has
// the line (its section, caption and glyph are kept for PrepareMenuBorder).
bool QueryExtraLine(TsSkinManager& manager, TMenuItem& first);

// The application window's request for a popup's region: kShapeMenuFromItem
// with a command number (the popup menu's window at its first item, found
// through the popup list's window when the menu alone does not tell where
// that item is), kShapeMenuWindow with a popup window.
void ShapeMenuWindow(TsSkinableMenus& menus, UINT message, LPARAM lParam);


}  // namespace lv
