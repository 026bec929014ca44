// The extended border window and the frame metrics that depend on it.
#include "BorderForm.h"

#include "SkinManager.h"
#include "SkinProvider.h"
#include "TitleButtons.h"

namespace lv {

TacBorderForm::TacBorderForm(TObject* owner) : Owner(owner), OwnerProvider(dynamic_cast<TsSkinProvider*>(owner)) {}

TacBorderForm::~TacBorderForm() {
  if (OwnerProvider != nullptr) FreeTitleButtonTimers(*OwnerProvider);
  delete BorderWindow;
  BorderWindow = nullptr;
}

HWND TacBorderForm::OwnerWindow() const { return OwnerProvider != nullptr ? OwnerProvider->FormWindow() : nullptr; }

// Places and repaints the border window (not yet).
void TacBorderForm::UpdateExBorder(bool, std::uint8_t) {}

// The border window's region (none yet).
HRGN TacBorderForm::CreateBorderRegion(int, int) { return nullptr; }

// The shadow band passes the hit test to the form (nothing of its own yet).
void TacBorderForm::HitTest(TMessage& message) { message.Result = HTNOWHERE; }

void TacBorderForm::HandleMessage(TMessage& message) {
  if (SavedBorderProc) SavedBorderProc(message);
}

namespace {

const TsSkinManager* ManagerOf(const TacBorderForm* border) {
  if (border == nullptr || border->OwnerSkinData == nullptr) return nullptr;
  return border->OwnerSkinData->GetSkinManager();
}

}  // namespace

int FrameBorderWidth(HWND formWindow, const TacBorderForm* border, bool useExtended) {
  if (useExtended && border != nullptr && ExtBorderWidth(border) != 0) return ExtBorderWidth(border);
  const LONG style = formWindow != nullptr ? GetWindowLongW(formWindow, GWL_STYLE) : 0;
  if ((style & WS_THICKFRAME) != 0) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_BORDER) != 0) return GetSystemMetrics(SM_CXDLGFRAME);
  return 0;
}

int TopBorderWidth(HWND formWindow, const TacBorderForm* border, bool useExtended) {
  return border != nullptr ? 0 : FrameBorderWidth(formWindow, border, useExtended);
}

int SysCaptionHeight(const TCustomForm& form) {
  static const int small = GetSystemMetrics(SM_CYSMCAPTION);
  static const int normal = GetSystemMetrics(SM_CYCAPTION);
  const TFormBorderStyle style = form.BorderStyle();
  const bool tool = style == TFormBorderStyle::bsToolWindow || style == TFormBorderStyle::bsSizeToolWin;
  const bool iconic = form.HandleAllocated() && IsIconic(const_cast<TCustomForm&>(form).Handle());
  return tool && !iconic ? small : normal;
}

// The skin's extended title height and border width (not read yet: 0).
int ExtTitleHeight(const TacBorderForm* border) {
  (void)ManagerOf(border);
  return 0;
}
int ExtBorderWidth(const TacBorderForm* border) {
  (void)ManagerOf(border);
  return 0;
}

int ExtTitleExtra(const TacBorderForm* border) {
  if (border == nullptr || border->OwnerProvider == nullptr) return 0;
  const TsSkinProvider& p = *border->OwnerProvider;
  return p.CaptionHeight(true) - p.CaptionHeight(false) - p.FrameBorderWidth(false);
}

int ExtBorderExtra(const TacBorderForm* border) {
  if (border == nullptr || border->OwnerProvider == nullptr) return 0;
  const TsSkinProvider& p = *border->OwnerProvider;
  return p.FrameBorderWidth(true) - p.FrameBorderWidth(false);
}

bool HasSizingFrame(HWND window) { return window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) != 0; }

bool HasFormFrame(const TsSkinProvider& provider) {
  const TCustomForm& form = *provider.HostForm;
  HWND window = provider.FormWindow();
  return form.BorderStyle() != TFormBorderStyle::bsNone ||
         (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) ||
         form.FormStyle() == TFormStyle::fsMDIChild;
}

}  // namespace lv
