// Skinned text, the platform-free half: which colours a section's text is
// drawn in and where (contours first, one pixel to each side, then the text),
// the colour of disabled text, the soft glow around a text (an 8-bit mask
// blurred with a Gaussian kernel and blended into a 32-bit bitmap), and
// cutting a text with "..." to a width. The Windows half (SkinTextGdi.h)
// draws the passes through GDI.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "SkinSections.h"

namespace lv {

// One drawing of the text: its colour (RGB) and how far it is moved.
struct TTextPass {
  TColor Color = 0;
  int Dx = 0, Dy = 0;
  friend bool operator==(const TTextPass&, const TTextPass&) = default;
};

// The passes of a section's text in a state (0 normal, above 0 hot): each
// contour colour that is not -1 moved left, up, right and down in that order,
// then the main colour; hue and saturation turn every colour. Disabled text
// is one pass in DisabledSectionTextColor.
std::vector<TTextPass> SectionTextPasses(const TsGeneralData& section, int state, bool enabled, int hueOffset = 0,
                                         int saturation = 0);
// Disabled text of a section: 40 per cent of its normal text colour over its
// normal background colour.
TColor DisabledSectionTextColor(const TsGeneralData& section);
// Disabled text of a control: the section's normal text colour 40 per cent
// over the skin's global colour, then the control's hue and saturation.
TColor DisabledControlTextColor(const TsGeneralData& section, TColor globalColor, int hueOffset, int saturation);

// The glow mask of a text: 255 where no glow is. The margin around the text
// rectangle that the mask covers on each side.
inline int GlowMaskMargin(int glowSize) { return glowSize + 4; }
// Blurs an 8-bit picture in place with a Gaussian kernel of the radius as
// its sigma, rows first, then columns; pixels outside repeat the edge. A
// radius of 0 or below (which would divide by zero) leaves it as it is.
void BlurGrayBitmap(Bitmap8& bitmap, double radius);
// Blends the glow colour into the target through the mask, whose top-left
// pixel lies at (left, top) of the target: each colour byte p becomes
// c + m * (p - c) / 255 (c the glow colour's byte), alpha a becomes
// a + (255 - m) * (255 - a) / 255; mask pixels of 255 and pixels outside the
// target are left out.
void BlendGlowMask(Bitmap32& target, const Bitmap8& mask, int left, int top, TColor glowColor);

// The text, or as much of it as fits the width with "..." appended, measured
// by textWidth; empty for a width of 0 or below. A text that fits is returned
// as it is. Characters are taken off whole (a surrogate pair together).
std::wstring CutTextWithEllipsis(const std::wstring& text, int width,
                                 const std::function<int(const std::wstring&)>& textWidth);

}  // namespace lv
