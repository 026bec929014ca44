// The engine's message box: the system's message box (MessageBoxIndirectW)
// owned by the application window, with an icon and a default caption chosen
// by the kind of message, a button style chosen from a set of wanted buttons
// (MessageBoxGeometry.h), a help context and a requested screen position.
// Captions and texts are wide all the way, so Chinese text shows as given.
//
// Whether the box gets the skin is the creation hook's rule: a box owned by
// the application window keeps the system's look; a box the hook does attach
// (no application window) is moved to the requested position, which holds
// only while the box is open (MessageBoxPos, CreationHook.h).
//
// The skin manager's error reports (ShowSkinError) come here once
// RegisterSkinMessageBox has run. Main thread only.
#pragma once

#include <windows.h>

#include <string>

#include "MessageBoxGeometry.h"

namespace lv {

// The default captions by kind of message (MessageBoxGeometry.h has them as
// text): "Warning", "Error", "Information", "Confirm", "".
const std::wstring& MessageBoxCaptions(TMsgDlgType type);

// The box with its kind's default caption, at the system's place.
int SkinMessageBox(const std::wstring& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

// The box with caption (empty: the kind's default), placed at x, y when
// either is not -1. The answer is MessageBoxIndirectW's (IDOK, IDCANCEL,
// IDYES, ...; 0 when the box could not be shown). The last argument is
// not used.
int SkinMessageBoxEx(const std::wstring& caption, const std::wstring& text, TMsgDlgType type,
                     TMsgDlgButtons buttons, int helpContext, int x, int y, int unused = 0);

// The box's help callback: a press on its Help button with a help context
// other than 0 asks the application for the help of that context
// (TApplication::HelpContext).
void CALLBACK MessageBoxHelpCallback(LPHELPINFO helpInfo);

// Sends the skin manager's error reports to an error box ("Error", one OK
// button).
void RegisterSkinMessageBox();

}  // namespace lv
