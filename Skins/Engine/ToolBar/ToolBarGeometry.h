// The arithmetic of the skinned tool bar, free of any window: the state a
// button is painted in, where its caption and drop-down arrow go, where a
// separator's divider lies, and which button is hot as the mouse moves.
// SkinToolBar.cpp feeds it what the tool bar and its buttons answer.
#pragma once

#include "Bitmap32.h"

namespace lv {

// The custom-draw state bits read here (the system's CDIS_ values).
inline constexpr unsigned kBarDrawSelected = 0x01;
inline constexpr unsigned kBarDrawDisabled = 0x04;
inline constexpr unsigned kBarDrawChecked = 0x08;
inline constexpr unsigned kBarDrawHot = 0x40;

// The frame of the skin's images a button is painted in: 0 normal, 1 hot,
// 2 pressed. A highlighted (marked) or indeterminate button, or one selected
// or checked, is pressed; one with any other state but "disabled" is hot.
int BarButtonStateIndex(unsigned drawState, bool marked, bool indeterminate);

// The custom-draw state of a button of a bar that tracks its hot button
// itself (one that is not flat): hot added when the button is the hot one.
unsigned BarButtonDrawState(unsigned drawState, bool tracksHot, bool isHotButton);

// The state of a drop-down button's arrow part: 2 while its menu is open or
// the button is down, 1 when it is hot, else 0.
int BarArrowState(bool droppedWithMenu, bool down, unsigned drawState);

struct TBarButtonFacts {
  int Width = 0, Height = 0;        // the button
  int ArrowWidth = 0;               // the drop-down arrow part, 0 for other buttons
  bool List = false;                // captions right of the images
  bool HasImages = false;           // the bar has an image list
  int ImageWidth = 0, ImageHeight = 0;
  int ImageIndex = -1;              // the button's
  int CaptionWidth = 0;             // the caption's width in the bar's font
  int LineHeight = 0;               // the height of "A" in the bar's font
  int StateIndex = 0;               // BarButtonStateIndex
};

// Where the caption is written inside the button's bitmap. With List: right
// of the image (when there is one) on the whole height less 2 pixels each
// side. Otherwise centred across the part beside the arrow and below the
// image, the image and caption together centred in the height (the whole
// height without images). Pressed moves it one pixel right and down.
PixelRect BarCaptionRect(const TBarButtonFacts& facts);

// The top-left corner of the arrow glyph (w x h) inside a drop-down button
// of the given width and the bar's button height: centred in the arrow part.
struct TPixelPoint {
  int X = 0, Y = 0;
  friend constexpr bool operator==(const TPixelPoint&, const TPixelPoint&) = default;
};
TPixelPoint BarArrowGlyphPlace(int buttonWidth, int arrowWidth, int buttonHeight, int glyphWidth, int glyphHeight);

// The part of a separator of that size that shows the skin's divider: 4
// pixels wide in the middle, 2 pixels short of the top and bottom.
PixelRect BarDividerRect(int width, int height);

// The hot button after the mouse moved onto the button at (-1: none) on a
// bar that tracks its hot button: it moves to that button when it is another
// one and either none or an enabled one; otherwise it stays.
int NextHotButton(int hot, int at, bool atEnabled);

}  // namespace lv
