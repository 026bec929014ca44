#include "SkinCommonData.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "BitmapUtils.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"
#include "StdCtrls.h"

namespace lv {

namespace {

// Gives a window its visual style back when the system draws with visual
// styles; nothing where the visual-styles library is missing.
void RestoreVisualStyle(HWND window) {
  using IsAppThemedFn = BOOL(WINAPI*)();
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  static const HMODULE library = LoadLibraryW(L"uxtheme.dll");
  if (library == nullptr) return;
  static const auto isAppThemed = reinterpret_cast<IsAppThemedFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "IsAppThemed")));
  static const auto setWindowTheme = reinterpret_cast<SetWindowThemeFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "SetWindowTheme")));
  if (isAppThemed != nullptr && setWindowTheme != nullptr && isAppThemed()) setWindowTheme(window, nullptr, nullptr);
}

// The records that skin commands of this thread point at right now.
struct TLiveArgument {
  const void* Pointer;
  const std::type_info* Type;
};
thread_local std::vector<TLiveArgument> t_liveArguments;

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

template <class T>
T* LiveArgument(LPARAM lParam) {
  const void* p = reinterpret_cast<const void*>(lParam);
  if (p == nullptr) return nullptr;
  for (const TLiveArgument& a : t_liveArguments)
    if (a.Pointer == p && *a.Type == typeid(T)) return static_cast<T*>(const_cast<void*>(p));
  return nullptr;
}

template <class T>
LRESULT SendTyped(HWND window, TSkinCommand command, unsigned low, T* arg, LPARAM plain = 0) {
  const unsigned message = SkinMessage();
  if (message == 0 || window == nullptr) return 0;
  TLiveArgumentScope scope(arg, typeid(T));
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

bool InRanges(int kind, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [from, to] : ranges)
    if (kind >= from && kind <= to) return true;
  return false;
}

TWinControl* AsWindowed(TControl* control) { return dynamic_cast<TWinControl*>(control); }

// The colour a control shows as its own background, RGB.
TColor ControlColorRGB(TControl& control) { return ResolveColor(control.Color()); }

// A part of a bitmap drawn into a device context at rect.
void DrawBitmapPart(HDC dc, const RECT& rect, const Bitmap32& bitmap, int x, int y) {
  Bitmap32 part(rect.right - rect.left, rect.bottom - rect.top);
  BlitRect(part, 0, 0, bitmap, RectOfSize(x, y, part.Width(), part.Height()));
  DrawToDC(dc, rect.left, rect.top, part);
}

void FillDC(HDC dc, const RECT& rect, TColor color) {
  HBRUSH brush = CreateSolidBrush(COLORREF(ResolveColor(color) & 0xFFFFFF));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A control that does not answer draws itself into the query's DC, moved so
// that its point (X, Y) lands at Rect's top-left: erase, then paint.
template <class Deliver>
void PaintItselfInto(TBackgroundQuery& query, Deliver deliver) {
  const int saved = SaveDC(query.DC);
  OffsetViewportOrgEx(query.DC, -query.X, -query.Y, nullptr);
  OffsetRect(&query.Rect, query.X, query.Y);
  IntersectClipRect(query.DC, query.Rect.left, query.Rect.top, query.Rect.right, query.Rect.bottom);
  deliver(WM_ERASEBKGND);
  deliver(WM_PAINT);
  RestoreDC(query.DC, saved);
}

TColor GlobalColorOrBtnFace() {
  const TsSkinManager* m = TsSkinManager::Default();
  return m != nullptr ? m->GetGlobalColor() : TColor(GetSysColor(COLOR_BTNFACE));
}

}  // namespace

unsigned SkinMessage() {
  // Our own name: libraries that share the old name send pointers of their own kind.
  static const unsigned number = RegisterWindowMessageW(L"Lumivarta.SkinCommand");
  return number;
}

LRESULT SendSkinCommand(HWND window, TSkinCommand command, LPARAM lParam, unsigned low) {
  return SendTyped<void>(window, command, low, nullptr, lParam);
}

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

bool IsEditLikeKind(int kind) { return InRanges(kind, {{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}}); }

bool IsNoHoverKind(int kind) {
  return InRanges(kind, {{19, 19}, {51, 74}, {110, 110}, {141, 161}});
}

TsCommonData::TsCommonData(TControl* owner, bool withCache) : HostControl(owner) {
  if (withCache) CacheBitmap = std::make_unique<Bitmap32>();
}

TsCommonData::~TsCommonData() {
  SectionIndex = BorderMaskIndex = PatternIndex = HotPatternIndex = GlowIndex = -1;
  HostControl = nullptr;
}

TsSkinManager* TsCommonData::GetSkinManager() const {
  return skinManager_ != nullptr ? skinManager_ : TsSkinManager::Default();
}

bool TsCommonData::HostDestroying() const {
  return HostControl != nullptr && (HostControl->ComponentState() & csDestroying) != 0;
}

bool TsCommonData::Skinned(bool withActive) const {
  const TsSkinManager* m = GetSkinManager();
  if (skinSection_.empty() || m == nullptr || !m->IsValidSectionIndex(SectionIndex) || HostDestroying()) return false;
  return !withActive || m->LoadedSkin().SkinActive;
}

void TsCommonData::SendToHost(TSkinCommand command, unsigned low) {
  if (HostControl != nullptr) PerformSkinCommand(*HostControl, command, 0, low);
}

void TsCommonData::SetSkinSection(const std::string& value) {
  if (value == skinSection_) return;
  skinSection_ = value.empty() ? "UNKNOWN" : UpperCase(value);
  const TsSkinManager* m = GetSkinManager();
  if (m != nullptr && !m->SectionTable().empty())
    UpdateSkinIndexes();
  else
    SectionIndex = -1;
  if (HostControl != nullptr && HostControl->HasParent() &&
      (HostControl->ComponentState() & (csLoading | csDestroying)) == 0) {
    const bool valid = m != nullptr && m->IsValidSectionIndex(SectionIndex);
    PerformSkinCommand(*HostControl, valid ? SkinCmdSetNewSkin : SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(m));
  }
}

void TsCommonData::SetSkinManager(TsSkinManager* manager) {
  skinManager_ = manager == TsSkinManager::Default() ? nullptr : manager;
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
  if (HostControl == nullptr || (HostControl->ComponentState() & csLoading) == 0) ApplySkinColors(true);
}

void TsCommonData::SetCustomFont(bool value) {
  if (value == customFont_) return;
  customFont_ = value;
  if (HostControl == nullptr || (HostControl->ComponentState() & csLoading) == 0) ApplySkinColors(true);
}

void TsCommonData::UpdateSkinIndexes() {
  BackgroundChanged = true;
  const TsSkinManager* m = GetSkinManager();
  SectionIndex = m != nullptr && m->Active() ? m->FindSectionIndex(skinSection_) : -1;
  UpdateBackgroundKind();
  StateBits = 0;
  if (m != nullptr && m->IsValidSectionIndex(SectionIndex)) {
    BorderMaskIndex = m->SectionTable()[size_t(SectionIndex)].BordersMaskIndex;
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
  static const std::pair<std::initializer_list<std::pair<int, int>>, const char*> kDefaults[] = {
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
  std::string name = HostControl != nullptr ? HostControl->ClassName() : "UNKNOWN";
  for (const auto& [ranges, section] : kDefaults)
    if (InRanges(ControlKind, ranges)) name = section;
  SetSkinSection(name);
}

void TsCommonData::ApplyAfterLoad() {
  AssignDefaultSection();
  if (!Skinned() || HostControl == nullptr || HostControl->Parent() == nullptr ||
      (HostControl->ComponentState() & csLoading) != 0)
    return;
  if (AsWindowed(HostControl) != nullptr)
    if (TCustomForm* form = GetParentForm(HostControl))
      PerformSkinCommand(*form, SkinCmdSkinChildren, reinterpret_cast<LPARAM>(HostControl));
  ApplySkinColors(false);
}

void TsCommonData::ApplySkinColors(bool repaint) {
  if (!Skinned() || !IsEditLikeKind(ControlKind) || HostControl == nullptr) return;
  const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
  const auto recolour = [this](TColor c) {
    return ChangeColorSaturation(ShiftColorHue(ControlHueOffset, c), ControlSaturation);
  };
  if (!customColor_) {
    const TColor c = recolour(s.Color);
    if (HostControl->Color() != c) HostControl->SetColor(c);
  }
  if (!customFont_) {
    const TColor c = recolour(s.FontColor[0]);
    if (HostControl->Font().Color() != c) HostControl->Font().SetColor(c);
  }
  if (repaint) Invalidate();
}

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

bool TsCommonData::HasComplexBackground() const {
  const TsSkinManager* m = GetSkinManager();
  if (m == nullptr || !m->IsValidSectionIndex(SectionIndex)) return false;
  if (m->IsValidMaskIndex(BorderMaskIndex)) {
    const TsMaskData& b = m->MaskTable()[size_t(BorderMaskIndex)];
    if (b.MarginLeft + b.MarginRight > 20 || b.MarginTop + b.MarginBottom > 20) return true;
  }
  const TsGeneralData& s = m->SectionTable()[size_t(SectionIndex)];
  if (s.Transparency == 100) {
    if (HostControl == nullptr || HostControl->Parent() == nullptr) return true;
    if ((PerformSkinCommand(*HostControl->Parent(), SkinCmdGetContainerState) & sbPlainContainer) == 0) return true;
  } else if (s.Transparency != 0) {
    return true;
  }
  return s.Transparency == 0 && (s.ImagePercent > 0 || s.GradientPercent > 0);
}

void TsCommonData::UpdateContainerState(bool recurse) {
  StateBits &= std::uint16_t(~sbPlainContainer);
  TControl* host = HostControl;
  if (host != nullptr && (dynamic_cast<TFrame*>(host) != nullptr || dynamic_cast<TPanel*>(host) != nullptr ||
                          dynamic_cast<TPageControl*>(host) != nullptr)) {
    if (!HasComplexBackground()) StateBits |= sbPlainContainer;
  }
  if (TWinControl* windowed = AsWindowed(host); recurse && windowed != nullptr)
    for (int i = 0; i < windowed->ControlCount(); ++i)
      PerformSkinCommand(*windowed->Controls(i), SkinCmdGetContainerState, 1);
}

bool TsCommonData::IsActiveState() const {
  if (HostControl == nullptr || HostDestroying() || !HostControl->Enabled()) return false;
  if (HasFocus) return true;
  if (TWinControl* w = AsWindowed(HostControl); w != nullptr && w->HandleAllocated() && w->Handle() == GetFocus())
    return true;
  return Hovered && !IsNoHoverKind(ControlKind);
}

bool TsCommonData::NeedsBackgroundCheck() const {
  return SkinAnimationInProgress() || (StateBits & sbPlainContainer) == 0 || IsActiveState();
}

bool TsCommonData::ParentHasVariedBackground() const {
  if (HostControl == nullptr || HostControl->Parent() == nullptr || !HostControl->Parent()->HandleAllocated())
    return false;
  return PerformSkinCommand(*HostControl->Parent(), SkinCmdGetComplexBackground) != 0;
}

bool TsCommonData::NeedsParentRefresh() const {
  if (PaintUrgently || !Skinned() || HostControl == nullptr || !HostControl->Enabled()) return true;
  if (GetSkinManager()->SectionTable()[size_t(SectionIndex)].Transparency <= 0) return false;
  return ParentHasVariedBackground();
}

bool TsCommonData::IsUpdating() const {
  if (GetSkinManager() == nullptr) return false;
  if (!NeedsBackgroundCheck()) return PaintLocked;
  if (HostControl == nullptr) return false;
  if (PaintLocked || HostDestroying()) return PaintLocked;
  return HostControl->Parent() != nullptr && PerformSkinCommand(*HostControl->Parent(), SkinCmdGetUpdating) != 0;
}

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
    if (w->HandleAllocated())
      RedrawWindow(w->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  } else {
    HostControl->Invalidate();
  }
}

void TsCommonData::PrepareCacheBitmap() {
  if (!CacheBitmap) CacheBitmap = std::make_unique<Bitmap32>();
  if (HostControl == nullptr) return;
  const int w = std::max(HostControl->Width(), 0), h = std::max(HostControl->Height(), 0);
  if (CacheBitmap->Width() != w || CacheBitmap->Height() != h) CacheBitmap->SetSize(w, h);
}

int TsCommonData::MaxBorderWidth() const {
  const TsSkinManager* m = GetSkinManager();
  if (m == nullptr || !m->IsValidMaskIndex(BorderMaskIndex)) return 0;
  const TsMaskData& b = m->MaskTable()[size_t(BorderMaskIndex)];
  if ((b.DrawMode & 2) != 0) return 0;
  return std::max({int(b.MarginLeft), int(b.MarginTop), int(b.MarginRight), int(b.MarginBottom)});
}

TColor TsCommonData::ColorAnswer() const {
  if (!Skinned()) return ControlColorRGB(*HostControl);
  const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
  const int t = s.Transparency;
  if (t == 0) return s.Color;
  TControl* parent = HostControl->Parent();
  if (t == 100) {
    if (parent == nullptr) return ControlColorRGB(*HostControl);
    const TColor answer = TColor(PerformSkinCommand(*parent, SkinCmdGetColor));
    return answer == KeyColor ? parent->Color() : answer;  // a system colour stays one
  }
  const TColor p = parent != nullptr ? TColor(PerformSkinCommand(*parent, SkinCmdGetColor)) : ControlColorRGB(*HostControl);
  const auto mix = [t](unsigned pv, unsigned sv) {
    return unsigned(ClampByte((t * (int(pv) - int(sv)) + int(sv) * 256) >> 8));
  };
  const auto pu = std::uint32_t(p), su = std::uint32_t(s.Color);
  return TColor((pu & 0xFF000000u) | mix(pu & 0xFF, su & 0xFF) | (mix((pu >> 8) & 0xFF, (su >> 8) & 0xFF) << 8) |
                (mix((pu >> 16) & 0xFF, (su >> 16) & 0xFF) << 16));
}

bool TsCommonData::HandleSkinCommand(TMessage& message) {
  const unsigned number = SkinMessage();
  if (number == 0 || message.Msg != number) return false;
  const unsigned command = HIWORD(message.WParam), low = LOWORD(message.WParam);
  const auto* sender = reinterpret_cast<const TsSkinManager*>(message.LParam);  // compared, never read
  switch (command) {
    case SkinCmdRefresh:
      if (sender == GetSkinManager()) {
        UpdateSkinIndexes();
        UpdateContainerState(false);
      }
      return false;
    case SkinCmdRemoveSkin:
      if (sender == GetSkinManager()) {
        SectionIndex = BorderMaskIndex = PatternIndex = HotPatternIndex = -1;
        PaintLocked = true;
        if (CacheBitmap) CacheBitmap->SetSize(0, 0);
        if (auto* edit = dynamic_cast<TCustomEdit*>(HostControl)) {
          if (!customColor_) edit->SetColor(clWindow);
          if (!customFont_) edit->Font().SetColor(clWindowText);
          if (edit->HandleAllocated()) RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        }
      }
      return false;
    case SkinCmdSetNewSkin:
      if (sender == GetSkinManager()) {
        BackgroundChanged = true;
        PaintLocked = false;
        ApplySkinColors(true);
        UpdateContainerState(false);
      }
      return false;
    case SkinCmdIsSkinned: message.Result = 1; return true;
    case SkinCmdSetUpdating: PaintLocked = low == 1; return false;
    case SkinCmdUrgentPainting: PaintUrgently = low == 1; return false;
    case SkinCmdGetUpdating: message.Result = (BackgroundChanged || PaintLocked) ? 1 : 0; return true;
    case SkinCmdGetHalfVisible: message.Result = PartlyVisible ? 1 : 0; return true;
    case SkinCmdSetSection:
      if (auto* info = LiveArgument<TacSectionInfo>(message.LParam)) SetSkinSection(info->SectionName);
      return false;
    case SkinCmdBackgroundChanged: BackgroundChanged = true; return false;
    case SkinCmdGetComplexBackground: {
      if (SectionIndex < 0 || !Skinned()) return false;
      const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
      LRESULT answer;
      if (s.Transparency == 100 && HostControl != nullptr && HostControl->Parent() != nullptr)
        answer = PerformSkinCommand(*HostControl->Parent(), SkinCmdGetComplexBackground);
      else
        answer = (s.GradientPercent + s.ImagePercent > 0 || NeedsParentRefresh()) ? 1 : 0;
      message.LParam = answer;
      message.Result = answer;
      return true;
    }
    case SkinCmdRefreshBackground: {
      const bool needed = NeedsParentRefresh();
      BackgroundChanged = BackgroundChanged || needed;
      if (TWinControl* w = AsWindowed(HostControl)) {
        if (low == 1 && w->HandleAllocated())
          RedrawWindow(w->Handle(), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_ALLCHILDREN);
        if (needed)
          for (int i = 0; i < w->ControlCount(); ++i)
            if ((w->Controls(i)->ComponentState() & csDestroying) == 0)
              PerformSkinCommand(*w->Controls(i), SkinCmdRefreshBackground);
      }
      return false;
    }
    case SkinCmdGetColor:
      if (HostControl == nullptr) return false;
      message.Result = LRESULT(std::uint32_t(ColorAnswer()));
      return true;
    case SkinCmdSetHalfVisible: PartlyVisible = true; return false;
    case SkinCmdGetSection:
      if (auto* info = LiveArgument<TacSectionInfo>(message.LParam)) info->SectionIndex = SectionIndex;
      return true;
    case SkinCmdGetBackground:
      if (auto* query = LiveArgument<TBackgroundQuery>(message.LParam)) FillBackgroundInfo(*query, 0);
      return true;
    case SkinCmdGetContainerState:
      if (message.LParam == 1)
        UpdateContainerState(true);
      else
        message.Result = StateBits;
      return true;
    case SkinCmdSetPrintDC:
      PrintTargetDC = reinterpret_cast<HDC>(message.LParam);
      if (PrintTargetDC != nullptr)
        StateBits |= sbPrinting;
      else
        StateBits &= std::uint16_t(~sbPrinting);
      return true;
    default:
      return false;
  }
}

bool TsCommonData::HandleControlMessage(TMessage& message) {
  if (message.Msg == SkinMessage() && message.Msg != 0) return HandleSkinCommand(message);
  TWinControl* windowed = AsWindowed(HostControl);
  switch (message.Msg) {
    case WM_MOVE:
      if (NeedsParentRefresh()) {
        BackgroundChanged = true;
        SendToHost(SkinCmdRefreshBackground, 1);
      }
      break;
    case WM_SIZE:
      if (!Skinned()) break;
      BackgroundChanged = true;
      // Children pinned to the top-left see another part of a gradient now.
      if (windowed != nullptr && GetSkinManager()->SectionTable()[size_t(SectionIndex)].GradientPercent > 0)
        for (int i = 0; i < windowed->ControlCount(); ++i) {
          TControl* child = windowed->Controls(i);
          if ((child->ComponentState() & csDestroying) == 0 && (child->Anchors() & (akRight | akBottom)) == 0)
            PerformSkinCommand(*child, SkinCmdRefreshBackground, 0, 1);
        }
      break;
    case WM_PARENTNOTIFY:
      if (windowed != nullptr && LOWORD(message.WParam) == WM_CREATE)
        if (TCustomForm* form = GetParentForm(HostControl))
      PerformSkinCommand(*form, SkinCmdSkinChildren, reinterpret_cast<LPARAM>(HostControl));
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (windowed != nullptr && windowed->CanFocus() && windowed->TabStop()) {
        BackgroundChanged = true;
        HasFocus = message.Msg == WM_SETFOCUS;
        if (Skinned() && IsEditLikeKind(ControlKind) &&
            GetSkinManager()->SectionTable()[size_t(SectionIndex)].States > 1 && windowed->HandleAllocated())
          RedrawWindow(windowed->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      }
      break;
    case WM_FONTCHANGE:
    case CM_ENABLEDCHANGED:
      Hovered = HasFocus = false;
      break;
    case WM_UPDATEUISTATE:
      if (Skinned()) return true;
      // Unskinned, a windowed control gets its visual style back.
      if (windowed != nullptr && windowed->HandleAllocated()) RestoreVisualStyle(windowed->Handle());
      break;
    case CM_VISIBLECHANGED:
      if (CacheBitmap) {
        if (message.WParam != 0) {
          PaintLocked = false;
          BackgroundChanged = true;
        } else {
          CacheBitmap->SetSize(0, 0);
        }
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (Skinned() && !IsNoHoverKind(ControlKind)) {
        Hovered = message.Msg == CM_MOUSEENTER;
        if (IsEditLikeKind(ControlKind) && windowed != nullptr && windowed->HandleAllocated()) {
          BackgroundChanged = true;
          SendMessageW(windowed->Handle(), WM_NCPAINT, 1, 0);
        }
      }
      break;
    case CM_SHOWINGCHANGED:
      if (HostControl != nullptr && HostControl->Visible()) ApplyAfterLoad();
      break;
    default:
      break;
  }
  return false;
}

void TsCommonData::FillBackgroundInfo(TBackgroundQuery& query, int state, HWND window) {
  const auto drawColour = [&](TColor colour) {
    if (query.PleaseDraw && query.DC != nullptr) FillDC(query.DC, query.Rect, colour);
  };
  if (!Skinned() || customColor_) {
    query.Kind = 1;
    query.Color = HostControl != nullptr ? ControlColorRGB(*HostControl) : GlobalColorOrBtnFace();
    return;
  }
  const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
  const int t = state == 0 ? s.Transparency : s.HotTransparency;
  const int g = state == 0 ? s.GradientPercent : s.HotGradientPercent;
  const int i = state == 0 ? s.ImagePercent : s.HotImagePercent;
  const bool hasCache = CacheBitmap && !CacheBitmap->Empty();
  const auto answerImage = [&] {
    query.Kind = 2;
    if (query.PleaseDraw && query.DC != nullptr) {
      DrawBitmapPart(query.DC, query.Rect, *CacheBitmap, query.X, query.Y);
    } else {
      query.Bitmap = CacheBitmap.get();
      query.X = query.Y = 0;
    }
  };
  if (t == 100) {
    if ((StateBits & sbPlainContainer) != 0 || !hasCache || BackgroundChanged) {
      // See-through: the question goes on to what lies behind.
      if (HostControl != nullptr && HostControl->Parent() != nullptr) {
        QueryControlBackground(query, *HostControl->Parent(), query.PleaseDraw != 0);
        if (query.Kind == 2) query.X += HostControl->Left(), query.Y += HostControl->Top();
      } else if (window == nullptr) {
        query.Kind = 1;
        query.Color = GlobalColorOrBtnFace();
      } else if (HWND parent = GetParent(window)) {
        QueryWindowBackground(query, parent, query.PleaseDraw != 0);
        if (query.Kind == 2) {
          RECT r{};
          GetWindowRect(window, &r);
          MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
          query.X += r.left, query.Y += r.top;
        }
      }
      return;
    }
    answerImage();
    return;
  }
  if (t > 0) {
    if (!hasCache) {
      query.Kind = 1;
      query.Color = KeyColor;
      return;
    }
    answerImage();
    return;
  }
  if (g <= 0 && i < 1) {
    query.Kind = 1;
    query.Bitmap = CacheBitmap.get();
    query.Color = GetBackgroundColor(state, window);
    drawColour(query.Color);
    return;
  }
  query.Color = GetSkinManager()->GetGlobalColor();
  if (!hasCache) {
    query.Kind = 1;
    query.Color = KeyColor;
    return;
  }
  answerImage();
}

TColor TsCommonData::GetBackgroundColor(int state, HWND window) const {
  const auto fallback = [&]() -> TColor {
    if (HostControl != nullptr) return ControlColorRGB(*HostControl);
    return TColor(GetSysColor(COLOR_BTNFACE));
  };
  if (!Skinned()) return fallback();
  const TsGeneralData& s = GetSkinManager()->SectionTable()[size_t(SectionIndex)];
  const size_t index = state > 0 && s.States > 1 ? 1 : 0;
  const TColor own = s.Props[index].Color;
  const int t = s.Props[index].Transparency;
  if (t <= 0) return customColor_ ? fallback() : own;
  TColor parentColour = TColor(GetSysColor(COLOR_BTNFACE));
  bool known = false;
  if (HostControl != nullptr && HostControl->Parent() != nullptr) {
    const LRESULT answer = PerformSkinCommand(*HostControl->Parent(), SkinCmdGetColor);
    parentColour = answer != 0 ? TColor(answer) : ControlColorRGB(*HostControl->Parent());
    known = true;
  } else if (window != nullptr && GetParent(window) != nullptr) {
    const LRESULT answer = SendSkinCommand(GetParent(window), SkinCmdGetColor);
    parentColour = answer != 0 ? TColor(answer) : GlobalColorOrBtnFace();
    known = true;
  }
  if (t >= 100 || !known) return parentColour;
  return MixColors(parentColour, own, t / 100.0);
}

TParentCacheRef TsCommonData::GetParentCacheInfo() const {
  if (Skinned() && HostControl != nullptr) {
    TBackgroundQuery query;
    if (HostControl->Parent() != nullptr) {
      QueryControlBackground(query, *HostControl->Parent(), false);
      return BackgroundToCacheInfo(query);
    }
    if (TWinControl* w = AsWindowed(HostControl); w != nullptr && w->ParentWindow() != nullptr) {
      QueryWindowBackground(query, w->ParentWindow(), false);
      return BackgroundToCacheInfo(query);
    }
  }
  TParentCacheRef ref;
  ref.FillColor = GetBackgroundColor(0);
  return ref;
}

bool QueryControlBackground(TBackgroundQuery& query, TControl& control, bool pleaseDraw) {
  query.Kind = 0;
  query.PleaseDraw = pleaseDraw ? 1 : 0;
  TWinControl* windowed = AsWindowed(&control);
  if (windowed != nullptr && windowed->HandleAllocated())
    SendSkinCommand(windowed->Handle(), SkinCmdGetBackground, 0, &query);
  else
    PerformSkinCommand(control, SkinCmdGetBackground, 0, &query);
  if (query.Kind != 0) return true;
  if (pleaseDraw && query.DC != nullptr) {
    PaintItselfInto(query, [&](UINT message) { control.Perform(message, reinterpret_cast<WPARAM>(query.DC), 0); });
    return false;
  }
  query.Kind = 1;
  const LRESULT answer = PerformSkinCommand(control, SkinCmdGetColor);
  query.Color = answer != 0 ? TColor(answer) : ControlColorRGB(control);
  if (query.PleaseDraw && query.DC != nullptr) FillDC(query.DC, query.Rect, query.Color);
  return false;
}

bool QueryWindowBackground(TBackgroundQuery& query, HWND window, bool pleaseDraw) {
  query.Kind = 0;
  query.PleaseDraw = pleaseDraw ? 1 : 0;
  SendSkinCommand(window, SkinCmdGetBackground, 0, &query);
  if (query.Kind != 0) return true;
  if (pleaseDraw && query.DC != nullptr) {
    PaintItselfInto(query, [&](UINT message) { SendMessageW(window, message, reinterpret_cast<WPARAM>(query.DC), 0); });
    return false;
  }
  query.Kind = 1;
  query.Color = GlobalColorOrBtnFace();
  return false;
}

TParentCacheRef BackgroundToCacheInfo(const TBackgroundQuery& query) {
  if (query.Kind == 2) return MakeCacheInfo(query.Bitmap, query.X, query.Y);
  TParentCacheRef ref;
  ref.X = query.X;
  ref.Y = query.Y;
  ref.FillColor = query.Color;
  return ref;
}

TParentCacheRef GetWindowParentCacheInfo(HWND window) {
  HWND parent = window != nullptr ? GetParent(window) : nullptr;
  if (parent == nullptr) return {};
  TBackgroundQuery query;
  QueryWindowBackground(query, parent, false);
  return BackgroundToCacheInfo(query);
}

void PaintControlItem(TsCommonData& data, const TParentCacheRef& parent, int state, Bitmap32& bitmap, int offsetX,
                      int offsetY, const PixelRect& rect, bool updateCorners) {
  TsSkinManager* m = data.GetSkinManager();
  if (m == nullptr || !m->IsValidSectionIndex(data.SectionIndex)) return;
  const TsGeneralData& s = m->SectionTable()[size_t(data.SectionIndex)];
  state = std::clamp(state, 0, std::max(s.States, 1) - 1);
  const TColor custom =
      data.CustomColor() && data.HostControl != nullptr ? ControlColorRGB(*data.HostControl) : KeyColor;
  PaintSectionBackground(data.SectionIndex, data.SkinSection(), parent, custom, data.HotPatternIndex,
                         data.PatternIndex, m, bitmap, {offsetX, offsetY}, rect, state);
  PaintSectionCorners(*m, data.SectionIndex, bitmap, rect, state);
  bool bordered = false;
  if (m->IsValidMaskIndex(data.BorderMaskIndex)) {
    const TsMaskData& border = m->MaskTable()[size_t(data.BorderMaskIndex)];
    if (state != 0 || (border.DrawMode & 2) == 0) {
      TParentCacheRef moved = parent;
      moved.X += offsetX;
      moved.Y += offsetY;
      PaintMaskNineSlice(bitmap, rect, updateCorners, state, border, moved);
      bordered = true;
    }
  }
  const bool opaque =
      !m->IsValidMaskIndex(data.BorderMaskIndex) && s.Props[size_t(std::min(state, 1))].Transparency == 0;
  if (bordered || opaque) {
    if (data.ControlHueOffset != 0) ShiftBitmapHue(bitmap, data.ControlHueOffset);
    if (data.ControlSaturation != 0) ChangeBitmapSaturation(bitmap, data.ControlSaturation);
  }
}

void FillTransparentCorners(TsCommonData& data, int state) {
  TsSkinManager* m = data.GetSkinManager();
  TControl* host = data.HostControl;
  if (m == nullptr || !m->IsValidMaskIndex(data.BorderMaskIndex) || !data.CacheBitmap || host == nullptr) return;
  TBackgroundQuery query;
  if (host->Parent() != nullptr) {
    QueryControlBackground(query, *host->Parent(), false);
  } else if (TWinControl* w = AsWindowed(host); w != nullptr && w->ParentWindow() != nullptr) {
    QueryWindowBackground(query, w->ParentWindow(), false);
  } else {
    return;
  }
  TCornerBackground background;
  background.IsImage = query.Kind == 2;
  background.Color = query.Color;
  background.Bitmap = query.Bitmap;
  background.X = query.X + (background.IsImage ? host->Left() : 0);
  background.Y = query.Y + (background.IsImage ? host->Top() : 0);
  FillCornersFromBackground(*data.CacheBitmap, m->MaskTable()[size_t(data.BorderMaskIndex)], state, background);
}

}  // namespace lv

namespace lv {

void PaintControlBackground(TsCommonData& data, const TParentCacheRef& parent, int state, Bitmap32& bitmap,
                            int offsetX, int offsetY, const PixelRect& rect) {
  const TColor custom =
      data.CustomColor() && data.HostControl != nullptr ? ControlColorRGB(*data.HostControl) : KeyColor;
  PaintSectionBackground(data.SectionIndex, data.SkinSection(), parent, custom, data.HotPatternIndex,
                         data.PatternIndex, data.GetSkinManager(), bitmap, {offsetX, offsetY}, rect, state);
}

void PaintControlBorders(HDC dc, const RECT& rect, int borderWidth, RECT& client, int state, TsCommonData& data) {
  const TColor colour = data.GetBackgroundColor(state);
  TsSkinManager* m = data.GetSkinManager();
  TControl* host = data.HostControl;
  TBackgroundQuery query;
  if (host != nullptr && host->Parent() != nullptr) QueryControlBackground(query, *host->Parent(), false);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (m != nullptr && m->IsValidMaskIndex(data.BorderMaskIndex)) {
    data.PrepareCacheBitmap();
    Bitmap32& cache = *data.CacheBitmap;
    const TsMaskData& mask = m->MaskTable()[size_t(data.BorderMaskIndex)];
    const PixelRect r{rect.left, rect.top, rect.right, rect.bottom};
    if (mask.MaskType == 1) {
      if (query.Kind == 2 && query.Bitmap != nullptr && host != nullptr) {
        BlitRect(cache, r.Left, r.Top, *query.Bitmap,
                 RectOfSize(host->Left() + query.X + r.Left, host->Top() + query.Y + r.Top, w, h));
      } else {
        FillFrameBands(cache, r, mask.MarginLeft, mask.MarginTop, mask.MarginRight, mask.MarginBottom, colour);
      }
    }
    const int st = m->IsValidSectionIndex(data.SectionIndex)
                       ? std::clamp(state, 0, std::max(m->SectionTable()[size_t(data.SectionIndex)].States, 1) - 1)
                       : 0;
    PaintMaskNineSlice(cache, r, true, st, mask, BackgroundToCacheInfo(query));
    client = {rect.left + mask.MarginLeft, rect.top + mask.MarginTop, rect.right - mask.MarginRight,
              rect.bottom - mask.MarginBottom};
    if (borderWidth > 0) {
      const auto band = [&](int size, int opposite, int own) {
        return std::max(std::min(borderWidth, size - opposite) - own, 0);
      };
      const PixelRect inner{client.left, client.top, client.right, client.bottom};
      FillFrameBands(cache, inner, band(w, mask.MarginRight, mask.MarginLeft),
                     band(h, mask.MarginBottom, mask.MarginTop), band(w, mask.MarginLeft, mask.MarginRight),
                     band(h, mask.MarginTop, mask.MarginBottom), colour);
      client = {rect.left + std::min(borderWidth, w / 2), rect.top + std::min(borderWidth, h / 2),
                rect.right - std::min(borderWidth, w / 2), rect.bottom - std::min(borderWidth, h / 2)};
      // The strips go to dc when it is not the cache's own.
      const RECT bands[4] = {{rect.left, rect.top, rect.left + borderWidth, rect.bottom},
                             {rect.left, rect.top, rect.right, rect.top + borderWidth},
                             {rect.right - borderWidth, rect.top, rect.right, rect.bottom},
                             {rect.left, rect.bottom - borderWidth, rect.right, rect.bottom}};
      if (dc != nullptr)
        for (const RECT& b : bands)
          if (b.right > b.left && b.bottom > b.top) DrawBitmapPart(dc, b, cache, b.left, b.top);
    }
    return;
  }
  if (borderWidth > 0 && dc != nullptr)
    FillRectBorder(dc, rect, borderWidth, colour, borderWidth, borderWidth, borderWidth);
}

int PaintSectionByNameFromDC(Bitmap32& bitmap, const std::string& sectionName, const std::string& fallbackName,
                             HDC dc, TColor fillColor, const RECT& source, const TsSkinManager* manager, int state) {
  if (dc == nullptr)
    return PaintSectionByName(bitmap, sectionName, fallbackName, nullptr, fillColor, {}, manager, state);
  const Bitmap32 behind = CopyFromDC(dc, source.left, source.top, bitmap.Width(), bitmap.Height());
  return PaintSectionByName(bitmap, sectionName, fallbackName, &behind, fillColor, behind.Bounds(), manager, state);
}

int FindOpaqueParentSection(TControl& control, int defaultSection, const TsSkinManager* manager) {
  const TsSkinManager* m = manager != nullptr ? manager : TsSkinManager::Default();
  if (m == nullptr) return defaultSection;
  TControl* current = &control;
  for (int depth = 0; current->Parent() != nullptr && depth < 64; ++depth) {
    TacSectionInfo info;
    PerformSkinCommand(*current->Parent(), SkinCmdGetSection, 0, &info);
    if (!m->IsValidSectionIndex(info.SectionIndex)) return defaultSection;
    const TsGeneralData& s = m->SectionTable()[size_t(info.SectionIndex)];
    if (s.Transparency > 50 && current->Parent()->Parent() != nullptr) {
      current = current->Parent();
      continue;
    }
    return s.GiveOwnFont ? info.SectionIndex : defaultSection;
  }
  return defaultSection;
}

void ExcludeChildControlsClip(HDC dc, TWinControl& container, int offsetY, int offsetX) {
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    if (child->Visible() && AsWindowed(child) == nullptr)
      ExcludeClipRect(dc, child->Left() + offsetX, child->Top() + offsetY, child->Left() + child->Width() + offsetX,
                      child->Top() + child->Height() + offsetY);
  }
}

void PaintControlCacheToDC(TWinControl& container, TsCommonData& data, const RECT& source, int offsetY, int offsetX,
                           bool fillCorners, HDC dc, const RECT& target) {
  if (!data.CacheBitmap || data.CacheBitmap->Empty()) return;
  if (fillCorners) FillTransparentCorners(data, 0);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, target.left, target.top, target.right, target.bottom);
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    RECT bounds{child->Left() + offsetX, child->Top() + offsetY, child->Left() + child->Width() + offsetX,
                child->Top() + child->Height() + offsetY};
    RECT common{};
    if (!child->Visible() || !IntersectRect(&common, &bounds, &target)) continue;
    if (AsWindowed(child) == nullptr || (child->ControlStyle() & csOpaque) != 0)
      ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
  DrawBitmapPart(dc, target, *data.CacheBitmap, source.left, source.top);
  RestoreDC(dc, saved);
}

void PaintWindowCacheToDC(HWND window, TsCommonData& data, const RECT& source, int offsetY, int offsetX,
                          bool fillCorners, HDC dc, const RECT& target) {
  if (!data.CacheBitmap || data.CacheBitmap->Empty()) return;
  if (fillCorners) FillTransparentCorners(data, 0);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, target.left, target.top, target.right, target.bottom);
  const TsSkinManager* m = data.GetSkinManager();
  const TsMaskData* groupMask = nullptr;
  if (m != nullptr) {
    const int section = m->FindSectionIndex("GROUPBOX");
    if (section >= 0 && m->IsValidMaskIndex(m->SectionTable()[size_t(section)].BordersMaskIndex))
      groupMask = &m->MaskTable()[size_t(m->SectionTable()[size_t(section)].BordersMaskIndex)];
  }
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    OffsetRect(&r, -offsetX, -offsetY);
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE), exStyle = GetWindowLongW(child, GWL_EXSTYLE);
    const bool groupBox = lstrcmpiW(className, L"Button") == 0 && (style & 7) == BS_GROUPBOX &&
                          (exStyle & WS_EX_CLIENTEDGE) == 0;
    if (!groupBox) {
      ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      continue;
    }
    // A group box covers only its frame: the caption band and the mask's margins.
    const int caption = int(SendSkinCommand(child, SkinCmdGetSkinManager));
    const int left = groupMask != nullptr ? groupMask->MarginLeft : 0;
    const int right = groupMask != nullptr ? groupMask->MarginRight : 0;
    const int bottom = groupMask != nullptr ? groupMask->MarginBottom : 0;
    ExcludeClipRect(dc, r.left, r.top, r.right, r.top + caption);
    ExcludeClipRect(dc, r.left, r.top + caption, r.left + left, r.bottom);
    ExcludeClipRect(dc, r.right - right, r.top + caption, r.right, r.bottom);
    ExcludeClipRect(dc, r.left, r.bottom - bottom, r.right, r.bottom);
  }
  DrawBitmapPart(dc, target, *data.CacheBitmap, source.left, source.top);
  RestoreDC(dc, saved);
}

}  // namespace lv
