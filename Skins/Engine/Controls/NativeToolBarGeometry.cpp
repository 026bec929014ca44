/*
 * Works out a tool bar button's paint state, where its image, drop-down arrow and caption go, a
 * separator's divider and a caption's split over two lines, using only plain numbers and a
 * text-measuring callback.
 */
#include "NativeToolBarGeometry.h"

namespace lv {

// Enabled is tested first, so a disabled button that is also pressed still paints in state 0;
// pressed wins over hot.
int ToolButtonState(std::uint8_t state, bool cursorOver) {
  if ((state & ToolStateEnabled) == 0) return 0;
  if ((state & ToolStatePressed) != 0) return 2;
  return cursorOver ? 1 : 0;
}

bool ToolButtonHasImage(int imageIndex, int imageCount) { return imageIndex >= 0 && imageIndex < imageCount; }

TToolButtonLayout LayOutToolButton(const TToolButtonParts& parts) {
  const int p = parts.Offset;
  TToolButtonLayout layout;
  layout.ImageY = p + 4;
  if (parts.ArrowWidth > 0) {
    layout.ArrowX = parts.Width + p - parts.ArrowWidth - 2;
    layout.ArrowY = p + (parts.Height - parts.ArrowHeight) / 2;
    layout.ImageX = p + (parts.Width - (parts.IconWidth + parts.ArrowWidth)) / 2;
  } else {
    layout.ImageX = p + (parts.Width - parts.IconWidth) / 2;
  }
  // Example: offset 1 and an icon 16 high give a caption top of 1 + 2 + 18 = 21; with no image it
  // starts at 3.
  const int top = p + 2 + (parts.IconHeight != 0 ? parts.IconHeight + 2 : 0);
  layout.Text = {p + 2, top, parts.Width + p - 2, p + parts.Height - 2};
  return layout;
}

// Example: width 8 and height 24 give a divider from x 3 to 7 and from y 2 to 22.
PixelRect ToolDividerRect(int width, int height) { return {width / 2 - 1, 2, width / 2 + 3, height - 2}; }

TCaptionLines SplitToolCaption(std::wstring_view caption, int width,
                               const std::function<int(std::wstring_view)>& measure) {
  TCaptionLines lines;
  if (measure(caption) <= width) {
    lines.First = caption;
    return lines;
  }
  // The end of the longest run of whole words, from the start, that fits.
  size_t firstEnd = 0;
  for (size_t pos = caption.find(L' '); pos != std::wstring_view::npos; pos = caption.find(L' ', pos + 1)) {
    // A space at the start, or right after another space, ends no word, so a run of spaces counts
    // as one break.
    if (pos == 0 || caption[pos - 1] == L' ') continue;
    if (measure(caption.substr(0, pos)) > width) break;
    firstEnd = pos;
  }
  // With no space, or no word that fits, the whole caption stays on one line and Second stays
  // empty.
  if (firstEnd == 0) {
    lines.First = caption;
    return lines;
  }
  // The second line starts after the spaces that follow the first line's last word.
  size_t secondStart = firstEnd;
  while (secondStart < caption.size() && caption[secondStart] == L' ') ++secondStart;
  lines.First = caption.substr(0, firstEnd);
  lines.Second = caption.substr(secondStart);
  return lines;
}

}  // namespace lv
