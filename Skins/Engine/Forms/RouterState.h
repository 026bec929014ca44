// The form router's window states, activation and system commands.
#pragma once

#include "SkinProvider.h"

namespace lv {

// Answers a message about the form's state; false when it is not one of them.
bool RouteStateMessage(TsSkinProvider& provider, TMessage& message);
// coordinate := edge - extent when |coordinate + extent - edge| < distance.
void SnapCoordinate(int& coordinate, int edge, int distance, int extent);
// Repaints the MDI parent's frame and menu line.
void RefreshMdiParentFrame(bool redrawNow);

}  // namespace lv
