// The form's taskbar previews and its minimize, restore and blended-move
// animations. Until they are built the system does these itself: the
// operations here report that nothing was done.
#pragma once

#include <cstdint>

#include "SkinProvider.h"

namespace lv {

// The form's current look as a picture (false: none made).
bool CopyFormImage(TsSkinProvider& provider, Bitmap32& image);
// Shows a picture in a layered window at alpha.
void ShowLayeredBitmap(HWND window, const Bitmap32& image, std::uint8_t alpha);
// A topmost cover showing the form's image; null when none is made.
TForm* CreateImageCover(TsSkinProvider& provider);
// Starts a translucent caption drag (false: the system moves the form).
bool StartBlendMove(TsSkinProvider& provider);
void DisableDwmTransitions(HWND window);
void SetIconicThumbnail(TsSkinProvider& provider);
void SetIconicLivePreview(TsSkinProvider& provider);

}  // namespace lv
