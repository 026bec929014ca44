// The arithmetic of a skinned combo box, free of any window: where its
// drop-down button sits, how high the button's arrow glyph is and where it
// goes, which state the button shows, where a printed combo box writes its
// text, and how far an MDI client scrolls when its thumb is let go. The combo
// handlers (ComboHandlers.cpp) feed it the window's styles and sizes.
#pragma once

#include <cstdint>

#include "Bitmap32.h"

namespace lv {

struct TsMaskData;

// Style bits of a combo box as the handlers read them.
inline constexpr std::uint32_t ComboStyleSimple = 0x1;        // CBS_SIMPLE
inline constexpr std::uint32_t ComboStyleDropDown = 0x2;      // CBS_DROPDOWN (set in drop-down lists too)
inline constexpr std::uint32_t ComboStyleDropDownList = 0x3;  // CBS_DROPDOWNLIST
inline constexpr std::uint32_t ComboStyleTypeMask = 0x3;
// The extended style that puts the button at the left edge.
inline constexpr std::uint32_t ComboExStyleRtlReading = 0x2000;  // WS_EX_RTLREADING

constexpr bool IsSimpleCombo(std::uint32_t style) { return (style & ComboStyleTypeMask) == ComboStyleSimple; }
constexpr bool IsDropDownListCombo(std::uint32_t style) {
  return (style & ComboStyleTypeMask) == ComboStyleDropDownList;
}

// The drop-down button in window coordinates: buttonWidth wide (the system's
// vertical scroll-bar width) for drop-down and drop-down-list combo boxes, no
// width for a simple one; 2 pixels in from the right edge, or from the left
// with right-to-left reading order, 2 pixels in from top and bottom. A window
// too small for the insets gets an empty rectangle, never an inverted one.
PixelRect ComboButtonRect(std::uint32_t style, std::uint32_t exStyle, int width, int height, int buttonWidth);

// The height of one frame of the combo box's arrow glyph: 16 without a
// glyph mask, else the mask's frame height.
int ComboGlyphHeight(const TsMaskData* glyphMask);

// Where a glyph frame of frameWidth goes: centred horizontally in the button,
// vertically in the window (both halved toward zero).
struct TGlyphPlace {
  int X = 0, Y = 0;
  friend constexpr bool operator==(const TGlyphPlace&, const TGlyphPlace&) = default;
};
TGlyphPlace ComboGlyphPlace(const PixelRect& button, int frameWidth, int glyphHeight, int windowHeight);

// The button's state: pressed (2) while the list is open, hot (1) while the
// combo box is active (focused) or under the mouse, else normal (0).
int ComboButtonState(bool listOpen, bool active, bool hovered);

// Where a printed combo box writes its text: from 3 pixels in to the button
// (from the button to 3 pixels in with right-to-left reading order), 3 pixels
// in from top and bottom.
PixelRect ComboTextRect(std::uint32_t exStyle, int width, int height, const PixelRect& button);

// How many pixels an MDI client scrolls when its thumb is let go at lastSent
// (counted on the bar from nMin) while the bar stands at position: the
// client counts its range in pixels, so one pixel a position. Moving the
// thumb forward moves the contents back, so the answer is negative then (as
// ScrollWindow takes it).
int MdiThumbScrollPixels(int position, int minimum, int lastSent);

}  // namespace lv
