// The background protocol: how a control learns what lies behind it. A
// control answers SkinCmdGetBackground (TsCommonData::FillBackgroundInfo)
// with a colour or a part of its cache bitmap, or draws itself into the
// asker's device context; the askers' side (QueryControlBackground,
// QueryWindowBackground) falls back on the colour of a control that does not
// answer, and turns the answer into the painters' parent reference.
#include "SkinCommonData.h"

#include <algorithm>

#include "BitmapUtils.h"
#include "SkinCommonDataShared.h"
#include "SkinManager.h"
#include "SkinUtils.h"

namespace lv {

using namespace skin_common_detail;

namespace {

void FillDC(HDC dc, const RECT& rect, TColor color) {
  // The colour is resolved to RGB and masked to 24 bits; the brush is created and deleted on every
  // call.
  HBRUSH brush = CreateSolidBrush(COLORREF(ResolveColor(color) & 0xFFFFFF));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A control that does not answer draws itself into the query's DC, moved so
// that its point (X, Y) lands at Rect's top-left: erase, then paint.
template <class Deliver>
void PaintItselfInto(TBackgroundQuery& query, Deliver deliver) {
  // SaveDC/RestoreDC keep the viewport shift and clip out of the caller's DC. With X=10, Y=5 and
  // Rect (0,0,20,20), the viewport moves by (-10,-5) and Rect becomes (10,5,30,25), which lands on
  // device (0,0,20,20). Erasing first puts the background under the painted content.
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
  // The global colour of the default manager, or the system button face when there is none.
  return m != nullptr ? m->GetGlobalColor() : TColor(GetSysColor(COLOR_BTNFACE));
}

}  // namespace

void TsCommonData::FillBackgroundInfo(TBackgroundQuery& query, int state, HWND window) {
  const auto drawColour = [&](TColor colour) {
    if (query.PleaseDraw && query.DC != nullptr) FillDC(query.DC, query.Rect, colour);
  };
  // Answers through Kind: 1 means a colour in Color, 2 means a part of the cache bitmap at X, Y.
  // An unskinned control, or one with a custom colour, answers with its own colour.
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
      // When nothing is drawn, the bitmap pointer is handed over with the offsets reset to 0.
      query.Bitmap = CacheBitmap.get();
      query.X = query.Y = 0;
    }
  };
  if (t == 100) {
    // A fully transparent control passes the question to its parent when it has no usable cache.
    // An image answer is then shifted by the control's position within the parent: a parent answer
    // at (0,0) for a control at Left 12, Top 8 becomes (12,8).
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
  // Without gradient or image, the background is a plain colour. Kind is 1, but Bitmap is still
  // set to the cache.
  if (g <= 0 && i < 1) {
    query.Kind = 1;
    query.Bitmap = CacheBitmap.get();
    query.Color = GetBackgroundColor(state, window);
    drawColour(query.Color);
    return;
  }
  // Color is filled before the image answer, so a Kind 2 answer also carries the global colour.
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
  // Row 1 (hot) is used only for a positive state in a section with more than one state. A
  // transparency of 40 gives MixColors(parent, own, 0.4); 100 or more gives the parent's colour. A
  // parent answer of 0 counts as no answer, so the fallback colour is used.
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
  // Asks the parent control first, then the parent window of a windowed control; otherwise only a
  // fill colour comes back.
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
  // Kind is reset to 0 so a control that ignores the command can be detected. The function returns
  // true only when the control answered by itself.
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
  // A window that does not answer and is not asked to draw gets the global colour, with nothing
  // filled into the DC.
  if (pleaseDraw && query.DC != nullptr) {
    PaintItselfInto(query, [&](UINT message) { SendMessageW(window, message, reinterpret_cast<WPARAM>(query.DC), 0); });
    return false;
  }
  query.Kind = 1;
  query.Color = GlobalColorOrBtnFace();
  return false;
}

TParentCacheRef BackgroundToCacheInfo(const TBackgroundQuery& query) {
  // Any answer other than an image keeps its offsets and colour.
  if (query.Kind == 2) return MakeCacheInfo(query.Bitmap, query.X, query.Y);
  TParentCacheRef ref;
  ref.X = query.X;
  ref.Y = query.Y;
  ref.FillColor = query.Color;
  return ref;
}

TParentCacheRef GetWindowParentCacheInfo(HWND window) {
  HWND parent = window != nullptr ? GetParent(window) : nullptr;
  // A window without a parent gives an empty reference.
  if (parent == nullptr) return {};
  TBackgroundQuery query;
  QueryWindowBackground(query, parent, false);
  return BackgroundToCacheInfo(query);
}

}  // namespace lv
