// The arithmetic of skinned push buttons, free of any window: the state a
// button's section is drawn in, the text format of its caption (the same for
// measuring and drawing), and where the caption and a bitmap button's glyph
// lie. Sizes in pixels; div is integer division toward zero.
#pragma once

#include <cstdint>

#include "Bitmap32.h"
#include "ToolGlyphs.h"

namespace lv {

// Text format bits, the values of the system's DrawText.
enum TButtonTextFormat : unsigned {
  btfCenter = 0x1,
  btfWordBreak = 0x10,
  btfExpandTabs = 0x40,
  btfCalcRect = 0x400,
  btfRtlReading = 0x20000,
};
// Window style bits a button's caption depends on.
constexpr std::uint32_t kButtonMultiLineStyle = 0x2000;  // BS_MULTILINE
constexpr std::uint32_t kRtlReadingExStyle = 0x2000;     // WS_EX_RTLREADING

// Centred with tabs expanded; a multi-line button's caption breaks at words,
// a single-line one stays on one line; right-to-left reading when the
// extended style asks for it. Prefix characters ("&") are handled alike in
// both uses: the caption is measured as it is drawn.
unsigned ButtonCaptionFormat(std::uint32_t style, std::uint32_t exStyle);

// What the state index depends on.
struct TButtonStateInput {
  bool Pressed = false;   // BST_PUSHED
  bool Enabled = true;
  bool Focused = false;   // has the focus, or is the hovered window
  bool IsDefault = false; // a default push button
};
// 2 pressed, 1 active (focused, hovered or default), 0 normal; a disabled
// button that is not pressed is 0.
int ButtonStateIndex(const TButtonStateInput& in);

// The caption's rectangle in a button of width x height for a caption of
// captionWidth x captionHeight: centred, one pixel wider on the left and two
// on the right; moved by (1, 1) when pressed.
PixelRect ButtonCaptionRect(int width, int height, int captionWidth, int captionHeight, bool pressed);

// The widest a caption may be measured: 0 for an empty caption, the width
// less 2 without a glyph, else the width less the glyph (not below 0).
int ButtonMaxCaptionWidth(int width, int glyphWidth, bool emptyCaption);

// A bare button window with a bitmap: the caption moves right by half the
// glyph and one, and the glyph lies left of it, centred in height.
PixelRect BareGlyphCaptionRect(const PixelRect& caption, int glyphWidth);
PixelRect BareGlyphRect(const PixelRect& caption, int height, int glyphWidth, int glyphHeight, bool pressed);

// A framework bitmap button (its Layout, Spacing and Margin):
// The widest its caption may be measured: 0 for an empty caption; else the
// width less both margins, and beside a glyph left or right of the caption
// (a glyph of some height) less the glyph's width and the spacing.
int BitBtnMaxCaptionWidth(int width, int margin, int spacing, TButtonLayout layout, int glyphWidth,
                          int glyphHeight, bool emptyCaption);

// Which image of a glyph strip of numGlyphs images (normal, disabled,
// pressed, down) shows: the disabled one for a disabled button, the pressed
// one for a pressed button, the first where the strip lacks that image.
int BitBtnGlyphImage(int numGlyphs, bool enabled, bool pressed);

struct TBitBtnPlace {
  int Width = 0, Height = 0;                 // the button
  int GlyphWidth = 0, GlyphHeight = 0;       // one image of the glyph strip
  int CaptionWidth = 0, CaptionHeight = 0;   // the caption as measured
  bool EmptyCaption = true;
  int Spacing = 0;
  TButtonLayout Layout = blGlyphLeft;
  bool Pressed = false;                      // state 2: one pixel right and down
};
// The glyph's rectangle: centred with the caption as one group, the
// spacing between them only when there are both a glyph and a caption.
PixelRect BitBtnGlyphRect(const TBitBtnPlace& p);
// The caption's rectangle: the glyph and the caption placed together in the
// middle, without spacing or margin.
PixelRect BitBtnCaptionRect(const TBitBtnPlace& p);

}  // namespace lv
