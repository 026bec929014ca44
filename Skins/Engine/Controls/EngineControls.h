// The skinned controls: which children of a skinned form get a handler, the
// handlers that paint each family of controls from the skin, the skinned
// scroll bars they share, and the handler of parentless standard dialogs with
// one handler per child by its window class.
//
// What is where
// -------------
//   ControlAdapter.h     TacCtrlAdapter, owned by a form's skin provider:
//                        chooses the children by the skin manager's class
//                        lists, keeps one item (TacAdapterItem, TacGraphItem)
//                        per skinned child, recolours labels
//   HandlerFactories.h   one maker per handler class; the adapter and the
//                        dialog skinning choose handlers through these
//   ButtonHandlers.h     push buttons (TacBtnWnd, TacButtonWnd, TacBitBtnWnd)
//   ScrollWnd.h          skinned scroll bars (TacScrollBar, TacScrollWnd) and
//                        the services every handler shares; ScrollGeometry.h
//                        their platform-free geometry and thumb tracking
//   EditHandlers.h       edits, list boxes, list views with headers, grids,
//                        tree views
//   ComboHandlers.h      combo boxes and their drop-down lists, the virtual
//                        tree, the listed combo box's messages
//   MdiWnd.h             an MDI parent's client window
//   PanelHandlers.h      panels, tab and page controls and their pages, the
//                        listed combo box; TabGeometry.h the tab rows
//   SmallHandlers.h      statics, links, icons, group boxes, check and radio
//                        boxes, spin buttons, size grips, see-through panels
//   BarHandlers.h        status bars, speed buttons, statics with a sunken
//                        edge, track bars
//   NativeToolBar.h      the native tool bar of standard dialogs
//   MenuWindowHandler.h  the popup-menu window's handler (TacMnuWnd)
//   DialogHandler.h      TacDialogWnd and the choice of a handler for each
//                        child of a parentless "#32770" dialog
//   DialogAnimations.h   the dialog's show and hide animations
//   FrameAdapter.h       TsFrameAdapter: a frame on a skinned form painted
//                        and answered for by the skin
//   SkinMessageBox.h     the engine's message box (skin errors go there);
//                        MessageBoxGeometry.h its icon, caption and buttons
//   ShellFolder.h        the shell's desktop folder, the system's small
//                        icons and OLE for the program; PidlGeometry.h the
//                        item-identifier lists' bytes
//
// Files whose names end in "Geometry" are platform-free: numbers and skin
// values in, rectangles, codes and decisions out.
//
// Each part registers itself with the lower layers that call it (the form
// provider makes its adapter, the creation hook makes dialog and menu-window
// handlers) through a Register... function that the program calls at start.
#pragma once
