// The form's picture as the user sees it, and the caption drag that moves the
// form shown as that picture: what the extended border (BorderForm.cpp) asks
// of the taskbar animations (FormTaskbar.cpp, whose header includes this
// one), kept apart so that the border's file includes this small header and
// the animations' file the border's header, each one way.
#pragma once

namespace lv {

class Bitmap32;
class TsSkinProvider;

// The form's client area (children included) painted into image, which holds
// the frame in frame-cache coordinates; every pixel opaque unless the form has
// an extended border (whose shadow keeps its alpha). False without a frame cache.
bool CopyFormImage(TsSkinProvider& provider, Bitmap32& image);

// The drag itself: returns when the user lets go of the mouse (false: the
// blend is off and nothing was done, the system moves the form).
bool StartBlendMove(TsSkinProvider& provider);
void EndBlendMove(TsSkinProvider& provider);

}  // namespace lv
