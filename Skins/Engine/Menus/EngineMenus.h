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
//   MenuSupport.h     TacMenuSupport, the border bitmaps of each open popup
//                     and their regions
//   MenuGeometry.h    platform-free item measuring and layout
//
// The popup-menu window's own handler is a control handler (Controls,
// MenuWindowHandler.h).
#pragma once
