// The form's window region: the frame's shape, with the key-colour corners of
// the border masks cut out, or the rectangle a zoomed form or one with an
// extended border keeps.
#include <windows.h>

#include "BitmapUtils.h"
#include "BorderForm.h"
#include "FramePaint.h"
#include "RegionGeometry.h"
#include "SkinManager.h"
#include "SkinProvider.h"

namespace lv {

namespace {

// The probe a window procedure in front of the provider answers with its own
// value to keep the provider from setting a region before the first paint.
constexpr UINT kRegionProbe = 0xBC4D;
constexpr WPARAM kRegionProbeValue = 0x41A2;

}  // namespace

void TsSkinProvider::CollectRegionCutouts() {
  RegionCutouts.clear();
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !SkinData) return;
  const int width = FrameCacheWidth(*this);
  std::vector<PixelRect> runs;
  if (manager->IsValidMaskIndex(SkinData->BorderMaskIndex)) {
    const TsMaskData& mask = manager->MaskTable()[static_cast<size_t>(SkinData->BorderMaskIndex)];
    CollectMaskCornerRects(runs, width, mask, false, 0);
    CollectMaskCornerRects(runs, width, mask, true, WindowHeightOf(FormWindow()) - mask.MarginBottom);
  }
  const int title = GetTitleSectionIndex(*this);
  if (manager->IsValidSectionIndex(title)) {
    const int titleMask = manager->SectionTable()[static_cast<size_t>(title)].BordersMaskIndex;
    if (manager->IsValidMaskIndex(titleMask))
      CollectMaskCornerRects(runs, width, manager->MaskTable()[static_cast<size_t>(titleMask)], false, 0);
  }
  RegionCutouts.reserve(runs.size());
  for (const PixelRect& r : runs) RegionCutouts.push_back(RECT{r.Left, r.Top, r.Right, r.Bottom});
}

HRGN BuildFormRegion(TsSkinProvider& provider, int x, int y) {
  HRGN region = CreateRectRgn(x, y, x + FrameCacheWidth(provider), y + WindowHeightOf(provider.FormWindow()));
  if (region == nullptr) return nullptr;
  for (const RECT& cut : provider.RegionCutouts) {
    HRGN hole = CreateRectRgn(cut.left + x, cut.top + y, cut.right + x, cut.bottom + y);
    if (hole == nullptr) continue;
    CombineRgn(region, region, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  return region;
}

void TsSkinProvider::UpdateFormRegion(bool redraw) {
  HWND window = FormWindow();
  if (window == nullptr || HostForm == nullptr) return;
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  TFormRegionInput in;
  in.DrawNonClientArea = DrawNonClientArea();
  in.InMenuLoop = InMenuLoop != 0;
  in.HasFormFrame = HasFormFrame(*this);
  in.SizingFrame = (style & WS_THICKFRAME) != 0;
  in.Iconic = IsIconic(window) != FALSE;
  in.Docked = HostForm->Parent() != nullptr && HostForm->DragKind() == TDragKind::dkDock;
  in.ExtBorder = ExtBorder != nullptr;
  in.Zoomed = IsZoomed(window) != FALSE;
  in.MaxConstraints = HostForm->Constraints().MaxWidth != 0 || HostForm->Constraints().MaxHeight != 0;
  in.MdiChild = HostForm->FormStyle() == TFormStyle::fsMDIChild;
  in.Width = WindowWidthOf(window);
  in.Height = WindowHeightOf(window);
  in.FrameWidth = FrameBorderWidth(false);
  in.TopBorder = TopBorderWidth(false);
  in.SysCaption = SysCaptionHeight(*HostForm);
  const TFormRegionPlan plan = PlanFormRegion(in);
  if (plan.Kind == TFormRegionKind::Keep) return;
  if (!FramePainted && SendMessageW(window, kRegionProbe, kRegionProbeValue, 0) == static_cast<LRESULT>(kRegionProbeValue))
    return;
  if (plan.Kind == TFormRegionKind::Remove) {
    SetWindowRgn(window, nullptr, redraw);
    return;
  }
  RegionUpdating = 1;
  HRGN region = plan.Kind == TFormRegionKind::Shaped
                    ? BuildFormRegion(*this, 0, 0)
                    : CreateRectRgn(plan.Rect.Left, plan.Rect.Top, plan.Rect.Right, plan.Rect.Bottom);
  // The region is in place now: the next frame paint must not build it
  // again (each SetWindowRgn repaints the frame, which would come back here).
  RegionDirty = 0;
  if (SetWindowRgn(window, region, redraw) == 0 && region != nullptr) DeleteObject(region);
  RegionUpdating = 0;
}

}  // namespace lv
