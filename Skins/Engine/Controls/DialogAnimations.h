// The show and hide animations of a skinned standard dialog, as a form's
// (FormAnimations.h): the dialog's finished image (its frame cache with the
// children printed into the client area) in a layered cover over it.
//
// Showing runs inside the dialog's WM_SHOWWINDOW, before the system shows the
// window: the cover steps up to the final alpha in time div 12 steps, frame i
// at (i + 1) * alpha / (steps + 1), and goes once the dialog is redrawn.
// Hiding runs after the dialog has gone: its image fades out in a cover of its
// own on a hide timer. A dialog closed by a command (OK, Cancel) has its
// client area captured from the screen just before, so that its last look
// fades. Main thread only; the settings are the default manager's
// AnimEffects.DialogShow and DialogHide.
#pragma once

#include <cstdint>

#include "Bitmap32.h"
#include "SkinEffects.h"

namespace lv {

class TacDialogWnd;

// Shows the dialog through its cover; alpha is the final constant alpha.
void AnimateDialogAppear(TacDialogWnd& dialog, unsigned time, std::uint8_t alpha, TacAnimType mode);
// Fades the hidden dialog's image out (DialogHide's time and mode).
void AnimateDialogVanish(TacDialogWnd& dialog);
// Copies the dialog's client area as the screen shows it into the frame
// cache, at the client offset, every pixel opaque.
void CaptureDialogClient(TacDialogWnd& dialog, Bitmap32& cache);
// The dialog's finished image: the frame cache with the children printed into
// its client area (unless the client area was captured), every pixel opaque.
Bitmap32 DialogSnapshot(TacDialogWnd& dialog);

}  // namespace lv
