// One maker per control handler class: the control adapter (by its class
// lists) and the standard dialog skinning (by window class and style) choose
// a handler by calling these, and never need the handler's own header.
//
// Each maker binds a new handler of its class to the window (or control) and
// returns it, owned by the caller; nullptr when that family is not built or
// the window cannot take it, and the window then keeps the system's look.
// skinData: the control's skin state (nullptr: the handler makes its own);
// manager: nullptr for the skin state's one; section: used when the skin
// state has none (empty: the handler's own default). The frame is redrawn at
// once. A handler made while InitializingDialogControls is set knows that it
// serves a dialog's child (TacMainWnd::InDialog).
#pragma once

#include <windows.h>

#include <string>

namespace lv {

class TObject;
class TControl;
class TacMainWnd;
class TsCommonData;
class TsSkinManager;

// Push buttons (ButtonHandlers.cpp).
TacMainWnd* MakeBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeButtonWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeBitBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);

// Edits, list boxes, list views, grids and trees (EditHandlers.cpp).
TacMainWnd* MakeEditWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeListViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeGridWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeGridEhWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);

// Statics, links, icons, group boxes, check and radio boxes, spin buttons,
// size grips, see-through panels (SmallHandlers.cpp).
TacMainWnd* MakeStaticWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeLinkWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeIconWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeGroupBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeCheckBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeSpinWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeSizerWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeTransPanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section);

// Status bars, statics with a sunken edge, track bars (BarHandlers.cpp).
TacMainWnd* MakeStatusBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                             const std::string& section);
TacMainWnd* MakeEdgeWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeTrackWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
// A speed button has no window: its handler (TacSpeedButtonHandler, outside
// the TacMainWnd family) hooks the control itself. skinData is the adapter's
// and stays the adapter's.
TObject* MakeSpeedButtonHandler(TControl& control, TsCommonData* skinData, TsSkinManager* manager,
                                const std::string& section);
// Whether that handler has let go of its control (the control went away or
// the skin was taken off); its owner then frees it.
bool SpeedButtonHandlerDetached(const TObject& handler);

// Combo boxes, the virtual tree (ComboHandlers.cpp).
TacMainWnd* MakeComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeVirtualTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                   const std::string& section);

// Panels, tab controls, page controls, the listed combo box
// (PanelHandlers.cpp). The listed combo box is made for its framework control.
TacMainWnd* MakePanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);
TacMainWnd* MakeTabControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section);
TacMainWnd* MakePageControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                               const std::string& section);
TacMainWnd* MakeWWComboBoxWnd(TControl& control, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section);

// The native tool bar of dialogs (NativeToolBar.cpp).
TacMainWnd* MakeToolBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);

// A window with scroll bars and nothing else skinned (ScrollWnd.cpp).
TacMainWnd* MakeScrollWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);

// A parentless standard dialog's own handler (DialogHandler.cpp).
TacMainWnd* MakeDialogWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);

// A popup-menu window (MenuWindowHandler.cpp).
TacMainWnd* MakeMnuWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section);

}  // namespace lv
