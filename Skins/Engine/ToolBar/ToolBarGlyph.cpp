/*
 * Turns a TBarGlyphJob into the image lists and button geometry that the shared tool-button glyph
 * painters expect. It then calls one of two painters. The standard path never passes a disabled
 * list, even when the job holds one.
 */
#include "ToolBarGlyph.h"

#include "ToolGlyphsGdi.h"

namespace lv {

namespace {

TToolButtonGeometry GeometryOf(const TBarGlyphJob& job) {
  TToolButtonGeometry g;
  g.ButtonWidth = job.ButtonWidth;
  g.ButtonHeight = job.ButtonHeight;
  g.ListStyle = job.List;
  g.DropDown = job.DropDown;
  g.ShowCaptions = job.ShowCaptions;
  g.CaptionLineHeight = job.LineHeight;
  return g;
}

}  // namespace

void DrawBarButtonGlyph(const TBarGlyphJob& job, Bitmap32& target) {
  const TToolBarImageLists lists{job.Images, job.HotImages, job.DisabledImages};
  DrawToolButtonGlyph(lists, job.ImageIndex, job.Enabled, job.DrawState, GeometryOf(job), true, target);
}

void DrawStandardBarButtonGlyph(const TBarGlyphJob& job, Bitmap32& target) {
  // The third list is left empty here, so the job's DisabledImages plays no part on this path.
  const TToolBarImageLists lists{job.Images, job.HotImages, nullptr};
  DrawVclToolButtonGlyph(lists, job.ImageIndex, job.Enabled, job.DrawState, GeometryOf(job), target);
}

}  // namespace lv
