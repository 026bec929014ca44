/*
 * Draws skinned text through GDI on top of the platform-free colour and glow routines.
 * WriteSectionText and WriteControlText pick a section from a manager, take colours from
 * SectionTextPasses or DisabledControlTextColor, and draw each pass with DrawTextW.
 * WriteControlText may first paint a glow into the control's cache bitmap through DrawGlowingText.
 * DrawGlowingText renders the text black on white into a GDI bitmap, copies it into an 8-bit mask,
 * blurs it and blends it. WriteSectionText leaves its text colour and background mode in the DC,
 * while WriteControlText restores the DC state it saved.
 */
#include "SkinTextGdi.h"

#include <optional>
#include <vector>

#include "BitmapUtils.h"
#include "Graphics.h"
#include "SkinManager.h"
#include "SkinText.h"
#include "SkinUtils.h"

namespace lv {

int DrawTextToDC(HDC dc, const std::wstring& text, RECT& rect, UINT format) {
  // The rectangle is passed by reference because DrawTextW may change it, for example under
  // DT_CALCRECT.
  return DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

SIZE DCTextExtent(HDC dc, const std::wstring& text) {
  SIZE size{0, 0};
  // If the call fails, the size stays 0 by 0.
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

std::wstring CutTextWithEllipsis(HDC dc, const std::wstring& text, int width) {
  return CutTextWithEllipsis(text, width, [dc](const std::wstring& t) { return int(DCTextExtent(dc, t).cx); });
}

namespace {

// Only the low 24 bits reach GDI; the pass colours arrive already resolved to RGB.
COLORREF ColorRef(TColor color) { return static_cast<COLORREF>(color) & 0xFFFFFFu; }

void DrawPasses(HDC dc, const std::wstring& text, const std::vector<TTextPass>& passes, UINT format,
                const RECT& rect) {
  for (const TTextPass& pass : passes) {
    // Each pass draws into a moved copy, so the caller's rectangle stays the same for the next
    // pass.
    RECT r{rect.left + pass.Dx, rect.top + pass.Dy, rect.right + pass.Dx, rect.bottom + pass.Dy};
    SetTextColor(dc, ColorRef(pass.Color));
    DrawTextToDC(dc, text, r, format);
  }
}

// The DC's font with an underline, selected for the lifetime of the object.
class TUnderlinedFont {
public:
  // If reading the current font or creating its copy fails, nothing is selected and the destructor
  // does nothing.
  explicit TUnderlinedFont(HDC dc) : dc_(dc) {
    LOGFONTW font{};
    if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font) == 0) return;
    font.lfUnderline = TRUE;
    font_ = CreateFontIndirectW(&font);
    if (font_ != nullptr) old_ = SelectObject(dc, font_);
  }
  ~TUnderlinedFont() {
    if (font_ == nullptr) return;
    // The old font is selected back before the copy is deleted, because GDI does not delete a font
    // that is still selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  // Copying is forbidden so that the font is deleted only once.
  TUnderlinedFont(const TUnderlinedFont&) = delete;
  TUnderlinedFont& operator=(const TUnderlinedFont&) = delete;

private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

void WriteSectionText(HDC dc, const std::wstring& text, bool enabled, const TsSkinManager* manager, int state,
                      int section, UINT format, const RECT& rect) {
  if (text.empty()) return;
  if (manager == nullptr) manager = TsSkinManager::Default();
  if (manager == nullptr || !manager->IsValidSectionIndex(section)) return;
  SetBkMode(dc, TRANSPARENT);
  // Hue and saturation stay 0 here.
  DrawPasses(dc, text, SectionTextPasses(manager->SectionTable()[size_t(section)], state, enabled), format, rect);
}

void WriteControlText(HDC dc, const std::wstring& text, bool enabled, bool hot, const TControlTextInfo& control,
                      UINT format, const RECT& rect) {
  if (text.empty()) return;
  std::optional<TUnderlinedFont> underline;
  // The underlined font is selected before SaveDC, so RestoreDC keeps it selected. The optional's
  // destructor runs after RestoreDC, at the end of the function, and selects the original font
  // back.
  if (hot && control.SkinSection == "WEBBUTTON") underline.emplace(dc);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  SetBkMode(dc, TRANSPARENT);
  const TsSkinManager* manager = control.Manager != nullptr ? control.Manager : TsSkinManager::Default();
  const int state = hot ? 1 : 0;
  int section = control.SkinIndex;
  // A see-through look in the current state hands the text to the section the callback returns. If
  // that index is one the manager lacks, the text is drawn plainly below.
  if (manager != nullptr && control.TakesParentFontColors && manager->IsValidSectionIndex(section) &&
      manager->SectionTable()[size_t(section)].Props[size_t(state)].Transparency > 0 &&
      control.FindOpaqueParentSection) {
    section = control.FindOpaqueParentSection();
  }
  RECT r = rect;
  // Unskinned controls, custom fonts, a missing manager or an invalid section all draw the text
  // once in the DC's current colour.
  if (!control.Skinned || control.CustomFont || manager == nullptr || !manager->IsValidSectionIndex(section)) {
    DrawTextToDC(dc, text, r, format);
  } else {
    const TsGeneralData& data = manager->SectionTable()[size_t(section)];
    const TsGenState& look = data.Props[size_t(state)];
    // The glow uses a fresh local mask and the DC's current font, which may be the underlined
    // copy.
    if (control.CacheBitmap != nullptr && look.TextGlowSize != 0) {
      Bitmap8 mask;
      const TColor glow =
          ChangeColorSaturation(ShiftColorHue(control.HueOffset, SkinColorToRGB(look.TextGlowColor)), control.Saturation);
      DrawGlowingText(*control.CacheBitmap, text, {rect.left, rect.top, rect.right, rect.bottom}, mask, glow,
                      look.TextGlowSize, gcAll, format, static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)));
    }
    // Disabled text is a single pass, and DrawTextW clips it to the rectangle.
    if (!enabled) {
      SetTextColor(dc, ColorRef(DisabledControlTextColor(data, manager->GetGlobalColor(), control.HueOffset,
                                                         control.Saturation)));
      DrawTextToDC(dc, text, r, format);
    } else {
      // DT_NOCLIP stops DrawTextW from cutting the text at each moved rectangle; the clip region
      // set above still bounds the drawing.
      DrawPasses(dc, text, SectionTextPasses(data, state, true, control.HueOffset, control.Saturation),
                 format | DT_NOCLIP, rect);
    }
  }
  RestoreDC(dc, saved);
}

void DrawGlowingText(Bitmap32& target, const std::wstring& text, const PixelRect& rect, Bitmap8& mask,
                     TColor glowColor, int glowSize, unsigned contourFlags, UINT format, HFONT font) {
  if (glowSize <= 0 || rect.IsEmpty() || text.empty()) return;
  const int margin = GlowMaskMargin(glowSize);
  // For example, a glow size of 3 gives a margin of 7, so a 100 by 20 rectangle needs a 114 by 34
  // mask.
  const int width = rect.Width() + 2 * margin, height = rect.Height() + 2 * margin;
  // Reuse is decided by size alone, so a mask a caller keeps stands for the text, font and flags
  // it was drawn with.
  if (mask.Width() != width || mask.Height() != height) {
    TBitmap work(width, height);
    HDC dc = work.Canvas().Handle();
    RECT all{0, 0, width, height};
    // The text is drawn black on white: text pixels become 0 and free pixels 255, matching the
    // mask's 255 for no glow.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const RECT t{margin, margin, rect.Width() + margin, rect.Height() + margin};
    static constexpr struct {
      unsigned flag;
      int dx, dy;
    } kContours[] = {{gcLeft, -1, 0}, {gcTop, 0, -1}, {gcRight, 1, 0}, {gcBottom, 0, 1}};
    // The contours follow the same left, top, right, bottom order as SectionTextPasses.
    for (const auto& contour : kContours) {
      if ((contourFlags & contour.flag) == 0) continue;
      RECT moved{t.left + contour.dx, t.top + contour.dy, t.right + contour.dx, t.bottom + contour.dy};
      DrawTextToDC(dc, text, moved, format);
    }
    RECT inPlace = t;
    DrawTextToDC(dc, text, inPlace, format);
    // The old font goes back before the work bitmap and its DC are destroyed.
    SelectObject(dc, oldFont);
    mask.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = work.ScanLine(y);
      std::uint8_t* out = mask.Row(y);
      // The blue byte serves as the gray value, since black and white are equal in every channel.
      for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(PixelB(row[x]));
    }
    // The glow size serves as the Gaussian's sigma.
    BlurGrayBitmap(mask, glowSize);
  }
  // The mask's top-left corner lies margin pixels up and to the left of the rectangle.
  BlendGlowMask(target, mask, rect.Left - margin, rect.Top - margin, glowColor);
}

}  // namespace lv
