// The show and hide animations of a skinned form.
#pragma once

#include <cstdint>

#include "SkinEffects.h"
#include "SkinProvider.h"

namespace lv {

// Set while a show, hide or skin-change animation runs.
extern bool AnimationInProgress;

// Shows the form; alpha is its final constant alpha.
void AnimateFormAppear(TsSkinProvider& provider, unsigned time, std::uint8_t alpha, TacAnimType mode);
// Hides the form.
void AnimateFormVanish(TsSkinProvider& provider);

}  // namespace lv
