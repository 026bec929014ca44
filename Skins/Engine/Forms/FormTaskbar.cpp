#include "FormTaskbar.h"

namespace lv {

bool CopyFormImage(TsSkinProvider&, Bitmap32&) { return false; }
void ShowLayeredBitmap(HWND, const Bitmap32&, std::uint8_t) {}
TForm* CreateImageCover(TsSkinProvider&) { return nullptr; }
bool StartBlendMove(TsSkinProvider&) { return false; }
void DisableDwmTransitions(HWND) {}
void SetIconicThumbnail(TsSkinProvider&) {}
void SetIconicLivePreview(TsSkinProvider&) {}
// The system restores the form itself meanwhile.
void TsSkinProvider::StartRestoreAnimation() {}

}  // namespace lv
