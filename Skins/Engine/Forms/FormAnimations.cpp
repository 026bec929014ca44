#include "FormAnimations.h"

namespace lv {

bool AnimationInProgress = false;

// Shows the form at once (no animation yet).
void AnimateFormAppear(TsSkinProvider& provider, unsigned, std::uint8_t, TacAnimType) {
  if (HWND window = provider.FormWindow()) ShowWindow(window, SW_SHOWNA);
}
// Hides the form at once (no animation yet).
void AnimateFormVanish(TsSkinProvider&) {}

}  // namespace lv
