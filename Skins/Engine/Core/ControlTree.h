// Skin commands to one window or control, and messages carried down a tree of
// framework controls or of child windows; the small control-tree routines the
// painters share (the background colour a window answers, a control painted
// with its children into a bitmap, the graphic controls of a container
// painted over its skin background).
//
// Commands travel as SkinMessage() with the command in the high word of
// wParam (SkinCommands.h). A window that does not know the message answers 0,
// so every question here is put so that 0 means "no" or "not skinned".
// Main thread only.
#pragma once

#include <windows.h>

#include "Bitmap32.h"
#include "Controls.h"
#include "Messages.h"
#include "SkinCommands.h"

namespace lv {

class TCustomForm;
class TFrame;
class TComponent;
class ISkinnedForm;

// ---- Senders and questions
LRESULT SendSkinCommandToWnd(HWND window, TSkinCommand command, LPARAM lParam = 0);
// A graphic control gets Perform; a windowed control the message to its
// window, only when it is not being destroyed and its window exists (no
// window is made; the answer is 0 otherwise).
LRESULT SendSkinCommand(TControl& control, TSkinCommand command, LPARAM lParam = 0);
// The answer's low byte read as a Boolean.
bool QueryControlSkinCommand(TControl& control, TSkinCommand command);
// True exactly when the window answers 1.
bool QueryWndSkinCommand(HWND window, TSkinCommand command);
// Asks the control's top form to attach handlers to the control's children
// (SkinCmdSkinChildren, lParam the control); nothing while it loads.
void AskParentFormToSkin(TControl& control);
// The skin provider of a form's window (SkinCmdGetProvider), or nullptr.
TObject* GetFormSkinProvider(HWND form);
// The background colour as RGB; clFuchsia (no colour) for nullptr / 0.
TColor GetControlBgColor(TControl* control);
TColor GetWndBgColor(HWND window);

// ---- Broadcasts
// Down the child controls by index (the count read again at each step),
// stopping at the first child being destroyed: a skinned windowed child gets
// the message to its window and passes it on itself; any other windowed child
// with a window is descended into; the rest get Perform.
void BroadcastToControls(TWinControl& container, const TMessage& message);
// To the direct child windows only.
void BroadcastToChildWindows(HWND window, const TMessage& message);
// Every child control (or child window) that shows is asked to redraw once
// its update is over (SkinCmdRepaintAfterUpdate); nothing while an animation
// runs.
void RepaintChildControlsAfterUpdate(TWinControl& container);
void RepaintChildWindowsAfterUpdate(HWND window);

// ---- Control trees
bool ControlIsReady(TControl* control);
// Up the owners to the first form (frame), or nullptr.
TCustomForm* FindOwnerForm(TComponent* component);
TFrame* FindOwnerFrame(TComponent* component);
// The outermost parent window (the window itself without a parent).
HWND GetTopParentWnd(HWND window);
// The client rectangle in the window's own coordinates.
RECT GetClientRectInWindow(HWND window);
// Heights (alTop, alBottom) or widths (alLeft, alRight) of the visible
// children aligned so; 0 for other alignments.
int SumAlignedChildSizes(TWinControl& container, TAlign alignment, bool includeGraphic);
// DT_LEFT / DT_RIGHT / DT_CENTER by alignment (taken modulo 128), with
// DT_VCENTER and DT_EXPANDTABS.
UINT AlignmentToDrawTextFlags(int alignment);

// The control as the user sees it, children included, painted into bitmap at
// x, y. A hidden child shows its parent's background in its place; an MDI
// parent shows its MDI children over its MDI area, the topmost last.
// provider: the skin provider of a form painted whole for its own snapshot.
// A form with an extended border paints a picture larger than its window
// (the frame cache's): it is then not cut to the form's size, and its client
// area is made opaque in the picture's alpha.
void PaintControlToBitmap(Bitmap32& bitmap, TControl& control, int x, int y,
                          const ISkinnedForm* provider = nullptr);
// The container's visible graphic controls painted over its skin background
// into dc, moved by offset; nothing when dc's clip box is empty (the
// container is then told it is half visible). A graphic control whose place
// dc does not show is not painted and is told it is half visible.
void PaintGraphicControls(HDC dc, TWinControl& container, POINT offset, bool visibleOnly);

// The system's SetWindowTheme, looked up at its first use; nullptr when the
// visual-styles library or its export is missing. The library is released
// at the end of the program once no handler is left (a use after that loads
// it again).
using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
TSetWindowTheme SetWindowThemeProc();
void ReleaseVisualStylesLibrary();
bool VisualStylesLibraryLoaded();

}  // namespace lv
