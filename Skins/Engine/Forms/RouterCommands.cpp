#include "RouterCommands.h"

namespace lv {

// Skin commands (none answered yet).
bool RouteSkinCommand(TsSkinProvider&, TMessage&) { return false; }
// The unskinned state (messages go to the form meanwhile).
bool RouteUnskinnedMessage(TsSkinProvider&, TMessage&) { return false; }
// Notifications (none yet).
bool RouteNotification(TsSkinProvider&, TMessage&) { return false; }

}  // namespace lv
