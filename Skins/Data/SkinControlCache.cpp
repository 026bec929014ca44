// Painting a control's cache: its section, corners and border mask painted
// into its cache bitmap over the parent's background, the border of framed
// controls, and copying the cache to a device context while leaving out the
// children that paint over it themselves.
#include "SkinCommonData.h"

#include <algorithm>

#include "BitmapUtils.h"
#include "SkinCommonDataShared.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"

namespace lv {

using namespace skin_common_detail;

// Paints background, section corners and border mask into bitmap, in that order, so the mask lands
// over the background. Without a manager or a valid section nothing is drawn.
void PaintControlItem(TsCommonData& data, const TParentCacheRef& parent, int state, Bitmap32& bitmap, int offsetX,
                      int offsetY, const PixelRect& rect, bool updateCorners) {
  TsSkinManager* m = data.GetSkinManager();
  if (m == nullptr || !m->IsValidSectionIndex(data.SectionIndex)) return;
  const TsGeneralData& s = m->SectionTable()[size_t(data.SectionIndex)];
  // The state is clamped to the section's state count, and a count of 0 counts as 1. With States
  // 3, state 5 becomes 2 and state -1 becomes 0.
  state = std::clamp(state, 0, std::max(s.States, 1) - 1);
  PaintControlBackground(data, parent, state, bitmap, offsetX, offsetY, rect);
  PaintSectionCorners(*m, data.SectionIndex, bitmap, rect, state);
  bool bordered = false;
  if (m->IsValidMaskIndex(data.BorderMaskIndex)) {
    const TsMaskData& border = m->MaskTable()[size_t(data.BorderMaskIndex)];
    // A set DrawMode bit 2 leaves the border out in state 0 only.
    if (state != 0 || (border.DrawMode & 2) == 0) {
      // A copy of the parent reference, moved by the same offsets the background got; the caller's
      // reference is left as it was.
      TParentCacheRef moved = parent;
      moved.X += offsetX;
      moved.Y += offsetY;
      PaintMaskNineSlice(bitmap, rect, updateCorners, state, border, moved);
      bordered = true;
    }
  }
  // State 0 reads Props[0] and every other state reads Props[1]. Opaque here means no valid border
  // mask and a transparency of 0.
  const bool opaque =
      !m->IsValidMaskIndex(data.BorderMaskIndex) && s.Props[size_t(std::min(state, 1))].Transparency == 0;
  // The hue and saturation changes touch the bitmap only when a border was painted or the section
  // is opaque. Zero values skip each one.
  if (bordered || opaque) {
    if (data.ControlHueOffset != 0) ShiftBitmapHue(bitmap, data.ControlHueOffset);
    if (data.ControlSaturation != 0) ChangeBitmapSaturation(bitmap, data.ControlSaturation);
  }
}

// Needs a manager, a valid border mask, a cache bitmap and a host. The background comes from the
// parent control, else from the parent window, else nothing is filled.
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
  // Kind 2 is an image background. Its offset gets the host's position added, so with query.X 10
  // and host Left 30 the corners sample from 40. A colour background ignores the position.
  background.IsImage = query.Kind == 2;
  background.Color = query.Color;
  background.Bitmap = query.Bitmap;
  background.X = query.X + (background.IsImage ? host->Left() : 0);
  background.Y = query.Y + (background.IsImage ? host->Top() : 0);
  FillCornersFromBackground(*data.CacheBitmap, m->MaskTable()[size_t(data.BorderMaskIndex)], state, background);
}

void PaintControlBackground(TsCommonData& data, const TParentCacheRef& parent, int state, Bitmap32& bitmap,
                            int offsetX, int offsetY, const PixelRect& rect) {
  // Without a custom colour KeyColor is passed in its place.
  const TColor custom =
      data.CustomColor() && data.HostControl != nullptr ? ControlColorRGB(*data.HostControl) : KeyColor;
  PaintSectionBackground(data.SectionIndex, data.SkinSection(), parent, custom, data.HotPatternIndex,
                         data.PatternIndex, data.GetSkinManager(), bitmap, {offsetX, offsetY}, rect, state);
}

// With a valid border mask the frame is drawn into the cache, client becomes the inner rect and
// the border strips are copied to dc. Without one the border is filled straight onto dc and client
// keeps the value it came in with.
void PaintControlBorders(HDC dc, const RECT& rect, int borderWidth, RECT& client, int state, TsCommonData& data) {
  const TColor colour = data.GetBackgroundColor(state);
  TsSkinManager* m = data.GetSkinManager();
  TControl* host = data.HostControl;
  TBackgroundQuery query;
  // A host without a parent leaves the query at its default.
  if (host != nullptr && host->Parent() != nullptr) QueryControlBackground(query, *host->Parent(), false);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (m != nullptr && m->IsValidMaskIndex(data.BorderMaskIndex)) {
    data.PrepareCacheBitmap();
    Bitmap32& cache = *data.CacheBitmap;
    const TsMaskData& mask = m->MaskTable()[size_t(data.BorderMaskIndex)];
    const PixelRect r{rect.left, rect.top, rect.right, rect.bottom};
    if (mask.MaskType == 1) {
      // Mask type 1 first fills rect with the parent's image at host position plus query offset
      // plus rect position, else with colour bands of the mask's margins.
      if (query.Kind == 2 && query.Bitmap != nullptr && host != nullptr) {
        BlitRect(cache, r.Left, r.Top, *query.Bitmap,
                 RectOfSize(host->Left() + query.X + r.Left, host->Top() + query.Y + r.Top, w, h));
      } else {
        FillFrameBands(cache, r, mask.MarginLeft, mask.MarginTop, mask.MarginRight, mask.MarginBottom, colour);
      }
    }
    // Clamped as in PaintControlItem, and 0 when the section index is invalid.
    const int st = m->IsValidSectionIndex(data.SectionIndex)
                       ? std::clamp(state, 0, std::max(m->SectionTable()[size_t(data.SectionIndex)].States, 1) - 1)
                       : 0;
    PaintMaskNineSlice(cache, r, true, st, mask, BackgroundToCacheInfo(query));
    client = {rect.left + mask.MarginLeft, rect.top + mask.MarginTop, rect.right - mask.MarginRight,
              rect.bottom - mask.MarginBottom};
    if (borderWidth > 0) {
      // Each band is the part of borderWidth that reaches past the mask's own margin. With
      // borderWidth 5, w 100, opposite margin 2 and own margin 3 the band is min(5, 98) - 3 = 2. A
      // margin of 5 or more gives 0.
      const auto band = [&](int size, int opposite, int own) {
        return std::max(std::min(borderWidth, size - opposite) - own, 0);
      };
      const PixelRect inner{client.left, client.top, client.right, client.bottom};
      FillFrameBands(cache, inner, band(w, mask.MarginRight, mask.MarginLeft),
                     band(h, mask.MarginBottom, mask.MarginTop), band(w, mask.MarginLeft, mask.MarginRight),
                     band(h, mask.MarginTop, mask.MarginBottom), colour);
      // Insets are capped at half the size. With borderWidth 10 and w 12 both sides move in by 6,
      // so the client gets zero width instead of turning inside out.
      client = {rect.left + std::min(borderWidth, w / 2), rect.top + std::min(borderWidth, h / 2),
                rect.right - std::min(borderWidth, w / 2), rect.bottom - std::min(borderWidth, h / 2)};
      // The strips go to dc when it is not the cache's own.
      const RECT bands[4] = {{rect.left, rect.top, rect.left + borderWidth, rect.bottom},
                             {rect.left, rect.top, rect.right, rect.top + borderWidth},
                             {rect.right - borderWidth, rect.top, rect.right, rect.bottom},
                             {rect.left, rect.bottom - borderWidth, rect.right, rect.bottom}};
      // Empty strips are skipped. Each strip is copied from the same coordinates of the cache.
      if (dc != nullptr)
        for (const RECT& b : bands)
          if (b.right > b.left && b.bottom > b.top) DrawBitmapPart(dc, b, cache, b.left, b.top);
    }
    return;
  }
  if (borderWidth > 0 && dc != nullptr)
    FillRectBorder(dc, rect, borderWidth, colour, borderWidth, borderWidth, borderWidth);
}

// Walks up the parents. A parent with Transparency above 50 is passed over while it has a parent
// of its own, so the top parent is always judged. An invalid section, a section without
// GiveOwnFont, a missing manager or 64 levels all give defaultSection.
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

// Clips out visible non-windowed children only, shifted by the offsets; note that the y offset
// comes before x.
void ExcludeChildControlsClip(HDC dc, TWinControl& container, int offsetY, int offsetX) {
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* child = container.Controls(i);
    if (child->Visible() && AsWindowed(child) == nullptr)
      ExcludeClipRect(dc, child->Left() + offsetX, child->Top() + offsetY, child->Left() + child->Width() + offsetX,
                      child->Top() + child->Height() + offsetY);
  }
}

// Corners are filled for state 0. The clip changes are bracketed by SaveDC/RestoreDC so the
// caller's clip survives.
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
    // Non-windowed children and opaque windowed ones that meet target are kept free of the cache.
    // Other windowed children get the cache painted under them.
    if (AsWindowed(child) == nullptr || (child->ControlStyle() & csOpaque) != 0)
      ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
  DrawBitmapPart(dc, target, *data.CacheBitmap, source.left, source.top);
  RestoreDC(dc, saved);
}

// As PaintControlCacheToDC but over child windows in z-order. Their screen rects are mapped to the
// window and the offsets subtracted rather than added.
void PaintWindowCacheToDC(HWND window, TsCommonData& data, const RECT& source, int offsetY, int offsetX,
                          bool fillCorners, HDC dc, const RECT& target) {
  if (!data.CacheBitmap || data.CacheBitmap->Empty()) return;
  if (fillCorners) FillTransparentCorners(data, 0);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, target.left, target.top, target.right, target.bottom);
  const TsSkinManager* m = data.GetSkinManager();
  const TsMaskData* groupMask = nullptr;
  if (m != nullptr) {
    // The group-box margins come from the skin's GROUPBOX section border mask, and are 0 without
    // one.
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
    // Names longer than the buffer are cut short. "Button" fits.
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE), exStyle = GetWindowLongW(child, GWL_EXSTYLE);
    // The low three style bits select the button kind, and a group box with a client edge is
    // clipped out whole.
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
    // The caption band is clipped over the full width. Below it the left, right and bottom margins
    // are clipped, and the inside stays open so the cache shows there.
    ExcludeClipRect(dc, r.left, r.top, r.right, r.top + caption);
    ExcludeClipRect(dc, r.left, r.top + caption, r.left + left, r.bottom);
    ExcludeClipRect(dc, r.right - right, r.top + caption, r.right, r.bottom);
    ExcludeClipRect(dc, r.left, r.bottom - bottom, r.right, r.bottom);
  }
  DrawBitmapPart(dc, target, *data.CacheBitmap, source.left, source.top);
  RestoreDC(dc, saved);
}

}  // namespace lv
