// The arithmetic of the small controls' handlers, free of any window: which
// glyph a check box or radio button shows and where its glyph and caption go,
// where a group box writes its caption, how an up-down control splits into
// its two buttons and which of them is hot, and where a size grip's image
// stands. Numbers and style bits in, rectangles and decisions out; the
// handlers read the numbers from their windows and paint what comes out.
#pragma once

#include <cstdint>
#include <string>

#include "Bitmap32.h"
#include "SkinMasks.h"

namespace lv {

struct SmallSize {
  int Width = 0, Height = 0;
  friend constexpr bool operator==(const SmallSize&, const SmallSize&) = default;
};
struct SmallPoint {
  int X = 0, Y = 0;
  friend constexpr bool operator==(const SmallPoint&, const SmallPoint&) = default;
};

// ---- Check boxes and radio buttons.

// The button states a check box reads from BM_GETSTATE.
constexpr std::uint32_t kButtonStateChecked = 0x0001;        // BST_CHECKED
constexpr std::uint32_t kButtonStateIndeterminate = 0x0002;  // BST_INDETERMINATE
constexpr std::uint32_t kButtonStatePushed = 0x0004;         // BST_PUSHED
constexpr std::uint32_t kButtonStateFocus = 0x0008;          // BST_FOCUS

// 2 indeterminate, 1 checked, 0 unchecked.
int CheckStateOf(std::uint32_t buttonState);
// 2 pushed, 1 focused or hovered, 0 otherwise.
int CheckGlyphStateOf(std::uint32_t buttonState, bool hovered);
// Whether the style's button type (its low four bits) is a radio button
// (BS_RADIOBUTTON or BS_AUTORADIOBUTTON).
bool IsRadioButtonStyle(std::uint32_t style);
// The "GLOBALINFO" mask of the glyph: BOXUNCHECKED/BOXCHECKED/BOXGRAYED for a
// check box, RADIOUNCHECKED/RADIOCHECKED/BOXGRAYED for a radio button.
std::string CheckGlyphMaskName(std::uint32_t style, int checkState);

// One glyph's size in a mask: the own bitmap holds three columns and two rows
// of states; a rectangle of the master image holds the image count side by
// side (a count of 0 counts as 1) and mask type + 1 rows (none for a mask
// without frame rows, type -1).
SmallSize CheckGlyphSize(const TsMaskData& mask);
// The glyph's place: centred vertically at the left edge, at the right edge
// with leftText (BS_LEFTTEXT).
PixelRect CheckGlyphRect(int width, int height, SmallSize glyph, bool leftText);

// Where a check box writes its caption and with which extra DrawText flags.
struct CheckTextPlace {
  PixelRect Rect;
  std::uint32_t Flags = 0;  // the whole DrawText flags to write with
};
// width x height: the window; glyphWidth: the checked glyph's width (16
// without a mask); textSize: the caption measured in the room left (single
// line, or word-wrapped when multiLine).
CheckTextPlace PlaceCheckText(int width, int height, int glyphWidth, SmallSize textSize, bool multiLine,
                              bool leftText, bool rtlReading);
// The room a caption may take: the width less the glyph and 2 pixels.
inline int CheckTextRoom(int width, int glyphWidth) { return width - glyphWidth - 2; }

// ---- Group boxes.

// The caption's rectangle from its measured size (width x height of the
// text): 6 pixels in from the left, or ending 14 before the right edge in a
// right-to-left reading window; at least 4 + 2 high; the right side never
// past the window's width - 1.
PixelRect GroupCaptionRect(int width, SmallSize text, bool rtlReading);

// ---- Up-down controls.

struct SpinButtonRects {
  PixelRect First;   // up or left
  PixelRect Second;  // down or right
};
// The two buttons. A vertical control leaves leftOffset pixels free at its
// left; for an odd size both buttons include the middle row or column.
SpinButtonRects SpinButtons(int width, int height, int leftOffset, bool vertical);
// Which button the cursor (in window coordinates) is over: 0 none (outside
// the window), 1 the first, 2 the second. The first is the window without
// its lower (right) half, rounded down.
int SpinButtonUnder(int width, int height, bool vertical, int x, int y);

// ---- Link windows.

// A link's caption as it shows: without its anchor tags ("<a>", "<A
// HREF=...>", "</a>"); any other "<" stays.
std::wstring StripLinkAnchors(const std::wstring& text);

// ---- Shared.

// The top-left corner of an image of that size centred in the rectangle
// (halves rounded toward zero).
SmallPoint CentreIn(const PixelRect& rect, SmallSize image);
// The size grip's image stands in the bottom-right corner, never left of or
// above the window's origin.
SmallPoint GripImagePlace(int width, int height, SmallSize image);

}  // namespace lv
