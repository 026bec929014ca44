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
// The extended style bit a button's caption depends on.
constexpr std::uint32_t kRtlReadingExStyle = 0x2000;  // WS_EX_RTLREADING

// Centred with tabs expanded, breaking at words where it is wider than the
// button lets it be (a single-line button's caption as a multi-line one's);
// right-to-left reading when the extended style asks for it. Prefix
// characters ("&") are handled alike in both uses: the caption is measured as
// it is drawn.
unsigned ButtonCaptionFormat(std::uint32_t exStyle);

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

// Whether a button's style (GWL_STYLE) makes it the default button. A
// framework button is a push button or a default push button; a bare window
// (a dialog's button) is the default one of its kind when the lowest bit of
// its type is set: a default push button, split button or command link.
bool ButtonIsDefault(std::uint32_t style, bool frameworkButton);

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

// A framework button with an image list (its Images, the image indexes of
// its states, ImageAlignment and ImageMargins):
enum TButtonImageAlignment { biaLeft, biaRight, biaTop, biaBottom, biaCenter };
struct TButtonImagePlace {
  int Width = 0, Height = 0;            // the button
  bool HasImages = false;               // a list and an ImageIndex inside it
  int ImageWidth = 0, ImageHeight = 0;  // the list's image size
  TButtonImageAlignment Alignment = biaLeft;
  int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  bool Pressed = false;                 // state 2: one pixel right and down
};
// The image's rectangle: 3 pixels inside the margin at its side, centred the
// other way (both ways for biaCenter); empty without images.
PixelRect ButtonImageRect(const TButtonImagePlace& p);
// The caption's rectangle: centred in the room beside the image (both ways
// without images or with biaCenter), one pixel wider on the left and two on
// the right.
PixelRect ButtonImageCaptionRect(const TButtonImagePlace& p, int captionWidth, int captionHeight);

// The image indexes of a button's states, and the state it is drawn in.
struct TButtonImageIndexes {
  int Normal = -1, Hot = -1, Pressed = -1, Selected = -1, Disabled = -1;
};
struct TButtonImageState {
  bool Enabled = true;
  bool Pressed = false;
  bool Focused = false;
  int StateIndex = 0;  // 1: hot (or default)
};
// The image to draw: the disabled, pressed or focused one in that order,
// else the hot one in state 1, else the normal one; an index outside the
// list (count images) falls back to the normal one.
int ButtonImageIndex(const TButtonImageIndexes& indexes, int count, const TButtonImageState& state);

}  // namespace lv
