// The form's window region: the frame's key-colour pixels cut out.
#include "BorderForm.h"
#include "SkinProvider.h"

namespace lv {

// Rebuilds the cut-out list from the border masks (none yet).
void TsSkinProvider::CollectRegionCutouts() { RegionCutouts.clear(); }

// The region of the whole window (no cut-outs yet).
HRGN BuildFormRegion(TsSkinProvider& provider, int x, int y) {
  return CreateRectRgn(x, y, x + WindowWidthOf(provider.FormWindow()), y + WindowHeightOf(provider.FormWindow()));
}

// Sets the form's window region (the system's meanwhile).
void TsSkinProvider::UpdateFormRegion(bool) { RegionDirty = 0; }

}  // namespace lv
