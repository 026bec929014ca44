// A standard dialog made from a dialog template at run time, holding one child
// control of every class the dialog skinning gives a handler, with Chinese
// texts and a few items in each list: what the engine's tests and the tour
// open to see a whole dialog skinned. Made without parent or owner it is
// skinned as a whole; made with an owner it keeps the system's look.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace engine_test {

// The children's identifiers.
enum TestDialogChild : int {
  tdText = 101,         // "static", left-aligned text
  tdIcon = 102,         // "static", SS_ICON
  tdSunkenIcon = 103,   // "static", SS_ICON with WS_EX_STATICEDGE
  tdLink = 104,         // "SysLink"
  tdEdit = 110,         // "Edit"
  tdOk = IDOK,          // "Button", default push button
  tdCancel = IDCANCEL,  // "Button", push button
  tdCheck = 111,        // "Button", auto check box (checked)
  tdRadio = 112,        // "Button", auto radio button (checked)
  tdGroup = 113,        // "Button", group box
  tdDisabled = 114,     // "Button", disabled push button
  tdCombo = 120,        // "ComboBox", drop-down list
  tdComboEx = 121,      // "ComboBoxEx32"
  tdList = 122,         // "ListBox"
  tdGrip = 123,         // "ScrollBar", SBS_SIZEGRIP
  tdTabs = 124,         // "SysTabControl32", three tabs
  tdListView = 125,     // "SysListView32", report view with a header
  tdSpin = 126,         // "msctls_updown32"
  tdTrack = 127,        // "msctls_trackbar32"
  tdTree = 128,         // "SysTreeView32"
  tdToolBar = 129,      // "ToolbarWindow32"
  tdNested = 130,       // a nested "#32770" (DS_CONTROL) holding one static
};

struct TestDialogOptions {
  std::wstring Title = L"测试对话框 Lumivarta";
  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME by default.
  DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  HWND Owner = nullptr;
  bool Show = true;
  int X = 40, Y = 40;  // dialog units
};

// Makes the dialog (modeless); nullptr on failure. Destroy it with
// DestroyWindow.
HWND CreateTestDialog(const TestDialogOptions& options = {});

// Told of every message the dialog's own procedure gets (below any handler
// bound to the window), while set.
std::function<void(HWND dialog, UINT msg, WPARAM wParam)>& TestDialogObserver();

// Puts the mouse at the bottom of the screen, away from where the dialogs
// open (over a maximized one only in its client area): a title button left
// under it by another test would be hot, and glow.
void ParkCursor();

// Every child of the dialog by identifier, in the order of the template.
std::vector<int> TestDialogChildIds();

}  // namespace engine_test
