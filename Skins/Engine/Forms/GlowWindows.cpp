#include "GlowWindows.h"

namespace lv {

// Opens a glow window (none yet).
int OpenGlowWindow(const RECT&, const RECT&, const std::string&, const std::string&, int, std::uint8_t, HWND,
                   TsSkinManager*) {
  return -1;
}
// Frees one glow (none are open yet).
void CloseGlowWindow(int) {}
void CloseAllGlows() {}
// Fades a title button's glow (nothing yet).
void StartTitleButtonGlow(TitleButtonData&, int, int, TObject*, TsSkinProvider*, bool) {}

}  // namespace lv
