// Skinned text through GDI: a text in a section's colours with its contours,
// the text of a control (its section, its disabled colour, the glow painted
// into its cache bitmap), the glowing text itself, and small text routines on
// device contexts. The colours and the glow arithmetic are in SkinText.h.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Bitmap32.h"

namespace lv {

class TsSkinManager;

// DrawTextW with the text's length; its result.
int DrawTextToDC(HDC dc, const std::wstring& text, RECT& rect, UINT format);
SIZE DCTextExtent(HDC dc, const std::wstring& text);
// The text cut with "..." to the width in the DC's font.
std::wstring CutTextWithEllipsis(HDC dc, const std::wstring& text, int width);

// A text in the colours of a section in a state (0 normal, 1 hot): the
// contour colours first, one pixel to each side, then the main colour;
// disabled text in one colour mixed from the section's text and background.
// The default manager stands in for a null one; nothing for an empty text or
// a section the manager lacks. The DC's background mode becomes transparent.
void WriteSectionText(HDC dc, const std::wstring& text, bool enabled, const TsSkinManager* manager, int state,
                      int section, UINT format, const RECT& rect);

// What a control's text needs of the control's skin state.
struct TControlTextInfo {
  const TsSkinManager* Manager = nullptr;  // nullptr: the default manager
  int SkinIndex = -1;                      // its section
  std::string SkinSection;                 // the section's name ("WEBBUTTON" underlines when hot)
  bool Skinned = true;
  bool CustomFont = false;                 // the control keeps its own font colour
  // A control that takes its parent's font, has a parent and is a graphic
  // control, a check box, a radio button or a group box: a see-through
  // section lends its text colours from the nearest opaque one.
  bool TakesParentFontColors = false;
  std::function<int()> FindOpaqueParentSection;
  int HueOffset = 0, Saturation = 0;
  Bitmap32* CacheBitmap = nullptr;         // where the glow goes, in the DC's coordinates
};
// A control's text in its section's colours, clipped to the rectangle.
void WriteControlText(HDC dc, const std::wstring& text, bool enabled, bool hot, const TControlTextInfo& control,
                      UINT format, const RECT& rect);

// Contour flags of the glow mask: the text is drawn moved by one pixel to
// each side named, then in place.
enum TGlowContour : unsigned { gcLeft = 1, gcTop = 2, gcRight = 4, gcBottom = 8, gcAll = 15 };
// Paints a soft glow of the glow colour around the text into the bitmap. The
// mask (255 where no glow is) covers the rectangle and glowSize + 4 pixels
// around it; one of the right size is reused as it is, otherwise it is drawn
// in the font and blurred anew. Clipped to the bitmap; nothing for a glow
// size of 0 or an empty rectangle.
void DrawGlowingText(Bitmap32& target, const std::wstring& text, const PixelRect& rect, Bitmap8& mask,
                     TColor glowColor, int glowSize, unsigned contourFlags, UINT format, HFONT font);

}  // namespace lv
