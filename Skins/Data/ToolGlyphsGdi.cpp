/*
 * Draws a tool button's image from one of the tool bar's image lists into the button's bitmap.
 * ChosenList describes the bar's lists as a TToolBarLists, asks ChooseToolButtonList which one
 * fits the button's state and maps the answer back to a list pointer. The public functions then
 * take the image size from that list, place the image with ToolButtonImageRect and hand it to
 * DrawImage. DrawImage lets an alpha image list draw itself, draws a plain list through a canvas
 * when the system paints the bar, and otherwise blends the image by its own alpha, leaving out the
 * list's key colour.
 */
#include "ToolGlyphsGdi.h"

#include "AlphaImageList.h"
#include "BitmapUtils.h"
#include "Graphics.h"
#include "SkinGdi.h"

namespace lv {

// clNone means the list names no background colour, so the skins' KeyColor is used in its place.
TColor ImageListKeyColor(const TCustomImageList& list) {
  return list.BkColor() == clNone ? KeyColor : ResolveColor(list.BkColor());
}

namespace {

// Any value other than the hot or disabled choice falls through to the main Images list.
TCustomImageList* ListOf(const TToolBarImageLists& lists, TToolImageList which) {
  switch (which) {
    case TToolImageList::HotImages: return lists.HotImages;
    case TToolImageList::DisabledImages: return lists.DisabledImages;
    case TToolImageList::Images: break;
  }
  return lists.Images;
}

// The list's image over the target by the image's own alpha, so that its
// soft edges mix with what lies under them. Pixels of the list's key colour
// stay out: a picture without alpha names its transparent parts by it.
void BlendImageExceptKey(TCustomImageList& list, int index, Bitmap32& target, int x, int y) {
  TBitmap image;
  if (!list.GetBitmap(index, image) || image.Empty()) return;
  // Masking to the low 24 bits gives the 0xRRGGBB form that BlendGlyphByAlpha compares with, and
  // such a value never equals kNoSkippedColour.
  BlendGlyphByAlpha(target, FromTBitmap(image), x, y, ColorToPixel(ImageListKeyColor(list)) & 0xFFFFFFu);
}

// A list that is not an alpha list draws itself through a canvas on the
// target's pixels.
void DrawThroughCanvas(TCustomImageList& list, int index, Bitmap32& target, int x, int y) {
  TBitmap work;
  CopyToTBitmap(target, work);
  list.Draw(work.Canvas(), x, y, index);
  // The canvas draws on a copy, so the whole target is replaced by the result.
  target = FromTBitmap(work);
}

void DrawImage(TCustomImageList& list, int index, bool selfDrawn, int alphaState, Bitmap32& target, int x, int y) {
  // The alpha-list test comes first, so an alpha list draws itself even when selfDrawn is set.
  if (auto* alpha = dynamic_cast<TsAlphaImageList*>(&list)) {
    alpha->DrawItemToBitmap(target, x, y, index, 1, alphaState);
  } else if (selfDrawn) {
    DrawThroughCanvas(list, index, target, x, y);
  } else {
    BlendImageExceptKey(list, index, target, x, y);
  }
}

TCustomImageList* ChosenList(const TToolBarImageLists& lists, int imageIndex, bool enabled, int state) {
  // HotCount is 0 without a hot list, which lets the choice see whether imageIndex exists in that
  // list.
  const TToolBarLists offered{lists.HotImages != nullptr, lists.HotImages ? lists.HotImages->Count() : 0,
                              lists.DisabledImages != nullptr};
  return ListOf(lists, ChooseToolButtonList(offered, enabled, state, imageIndex));
}

}  // namespace

void DrawToolButtonGlyph(const TToolBarImageLists& lists, int imageIndex, bool enabled, unsigned customDrawState,
                         TToolButtonGeometry geometry, bool skinned, Bitmap32& target) {
  const int state = ToolButtonImageState(customDrawState);
  TCustomImageList* list = ChosenList(lists, imageIndex, enabled, state);
  // The index is checked against the chosen list, which may be the hot or disabled one; an index
  // out of its range draws nothing.
  if (list == nullptr || imageIndex < 0 || imageIndex >= list->Count() || target.Empty()) return;
  geometry.ImageWidth = list->Width();
  geometry.ImageHeight = list->Height();
  const PixelRect rect = ToolButtonImageRect(geometry, state);
  // selfDrawn is !skinned, so a bar the system draws takes the canvas path and a skinned bar takes
  // the alpha blend.
  DrawImage(*list, imageIndex, !skinned, 0, target, rect.Left, rect.Top);
}

void DrawVclToolButtonGlyph(const TToolBarImageLists& lists, int imageIndex, bool enabled, unsigned customDrawState,
                            TToolButtonGeometry geometry, Bitmap32& target) {
  const int state = ToolButtonImageState(customDrawState);
  // The disabled list is withheld, so the choice for a disabled button can only be the normal or
  // the hot list.
  TCustomImageList* list = ChosenList({lists.Images, lists.HotImages, nullptr}, imageIndex, enabled, state);
  if (list == nullptr || imageIndex < 0 || imageIndex >= list->Count() || target.Empty()) return;
  geometry.ImageWidth = list->Width();
  geometry.ImageHeight = list->Height();
  const PixelRect rect = ToolButtonImageRect(geometry, state);
  // Hot is tested before checked, so a button that is both hot and checked asks the alpha list for
  // frame 1.
  const int alphaState = (customDrawState & cdsHot) != 0 ? 1 : (customDrawState & cdsChecked) != 0 ? 2 : 0;
  DrawImage(*list, imageIndex, false, alphaState, target, rect.Left, rect.Top);
}

}  // namespace lv
