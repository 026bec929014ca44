#include "FrameGeometry.h"

#include <algorithm>

namespace lv {

int CaptionHeight(const TCaptionHeightInput& in) {
  if (!(in.HasFrame && in.FullCaption) && !in.Iconic) return 0;
  if (in.UseSystemCaptionHeight) return std::max(in.SystemCaptionHeight + 4, in.ExtTitleHeight);
  return in.ExtTitleHeight != 0 ? in.ExtTitleHeight : in.SystemCaptionHeight;
}

bool UsesSystemCaptionHeight(bool zoomed, int maxTitleHeight, int titleHeight, int systemCaptionHeight) {
  const int maximized = maxTitleHeight != 0 ? maxTitleHeight : titleHeight;
  return zoomed && maximized < systemCaptionHeight + 4;
}

TMaximizedPlace MaximizedPlace(int workWidth, int workHeight, int frameWidth, int titleOffset) {
  return {-frameWidth, -frameWidth - titleOffset, workWidth + 2 * frameWidth, workHeight + 2 * frameWidth + titleOffset};
}

}  // namespace lv
