#include "ControlTree.h"

#include <algorithm>
#include <vector>

#include "ComCtrls.h"
#include "DibCanvas.h"
#include "Forms.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinForms.h"
#include "SkinGdi.h"
#include "SkinMaskPaint.h"
#include "SkinUtils.h"
#include "StdCtrls.h"

namespace lv {

namespace {

TWinControl* AsWindowed(TControl* control) { return dynamic_cast<TWinControl*>(control); }

bool Destroying(const TComponent& component) { return (component.ComponentState() & csDestroying) != 0; }

// Moves the window origin of dc by (dx, dy) for the life of the object.
class TOriginShift {
public:
  TOriginShift(HDC dc, int dx, int dy) : dc_(dc) {
    SaveDC(dc_);
    POINT old{};
    GetWindowOrgEx(dc_, &old);
    SetWindowOrgEx(dc_, old.x - dx, old.y - dy, nullptr);
  }
  ~TOriginShift() { RestoreDC(dc_, -1); }
  TOriginShift(const TOriginShift&) = delete;
  TOriginShift& operator=(const TOriginShift&) = delete;

private:
  HDC dc_;
};

void PaintInto(HDC dc, TControl& control, int x, int y, bool topLevel, bool clip);

}  // namespace

// ---- Senders and questions

LRESULT SendSkinCommandToWnd(HWND window, TSkinCommand command, LPARAM lParam) {
  return SendSkinCommand(window, command, lParam);
}

LRESULT SendSkinCommand(TControl& control, TSkinCommand command, LPARAM lParam) {
  TWinControl* windowed = AsWindowed(&control);
  if (windowed == nullptr) return PerformSkinCommand(control, command, lParam);
  if (Destroying(*windowed) || !windowed->HandleAllocated()) return 0;
  return SendSkinCommand(windowed->Handle(), command, lParam);
}

bool QueryControlSkinCommand(TControl& control, TSkinCommand command) {
  return (SendSkinCommand(control, command, 0) & 0xFF) != 0;
}

bool QueryWndSkinCommand(HWND window, TSkinCommand command) { return SendSkinCommand(window, command, 0) == 1; }

void AskParentFormToSkin(TControl& control) {
  if ((control.ComponentState() & (csLoading | csDesigning)) != 0) return;
  // The outermost form: a form placed inside another asks the outer one.
  TCustomForm* top = nullptr;
  for (TControl* c = &control; c != nullptr; c = c->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) top = form;
  if (top == nullptr || Destroying(*top)) return;
  SendSkinCommand(top->Handle(), SkinCmdSkinChildren, reinterpret_cast<LPARAM>(&control));
}

TObject* GetFormSkinProvider(HWND form) {
  return reinterpret_cast<TObject*>(SendSkinCommand(form, SkinCmdGetProvider, 0));
}

TColor GetControlBgColor(TControl* control) {
  if (control == nullptr) return KeyColor;
  if (SendSkinCommand(*control, SkinCmdIsSkinned) == 1)
    return ResolveColor(TColor(PerformSkinCommand(*control, SkinCmdGetColor, LPARAM(KeyColor))));
  return ResolveColor(control->Color());
}

TColor GetWndBgColor(HWND window) {
  if (window == nullptr) return KeyColor;
  return ResolveColor(TColor(SendSkinCommand(window, SkinCmdGetColor, LPARAM(KeyColor))));
}

// ---- Broadcasts

void BroadcastToControls(TWinControl& container, const TMessage& message) {
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    if (Destroying(*child)) return;
    TWinControl* windowed = AsWindowed(child);
    if (windowed == nullptr || !windowed->HandleAllocated()) {
      child->Perform(message.Msg, message.WParam, message.LParam);
    } else if (QueryWndSkinCommand(windowed->Handle(), SkinCmdIsSkinned)) {
      SendMessageW(windowed->Handle(), message.Msg, message.WParam, message.LParam);
    } else {
      BroadcastToControls(*windowed, message);
    }
  }
}

namespace {

struct TDirectChildMessage {
  HWND Parent;
  const TMessage* Message;
};

BOOL CALLBACK SendToDirectChild(HWND child, LPARAM data) {
  const auto* a = reinterpret_cast<const TDirectChildMessage*>(data);
  if (GetParent(child) == a->Parent) SendMessageW(child, a->Message->Msg, a->Message->WParam, a->Message->LParam);
  return TRUE;
}

}  // namespace

void BroadcastToChildWindows(HWND window, const TMessage& message) {
  if (window == nullptr) return;
  TDirectChildMessage args{window, &message};
  EnumChildWindows(window, SendToDirectChild, reinterpret_cast<LPARAM>(&args));
}

void RepaintChildControlsAfterUpdate(TWinControl& container) {
  if (SkinAnimationInProgress()) return;
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    if (Destroying(*child)) continue;
    TWinControl* windowed = AsWindowed(child);
    if (windowed == nullptr) continue;  // graphic controls are painted by their parent
    if (windowed->HandleAllocated() && windowed->Showing())
      SendSkinCommandToWnd(windowed->Handle(), SkinCmdRepaintAfterUpdate, 0);
  }
}

void RepaintChildWindowsAfterUpdate(HWND window) {
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if ((GetWindowLongW(child, GWL_STYLE) & WS_CHILD) != 0) SendSkinCommandToWnd(child, SkinCmdRepaintAfterUpdate, 0);
}

// ---- Control trees

bool ControlIsReady(TControl* control) {
  if (control == nullptr) return false;
  if (TWinControl* windowed = AsWindowed(control); windowed != nullptr && !windowed->HandleAllocated()) return false;
  if ((control->ControlState() & (csReadingState | csCreating)) != 0) return false;
  if ((control->ComponentState() & (csLoading | csDestroying)) != 0) return false;
  return control->Parent() != nullptr;
}

TCustomForm* FindOwnerForm(TComponent* component) {
  for (TComponent* c = component != nullptr ? component->Owner() : nullptr; c != nullptr; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

TFrame* FindOwnerFrame(TComponent* component) {
  for (TComponent* c = component != nullptr ? component->Owner() : nullptr; c != nullptr; c = c->Owner())
    if (auto* frame = dynamic_cast<TFrame*>(c)) return frame;
  return nullptr;
}

HWND GetTopParentWnd(HWND window) {
  HWND top = window;
  for (HWND parent = GetParent(window); parent != nullptr; parent = GetParent(parent)) top = parent;
  return top;
}

RECT GetClientRectInWindow(HWND window) {
  RECT client{}, frame{};
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x - frame.left, origin.y - frame.top);
  return client;
}

int SumAlignedChildSizes(TWinControl& container, TAlign alignment, bool includeGraphic) {
  const bool vertical = alignment == TAlign::alTop || alignment == TAlign::alBottom;
  const bool horizontal = alignment == TAlign::alLeft || alignment == TAlign::alRight;
  if (!vertical && !horizontal) return 0;
  int sum = 0;
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    if (!child->Visible() || child->Align() != alignment) continue;
    if (AsWindowed(child) == nullptr && !includeGraphic) continue;
    sum += vertical ? child->Height() : child->Width();
  }
  return sum;
}

UINT AlignmentToDrawTextFlags(int alignment) {
  static constexpr UINT kByAlignment[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  const int index = ((alignment % 128) + 128) % 128;
  const UINT horizontal = index < 3 ? kByAlignment[index] : DT_LEFT;
  return horizontal | DT_VCENTER | DT_EXPANDTABS;
}

// ---- Painting a control tree

namespace {

// The parent's background in place of a hidden child.
void PaintHiddenChild(HDC dc, TControl& control, int x, int y) {
  TBackgroundQuery query;
  query.Rect = {0, 0, control.Width(), control.Height()};
  QueryControlBackground(query, *control.Parent(), false);
  if (query.Kind == 2 && query.Bitmap != nullptr) {
    Bitmap32 part(control.Width(), control.Height());
    BlitRect(part, 0, 0, *query.Bitmap,
             RectOfSize(query.X + control.Left(), query.Y + control.Top(), control.Width(), control.Height()));
    DrawToDC(dc, x, y, part);
    return;
  }
  const RECT rect{x, y, x + control.Width(), y + control.Height()};
  HBRUSH brush = CreateSolidBrush(ResolveColor(query.Color) & 0xFFFFFF);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Where the control's own picture has its client area, so that its children
// land where they are on the screen: a skinned form says where its frame
// puts it (an extended border widens the picture), any other window has it
// where the system does.
POINT ClientOriginInPicture(TWinControl& control) {
  if (!control.HandleAllocated()) return POINT{0, 0};
  HWND window = control.Handle();
  if (dynamic_cast<TCustomForm*>(&control) != nullptr && QueryWndSkinCommand(window, SkinCmdIsSkinned)) {
    const LRESULT answer = SendSkinCommandToWnd(window, SkinCmdGetClientOffset, 0);
    return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
  }
  const RECT client = GetClientRectInWindow(window);
  return POINT{client.left, client.top};
}

// Where an MDI child's window lies in the picture of its MDI parent: its
// place in the parent's client area (it lives in the MDI client window, which
// lies somewhere in there) moved to where the parent's picture has its client.
POINT MdiChildInPicture(TCustomForm& parent, TCustomForm& child, POINT parentClient) {
  RECT place{};
  GetWindowRect(child.Handle(), &place);
  MapWindowPoints(nullptr, parent.Handle(), reinterpret_cast<POINT*>(&place), 2);
  return POINT{parentClient.x + place.left, parentClient.y + place.top};
}

// The children of an MDI parent over the MDI area its own print left, the
// bottom of the z-order first so that the topmost ends on top. They are no
// child controls of the form: they live in its MDI client window.
void PaintMdiChildren(HDC dc, TCustomForm& form, POINT client) {
  if (form.FormStyle() != TFormStyle::fsMDIForm || !form.HandleAllocated()) return;
  for (int i = form.MDIChildCount() - 1; i >= 0; --i) {
    TCustomForm* child = form.MDIChildren(i);
    if (child == nullptr || !child->HandleAllocated() || !IsWindowVisible(child->Handle())) continue;
    const POINT at = MdiChildInPicture(form, *child, client);
    TOriginShift shift(dc, at.x, at.y);
    PaintInto(dc, *child, at.x, at.y, true, true);
  }
}

// clip: the paint is cut to the control's own size (a form painting the
// larger picture of its extended border is not).
void PaintInto(HDC dc, TControl& control, int x, int y, bool topLevel, bool clip) {
  if (!topLevel && control.Parent() != nullptr && !control.Visible()) {
    PaintHiddenChild(dc, control, x, y);
    return;
  }
  SaveDC(dc);
  if (clip) IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
  TWinControl* windowed = AsWindowed(&control);
  if (windowed == nullptr) {
    PerformSkinCommand(control, SkinCmdSetPrintDC, reinterpret_cast<LPARAM>(dc));
    control.Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    PerformSkinCommand(control, SkinCmdSetPrintDC, 0);
    RestoreDC(dc, -1);
    return;
  }
  if (windowed->HandleAllocated() && QueryWndSkinCommand(windowed->Handle(), SkinCmdIsSkinned)) {
    SendSkinCommandToWnd(windowed->Handle(), SkinCmdSetPrintDC, reinterpret_cast<LPARAM>(dc));
    SendMessageW(windowed->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    SendSkinCommandToWnd(windowed->Handle(), SkinCmdSetPrintDC, 0);
  } else {
    windowed->PaintTo(dc, 0, 0);
  }
  const POINT client = ClientOriginInPicture(*windowed);
  if (auto* form = dynamic_cast<TCustomForm*>(windowed)) PaintMdiChildren(dc, *form, client);
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    auto* child = AsWindowed(windowed->Controls(i));
    if (child == nullptr || !child->Visible()) continue;
    auto* childForm = dynamic_cast<TCustomForm*>(child);
    const bool moved = childForm == nullptr || childForm->Parent() != nullptr;
    TOriginShift shift(dc, moved ? client.x + child->Left() : 0, moved ? client.y + child->Top() : 0);
    PaintInto(dc, *child, child->Left(), child->Top(), false, true);
  }
  RestoreDC(dc, -1);
}

}  // namespace

void PaintControlToBitmap(Bitmap32& bitmap, TControl& control, int x, int y, const ISkinnedForm* provider) {
  if (bitmap.Empty()) return;
  const bool extendedPicture = provider != nullptr && provider->HasBorderWindow();
  TDibCanvas canvas(bitmap);
  HDC dc = canvas.DC();
  if (dc == nullptr) return;
  {
    TOriginShift shift(dc, x, y);
    if (provider == nullptr && control.Parent() != nullptr && !control.Visible())
      PaintHiddenChild(dc, control, 0, 0);
    else
      PaintInto(dc, control, 0, 0, true, !extendedPicture);
  }
  canvas.CopyBack(bitmap);
  auto* windowed = AsWindowed(&control);
  if (!extendedPicture || windowed == nullptr || !windowed->HandleAllocated()) return;
  // The client area is the form's own, opaque over the border's shadow.
  RECT client{};
  GetClientRect(windowed->Handle(), &client);
  const POINT origin = ClientOriginInPicture(*windowed);
  PixelRect opaque = RectOfSize(x + origin.x, y + origin.y, client.right, client.bottom);
  if (opaque.Bottom >= bitmap.Height()) opaque.Bottom = bitmap.Height() - 1;
  FillAlphaByte(bitmap, opaque, 255, false);
}

namespace {

bool g_paintingGraphicControls = false;

bool IsPushToolButton(TControl& control) {
  auto* button = dynamic_cast<TToolButton*>(&control);
  if (button == nullptr) return false;
  const TToolButtonStyle style = button->Style();
  return style == TToolButtonStyle::tbsButton || style == TToolButtonStyle::tbsCheck ||
         style == TToolButtonStyle::tbsDropDown;
}

PixelRect GraphicBounds(const TControl& control) {
  return RectOfSize(control.Left(), control.Top(), control.Width(), control.Height());
}

// The graphic controls of group painted over the container's background into
// dc. Their picture covers only their part of the container (its corner on a
// multiple of 8, so that brushes line up as they would on the whole), with the
// container's coordinates kept.
void PaintGraphicGroup(HDC dc, TWinControl& container, POINT offset, const TBackgroundQuery& background, bool mdiForm,
                       const std::vector<TControl*>& group) {
  PixelRect area{};
  for (TControl* child : group) {
    const PixelRect bounds = GraphicBounds(*child);
    area = area.IsEmpty() ? bounds
                          : PixelRect{std::min(area.Left, bounds.Left), std::min(area.Top, bounds.Top),
                                      std::max(area.Right, bounds.Right), std::max(area.Bottom, bounds.Bottom)};
  }
  if (container.Width() <= 0 || container.Height() <= 0) return;
  // A group wholly outside the container paints nothing of its own: its
  // parts go out as they are (0).
  area = area.Intersect(PixelRect{0, 0, container.Width(), container.Height()});
  area.Left &= ~7;
  area.Top &= ~7;
  const int ox = area.Left, oy = area.Top;
  // The pixel of the container at (x, y); 0 outside it, as on a picture of the whole.
  const auto at = [&](const Bitmap32& off, int x, int y) -> std::uint32_t {
    return x >= 0 && y >= 0 && x < container.Width() && y < container.Height() ? off.Pixel(x - ox, y - oy) : 0;
  };
  Bitmap32 off(std::max(area.Width(), 0), std::max(area.Height(), 0));
  for (TControl* child : group) {
    const PixelRect bounds = RectOfSize(child->Left() - ox, child->Top() - oy, child->Width(), child->Height());
    if ((child->ControlStyle() & csOpaque) != 0) {
      off.FillRect(bounds, ColorToPixel(GetControlBgColor(child)) | 0xFF000000u);
    } else if (background.Kind == 2 && background.Bitmap != nullptr) {
      BlitRect(off, bounds.Left, bounds.Top, *background.Bitmap,
               RectOfSize(child->Left() + background.X, child->Top() + background.Y, child->Width(), child->Height()));
    } else {
      off.FillRect(bounds, ColorToPixel(ResolveColor(background.Color)) | 0xFF000000u);
    }
  }
  if (!off.Empty()) {
    TDibCanvas canvas(off);
    HDC memory = canvas.DC();
    if (memory == nullptr) return;
    SetWindowOrgEx(memory, ox, oy, nullptr);
    for (TControl* child : group) {
      if (mdiForm && child->Align() != TAlign::alNone) PerformSkinCommand(*child, SkinCmdRepaintControl);
      TOriginShift shift(memory, child->Left(), child->Top());
      IntersectClipRect(memory, 0, 0, child->Width(), child->Height());
      const bool copy = (container.ControlState() & csPaintCopy) != 0;
      if (copy) child->SetControlState(child->ControlState() | csPaintCopy);
      try {
        child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
      } catch (...) {
        if (copy) child->SetControlState(child->ControlState() & ~static_cast<unsigned>(csPaintCopy));
        throw;
      }
      if (copy) child->SetControlState(child->ControlState() & ~static_cast<unsigned>(csPaintCopy));
    }
    canvas.CopyBack(off);
  }
  for (TControl* child : group) {
    if ((at(off, child->Left(), child->Top()) & 0xFFFFFF) == (KeyPixel & 0xFFFFFF)) continue;
    const PixelRect source = RectOfSize(child->Left() - ox, child->Top() - oy, child->Width(), child->Height());
    if (source.Intersect(off.Bounds()) == source) {
      DrawBitmapPart(dc, child->Left() + offset.x, child->Top() + offset.y, off, source);
      continue;
    }
    // Partly outside the container: the rest of its place is drawn black.
    Bitmap32 part(child->Width(), child->Height());
    BlitRect(part, 0, 0, off, source);
    DrawToDC(dc, child->Left() + offset.x, child->Top() + offset.y, part);
  }
}

}  // namespace

void PaintGraphicControls(HDC dc, TWinControl& container, POINT offset, bool visibleOnly) {
  if (g_paintingGraphicControls) return;
  struct TGuard {
    TGuard() { g_paintingGraphicControls = true; }
    ~TGuard() { g_paintingGraphicControls = false; }
  } guard;
  if (visibleOnly && !container.Visible()) return;
  if (container.ControlCount() == 0) return;
  RECT clip{};
  if (GetClipBox(dc, &clip) == NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top) {
    if (container.HandleAllocated()) SendSkinCommandToWnd(container.Handle(), SkinCmdSetHalfVisible, 0);
    return;
  }
  TBackgroundQuery background;
  background.Rect = {0, 0, container.Width(), container.Height()};
  QueryControlBackground(background, container, false);

  std::vector<TControl*> paintable;
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    if (AsWindowed(child) != nullptr || !child->Visible() || child->Width() <= 0 || child->Height() <= 0) continue;
    if ((child->ControlStyle() & csNoDesignVisible) != 0 || Destroying(*child) || IsPushToolButton(*child)) continue;
    const RECT bounds = child->BoundsRect();
    RECT moved = bounds;
    OffsetRect(&moved, offset.x, offset.y);
    // A child whose place lies outside what dc shows is left out, and told
    // that it is only half visible.
    if (!RectVisible(dc, &moved)) {
      SendSkinCommand(*child, SkinCmdSetHalfVisible);
      continue;
    }
    paintable.push_back(child);
  }
  if (paintable.empty()) return;

  const bool mdiForm = dynamic_cast<TCustomForm*>(&container) != nullptr &&
                       static_cast<TCustomForm&>(container).FormStyle() == TFormStyle::fsMDIForm;
  // Controls that share no pixel are painted each on a picture of its own
  // size; overlapping ones share one, where the later paints over the
  // earlier. Either way no picture of the whole container is made.
  bool overlapping = false;
  for (std::size_t i = 0; i < paintable.size() && !overlapping; ++i)
    for (std::size_t j = i + 1; j < paintable.size() && !overlapping; ++j)
      overlapping = !GraphicBounds(*paintable[i]).Intersect(GraphicBounds(*paintable[j])).IsEmpty();
  if (overlapping) {
    PaintGraphicGroup(dc, container, offset, background, mdiForm, paintable);
  } else {
    for (TControl* child : paintable) PaintGraphicGroup(dc, container, offset, background, mdiForm, {child});
  }
}

namespace {

struct TVisualStyles {
  HMODULE Library = nullptr;
  TSetWindowTheme SetWindowTheme = nullptr;
  bool Loaded = false;
};
TVisualStyles& VisualStyles() {
  static TVisualStyles styles;
  return styles;
}

}  // namespace

TSetWindowTheme SetWindowThemeProc() {
  TVisualStyles& styles = VisualStyles();
  if (!styles.Loaded) {
    styles.Loaded = true;
    styles.Library = LoadLibraryW(L"uxtheme.dll");
    if (styles.Library != nullptr)
      styles.SetWindowTheme =
          reinterpret_cast<TSetWindowTheme>(reinterpret_cast<void*>(GetProcAddress(styles.Library, "SetWindowTheme")));
  }
  return styles.SetWindowTheme;
}

void ReleaseVisualStylesLibrary() {
  TVisualStyles& styles = VisualStyles();
  if (styles.Library != nullptr) FreeLibrary(styles.Library);
  styles = TVisualStyles{};
}

bool VisualStylesLibraryLoaded() { return VisualStyles().Library != nullptr; }

}  // namespace lv
