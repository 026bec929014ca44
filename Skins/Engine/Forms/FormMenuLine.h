// The form's menu line: the main menu drawn by the skin inside the frame,
// below the title bar. The system keeps the menu itself (its handle, where
// its items lie, the mouse and keyboard); the frame painter paints the line's
// section ("MENULINE", or the provider's MenuLineSkin) into the frame cache,
// keeps a copy of it (MenuLineBackground) and lets the menu painter draw each
// top item, owner-drawn, over that copy. The system's own drawing of an item
// (when a menu opens or closes) reaches the same painter with the window's
// device context, and the painter finds the line's background there too.
//
// The arithmetic is in MenuLineGeometry.h. The MDI pieces of the line (the
// maximised child's icon and buttons, merged child items, the Window menu)
// are marked where they join the paint loop.
#pragma once

#include <windows.h>

#include <functional>

#include "FrameLayoutGeometry.h"
#include "Menus.h"
#include "MdiMenuLine.h"
#include "MenuLineGeometry.h"
#include "SkinProvider.h"

namespace lv {

// Set in the state of a top item that the frame painter draws into its cache
// (the canvas is the cache's; without it the canvas is the window's).
inline constexpr TOwnerDrawState odReserved1 = 0x0400;

// What the skinned menus register (they lie above the forms): handing the
// menus a form owns to the menu painter, or taking them back. Unset: the
// form's menus keep the system's look.
struct TFormMenuServices {
  // form: the form whose components are visited; skinned: hook or unhook;
  // menuLine: the form draws its own non-client area (its main menu's top
  // items are drawn by the skin too).
  std::function<void(TComponent& form, bool skinned, bool menuLine)> PrepareMenus;
  // The main menu's top items drawn by the skin in the menu line (active) or
  // by the system again.
  std::function<void(TMainMenu& menu, bool active)> PrepareMainMenu;
  // One item of a main menu hooked (on) just before the system measures it.
  std::function<void(TMenuItem& item, bool on)> HookSingleItem;
  // The popup menus' border records of the skin go (they are made anew).
  std::function<void()> ClearMenuInfoList;
  // A popup opens that is not a window menu: its window is framed by the
  // skin only once its own items have been measured.
  std::function<void()> ClearMenuMeasured;
};
TFormMenuServices& FormMenuServices();

// What decides whether the form's main menu shows in its line, read from the
// form (MenuLineGeometry.h).
TMenuLineForm MenuLineFormOf(const TsSkinProvider& provider);
bool MenuLineVisible(const TsSkinProvider& provider);
// MH: one row of the line, 0 when the form shows no skinned main menu.
int MenuLineHeight(const TsSkinProvider& provider);
// LC: the rows the system laid the menu bar out in (counted once, kept in
// MenuLineCount until the menu or the form's size changes).
int GetMenuLineCount(TsSkinProvider& provider);
// Whether the skin paints the line (else the system draws its menu bar there).
bool MenuLinePaintedBySkin(const TsSkinProvider& provider);

// The line's step of the frame paint: its section (in the frame's state,
// the form section's), its background copy and the top items, into the cache.
void PaintMenuLine(TsSkinProvider& provider, Bitmap32& cache, const TFrameLayoutInput& in, int state);
// Where the line's background copy starts, in the cache or in the window.
POINT MenuLineOrigin(const TsSkinProvider& provider, bool inCache);
// The provider of the form that shows the item's main menu, or nullptr.
TsSkinProvider* MenuLineProviderOf(const TMenuItem& item);
// Paints one top item into the cache with the state (rect in the cache's
// coordinates) and copies it to the window; only for an item of the form's
// own visible menu line.
void RepaintMenuLineItem(TsSkinProvider& provider, TMenuItem& item, const RECT& rect, TOwnerDrawState state);
// The menu painter drew an item of a provider's line hot (rect in the cache's
// coordinates): it is drawn normal again when the title buttons' hot state
// changes (RestoreHotMenuLineItem).
void RememberHotMenuLineItem(TsSkinProvider& provider, const TMenuItem& item, const RECT& rect);
void RestoreHotMenuLineItem(TsSkinProvider& provider);
void ForgetHotMenuLineItem(const TsSkinProvider& provider);

// Hands the form's menus (its main menu, popup menus and loose items, those
// of its frames too) to the default manager's menu painter, with the skinned
// state of the form; skinned false takes them back.
void PrepareFormMenus(TsSkinProvider& provider);
void PrepareFormMenus(TsSkinProvider& provider, bool skinned);
// Lets the system measure the menu bar again (its handle is built anew);
// false when nothing was measured (no menu, or already under way).
bool RemeasureMainMenu(TsSkinProvider& provider);
// The menu changed: the line is counted and painted again.
void InvalidateMenuLine(TsSkinProvider& provider);

}  // namespace lv
