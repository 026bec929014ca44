// The provider's set-up for the current skin and the effects of its
// properties.
#include "BorderForm.h"
#include "FrameServices.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

// Prepares the frame for the current skin (not yet: the form keeps its look).
void InitSkinFrame(TsSkinProvider& provider) {
  if (!provider.SysMenu) provider.SysMenu = std::make_unique<TsSystemMenu>(&provider);
}

// Completes the set-up of a skinned form.
void InitSkinnedForm(TsSkinProvider& provider) {
  provider.InitPending = 0;
  InitSkinFrame(provider);
}

// Makes or frees the MDI client's skinning (MDI parents are not skinned yet).
void UpdateMdiClientSkinner(TsSkinProvider&, bool) {}
// Frees the control adapter (none is made yet).
void ReleaseAdapter(TsSkinProvider& provider) { provider.ControlAdapter = nullptr; }
// Passes a message to the control adapter (none yet).
void SendToAdapter(TsSkinProvider&, TMessage&) {}
// Takes the system menu out of the window style while the frame is ours (not yet).
void AdjustSysMenuStyle(TsSkinProvider&, bool) {}
// Makes or frees the extended border.
void SetExtBorderEnabled(TsSkinProvider& provider, bool on) {
  if (!on) provider.ExtBorder.reset();
}
// WM_GETMINMAXINFO (the form's own answer meanwhile).
void HandleGetMinMaxInfo(TsSkinProvider& provider, TMessage& message) { provider.CallSavedWindowProc(message); }
// The rmBorder outline drag (not yet).
void BeginOutlineDrag(TsSkinProvider&) {}
void EndOutlineDrag(TsSkinProvider&) {}
void DrawDragOutline(TsSkinProvider&, int, int) {}
// WM_MOUSEWHEEL to the control under the pointer (the form's own handling meanwhile).
void ForwardMouseWheel(TsSkinProvider& provider, TMessage& message) { provider.CallSavedWindowProc(message); }
// The control under a screen point (none found yet).
TControl* FindControlAtPoint(TControl&, POINT) { return nullptr; }
// The grip's top-left in frame coordinates (none yet).
POINT GetGripOrigin(TsSkinProvider&, int) { return POINT{}; }
// The caption cover's procedure: its own.
void CaptionCoverWndProc(TsSkinProvider& provider, TMessage& message) {
  if (provider.CaptionCoverSavedProc) provider.CaptionCoverSavedProc(message);
}

bool PrepareLayeredAnimation(HWND, bool) { return false; }

// The skin editor's preview handshake (not yet).
void NotifySkinEditorPreview(HWND) {}

// The creation hook's factory for a form's provider (registered once Core has it).
void RegisterFormProviderFactory() {}

void TsSkinProvider::SetAllowExtBorders(bool value) { allowExtBorders_ = value; }
void TsSkinProvider::SetCaptionAlignment(TAlignment value) { captionAlignment_ = value; }
void TsSkinProvider::SetDrawNonClientArea(bool value) { drawNonClientArea_ = value; }
void TsSkinProvider::SetMenuLineSkin(const std::string& value) { menuLineSkin_ = value; }
void TsSkinProvider::SetShowAppIcon(bool value) { showAppIcon_ = value; }
void TsSkinProvider::SetTitleButtons(const TsTitleButtons& value) { titleButtons_->Assign(value); }
void TsSkinProvider::SetTitleSkin(const std::string& value) { titleSkin_ = value; }
void TsSkinProvider::SetUseGlobalColor(bool value) { useGlobalColor_ = value; }

void TacAddedTitle::Changed() {
  if (TitleOwner != nullptr && (TitleOwner->ComponentState() & csLoading) == 0) RepaintFrameNow(*TitleOwner);
}

}  // namespace lv
