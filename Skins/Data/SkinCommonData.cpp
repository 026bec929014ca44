// The skin state of one skinned control (TsCommonData): its section and
// indexes, colours, update and hover state, and its side of the skin
// commands; the senders of the skin commands and the skin message itself.
// The background protocol is in SkinBackgroundQuery.cpp, the painting of the
// control's cache in SkinControlCache.cpp.
#include "SkinCommonData.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "BitmapUtils.h"
#include "SkinCommonDataShared.h"
#include "SkinEffects.h"
#include "SkinForms.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "StdCtrls.h"

namespace lv {

using namespace skin_common_detail;

namespace {

// Gives a window its visual style back when the system draws with visual
// styles; nothing where the visual-styles library is missing.
void RestoreVisualStyle(HWND window) {
  using IsAppThemedFn = BOOL(WINAPI*)();
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // The library handle and both function pointers are function-local statics, so the loading and
  // lookups happen once per process; a failed load stays null and every later call returns at
  // once.
  static const HMODULE library = LoadLibraryW(L"uxtheme.dll");
  if (library == nullptr) return;
  static const auto isAppThemed = reinterpret_cast<IsAppThemedFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "IsAppThemed")));
  static const auto setWindowTheme = reinterpret_cast<SetWindowThemeFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "SetWindowTheme")));
  // A theme is only reset when the application draws with visual styles; null for both names lets
  // the window take the default theme again.
  if (isAppThemed != nullptr && setWindowTheme != nullptr && isAppThemed()) setWindowTheme(window, nullptr, nullptr);
}

// The records that skin commands of this thread point at right now.
struct TLiveArgument {
  // The address of the record a sender handed over in lParam; only compared with incoming lParam
  // values.
  const void* Pointer;
  // The exact type of that record, so a pointer registered as one record type is never taken for
  // another.
  const std::type_info* Type;
};
// Used as a stack: each sending call pushes its record and pops it on return, so nested commands
// (a handler that sends again) stack their records and unwind in reverse order.
thread_local std::vector<TLiveArgument> t_liveArguments;

// Keeps a record registered exactly for the lifetime of one send; a null pointer registers
// nothing, so the pop in the destructor always matches the push.
class TLiveArgumentScope {
public:
  TLiveArgumentScope(const void* pointer, const std::type_info& type) : active_(pointer != nullptr) {
    if (active_) t_liveArguments.push_back({pointer, &type});
  }
  ~TLiveArgumentScope() {
    if (active_) t_liveArguments.pop_back();
  }
  TLiveArgumentScope(const TLiveArgumentScope&) = delete;
  TLiveArgumentScope& operator=(const TLiveArgumentScope&) = delete;

private:
  bool active_;
};

// Turns a received lParam back into a record only when a call on this thread registered that same
// address with the same type T; any other value, including one from another process, yields
// nullptr.
template <class T>
T* LiveArgument(LPARAM lParam) {
  const void* p = reinterpret_cast<const void*>(lParam);
  if (p == nullptr) return nullptr;
  for (const TLiveArgument& a : t_liveArguments)
    if (a.Pointer == p && *a.Type == typeid(T)) return static_cast<T*>(const_cast<void*>(p));
  return nullptr;
}

// Packs the command into the high word of wParam and the low argument into the low word; for
// example command 5 with low 3 gives 0x00050003, and low 0x12345 is cut to 0x2345.
template <class T>
LRESULT SendTyped(HWND window, TSkinCommand command, unsigned low, T* arg, LPARAM plain = 0) {
  const unsigned message = SkinMessage();
  // A zero message number means registration failed; nothing is sent and the answer is 0.
  if (message == 0 || window == nullptr) return 0;
  // Declared before the send so the record is findable by LiveArgument for the whole synchronous
  // SendMessageW call.
  TLiveArgumentScope scope(arg, typeid(T));
  // A null record leaves plain as lParam, which carries the non-pointer arguments such as a
  // manager pointer or a DC.
  return SendMessageW(window, message, WPARAM(command) << 16 | (low & 0xFFFF),
                      arg != nullptr ? reinterpret_cast<LPARAM>(arg) : plain);
}

template <class T>
LRESULT PerformTyped(TControl& control, TSkinCommand command, unsigned low, T* arg, LPARAM plain = 0) {
  const unsigned message = SkinMessage();
  if (message == 0) return 0;
  TLiveArgumentScope scope(arg, typeid(T));
  return control.Perform(message, WPARAM(command) << 16 | (low & 0xFFFF),
                         arg != nullptr ? reinterpret_cast<LPARAM>(arg) : plain);
}

// Each pair is an inclusive range; kind 18 matches {2, 18}, kind 19 does not.
bool InRanges(int kind, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [from, to] : ranges)
    if (kind >= from && kind <= to) return true;
  return false;
}
bool InRanges(int kind, const std::vector<std::pair<int, int>>& ranges) {
  for (const auto& [from, to] : ranges)
    if (kind >= from && kind <= to) return true;
  return false;
}

}  // namespace

// RegisterWindowMessageW answers the same number for the same name everywhere in the session, so
// every module and process using this name agrees; the static registers only once.
unsigned SkinMessage() {
  // Our own name: libraries that share the old name send pointers of their own kind.
  static const unsigned number = RegisterWindowMessageW(L"Lumivarta.SkinCommand");
  return number;
}

// A single hook for the whole program; an empty std::function means menus are left to the system.
TSkinMenuHook& SkinMenuHook() {
  static TSkinMenuHook hook;
  return hook;
}

// Nothing in this program names a section here, and nothing sends
// SkinCmdRepaintSection: the skin editor that would edit one section sends us
// whole skins (the live skin), which repaint everything. The name stays empty.
std::string& RepaintSectionName() {
  static std::string name;
  return name;
}

// Plain-value form: lParam travels unchanged and no record is registered.
LRESULT SendSkinCommand(HWND window, TSkinCommand command, LPARAM lParam, unsigned low) {
  return SendTyped<void>(window, command, low, nullptr, lParam);
}

// Record forms: the pointer is registered as a live argument of its own type for the duration of
// the send.
LRESULT SendSkinCommand(HWND window, TSkinCommand command, unsigned low, TacSectionInfo* info) {
  return SendTyped(window, command, low, info);
}

LRESULT SendSkinCommand(HWND window, TSkinCommand command, unsigned low, TBackgroundQuery* query) {
  return SendTyped(window, command, low, query);
}

LRESULT PerformSkinCommand(TControl& control, TSkinCommand command, LPARAM lParam, unsigned low) {
  return PerformTyped<void>(control, command, low, nullptr, lParam);
}

LRESULT PerformSkinCommand(TControl& control, TSkinCommand command, unsigned low, TacSectionInfo* info) {
  return PerformTyped(control, command, low, info);
}

LRESULT PerformSkinCommand(TControl& control, TSkinCommand command, unsigned low, TBackgroundQuery* query) {
  return PerformTyped(control, command, low, query);
}

// Ranges are inclusive; the same kind sets decide default colours, focus frames and hover frames
// below.
bool IsEditLikeKind(int kind) { return InRanges(kind, {{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}}); }

// Kinds in these ranges never set Hovered and never count as active by hover.
bool IsNoHoverKind(int kind) {
  return InRanges(kind, {{19, 19}, {51, 74}, {110, 110}, {141, 161}});
}

// Kinds here neither open nor close glows on mouse enter and leave.
bool IsNoGlowKind(int kind) {
  return InRanges(kind, {{51, 52}, {54, 54}, {56, 60}, {68, 68}, {73, 74}, {92, 94}, {110, 110}, {141, 141},
                         {143, 143}, {151, 151}, {161, 161}, {226, 226}});
}

// One host for the program; while Open is empty, UpdateGlow opens nothing, and while Close is
// empty, CloseGlow only resets the index.
TGlowWindowHost& GlowWindowHost() {
  static TGlowWindowHost host;
  return host;
}

namespace {

// The part of a window its window DC may draw, in window coordinates.
RECT WindowClipBox(HWND window, bool wholeWindow) {
  RECT box{};
  // A failed DC leaves the all-zero rectangle; GetWindowDC measures the whole window including its
  // frame, GetDC only its client area.
  if (HDC dc = wholeWindow ? GetWindowDC(window) : GetDC(window)) {
    GetClipBox(dc, &box);
    ReleaseDC(window, dc);
  }
  return box;
}

}  // namespace

// Returns early, leaving any shown glow untouched, when there is no manager, glowing is off, the
// section index is invalid or the section's Glow value is below 1.
void TsCommonData::UpdateGlow(bool remove, HWND window) {
  TsSkinManager* manager = GetSkinManager();
  if (manager == nullptr || !manager->Effects().GetAllowGlowing() || !manager->IsValidSectionIndex(SectionIndex))
    return;
  const TsGeneralData& section = manager->SectionTable()[size_t(SectionIndex)];
  if (section.Glow < 1) return;
  TGlowWindowHost& host = GlowWindowHost();
  RECT control{}, visible{};
  HWND parent = nullptr;
  if (HostControl != nullptr) {
    // Closes the glow when the mouse is not over the control, the left button is held on it, or a
    // removal is asked for while a glow is open.
    if (!Hovered || (HostControl->ControlState() & csLButtonDown) != 0 || (remove && GlowIndex >= 0)) {
      CloseGlow();
      return;
    }
    const POINT origin = HostControl->ClientToScreen({0, 0});
    auto* windowed = dynamic_cast<TWinControl*>(HostControl);
    if (windowed != nullptr) {
      // A windowed control without a handle yet has no screen rectangle to glow around.
      if (!windowed->HandleAllocated()) return;
      GetWindowRect(windowed->Handle(), &control);
      visible = WindowClipBox(windowed->Handle(), true);
    } else {
      // A graphic control has no window, so its screen rectangle is built from its client origin
      // and size.
      control = {origin.x, origin.y, origin.x + HostControl->Width(), origin.y + HostControl->Height()};
      TWinControl* holder = HostControl->Parent();
      if (holder == nullptr || !holder->HandleAllocated()) return;
      visible = WindowClipBox(holder->Handle(), false);
      // Moves the parent's client clip box into the control's own coordinates, then clips it to
      // the control: with a clip box {0,0,300,200} and the control at Left 250, Top 150, size
      // 100x80, the box becomes {-250,-150,50,50} and then {0,0,50,50}.
      OffsetRect(&visible, -HostControl->Left(), -HostControl->Top());
      const RECT whole{0, 0, HostControl->Width(), HostControl->Height()};
      IntersectRect(&visible, &visible, &whole);
    }
    // The glow sits above the window holding the form: the form's parent when it is embedded, the
    // root for an MDI child, otherwise the form itself.
    if (TCustomForm* form = GetParentForm(HostControl)) {
      TWinControl* above = form->Parent();
      if (above != nullptr && above->HandleAllocated())
        parent = above->Handle();
      else if (form->FormStyle() == TFormStyle::fsMDIChild && form->HandleAllocated())
        parent = GetAncestor(form->Handle(), GA_ROOT);  // an MDI child lies inside its main form
      else if (form->HandleAllocated())
        parent = form->Handle();
    }
  } else {
    // A bare window (no host control) is measured directly, with the root window as the glow's
    // parent.
    if (window == nullptr) return;
    if (remove && GlowIndex >= 0) {
      CloseGlow();
      return;
    }
    GetWindowRect(window, &control);
    visible = WindowClipBox(window, true);
    parent = GetAncestor(window, GA_ROOT);
  }
  // A glow still shown (the mouse came back before it closed) gives way to the new one.
  CloseGlow();
  // With no Open set GlowIndex stays -1 after CloseGlow; otherwise it holds the index Open
  // answered, -1 when none was made.
  if (host.Open) GlowIndex = host.Open(control, visible, section.SectionName, section.GlowMargin, parent, manager);
}

// Without withCache the cache stays empty until PrepareCacheBitmap makes one.
TsCommonData::TsCommonData(TControl* owner, bool withCache) : HostControl(owner) {
  if (withCache) CacheBitmap = std::make_unique<Bitmap32>();
}

TsCommonData::~TsCommonData() {
  // Closes a glow this state still owns, so its index does not outlive the control.
  CloseGlow();
  SectionIndex = BorderMaskIndex = PatternIndex = HotPatternIndex = -1;
  HostControl = nullptr;
}

void TsCommonData::CloseGlow() {
  // The index is reset even when no Close is set, so no stale index is closed later.
  if (GlowIndex >= 0 && GlowWindowHost().Close) GlowWindowHost().Close(GlowIndex);
  GlowIndex = -1;
}

TsSkinManager* TsCommonData::GetSkinManager() const {
  // An explicit manager wins; otherwise the default manager, which may itself be nullptr.
  return skinManager_ != nullptr ? skinManager_ : TsSkinManager::Default();
}

bool TsCommonData::HostDestroying() const {
  return HostControl != nullptr && (HostControl->ComponentState() & csDestroying) != 0;
}

// Skinned needs a section name, a manager, a valid section index and a host not being destroyed;
// withActive also requires the loaded skin to be active.
bool TsCommonData::Skinned(bool withActive) const {
  const TsSkinManager* m = GetSkinManager();
  if (skinSection_.empty() || m == nullptr || !m->IsValidSectionIndex(SectionIndex) || HostDestroying()) return false;
  return !withActive || m->LoadedSkin().SkinActive;
}

void TsCommonData::SendToHost(TSkinCommand command, unsigned low) {
  if (HostControl != nullptr) PerformSkinCommand(*HostControl, command, 0, low);
}

void TsCommonData::SetSkinSection(const std::string& value) {
  // Compared with the stored upper-case name, so a lower-case spelling of the current section
  // still runs the update.
  if (value == skinSection_) return;
  // An empty name becomes "UNKNOWN"; any other name is stored upper-case, e.g. "Edit" becomes
  // "EDIT".
  skinSection_ = value.empty() ? "UNKNOWN" : UpperCase(value);
  const TsSkinManager* m = GetSkinManager();
  // With no manager or an empty section table the index is simply -1, and the host is later told
  // to drop its skin.
  if (m != nullptr && !m->SectionTable().empty())
    UpdateSkinIndexes();
  else
    SectionIndex = -1;
  // The host hears of the change only when placed on a parent and neither loading nor being
  // destroyed; the manager pointer in lParam lets HandleSkinCommand accept the command as coming
  // from its own manager.
  if (HostControl != nullptr && HostControl->HasParent() &&
      (HostControl->ComponentState() & (csLoading | csDestroying)) == 0) {
    const bool valid = m != nullptr && m->IsValidSectionIndex(SectionIndex);
    PerformSkinCommand(*HostControl, valid ? SkinCmdSetNewSkin : SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(m));
  }
}

void TsCommonData::SetSkinManager(TsSkinManager* manager) {
  // The default manager is stored as nullptr, so the state follows whichever manager becomes the
  // default later.
  skinManager_ = manager == TsSkinManager::Default() ? nullptr : manager;
  // While the host is loading only the manager is stored; indexes are resolved after loading
  // through ApplyAfterLoad.
  if (HostControl != nullptr && (HostControl->ComponentState() & csLoading) != 0) return;
  const TsSkinManager* m = GetSkinManager();
  if (m != nullptr && !m->SectionTable().empty())
    UpdateSkinIndexes();
  else
    SectionIndex = -1;
  if (HostControl != nullptr && HostControl->HasParent() && !HostDestroying()) {
    const bool valid = m != nullptr && m->IsValidSectionIndex(SectionIndex);
    PerformSkinCommand(*HostControl, valid ? SkinCmdSetNewSkin : SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(m));
  }
}

void TsCommonData::SetCustomColor(bool value) {
  if (value == customColor_) return;
  customColor_ = value;
  // During loading the colours are left alone; ApplyAfterLoad applies them once loading ends.
  if (HostControl == nullptr || (HostControl->ComponentState() & csLoading) == 0) ApplySkinColors(true);
}

void TsCommonData::SetCustomFont(bool value) {
  if (value == customFont_) return;
  customFont_ = value;
  if (HostControl == nullptr || (HostControl->ComponentState() & csLoading) == 0) ApplySkinColors(true);
}

// Resolves the section name into the manager's table indexes; run whenever the name, the manager
// or the skin changes.
void TsCommonData::UpdateSkinIndexes() {
  BackgroundChanged = true;
  const TsSkinManager* m = GetSkinManager();
  // An inactive manager leaves the control unskinned (index -1) even if the section exists.
  SectionIndex = m != nullptr && m->Active() ? m->FindSectionIndex(skinSection_) : -1;
  UpdateBackgroundKind();
  // All state bits start over, printing and updating included; the plain-container bit is
  // recomputed just below.
  StateBits = 0;
  if (m != nullptr && m->IsValidSectionIndex(SectionIndex)) {
    BorderMaskIndex = m->SectionTable()[size_t(SectionIndex)].BordersMaskIndex;
    // Texture indexes are looked up by section index and name; -1 when the section has none.
    PatternIndex = m->FindTextureIndex(SectionIndex, skinSection_, "PATTERN");
    HotPatternIndex = m->FindTextureIndex(SectionIndex, skinSection_, "HOTPATTERN");
    UpdateContainerState(false);
  } else {
    PatternIndex = HotPatternIndex = -1;
  }
}

void TsCommonData::AssignDefaultSection() {
  if (!skinSection_.empty()) {
    UpdateSkinIndexes();
    return;
  }
  // The ranges are held by the table itself: a list bound to a temporary
  // would be gone once the table was built.
  static const std::pair<std::vector<std::pair<int, int>>, const char*> kDefaults[] = {
      {{{2, 8}, {10, 10}, {41, 41}, {76, 76}, {78, 78}, {83, 85}, {96, 96}, {131, 131}, {140, 140}, {227, 227}},
       "EDIT"},
      {{{11, 18}, {81, 82}}, "COMBOBOX"},
      {{{19, 19}}, "BAR"},
      {{{20, 20}}, "BARTITLE"},
      {{{32, 32}, {152, 152}}, "CHECKBOX"},
      {{{33, 33}}, "RADIOBUTTON"},
      {{{51, 51}, {59, 59}, {68, 68}, {73, 73}}, "PANEL"},
      {{{52, 52}, {58, 58}}, "PANEL_LOW"},
      {{{53, 54}, {60, 60}}, "TOOLBAR"},
      {{{56, 56}}, "DRAGBAR"},
      {{{57, 57}}, "TABSHEET"},
      {{{74, 74}, {226, 226}}, "GROUPBOX"},
      {{{75, 75}}, "SPLITTER"},
      {{{92, 92}, {95, 95}}, "SPEEDBUTTON"},
      {{{93, 94}}, "BUTTON"},
      {{{98, 98}}, "TOOLBUTTON"},
      {{{141, 141}, {143, 143}}, "PAGECONTROL"},
      {{{151, 151}}, "STATUSBAR"},
      {{{161, 161}}, "GAUGE"},
      {{{165, 165}}, "TRACKBAR"},
  };
  // A kind matching no row keeps the host's class name as the section, upper-cased by
  // SetSkinSection; no host at all gives "UNKNOWN".
  std::string name = HostControl != nullptr ? HostControl->ClassName() : "UNKNOWN";
  for (const auto& [ranges, section] : kDefaults)
    if (InRanges(ControlKind, ranges)) name = section;
  SetSkinSection(name);
}

// Runs after loading and on showing: section first, because Skinned depends on its index.
void TsCommonData::ApplyAfterLoad() {
  AssignDefaultSection();
  if (!Skinned() || HostControl == nullptr || HostControl->Parent() == nullptr ||
      (HostControl->ComponentState() & csLoading) != 0)
    return;
  // Only windowed hosts are announced to their form, with the host itself in lParam.
  if (AsWindowed(HostControl) != nullptr)
    if (TCustomForm* form = GetParentForm(HostControl))
      PerformSkinCommand(*form, SkinCmdSkinChildren, reinterpret_cast<LPARAM>(HostControl));
  ApplySkinColors(false);
}

// Only edit-like kinds take the section's colours; other kinds paint the skin themselves.
void TsCommonData::ApplySkinColors(bool repaint) {
  if (!Skinned() || !IsEditLikeKind(ControlKind) || HostControl == nullptr) return;
  const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
  // Shifts hue first, then changes saturation, by the control's own offsets.
  const auto recolour = [this](TColor c) {
    return ChangeColorSaturation(ShiftColorHue(ControlHueOffset, c), ControlSaturation);
  };
  if (!customColor_) {
    const TColor c = recolour(s.Color);
    // Set only when different, so an unchanged colour never calls the setter.
    if (HostControl->Color() != c) HostControl->SetColor(c);
  }
  if (!customFont_) {
    const TColor c = recolour(s.FontColor[0]);
    if (HostControl->Font().Color() != c) HostControl->Font().SetColor(c);
  }
  if (repaint) Invalidate();
}

// Bits: 0x4 for an image, gradient mode 0 gives 0x2, mode 1 gives 0x1, mode 2 gives 0x3, any other
// mode nothing; an image with mode 2 gives 0x7.
void TsCommonData::UpdateBackgroundKind() {
  BackgroundKind = 0;
  const TsSkinManager* m = GetSkinManager();
  if (m == nullptr || !m->IsValidSectionIndex(SectionIndex)) return;
  const TsGeneralData& s = m->SectionTable()[size_t(SectionIndex)];
  if (s.ImagePercent != 0) BackgroundKind |= 0x4;
  if (s.GradientPercent != 0 && !s.GradientArray.empty()) {
    const int mode = s.GradientArray.front().Mode;
    BackgroundKind |= mode == 0 ? 0x2 : mode == 1 ? 0x1 : mode == 2 ? 0x3 : 0;
  }
}

// True when what the control shows cannot be taken as one flat colour: wide borders, see-through
// parts, or an image or gradient.
bool TsCommonData::HasComplexBackground() const {
  const TsSkinManager* m = GetSkinManager();
  if (m == nullptr || !m->IsValidSectionIndex(SectionIndex)) return false;
  if (m->IsValidMaskIndex(BorderMaskIndex)) {
    const TsMaskData& b = m->MaskTable()[size_t(BorderMaskIndex)];
    // Either pair of opposite margins wider than 20 counts, e.g. left 12 plus right 10 gives 22.
    if (b.MarginLeft + b.MarginRight > 20 || b.MarginTop + b.MarginBottom > 20) return true;
  }
  const TsGeneralData& s = m->SectionTable()[size_t(SectionIndex)];
  // Fully transparent controls are plain only when their parent says it is a plain container.
  if (s.Transparency == 100) {
    if (HostControl == nullptr || HostControl->Parent() == nullptr) return true;
    if ((PerformSkinCommand(*HostControl->Parent(), SkinCmdGetContainerState) & sbPlainContainer) == 0) return true;
  } else if (s.Transparency != 0) {
    return true;
  }
  return s.Transparency == 0 && (s.ImagePercent > 0 || s.GradientPercent > 0);
}

// Recomputes only the plain-container bit, leaving other state bits as they are.
void TsCommonData::UpdateContainerState(bool recurse) {
  StateBits &= std::uint16_t(~sbPlainContainer);
  TControl* host = HostControl;
  // Frames, panels and page controls are the containers that can be plain.
  if (host != nullptr && (dynamic_cast<TFrame*>(host) != nullptr || dynamic_cast<TPanel*>(host) != nullptr ||
                          dynamic_cast<TPageControl*>(host) != nullptr)) {
    if (!HasComplexBackground()) StateBits |= sbPlainContainer;
  } else if (auto* form = dynamic_cast<TCustomForm*>(host)) {
    // A form's skin state is its provider's; an MDI main form's client shows
    // the MDI area, never the plain form colour.
    if (form->FormStyle() != TFormStyle::fsMDIForm && !HasComplexBackground()) StateBits |= sbPlainContainer;
  }
  // With recurse, each child gets SkinCmdGetContainerState with lParam 1, which makes its handler
  // recompute with recurse in turn, down the whole tree.
  if (TWinControl* windowed = AsWindowed(host); recurse && windowed != nullptr)
    for (int i = 0; i < windowed->ControlCount(); ++i)
      PerformSkinCommand(*windowed->Controls(i), SkinCmdGetContainerState, 1);
}

// Active means enabled and focused (by flag or by the system's focus window), or hovered for kinds
// that show hover.
bool TsCommonData::IsActiveState() const {
  if (HostControl == nullptr || HostDestroying() || !HostControl->Enabled()) return false;
  if (HasFocus) return true;
  if (TWinControl* w = AsWindowed(HostControl); w != nullptr && w->HandleAllocated() && w->Handle() == GetFocus())
    return true;
  return Hovered && !IsNoHoverKind(ControlKind);
}

// A plain container that is inactive and not animating needs no background check.
bool TsCommonData::NeedsBackgroundCheck() const {
  return SkinAnimationInProgress() || (StateBits & sbPlainContainer) == 0 || IsActiveState();
}

bool TsCommonData::ParentHasVariedBackground() const {
  if (HostControl == nullptr || HostControl->Parent() == nullptr || !HostControl->Parent()->HandleAllocated())
    return false;
  return PerformSkinCommand(*HostControl->Parent(), SkinCmdGetComplexBackground) != 0;
}

// True for every case that cannot be judged from the skin: urgent painting, unskinned, no host,
// classes never skinned, disabled.
bool TsCommonData::NeedsParentRefresh() const {
  if (PaintUrgently || !Skinned() || HostControl == nullptr || IsNeverSkinnedClass(HostControl->ClassName()) ||
      !HostControl->Enabled())
    return true;
  // Opaque sections never need the parent; translucent ones only when the parent's background
  // varies.
  if (GetSkinManager()->SectionTable()[size_t(SectionIndex)].Transparency <= 0) return false;
  return ParentHasVariedBackground();
}

bool TsCommonData::IsUpdating() const {
  if (GetSkinManager() == nullptr) return false;
  // Without a background check only the control's own lock counts; otherwise the parent's updating
  // answer is asked as well.
  if (!NeedsBackgroundCheck()) return PaintLocked;
  // A bare window's (a dialog's control's) own flag counts; it has no
  // control parent to ask.
  if (HostControl == nullptr) return PaintLocked;
  if (PaintLocked || HostDestroying()) return PaintLocked;
  // The parent answers 1 while its background has changed or it is locked (see
  // SkinCmdGetUpdating).
  return HostControl->Parent() != nullptr && PerformSkinCommand(*HostControl->Parent(), SkinCmdGetUpdating) != 0;
}

// Locks painting and tells the host; EndUpdate undoes both and may repaint.
void TsCommonData::BeginUpdate() {
  PaintLocked = true;
  StateBits |= sbUpdating;
  SendToHost(SkinCmdBeginUpdate, 0);
}

void TsCommonData::EndUpdate(bool repaint) {
  PaintLocked = false;
  StateBits &= std::uint16_t(~sbUpdating);
  SendToHost(SkinCmdEndUpdate, 0);
  if (repaint) Invalidate();
}

void TsCommonData::Invalidate() {
  if (HostControl == nullptr || HostDestroying() || (HostControl->ComponentState() & csLoading) != 0) return;
  BackgroundChanged = true;
  if (TWinControl* w = AsWindowed(HostControl)) {
    // RDW_FRAME and RDW_ALLCHILDREN repaint the non-client border and all child windows along with
    // the client area.
    if (w->HandleAllocated())
      RedrawWindow(w->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  } else {
    HostControl->Invalidate();
  }
}

void TsCommonData::PrepareCacheBitmap() {
  if (!CacheBitmap) CacheBitmap = std::make_unique<Bitmap32>();
  if (HostControl == nullptr) return;
  // Negative sizes are clamped to 0; the bitmap is resized only when its size differs.
  const int w = std::max(HostControl->Width(), 0), h = std::max(HostControl->Height(), 0);
  if (CacheBitmap->Width() != w || CacheBitmap->Height() != h) CacheBitmap->SetSize(w, h);
}

int TsCommonData::MaxBorderWidth() const {
  const TsSkinManager* m = GetSkinManager();
  if (m == nullptr || !m->IsValidMaskIndex(BorderMaskIndex)) return 0;
  const TsMaskData& b = m->MaskTable()[size_t(BorderMaskIndex)];
  // A border mask that draws nothing in the normal state leaves no border there.
  if ((b.DrawMode & 2) != 0) return 0;
  // The widest margin, e.g. margins 3, 5, 3, 5 give 5.
  return std::max({int(b.MarginLeft), int(b.MarginTop), int(b.MarginRight), int(b.MarginBottom)});
}

TColor TsCommonData::ColorAnswer() const {
  // Reads HostControl unchecked; the SkinCmdGetColor handler calls this only with a host.
  if (!Skinned()) return ControlColorRGB(*HostControl);
  const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
  const int t = s.Transparency;
  if (t == 0) return s.Color;
  TControl* parent = HostControl->Parent();
  if (t == 100) {
    if (parent == nullptr) return ControlColorRGB(*HostControl);
    const TColor answer = TColor(PerformSkinCommand(*parent, SkinCmdGetColor));
    // A KeyColor answer from the parent is replaced by the parent's own Color property.
    return answer == KeyColor ? parent->Color() : answer;  // a system colour stays one
  }
  const TColor p = parent != nullptr ? TColor(PerformSkinCommand(*parent, SkinCmdGetColor)) : ControlColorRGB(*HostControl);
  // Blends per channel as sv + t*(pv - sv)/256: with t 50, parent 200 and section 100 it gives
  // (5000 + 25600) >> 8 = 119.
  const auto mix = [t](unsigned pv, unsigned sv) {
    return unsigned(ClampByte((t * (int(pv) - int(sv)) + int(sv) * 256) >> 8));
  };
  const auto pu = std::uint32_t(p), su = std::uint32_t(s.Color);
  // The parent's high byte is kept; the three colour channels are blended separately.
  return TColor((pu & 0xFF000000u) | mix(pu & 0xFF, su & 0xFF) | (mix((pu >> 8) & 0xFF, (su >> 8) & 0xFF) << 8) |
                (mix((pu >> 16) & 0xFF, (su >> 16) & 0xFF) << 16));
}

bool TsCommonData::HandleSkinCommand(TMessage& message) {
  const unsigned number = SkinMessage();
  // Any other message, or a failed registration, is not a skin command.
  if (number == 0 || message.Msg != number) return false;
  const unsigned command = HIWORD(message.WParam), low = LOWORD(message.WParam);
  const auto* sender = reinterpret_cast<const TsSkinManager*>(message.LParam);  // compared, never read
  switch (command) {
    case SkinCmdRefresh:
      // Commands carrying a manager are acted on only when it is this control's manager.
      if (sender == GetSkinManager()) {
        UpdateSkinIndexes();
        UpdateContainerState(false);
      }
      return false;
    case SkinCmdRemoveSkin:
      if (sender == GetSkinManager()) {
        // A manager of our own that is being destroyed is let go; the
        // default manager (if any) serves from now on.
        if (skinManager_ != nullptr && skinManager_->Destroying()) skinManager_ = nullptr;
        // Dropping the indexes makes Skinned false, and the lock with the empty cache stops skin
        // painting.
        SectionIndex = BorderMaskIndex = PatternIndex = HotPatternIndex = -1;
        PaintLocked = true;
        if (CacheBitmap) CacheBitmap->SetSize(0, 0);
        // Edits go back to system colours unless the colour or font is custom.
        if (auto* edit = dynamic_cast<TCustomEdit*>(HostControl)) {
          if (!customColor_) edit->SetColor(clWindow);
          if (!customFont_) edit->Font().SetColor(clWindowText);
          if (edit->HandleAllocated()) RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        } else if (TWinControl* container = AsWindowed(HostControl)) {
          // Its labels wrote in the skin's text colour.
          for (int i = 0; i < container->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TLabel*>(container->Controls(i))) label->Font().SetColor(clWindowText);
        }
      }
      return false;
    case SkinCmdSetNewSkin:
      if (sender == GetSkinManager()) {
        // Marks the background stale and unlocks painting, then recolours and recomputes the
        // container bit.
        BackgroundChanged = true;
        PaintLocked = false;
        ApplySkinColors(true);
        UpdateContainerState(false);
      }
      return false;
    // Any control with this state answers 1.
    case SkinCmdIsSkinned: message.Result = 1; return true;
    // Low 1 locks painting, any other value unlocks.
    case SkinCmdSetUpdating: PaintLocked = low == 1; return false;
    case SkinCmdUrgentPainting: PaintUrgently = low == 1; return false;
    // True while this control's background is stale or its painting is locked; read by children's
    // IsUpdating.
    case SkinCmdGetUpdating: message.Result = (BackgroundChanged || PaintLocked) ? 1 : 0; return true;
    case SkinCmdGetHalfVisible: message.Result = PartlyVisible ? 1 : 0; return true;
    case SkinCmdRepaintSection:
      if (!skinSection_.empty() && UpperCase(skinSection_) == RepaintSectionName()) Invalidate();
      return false;
    case SkinCmdSetSection:
      // The record is read only if it is a live TacSectionInfo of the current send.
      if (auto* info = LiveArgument<TacSectionInfo>(message.LParam)) SetSkinSection(info->SectionName);
      return false;
    case SkinCmdBackgroundChanged: BackgroundChanged = true; return false;
    case SkinCmdGetComplexBackground: {
      if (SectionIndex < 0 || !Skinned()) return false;
      const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
      LRESULT answer;
      // A fully transparent control passes the question to its parent; otherwise gradients, images
      // or a needed parent refresh make it complex.
      if (s.Transparency == 100 && HostControl != nullptr && HostControl->Parent() != nullptr)
        answer = PerformSkinCommand(*HostControl->Parent(), SkinCmdGetComplexBackground);
      else
        answer = (s.GradientPercent + s.ImagePercent > 0 || NeedsParentRefresh()) ? 1 : 0;
      // The answer goes into both LParam and Result.
      message.LParam = answer;
      message.Result = answer;
      return true;
    }
    case SkinCmdRefreshBackground: {
      const bool needed = NeedsParentRefresh();
      // Once set, BackgroundChanged is only cleared elsewhere.
      BackgroundChanged = BackgroundChanged || needed;
      if (TWinControl* w = AsWindowed(HostControl)) {
        // Low 1 also repaints the window and its children without erasing.
        if (low == 1 && w->HandleAllocated())
          RedrawWindow(w->Handle(), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_ALLCHILDREN);
        // Children are refreshed only when this control needs its parent's background, and each
        // child repeats the same check.
        if (needed)
          for (int i = 0; i < w->ControlCount(); ++i)
            if ((w->Controls(i)->ComponentState() & csDestroying) == 0)
              PerformSkinCommand(*w->Controls(i), SkinCmdRefreshBackground);
      }
      return false;
    }
    case SkinCmdGetColor:
      // No answer without a host, since ColorAnswer reads it.
      if (HostControl == nullptr) return false;
      message.Result = LRESULT(std::uint32_t(ColorAnswer()));
      return true;
    case SkinCmdSetHalfVisible: PartlyVisible = true; return false;
    case SkinCmdGetSection:
      // An unknown lParam is ignored, but the command is still reported as handled.
      if (auto* info = LiveArgument<TacSectionInfo>(message.LParam)) info->SectionIndex = SectionIndex;
      return true;
    case SkinCmdGetBackground:
      if (auto* query = LiveArgument<TBackgroundQuery>(message.LParam)) FillBackgroundInfo(*query, 0);
      return true;
    case SkinCmdGetContainerState:
      // lParam 1 is the recompute request sent by UpdateContainerState; any other value asks for
      // the state bits.
      if (message.LParam == 1)
        UpdateContainerState(true);
      else
        message.Result = StateBits;
      return true;
    // lParam is the DC to print into; a null DC ends printing and clears the bit.
    case SkinCmdSetPrintDC:
      PrintTargetDC = reinterpret_cast<HDC>(message.LParam);
      if (PrintTargetDC != nullptr)
        StateBits |= sbPrinting;
      else
        StateBits &= std::uint16_t(~sbPrinting);
      return true;
    case SkinCmdGetApplication:
      message.Result = reinterpret_cast<LRESULT>(Application);
      return true;
    default:
      return false;
  }
}

// Returns true only for answered skin commands and, when skinned, WM_UPDATEUISTATE.
bool TsCommonData::HandleControlMessage(TMessage& message) {
  if (message.Msg == SkinMessage() && message.Msg != 0) return HandleSkinCommand(message);
  TWinControl* windowed = AsWindowed(HostControl);
  switch (message.Msg) {
    // A moved translucent control shows another part of its parent, so its background is refreshed
    // with a repaint.
    case WM_MOVE:
      if (NeedsParentRefresh()) {
        BackgroundChanged = true;
        SendToHost(SkinCmdRefreshBackground, 1);
      }
      // A glow window does not follow its control.
      CloseGlow();
      break;
    case WM_SIZE:
      if (Skinned()) {
        BackgroundChanged = true;
        // Children pinned to the top-left see another part of a gradient now.
        if (windowed != nullptr && GetSkinManager()->SectionTable()[size_t(SectionIndex)].GradientPercent > 0)
          for (int i = 0; i < windowed->ControlCount(); ++i) {
            TControl* child = windowed->Controls(i);
            // Children anchored right or bottom are skipped; only those fixed to the top-left are
            // refreshed, with low 1 so they repaint.
            if ((child->ComponentState() & csDestroying) == 0 && (child->Anchors() & (akRight | akBottom)) == 0)
              PerformSkinCommand(*child, SkinCmdRefreshBackground, 0, 1);
          }
      }
      CloseGlow();
      break;
    // A child window created under the host makes the host's form receive SkinCmdSkinChildren with
    // the host in lParam.
    case WM_PARENTNOTIFY:
      if (windowed != nullptr && LOWORD(message.WParam) == WM_CREATE)
        if (TCustomForm* form = GetParentForm(HostControl))
      PerformSkinCommand(*form, SkinCmdSkinChildren, reinterpret_cast<LPARAM>(HostControl));
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Only focusable tab-stop controls track focus.
      if (windowed != nullptr && windowed->CanFocus() && windowed->TabStop()) {
        BackgroundChanged = true;
        HasFocus = message.Msg == WM_SETFOCUS;
        // The frame repaints only for edit-like kinds whose section has more than one state.
        if (Skinned() && IsEditLikeKind(ControlKind) &&
            GetSkinManager()->SectionTable()[size_t(SectionIndex)].States > 1 && windowed->HandleAllocated())
          RedrawWindow(windowed->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      }
      break;
    case WM_FONTCHANGE:
    case CM_ENABLEDCHANGED:
      // Hover and focus flags restart, and a disabled control loses its glow.
      Hovered = HasFocus = false;
      if (HostControl != nullptr && !HostControl->Enabled()) CloseGlow();
      break;
    case WM_CONTEXTMENU:
      // The menu is handed over with attach set when the manager is active.
      if (HostControl != nullptr && HostControl->PopupMenu() != nullptr && SkinMenuHook())
        if (TsSkinManager* m = GetSkinManager()) SkinMenuHook()(*m, *HostControl->PopupMenu(), m->Active());
      break;
    case WM_UPDATEUISTATE:
      // Skinned controls answer true.
      if (Skinned()) return true;
      // Unskinned, a windowed control gets its visual style back.
      if (windowed != nullptr && windowed->HandleAllocated()) RestoreVisualStyle(windowed->Handle());
      break;
    case CM_VISIBLECHANGED:
      if (CacheBitmap) {
        // Non-zero wParam means shown: painting unlocks and the cache will be redrawn; hidden, the
        // cache is shrunk to nothing.
        if (message.WParam != 0) {
          PaintLocked = false;
          BackgroundChanged = true;
        } else {
          CacheBitmap->SetSize(0, 0);
        }
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      if (!Skinned()) break;
      const bool entered = message.Msg == CM_MOUSEENTER;
      // No-hover kinds keep Hovered unchanged but still reach the glow and frame steps below.
      if (!IsNoHoverKind(ControlKind)) Hovered = entered;
      if (windowed == nullptr || !windowed->HandleAllocated()) break;
      // The default manager keeps the window under the mouse; the one left
      // before hears it from there.
      if (entered)
        if (TsSkinManager* m = TsSkinManager::Default()) m->SetHoveredControl(windowed->Handle());
      // The glow follows the mouse, for the kinds that glow at all.
      if (!IsNoGlowKind(ControlKind)) {
        if (entered)
          UpdateGlow(false);
        else {
          // Closes every skin glow, not just this control's, so the index is reset without calling
          // Close.
          CloseAllSkinGlows();
          GlowIndex = -1;  // closed with the others
        }
      }
      // An edit-like frame shows the hover when its section has a hot state.
      const bool frameChanges =
          entered ? GetSkinManager()->SectionTable()[size_t(SectionIndex)].States > 1 : windowed->Visible();
      if (!IsNoHoverKind(ControlKind) && IsEditLikeKind(ControlKind) && frameChanges) {
        BackgroundChanged = true;
        // WM_NCPAINT with wParam 1 repaints the whole non-client frame.
        SendMessageW(windowed->Handle(), WM_NCPAINT, 1, 0);
      }
      break;
    }
    case CM_SHOWINGCHANGED:
      if (HostControl != nullptr && HostControl->Visible()) ApplyAfterLoad();
      break;
    default:
      break;
  }
  return false;
}

// Exposes LiveArgument for background questions to the code that answers them.
TBackgroundQuery* LiveBackgroundQuery(LPARAM lParam) { return LiveArgument<TBackgroundQuery>(lParam); }

}  // namespace lv
