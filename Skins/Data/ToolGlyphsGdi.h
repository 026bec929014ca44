// Tool-button images from image lists, drawn into a button's bitmap: the
// list chosen for the button's state, placed as ToolGlyphs.h computes, drawn
// by an alpha image list itself or blended by the image's own alpha without
// the list's key colour.
#pragma once

#include "Bitmap32.h"
#include "ImgList.h"
#include "ToolGlyphs.h"

namespace lv {

// The image lists of a tool bar; a standard tool bar has no disabled list.
struct TToolBarImageLists {
  TCustomImageList* Images = nullptr;
  TCustomImageList* HotImages = nullptr;
  TCustomImageList* DisabledImages = nullptr;
};

// The key colour of a list's images: its background colour, or the skins'
// key colour for a list without one.
TColor ImageListKeyColor(const TCustomImageList& list);

// The image of a button of a skinned tool bar (or, with skinned false, of a
// tool bar drawn by the system) into the button's bitmap. The geometry's
// image size is taken from the chosen list.
void DrawToolButtonGlyph(const TToolBarImageLists& lists, int imageIndex, bool enabled, unsigned customDrawState,
                         TToolButtonGeometry geometry, bool skinned, Bitmap32& target);
// The same for a standard tool bar painted by its skin handler: no disabled
// list; an alpha list draws its hot (1) or checked (2) frame.
void DrawVclToolButtonGlyph(const TToolBarImageLists& lists, int imageIndex, bool enabled, unsigned customDrawState,
                            TToolButtonGeometry geometry, Bitmap32& target);

}  // namespace lv
