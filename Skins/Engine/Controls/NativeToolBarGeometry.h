// The arithmetic of a skinned native tool bar (the tool bars of standard
// dialogs), free of any window: a button's state, where its image, drop-down
// arrow and caption go, where a separator's divider is drawn, and how a
// caption is split over two lines. NativeToolBar.cpp feeds it the button data
// the tool bar answers and the sizes of its image list and glyphs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Bitmap32.h"

namespace lv {

// Button state and style bits as the tool bar answers them.
inline constexpr std::uint8_t ToolStatePressed = 0x02;    // TBSTATE_PRESSED
inline constexpr std::uint8_t ToolStateEnabled = 0x04;    // TBSTATE_ENABLED
inline constexpr std::uint8_t ToolStyleSeparator = 0x01;  // BTNS_SEP
inline constexpr std::uint8_t ToolStyleWholeDropDown = 0x80;  // BTNS_WHOLEDROPDOWN

// The state a button is painted in: disabled 0, pressed 2, hot 1 while the
// cursor is over it, else 0.
int ToolButtonState(std::uint8_t state, bool cursorOver);
// How far a pressed button's contents move right and down.
constexpr int ToolButtonPressOffset(std::uint8_t state) { return (state & ToolStatePressed) != 0 ? 1 : 0; }

// Whether a button shows an image: its index names one of the list's images
// (index 0 is the list's first image; negative indexes are "no image" and
// "ask the owner").
bool ToolButtonHasImage(int imageIndex, int imageCount);

struct TToolButtonLayout {
  int ImageX = 0, ImageY = 0;
  // The drop-down arrow's frame position (only with an arrow).
  int ArrowX = 0, ArrowY = 0;
  PixelRect Text;
  friend constexpr bool operator==(const TToolButtonLayout&, const TToolButtonLayout&) = default;
};
struct TToolButtonParts {
  int Width = 0, Height = 0;          // the button
  int IconWidth = 0, IconHeight = 0;  // 0 x 0 without an image list
  // The drop-down arrow's frame (0 x 0: no arrow).
  int ArrowWidth = 0, ArrowHeight = 0;
  int Offset = 0;  // ToolButtonPressOffset
};
// The image 4 pixels from the top and centred across the button (across the
// room beside the arrow when there is one), the arrow 2 pixels in from the
// right edge and centred vertically, the caption below the image (2 pixels
// apart) with 2 pixels of margin; everything moved by the press offset.
TToolButtonLayout LayOutToolButton(const TToolButtonParts& parts);

// The divider of a separator button of that size.
PixelRect ToolDividerRect(int width, int height);

// The width of the frame around a tool bar's client area: half what the
// window has more than its client.
constexpr int ToolFrameWidth(int windowExtent, int clientExtent) { return (windowExtent - clientExtent) / 2; }

// A caption written on two lines: First centred on the top line, Second
// below it, cut with an ellipsis. Second is empty when the caption is written
// as one text (it fits, or no word fits on the first line).
struct TCaptionLines {
  std::wstring First, Second;
  friend bool operator==(const TCaptionLines&, const TCaptionLines&) = default;
};
// Splits a caption at the spaces between its words: the first line takes the
// most words that fit the width (as measure answers for a text); the rest
// goes to the second line.
TCaptionLines SplitToolCaption(std::wstring_view caption, int width,
                               const std::function<int(std::wstring_view)>& measure);

}  // namespace lv
