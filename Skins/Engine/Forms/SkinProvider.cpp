// The provider's construction and destruction, the shared layout functions
// and the provider as the skin change sees it (ISkinnedForm).
#include "SkinProvider.h"

#include <algorithm>

#include "BitmapUtils.h"
#include "BorderForm.h"
#include "FormAnimations.h"
#include "FormMenuLine.h"
#include "FormPicture.h"
#include "FrameGeometry.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "MdiForm.h"
#include "SkinManager.h"
#include "SkinMasks.h"
#include "SkinWindows.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

constexpr int kFormControlKind = 224;

TCustomForm* FirstFormUp(TComponent* component) {
  for (TComponent* c = component; c != nullptr; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

}  // namespace

bool PreviewRequested(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == "/acpreview";
}

TProviderGlobals& ProviderGlobals() {
  static TProviderGlobals globals;
  return globals;
}

TacAddedTitle::TacAddedTitle(TsSkinProvider* owner) : TitleOwner(owner) { font_.SetColor(kColorNotSet); }

void TacAddedTitle::SetFont(const TFont& font) {
  font_.Assign(font);
  Changed();
}

void TacAddedTitle::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
}

void TacAddedTitle::SetShowMainCaption(bool value) {
  if (value == showMainCaption_) return;
  showMainCaption_ = value;
  Changed();
}

TsSkinProvider::TsSkinProvider(TComponent* owner) : TsSkinProvider(owner, false) {}

TsSkinProvider::TsSkinProvider(TComponent* owner, bool initPending) : TComponent(owner) {
  auto* form = dynamic_cast<TCustomForm*>(owner);
  if (form == nullptr) throw EAbort("TsSkinProvider component may be used with forms only!");
  TProviderGlobals& globals = ProviderGlobals();
  globals.PreviewMode = !Designing() && PreviewRequested(ProgramArguments());
  HostForm = form;

  // A form being designed takes one provider only; the framework sets no
  // design state at run time, so the program never comes here.
  if ((form->ComponentState() & csDesigning) != 0) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      TComponent* other = form->Components(i);
      if (other != this && dynamic_cast<TsSkinProvider*>(other) != nullptr) {
        HostForm = nullptr;
        throw EAbort("Only one instance of the TsSkinProvider component is allowed!");
      }
    }
  }

  // One active provider a form: one made by the hook gives way to this one,
  // one placed on the form makes this one redundant.
  if (TsSkinProvider* other = FindFormProvider(*form, this)) {
    if (other->InitPending) {
      delete other;
    } else {
      Redundant = 1;
    }
  }

  HostForm = FirstFormUp(this);
  CompositionPainting = DwmCompositionEnabled() ? 1 : 0;
  SkinData = std::make_unique<TsCommonData>(HostForm, true);
  SkinData->SetSkinSection("FORM");
  SkinData->ControlKind = kFormControlKind;
  // A form still being read waits (the updating flag; activation clears it).
  if (HostForm->ControlState() != 0) SkinData->PaintLocked = true;
  AddedTitle = std::make_unique<TacAddedTitle>(this);
  TitleIcon = std::make_unique<TsTitleIcon>();
  titleButtons_ = std::make_unique<TsTitleButtons>(this);

  if (!Designing() && !Redundant) {
    HostForm->SetDoubleBuffered(false);
    ButtonAreaBackup = std::make_unique<Bitmap32>();
    MenuLineBackground = std::make_unique<Bitmap32>(NewBitmap32(0, 0));
    MdiButtonsPending = 1;
    RegionCutouts.clear();
    MenuLineCount = -1;
    InstallRouter();
    RegisterSkinnedForm(this);
    FrameActive = 1;
  }
  InitPending = initPending ? 1 : 0;
  AfterConstruction();
}

TsSkinProvider* TsSkinProvider::CreateForForm(TCustomForm* form) { return new TsSkinProvider(form, true); }

TsSkinProvider::~TsSkinProvider() {
  TComponent::Destroying();
  // The caption cover refers to this provider: it goes first.
  HideCaptionCover(*this);
  // A provider that goes while its form hides takes the form's still picture
  // off the screen with it.
  VanishCover.reset();
  TProviderGlobals& globals = ProviderGlobals();
  if (AddedTitle) {
    SetExtBorderEnabled(*this, false);
    AddedTitle.reset();
    if (!Designing()) {
      FreeTitleButtonTimers(*this);
      if (HostForm != nullptr) {
        // A redundant provider never hooked the form nor registered it.
        if (!Redundant) {
          UnregisterSkinnedForm(this);
          RemoveRouter();
        }
        // The MDI parent's menu line showed this child's menu.
        TsSkinProvider* parent = globals.MDISkinProvider;
        if (HostForm->FormStyle() == TFormStyle::fsMDIChild && HostForm->Menu() != nullptr && parent != nullptr &&
            parent != this && !parent->Destroying()) {
          parent->SkinData->BackgroundChanged = true;
          parent->MenuLineCount = -1;
          if (HWND parentWindow = parent->FormWindow()) SendMessageW(parentWindow, WM_NCPAINT, 0, 0);
        }
      }
      if (globals.MDISkinProvider == this) {
        MdiClientSkinner = nullptr;
        globals.MDISkinProvider = nullptr;
      }
    }
    SysMenu.reset();
    ButtonAreaBackup.reset();
    MenuLineBackground.reset();
  }
  ForgetHotMenuLineItem(*this);
  if (globals.MaxMdiChildProvider == this) globals.MaxMdiChildProvider = nullptr;
  TitleIcon.reset();
  titleButtons_.reset();
  ControlAdapter.reset();
  FreeScrollHandler(*this, false);
  SkinData.reset();
  AnimationTimer.reset();
}

void TsSkinProvider::InstallRouter() {
  router_.Attach(HostForm);
  SavedWindowProc = TWndMethod::Of(this, &TsSkinProvider::CallSavedWindowProc);
}

void TsSkinProvider::RemoveRouter() {
  router_.Detach();
  SavedWindowProc = {};
}

void TsSkinProvider::TRouterHook::HookProc(TMessage& message) { provider_.FormMessageRouter(message); }

// The form goes first: the hook is off it already.
void TsSkinProvider::TRouterHook::ControlFreed() { provider_.SavedWindowProc = {}; }

TsSkinProvider* TsSkinProvider::FindFormProvider(TCustomForm& form, const TsSkinProvider* except) {
  const LRESULT answer = PerformSkinCommand(form, SkinCmdGetProvider);
  if (answer != 0) {
    auto* provider = reinterpret_cast<TsSkinProvider*>(answer);
    for (int i = 0; i < form.ComponentCount(); ++i)
      if (form.Components(i) == provider && provider != except) return provider;
  }
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* provider = dynamic_cast<TsSkinProvider*>(form.Components(i));
    if (provider != nullptr && provider != except && !provider->Redundant) return provider;
  }
  return nullptr;
}

TsSkinProvider* NotifyFormProvider(TCustomForm& form) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* provider = dynamic_cast<TsSkinProvider*>(form.Components(i));
    if (provider == nullptr || (provider->ComponentState() & csDestroying) != 0) continue;
    provider->RefreshHook();
    return provider;
  }
  return nullptr;
}

void TsSkinProvider::AfterConstruction() {
  if (Redundant || InitPending || Designing()) return;
  const TsSkinManager* manager = Manager();
  if (manager != nullptr && manager->Active()) InitSkinFrame(*this);
}

void TsSkinProvider::Loaded() {
  TComponent::Loaded();
  if (Redundant || InitPending || Designing() || Manager() == nullptr) return;
  if (SkinData->Skinned(true)) InitSkinnedForm(*this);
}

void TsSkinProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A windowed control that joins the form is offered to the control
  // adapter. Only one that already has its window can be taken: a control
  // just made has none yet, and gets its handler when its window is made on
  // the form (WM_PARENTNOTIFY).
  if (operation != TOperation::opInsert || ControlAdapter == nullptr || Designing()) return;
  auto* control = dynamic_cast<TWinControl*>(component);
  if (control != nullptr && ControlAdapter->IsChildSkinnable(control)) ControlAdapter->AddItem(control);
}

// Makes the control adapter (with one there, it looks at the children again)
// and lets it give the children their handlers. Without a registered adapter
// the children keep the system's look.
void TsSkinProvider::CreateAdapter() {
  if (Designing() || !SkinData || !SkinData->Skinned()) return;
  if (ControlAdapter == nullptr) {
    const TControlAdapterFactory& factory = ControlAdapterFactory();
    if (!factory) return;
    ControlAdapter = factory(*this);
    if (ControlAdapter == nullptr) return;
  }
  ControlAdapter->AddAllItems(nullptr);
}

HWND TsSkinProvider::FormWindow() const {
  return HostForm != nullptr && HostForm->HandleAllocated() ? HostForm->Handle() : nullptr;
}

TsSkinManager* TsSkinProvider::Manager() const { return SkinData ? SkinData->GetSkinManager() : nullptr; }

bool TsSkinProvider::FrameCacheOutdated() const {
  const Bitmap32* cache = SkinData ? SkinData->CacheBitmap.get() : nullptr;
  return cache == nullptr || cache->Width() != FrameCacheWidth(*this) ||
         cache->Height() != WindowHeightOf(FormWindow());
}

int TsSkinProvider::FrameBorderWidth(bool includeExtBorder) const {
  return lv::FrameBorderWidth(FormWindow(), ExtBorder.get(), includeExtBorder);
}

int TsSkinProvider::TopBorderWidth(bool includeExtBorder) const {
  return lv::TopBorderWidth(FormWindow(), ExtBorder.get(), includeExtBorder);
}

int TsSkinProvider::TopFrameInset() const { return TopBorderWidth(true) + FormBorderWidth(); }

int TsSkinProvider::SideFrameInset(bool includeExtBorder) const {
  return FrameBorderWidth(includeExtBorder) + FormBorderWidth();
}

int TsSkinProvider::CaptionHeight(bool includeExtTitle) const {
  HWND window = FormWindow();
  const LONG style = window != nullptr ? GetWindowLongW(window, GWL_STYLE) : 0;
  TCaptionHeightInput in;
  in.HasFrame = HasFormFrame(*this);
  in.FullCaption = (style & WS_CAPTION) == WS_CAPTION;
  in.Iconic = window != nullptr && IsIconic(window);
  in.ExtTitleHeight = includeExtTitle ? ExtTitleHeight(ExtBorder.get()) : 0;
  in.SystemCaptionHeight = HostForm != nullptr ? SysCaptionHeight(*HostForm) : GetSystemMetrics(SM_CYCAPTION);
  in.UseSystemCaptionHeight = UseSystemCaptionHeight != 0;
  return lv::CaptionHeight(in);
}

int TsSkinProvider::TitleButtonWidth(const TitleButtonData& button) const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->IsValidMaskIndex(button.MaskIndex)) return kDefaultTitleButtonSize;
  const TsMaskData& mask = manager->MaskTable()[static_cast<size_t>(button.MaskIndex)];
  if (mask.OwnImage != nullptr) return mask.OwnImage->Width() / std::max<int>(1, mask.ImageCount);
  return MaskImageWidth(mask);
}

int TsSkinProvider::TitleButtonHeight() const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->IsValidMaskIndex(CloseButton.MaskIndex)) return kDefaultTitleButtonSize;
  return MaskImageHeight(manager->MaskTable()[static_cast<size_t>(CloseButton.MaskIndex)]);
}

int TsSkinProvider::VisibleTitleButtonCount() const {
  if (!SysMenu || !SysMenu->VisibleClose()) return 0;
  return 1 + (SysMenu->VisibleMax() ? 1 : 0) + (SysMenu->VisibleMin() ? 1 : 0) +
         ((HostForm->BorderIcons() & biHelp) != 0 ? 1 : 0);
}

int TsSkinProvider::TitleRightReserve(int maskIndex) const {
  const TsSkinManager* manager = Manager();
  const int maskWidth = manager != nullptr && manager->IsValidMaskIndex(maskIndex)
                            ? MaskImageWidth(manager->MaskTable()[static_cast<size_t>(maskIndex)])
                            : 0;
  return 2 * maskWidth + TitleButtonsWidth(*this);
}

// The property setters and their effects on the frame are in ProviderSetup.cpp.

// ISkinnedForm.

bool TsSkinProvider::Destroying() const {
  return HostForm == nullptr || (HostForm->ComponentState() & csDestroying) != 0 ||
         (ComponentState() & csDestroying) != 0;
}

// The form as the program shows it: a form frozen for a skin change (redraw
// off, which takes WS_VISIBLE from its window) still counts as visible.
bool TsSkinProvider::Visible() const { return FormWindow() != nullptr && HostForm->Visible(); }

bool TsSkinProvider::Minimized() const {
  HWND window = FormWindow();
  return window != nullptr && IsIconic(window);
}

bool TsSkinProvider::Maximized() const {
  HWND window = FormWindow();
  return window != nullptr && IsZoomed(window);
}

bool TsSkinProvider::MdiChild() const { return HostForm->FormStyle() == TFormStyle::fsMDIChild; }

bool TsSkinProvider::HasParent() const { return HostForm->Parent() != nullptr; }

const TsSkinManager* TsSkinProvider::ProviderManager() const { return Manager(); }

bool TsSkinProvider::DrawsNonClient() const { return drawNonClientArea_; }

bool TsSkinProvider::HasBorderWindow() const { return ExtBorder && ExtBorder->BorderWindow != nullptr; }

bool TsSkinProvider::HasBorderForm() const {
  return HasBorderWindow() && ExtBorder->BorderWindow->HandleAllocated();
}

std::uint8_t TsSkinProvider::BlendValue() const {
  return HostForm->AlphaBlend() ? HostForm->AlphaBlendValue() : std::uint8_t{255};
}

void TsSkinProvider::SetStateBit(unsigned bit, bool on) {
  if (on) {
    FrameStateBits |= bit;
  } else {
    FrameStateBits &= ~bit;
  }
}

// A skin change is a transition of the form, not its show animation: its
// frame is painted again as soon as the change lets it (the show animation's
// flag would swallow that paint).
void TsSkinProvider::SetInAnimation(bool on) { TransitionRunning = on ? 1 : 0; }

bool TsSkinProvider::HasCoverImage() const { return CoverImage != nullptr; }

void TsSkinProvider::MakeCoverImage() {
  const Bitmap32* cache = SkinData ? SkinData->CacheBitmap.get() : nullptr;
  if (cache == nullptr || cache->Width() == 0 || cache->Height() == 0) {
    CoverImage.reset();
    return;
  }
  // The frame as the cache holds it, the client area painted in with every
  // child window.
  auto image = std::make_unique<Bitmap32>(*cache);
  if (!CopyFormImage(*this, *image)) {
    CoverImage.reset();
    return;
  }
  CoverImage = std::move(image);
}

void TsSkinProvider::ShowCoverInBorder(std::uint8_t alpha) {
  if (!CoverImage || !ExtBorder) return;
  ExtBorder->ShowImage(*CoverImage, alpha);
}

void TsSkinProvider::SetRedraw(bool on) {
  if (HWND window = FormWindow()) SendMessageW(window, WM_SETREDRAW, on ? 1 : 0, 0);
}

void TsSkinProvider::AnimateReappear(unsigned milliseconds, std::uint8_t blend, TacAnimType mode) {
  AnimateReappearAfterSkinChange(*this, milliseconds, blend, mode);
}

void TsSkinProvider::ReshowMaximized() {
  if (HWND window = FormWindow())
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void TsSkinProvider::RefreshFormRegion() {
  if (!drawNonClientArea_) return;
  RegionDirty = 1;
  UpdateFormRegion(false);
}

void TsSkinProvider::Redraw(bool frame) {
  if (HWND window = FormWindow())
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | (frame ? RDW_FRAME : 0));
}

void TsSkinProvider::UpdateBorder() {
  if (ExtBorder) ExtBorder->UpdateExBorder(true, 255);
}

void TsSkinProvider::Send(const TSkinMessage& message) {
  if (HWND window = FormWindow()) SendMessageW(window, message.Msg, message.WParam, message.LParam);
}

int WindowWidthOf(HWND window) {
  RECT r{};
  return window != nullptr && GetWindowRect(window, &r) ? r.right - r.left : 0;
}

int ClientWidthOf(HWND window) {
  RECT r{};
  return window != nullptr && GetClientRect(window, &r) ? r.right - r.left : 0;
}

int WindowHeightOf(HWND window) {
  RECT r{};
  return window != nullptr && GetWindowRect(window, &r) ? r.bottom - r.top : 0;
}

int ClientHeightOf(HWND window) {
  RECT r{};
  return window != nullptr && GetClientRect(window, &r) ? r.bottom - r.top : 0;
}

RECT GetFormWorkArea(TCustomForm& form) {
  HMONITOR monitor = MonitorFromWindow(form.HandleAllocated() ? form.Handle() : nullptr, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace lv
