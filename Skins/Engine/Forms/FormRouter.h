// The form's message router (TsSkinProvider::FormMessageRouter): the order in
// which a skinned form's messages are answered, the non-client messages, and
// hit testing of the frame and its title buttons.
#pragma once

#include "SkinProvider.h"

namespace lv {

// The title button under a frame point: its ordinal (close, maximise,
// minimise, help, then the user buttons, from 1), 0 none.
int TitleButtonAtPoint(TsSkinProvider& provider, POINT framePoint);
// The hit code for a WM_NCHITTEST; moves the hot title button too.
int NcHitTest(TsSkinProvider& provider, TMessage& message);

// The form's skinned system menu below its title icon; a maximised MDI
// child's below its icon at the start of the parent's menu line.
void ShowSystemMenuBelowIcon(TsSkinProvider& provider);

// An MDI parent whose menu line starts with its maximised child's icon opens
// that child's skinned system menu below the icon; false when it has none.
bool OpenMaximisedChildSystemMenu(TsSkinProvider& parent);

// SC_MOVE or SC_SIZE of a form that moves and sizes through an outline
// (ResizeMode rmBorder): the form takes the mouse and the outline waits for
// its first move. The state router calls it before the command goes on;
// nothing while the form is disabled or an outline is active. True when the
// command comes from a press on the frame that starts the outline: it is not
// handed to the system then (its own move or size loop would take the mouse).
bool BeginOutlineCapture(TsSkinProvider& provider, WPARAM command);

}  // namespace lv
