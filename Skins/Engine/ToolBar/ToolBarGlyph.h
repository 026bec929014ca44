// The image of a skinned tool bar's button, drawn into the button's bitmap
// from the bar's image lists. Kept apart from the framework's tool bar
// header, whose custom-draw names the image drawing spells its own way.
#pragma once

#include "Bitmap32.h"
#include "ImgList.h"

namespace lv {

struct TBarGlyphJob {
  TCustomImageList* Images = nullptr;
  TCustomImageList* HotImages = nullptr;
  TCustomImageList* DisabledImages = nullptr;  // nullptr for a standard tool bar
  int ImageIndex = -1;
  bool Enabled = true;
  unsigned DrawState = 0;  // the custom-draw state
  int ButtonWidth = 0, ButtonHeight = 0;
  bool List = false, DropDown = false, ShowCaptions = false;
  int LineHeight = 0;      // the height of "A" in the bar's font
};

// The skinned tool bar's way (the disabled list for a disabled button, the
// hot list for a lit one when it holds the image).
void DrawBarButtonGlyph(const TBarGlyphJob& job, Bitmap32& target);
// A standard tool bar painted by its skin handler: no disabled list; an
// alpha image list draws its hot or checked frame.
void DrawStandardBarButtonGlyph(const TBarGlyphJob& job, Bitmap32& target);

}  // namespace lv
