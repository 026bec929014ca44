#include "FrameGeometry.h"

#include <algorithm>

namespace lv {

int CaptionHeight(const TCaptionHeightInput& in) {
  if (!(in.HasFrame && in.FullCaption) && !in.Iconic) return 0;
  if (in.UseSystemCaptionHeight) return std::max(in.SystemCaptionHeight + 4, in.ExtTitleHeight);
  return in.ExtTitleHeight != 0 ? in.ExtTitleHeight : in.SystemCaptionHeight;
}

}  // namespace lv
