// The skinned menus: which menus and items the skin measures and draws
// (TsSkinableMenus, owned by the skin manager), how each kind of item is
// measured and painted (captions, check marks, separators, images, shortcuts,
// disabled items), and the popup-menu windows' border bitmaps, regions and
// extra line (TacMenuSupport).
//
// What is where
// -------------
//   SkinableMenus.h   TsSkinableMenus: owner-draw set-up of menus, measuring
//                     and painting of items
//   MenuBorders.h     the border bitmaps of each open popup (MenuInfoArray),
//                     the extra line and the popup windows' regions; the
//                     menu options TacMenuSupport are the skin manager's
//                     (Skins/Data, SkinMenuPainter.h)
//   MenuGeometry.h    platform-free item measuring and layout
//
// The popup-menu window's own handler is a control handler (Controls,
// MenuWindowHandler.h).
#pragma once
