#include "RouterState.h"

#include <cstdlib>

namespace lv {

// Window states, activation and system commands (none handled yet).
bool RouteStateMessage(TsSkinProvider&, TMessage&) { return false; }

void SnapCoordinate(int& coordinate, int edge, int distance, int extent) {
  if (std::abs(coordinate + extent - edge) < distance) coordinate = edge - extent;
}

// Repaints the MDI parent's frame (no MDI parent is skinned yet).
void RefreshMdiParentFrame(bool) {}

}  // namespace lv
