// Where a button's glyph and caption go, which image of a tool button is
// drawn and where, one state of a multi-state glyph strip, and the window
// classes that the automatic skinning never attaches to. All of it is plain
// arithmetic on 32-bit bitmaps; the image lists themselves are drawn by the
// Windows part.
#pragma once

#include <cstdint>
#include <string>

#include "Bitmap32.h"

namespace lv {

// --- Glyph and caption of a button -----------------------------------------

enum TButtonLayout : int { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };
enum TButtonAlignment : int { baLeft = 0, baRight = 1, baCenter = 2 };
// Flag bit: right-to-left reading, which exchanges glyph left and glyph right.
inline constexpr unsigned kLayoutRightToLeft = 0x2;

struct TGlyphCaptionPlace {
  PixelRect Caption;
  int GlyphX = 0, GlyphY = 0;
  friend bool operator==(const TGlyphCaptionPlace&, const TGlyphCaptionPlace&) = default;
};

// The caption rectangle and the glyph's top-left corner in a button of the
// given rectangle. spacing: between glyph and caption, -1 for "share the free
// space"; margin: from the button's edge, -1 for automatic. Divisions
// truncate toward zero; nothing is clipped to the button (a caption too wide
// keeps the width that remains after glyph and spacing).
TGlyphCaptionPlace CalcGlyphCaptionLayout(const PixelRect& button, int glyphWidth, int glyphHeight, int captionWidth,
                                          int captionHeight, unsigned flags, int spacing, int margin,
                                          TButtonAlignment alignment, TButtonLayout layout);

// --- Tool button images ----------------------------------------------------

// Custom-draw state bits of a tool button.
enum TCustomDrawState : unsigned { cdsSelected = 0x1, cdsDisabled = 0x4, cdsChecked = 0x8, cdsHot = 0x40 };
// 0 normal, 1 hot, 2 pressed.
int ToolButtonImageState(unsigned customDrawState);

enum class TToolImageList { Images, HotImages, DisabledImages };
// What a tool bar offers: whether it has hot and disabled lists, and how
// many images the hot list holds.
struct TToolBarLists {
  bool HasHot = false;
  int HotCount = 0;
  bool HasDisabled = false;
};
TToolImageList ChooseToolButtonList(const TToolBarLists& lists, bool buttonEnabled, int state, int imageIndex);

struct TToolButtonGeometry {
  int ButtonWidth = 0, ButtonHeight = 0;
  int ImageWidth = 0, ImageHeight = 0;
  bool ListStyle = false;     // image left of the caption
  bool DropDown = false;      // a drop-down button, its arrow on the right
  bool ShowCaptions = false;
  int CaptionLineHeight = 0;  // the height of "A" in the tool bar's font
};
// The image's rectangle in the button's bitmap; pressed (state 2) moves it
// one pixel right and down.
PixelRect ToolButtonImageRect(const TToolButtonGeometry& g, int state);

// --- State glyphs ----------------------------------------------------------

// How a glyph strip picks its frame: 0 always the first, 1 the second (the
// hot look), 2 the frame of the button's state + 2.
struct TStateGlyphStyle {
  int BlendPercent = 0;    // 0..100: how much of the target shows through
  int GlyphMode = 0;
  int DisabledFlags = 0;   // 1 half blended, 2 grey (single-state glyphs)
  bool Enabled = true;
  int StateCount = 1;      // frames side by side
};
// The frame a strip of n frames shows (16-colour strips have no hot frame).
int StateGlyphFrame(int state, int glyphMode, bool enabled, int stateCount, bool sixteenColours);
// Draws one state of the glyph at the rectangle's top-left without its key
// colour, blended or greyed as the style says. Clipped to the target; an
// empty glyph or a strip narrower than its frame count draws nothing.
void DrawStateGlyph(const Bitmap32& glyph, Bitmap32& target, const PixelRect& rect, int state,
                    const TStateGlyphStyle& style);

// Draws the glyph with its top-left at (x, y) over the target by each pixel's
// own (straight) alpha, every colour byte rounded to the nearest; the target's
// alpha grows by a * (255 - alpha) / 255. Pixels whose colour is skipRgb
// (0xRRGGBB) stay out; kNoSkippedColour leaves none out. Clipped to the
// target.
inline constexpr std::uint32_t kNoSkippedColour = 0xFFFFFFFFu;
void BlendGlyphByAlpha(Bitmap32& target, const Bitmap32& glyph, int x, int y,
                       std::uint32_t skipRgb = kNoSkippedColour);

}  // namespace lv
