// The form skin provider (TsSkinProvider): the component that makes one form
// skinned. It takes over the form's WindowProc (FormMessageRouter) and keeps
// everything the skinned frame needs: the frame cache in its SkinData, the
// title-button states, the system menu object, the control adapter, the
// extended border and the animation state.
//
// A provider is made either on a form (owned by it, initialised in Loaded) or
// for an existing form by the window-creation hook (CreateForForm; it waits
// with InitPending until the form's first hit test, frame paint or visible
// change). Destruction gives the form its window procedure back, but only
// while the router is still the current one.
//
// The fields are public: the router, painting, title-button and region code
// of this folder are free functions (or methods) in their own files that read
// and write them. Main thread only.
//
// The router sits on the form as a window hook (WindowHooks.h): it sees each
// of the form's messages first and hands on what it leaves alone with
// CallSavedWindowProc (SavedWindowProc calls the same). A hook comes off the
// form in any order, so a provider that goes never leaves a procedure behind
// that points at it, whoever subclassed the form after it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdapterFactory.h"
#include "Classes.h"
#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "HitTestGeometry.h"
#include "Messages.h"
#include "SkinCommonData.h"
#include "SkinForms.h"
#include "StdCtrls.h"
#include "WindowHooks.h"

namespace lv {

class TsSkinManager;
class TsSkinProvider;
class TacBorderForm;
class TsSystemMenu;
class TsTitleButtons;
class TacSBAnimation;
class TacScrollWnd;
class TsMDIForm;

// A silent refusal: the object is not made, nothing is shown to the user.
class EAbort : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TsGripMode { gmNone, gmRightBottom };
enum class TsResizeMode { rmStandard, rmBorder };
enum class TacAnimEvent { aeShowing, aeHiding, aeSkinChanging };

using TacAfterAnimation = std::function<void(TacAnimEvent animType)>;
// Lets the application change the hit code of the extended border (Result).
using TacNCHitTest = std::function<void(TMessage& message)>;
// Asked by the control adapter for each child.
using TAddItemEvent = std::function<void(TComponent* item, bool& canBeAdded, std::string& skinSection)>;

// One title button's state, in frame coordinates.
struct TitleButtonData {
  int State = 0;  // 0 normal, 1 hot, 2 pressed
  int MaskIndex = -1;
  RECT Rect{};
  std::uint8_t UsesBigMask = 0;
  int GlowId = -1;                     // index of the button's open glow window, -1 none
  TacSBAnimation* GlowTimer = nullptr;  // owned; freed by FreeTitleButtonTimers
  int HitCode = 0;
};

// The provider's own title icon.
class TsTitleIcon {
public:
  TBitmap Glyph;
  int Height = 0;
  int Width = 0;
};

// Extra caption text with its own font, painted after the caption. Every
// setter repaints the frame at once unless the provider is loading.
class TacAddedTitle {
public:
  explicit TacAddedTitle(TsSkinProvider* owner);
  static constexpr TColor kColorNotSet = 0x1FFFFFFF;

  const TFont& Font() const { return font_; }
  TFont& Font() { return font_; }
  void SetFont(const TFont& font);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  bool ShowMainCaption() const { return showMainCaption_; }
  void SetShowMainCaption(bool value);

  TsSkinProvider* TitleOwner = nullptr;

private:
  void Changed();
  TFont font_;
  std::string text_;
  bool showMainCaption_ = true;
};

// Bits of TsSkinProvider::FrameStateBits.
enum TFrameStateBit : unsigned {
  fsbMovingBorder = 0x0001,      // the router moves the extended-border window itself
  fsbBlendMoving = 0x0080,       // a blend-on-moving drag runs
  fsbMinimizing = 0x0100,        // minimize animation runs
  fsbHiddenByAnimation = 0x0200, // the form image has been captured for the hide animation
  fsbRestoring = 0x0400,         // restore animation runs
  fsbTaskbarImage = 0x0800,      // a taskbar image is being produced
  fsbSnapshotShown = 0x1000,     // the skin change shows the form's cover
  fsbStretchedHeight = 0x2000,   // the extended border stretched the form to the work-area height
  fsbStretchedWidth = 0x4000,    // ... or width
  fsbNcActivate = 0x8000,        // WM_NCACTIVATE is being handled
};

class TsSkinProvider : public TComponent, public ISkinnedForm {
public:
  // Refuses an owner that is not a form (EAbort). A second provider for a form
  // whose provider was not made by the hook becomes Redundant.
  explicit TsSkinProvider(TComponent* owner);
  ~TsSkinProvider() override;
  LV_CLASS(TsSkinProvider, TComponent)
  // Run-time attachment (the creation hook): InitPending until the form's
  // first hit test, frame paint or visible change.
  static TsSkinProvider* CreateForForm(TCustomForm* form);

  // Prepares the frame when the manager is active (InitSkinFrame).
  void AfterConstruction();
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Makes the control adapter and lets it add all children.
  virtual void CreateAdapter();

  // The form's messages (FormRouter.cpp).
  void FormMessageRouter(TMessage& message);
  // Hands a message on to the form's own procedure (and what lies between);
  // the router notes here that the form has had the message (FormRouter.cpp).
  void CallSavedWindowProc(TMessage& message);
  // Whether the router is on the form.
  bool RouterInstalled() const { return router_.Control() != nullptr; }

  // Published properties with effects at once (ProviderSetup.cpp).
  bool AllowExtBorders() const { return allowExtBorders_; }
  void SetAllowExtBorders(bool value);
  TAlignment CaptionAlignment() const { return captionAlignment_; }
  void SetCaptionAlignment(TAlignment value);
  bool DrawNonClientArea() const { return drawNonClientArea_; }
  void SetDrawNonClientArea(bool value);
  const std::string& MenuLineSkin() const { return menuLineSkin_; }
  void SetMenuLineSkin(const std::string& value);
  bool ShowAppIcon() const { return showAppIcon_; }
  void SetShowAppIcon(bool value);
  TsTitleButtons& TitleButtons() const { return *titleButtons_; }
  void SetTitleButtons(const TsTitleButtons& value);
  const std::string& TitleSkin() const { return titleSkin_; }
  void SetTitleSkin(const std::string& value);
  bool UseGlobalColor() const { return useGlobalColor_; }
  // Off gives the form back the colour it had before the provider gave it the
  // skin's global colour; a form the provider never coloured keeps its own.
  void SetUseGlobalColor(bool value);
  // The form takes the skin's global colour (its own is kept for later).
  void ApplyGlobalColor(TColor color);

  // Plain published fields.
  std::unique_ptr<TacAddedTitle> AddedTitle;
  bool AllowBlendOnMoving = true;
  std::unique_ptr<TsCommonData> SkinData;
  TsGripMode GripMode = TsGripMode::gmNone;
  bool MakeSkinMenu = false;
  TsResizeMode ResizeMode = TsResizeMode::rmStandard;
  bool ScreenSnap = false;
  int SnapBuffer = 10;
  std::unique_ptr<TsTitleIcon> TitleIcon;
  TacAfterAnimation OnAfterAnimation;
  TacNCHitTest OnExtHitTest;
  TAddItemEvent OnSkinItem;

  // The form and its procedure: SavedWindowProc hands a message on as
  // CallSavedWindowProc does (empty while the router is not on the form).
  TCustomForm* HostForm = nullptr;
  TWndMethod SavedWindowProc;

  // Title buttons.
  TitleButtonData MinButton, MaxButton, CloseButton, HelpButton, MdiMinButton, MdiMaxButton, MdiCloseButton;
  int HotHitCode = 0;  // hit code of the hot or pressed button, 0 none, -1 not yet determined

  // Caches.
  std::unique_ptr<Bitmap32> ButtonAreaBackup;  // the title-bar strip behind the buttons
  std::unique_ptr<Bitmap32> MenuLineBackground;
  std::unique_ptr<Bitmap8> ActiveCaptionGlow, InactiveCaptionGlow;  // glow masks of the caption
  std::vector<RECT> RegionCutouts;  // window coordinates, cut out of the region

  // Layout memory.
  int MenuLineCount = -1;
  int TitleSectionIndex = -1;
  int CaptionSectionIndex = -1;
  int UserButtonMaskIndex = -1;
  std::uint8_t UseSystemCaptionHeight = 0;
  RECT PrevClientRect{};
  RECT StretchRestoreBounds{};  // left, top, width, height

  // Owned objects.
  std::unique_ptr<TsSystemMenu> SysMenu;
  std::unique_ptr<TacCustomCtrlAdapter> ControlAdapter;  // made by CreateAdapter
  TacScrollWnd* ScrollHandler = nullptr;
  std::unique_ptr<TacBorderForm> ExtBorder;
  std::unique_ptr<TComponent> AnimationTimer;
  std::unique_ptr<TsMDIForm> MdiClientSkinner;
  TForm* CaptionCover = nullptr;
  TWndMethod CaptionCoverSavedProc;
  std::unique_ptr<TForm> VanishCover;  // the form's still picture while its hide begins

  // Flags.
  std::uint8_t InitPending = 0;
  std::uint8_t Redundant = 0;
  std::uint8_t FrameActive = 0;
  std::uint8_t RemovedSysMenuStyle = 0;
  std::uint8_t MenuLineChanged = 1;
  std::uint8_t MenusPrepared = 0;
  std::uint8_t MdiButtonsPending = 0;
  std::uint8_t RegionDirty = 1;
  std::uint8_t RegionUpdating = 0;
  std::uint8_t CompositionPainting = 0;
  std::uint8_t InMenuLoop = 0;
  std::uint8_t TransitionRunning = 0;
  std::uint8_t SuppressAnimation = 0;
  std::uint8_t AnimationRunning = 0;
  std::uint8_t FramePainted = 0;
  std::uint8_t ChildrenDirty = 0;
  int RedrawLockDepth = 0;
  unsigned FrameStateBits = 0;

  // Shared layout (SkinProvider.cpp).
  bool FrameCacheOutdated() const;
  int FrameBorderWidth(bool includeExtBorder) const;
  int TopBorderWidth(bool includeExtBorder) const;
  int TopFrameInset() const;
  int SideFrameInset(bool includeExtBorder) const;
  int CaptionHeight(bool includeExtTitle = true) const;
  int TitleButtonWidth(const TitleButtonData& button) const;
  int TitleButtonHeight() const;
  int VisibleTitleButtonCount() const;
  int TitleRightReserve(int maskIndex) const;
  // The form's inner border (the framework's forms have none).
  int FormBorderWidth() const { return 0; }
  HWND FormWindow() const;
  TsSkinManager* Manager() const;
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }

  // Region (FormRegion.cpp).
  void CollectRegionCutouts();
  void UpdateFormRegion(bool redraw);

  // Title buttons (TitleButtons.cpp, HitTest).
  void FindTitleButtonMasks();
  void UpdateTitleButtonGlow(int hitCode);
  // The system menu at a screen point (the native one until the skinned menu).
  void ShowSystemMenu(int x, int y);
  // The minimize and restore animations of the form's image (FormTaskbar.cpp);
  // the restore answers whether it started.
  void StartMinimizeAnimation();
  bool StartRestoreAnimation();
  // A skin or manager change: nothing to do.
  void RefreshHook() {}

  // ISkinnedForm.
  bool Destroying() const override;
  bool Visible() const override;
  bool Minimized() const override;
  bool Maximized() const override;
  bool MdiChild() const override;
  bool HasParent() const override;
  const TsSkinManager* ProviderManager() const override;
  bool DrawsNonClient() const override;
  bool HasBorderWindow() const override;
  bool HasBorderForm() const override;
  std::uint8_t BlendValue() const override;
  void SetStateBit(unsigned bit, bool on) override;
  void SetInAnimation(bool on) override;
  bool HasCoverImage() const override;
  void MakeCoverImage() override;
  void ShowCoverInBorder(std::uint8_t alpha) override;
  void SetRedraw(bool on) override;
  void AnimateReappear(unsigned milliseconds, std::uint8_t blend, TacAnimType mode) override;
  void ReshowMaximized() override;
  void RefreshFormRegion() override;
  void Redraw(bool frame) override;
  void UpdateBorder() override;
  void Send(const TSkinMessage& message) override;

  std::unique_ptr<Bitmap32> CoverImage;  // the form's look kept for a skin change

private:
  class TRouterHook : public TWindowHook {
  public:
    explicit TRouterHook(TsSkinProvider& provider) : provider_(provider) {}
    using TWindowHook::CallPrevious;

  protected:
    void HookProc(TMessage& message) override;
    void ControlFreed() override;

  private:
    TsSkinProvider& provider_;
  };

  TsSkinProvider(TComponent* owner, bool initPending);
  void InstallRouter();
  void RemoveRouter();
  // The form's active provider other than except (asked through the form).
  static TsSkinProvider* FindFormProvider(TCustomForm& form, const TsSkinProvider* except);

  bool allowExtBorders_ = true;
  TAlignment captionAlignment_ = TAlignment::taLeftJustify;
  bool drawNonClientArea_ = true;
  std::string menuLineSkin_;
  bool showAppIcon_ = true;
  std::unique_ptr<TsTitleButtons> titleButtons_;
  std::string titleSkin_;
  bool useGlobalColor_ = true;
  bool globalColorApplied_ = false;
  TColor colorBeforeGlobal_ = 0;
  TRouterHook router_{*this};
};

// Program-wide state kept with the providers.
struct TProviderGlobals {
  bool PreviewMode = false;
  HWND PreviewWindow = nullptr;
  bool CopyDataBusy = false;
  bool TitleButtonPressed = false;
  TsSkinProvider* MaxMdiChildProvider = nullptr;
  TsSkinProvider* MDISkinProvider = nullptr;
  bool MdiAttachPending = false;
  // The rmBorder outline drag.
  bool OutlineDragActive = false;
  bool OutlineFirstMove = false;
  bool OutlineMoving = false;
  int OutlineHitCode = 0;
  RECT OutlineRect{};
  POINT OutlineOffset{};  // a move: the pointer's last place; a size: where it went down
  int OutlineMinWidth = 0, OutlineMinHeight = 0;
  POINT OutlineLast{};  // where the outline was drawn last
  HWND OutlineDesktop = nullptr;
  HDC OutlineDC = nullptr;
  int OutlineSavedDC = 0;
};
TProviderGlobals& ProviderGlobals();

// Size of a window's rectangle or client rectangle.
int WindowWidthOf(HWND window);
int ClientWidthOf(HWND window);
int WindowHeightOf(HWND window);
int ClientHeightOf(HWND window);

// The work area of the monitor that shows the form.
RECT GetFormWorkArea(TCustomForm& form);
// On: the window made layered and invisible (alpha 1); false when it was
// layered already. Off: WS_VISIBLE and WS_EX_LAYERED taken out without repaint.
bool PrepareLayeredAnimation(HWND window, bool on);
// The live-preview handshake with the external skin editor: the editor's
// main window is found by its title and told the form's window with
// kSkinEditorMessage (wParam 3); it answers 1 once it has taken it.
inline constexpr wchar_t kSkinEditorTitle[] = L"Lumivarta Skin Editor";
inline constexpr UINT kSkinEditorMessage = 0xA400;
void NotifySkinEditorPreview(HWND window);
// Whether the program's arguments (without its own name) ask for the preview
// handshake: "/acpreview", exactly, as the first one.
bool PreviewRequested(const std::vector<std::string>& arguments);

// Frame metrics of a form window (the border: its extended border or null).
int FrameBorderWidth(HWND formWindow, const TacBorderForm* border, bool useExtended);
int TopBorderWidth(HWND formWindow, const TacBorderForm* border, bool useExtended);
int SysCaptionHeight(const TCustomForm& form);
int ExtTitleHeight(const TacBorderForm* border);
int ExtBorderWidth(const TacBorderForm* border);
int ExtTitleExtra(const TacBorderForm* border);
int ExtBorderExtra(const TacBorderForm* border);
bool HasSizingFrame(HWND window);
bool HasFormFrame(const TsSkinProvider& provider);

// The provider's set-up and property effects (ProviderSetup.cpp).
void InitSkinFrame(TsSkinProvider& provider);
void InitSkinnedForm(TsSkinProvider& provider);
void UpdateMdiClientSkinner(TsSkinProvider& provider, bool on);
void ReleaseAdapter(TsSkinProvider& provider);
// The control adapter gives the listed children of parent (nullptr: the
// form) their handlers; nothing without an adapter.
void AddAllAdapterItems(TsSkinProvider& provider, TWinControl* parent);
void SendToAdapter(TsSkinProvider& provider, TMessage& message);
void AdjustSysMenuStyle(TsSkinProvider& provider, bool on);
void SetExtBorderEnabled(TsSkinProvider& provider, bool on);
void HandleGetMinMaxInfo(TsSkinProvider& provider, TMessage& message);
// The outline drag of rmBorder: x, y is the screen point the mouse went down
// at (a move keeps the pointer's offset from it).
void BeginOutlineDrag(TsSkinProvider& provider, int x, int y);
void EndOutlineDrag(TsSkinProvider& provider);
void DrawDragOutline(TsSkinProvider& provider, int x, int y);
void ForwardMouseWheel(TsSkinProvider& provider, TMessage& message);
TControl* FindControlAtPoint(TControl& control, POINT screenPoint);
POINT GetGripOrigin(TsSkinProvider& provider, int gripMaskIndex);
void CaptionCoverWndProc(TsSkinProvider& provider, TMessage& message);

// Tells the form's provider (its first component that is a provider and is
// not being destroyed) that the skin or its manager changed; answers that
// provider, or nullptr when the form has none.
TsSkinProvider* NotifyFormProvider(TCustomForm& form);

// A new region handle for the form at X, Y (FormRegion.cpp); the caller owns it.
HRGN BuildFormRegion(TsSkinProvider& provider, int x, int y);

// Registers the factory through which the creation hook makes a form's
// provider (ProviderSetup.cpp; called once at start-up).
void RegisterFormProviderFactory();

}  // namespace lv
