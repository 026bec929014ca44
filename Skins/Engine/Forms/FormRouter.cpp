#include "FormRouter.h"

namespace lv {

// Dispatches the form's messages to the non-client, state and command
// handlers; until those are in, everything goes to the form's own procedure.
void TsSkinProvider::FormMessageRouter(TMessage& message) { CallSavedWindowProc(message); }

// Answers which title button lies under the point (none yet).
int TitleButtonAtPoint(TsSkinProvider&, POINT) { return 0; }

// Answers the frame's hit code; until then the client area.
int NcHitTest(TsSkinProvider&, TMessage&) { return HTCLIENT; }

// Repaints one title button in its current state and moves its glow (nothing yet).
void TsSkinProvider::UpdateTitleButtonGlow(int) {}

}  // namespace lv
