// The painting of one button of a skinned tool bar, shared by the skinned
// tool bar (TsToolBar) and the handler of a framework tool bar
// (TacToolBarVCLWnd): the "TOOLBUTTON" section in the button's state over the
// bar's background, its caption, its image, a drop-down arrow part and the
// disabled look, drawn into a bitmap and copied to the bar at the button's
// place. The two differ only in what the painter says of them.
#pragma once

#include <windows.h>

#include "Bitmap32.h"
#include "ComCtrls.h"

namespace lv {

class TsSkinManager;

struct TBarButtonPainter {
  TToolBar* Bar = nullptr;
  const TsSkinManager* Manager = nullptr;
  const Bitmap32* Cache = nullptr;    // the bar's background, in window coordinates
  RECT ClientInWindow{};              // the client area in the window
  bool TracksHot = false;             // the bar lights its hot button itself
  int HotIndex = -1;
  const TToolButton* Dropped = nullptr;  // the button whose menu is open
  unsigned DisabledEffect = 0;        // the skin's disabled look (dkBlended 1 | dkGrayed 2), 0 none
  bool StandardGlyph = false;         // images drawn as for a framework tool bar
};

// Paints the button (at its native place, ButtonRect) into dc, the bar's
// client area. Nothing for a button without a place.
void PaintBarButton(const TBarButtonPainter& painter, TToolButton& button, unsigned drawState, HDC dc);

}  // namespace lv
