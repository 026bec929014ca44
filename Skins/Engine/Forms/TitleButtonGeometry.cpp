/*
 * Computes, from skin masks and frame metrics, which title-button masks a form uses, how large its
 * buttons are, and where the standard, user and MDI buttons sit. It also computes how a button's
 * glow fades and where the glow picture goes. globalMask looks a skin mask up by name, and a
 * negative result counts as missing, which drives every fallback in ChooseTitleButtonMasks.
 * TitleButtonsWidth and LayOutTitleButtons walk the same right-to-left order. The glow keeps its
 * state in a GlowFade that StartGlowFade or SetGlowFadeState starts and GlowFadeTick advances,
 * each returning a GlowStep with the alpha to paint.
 */
#include "TitleButtonGeometry.h"

#include <algorithm>

namespace lv {

// Big frames try the BICON masks and small frames the SICON masks. On a big frame whose close
// button does not stand with the others, the close-alone mask is preferred, falling back to
// BICONCLOSE. The Big flags record which set each index came from.
TitleButtonMasks ChooseTitleButtonMasks(bool bigFrame, bool closeWithOthers, bool mdiParent,
                                        const std::function<int(const std::string&)>& globalMask) {
  TitleButtonMasks m;
  if (bigFrame) {
    m.Min = globalMask("BICONMIN");
    m.Max = globalMask("BICONMAX");
    m.Help = globalMask("BICONHELP");
    if (closeWithOthers) {
      m.Close = globalMask("BICONCLOSE");
    } else {
      m.Close = globalMask("BICLOSEALONE");
      if (m.Close < 0) m.Close = globalMask("BICONCLOSE");
    }
    m.MinBig = true;
  } else {
    m.Close = globalMask("SICONCLOSE");
    m.Min = globalMask("SICONMIN");
    m.Max = globalMask("SICONMAX");
    m.Help = globalMask("SICONHELP");
    if (m.Help < 0) m.Help = globalMask("BICONHELP");
    m.MinBig = false;
  }
  m.MaxBig = m.CloseBig = m.MinBig;
  m.HelpBig = false;

  if (m.Close < 0) {
    // A skin without the small set draws every frame with the big one.
    m.Close = globalMask("BICONCLOSE");
    m.Min = globalMask("BICONMIN");
    m.Max = globalMask("BICONMAX");
    m.Help = globalMask("BICONHELP");
    m.MinBig = m.MaxBig = m.CloseBig = m.HelpBig = true;
    // An MDI parent's child buttons take the big set as well once the small close is missing.
    if (mdiParent) {
      m.MdiMin = globalMask("BICONMIN");
      m.MdiMax = globalMask("BICONMAX");
      m.MdiClose = globalMask("BICONCLOSE");
      m.MdiBig = true;
    }
  } else if (mdiParent) {
    m.MdiMin = globalMask("SICONMIN");
    m.MdiMax = globalMask("SICONMAX");
    m.MdiClose = globalMask("SICONCLOSE");
    m.MdiBig = false;
    // A skin with a small close but no small MDI minimize gives the MDI buttons the form's own
    // min, max and close masks.
    if (m.MdiMin < 0) {
      m.MdiMin = m.Min;
      m.MdiMax = m.Max;
      m.MdiClose = m.Close;
      m.MdiBig = true;
    }
  }
  // The user-button mask is looked up in every case; a negative result means the skin has none.
  m.UserButton = globalMask("TITLEBUTTON");
  return m;
}

namespace {

// An image count of zero or less is read as one image, so the divisions below never divide by
// zero.
int ImageCountOf(const TsMaskData& mask) { return mask.ImageCount > 0 ? mask.ImageCount : 1; }

}  // namespace

// Without a mask the default size is used. A mask with its own image splits that image's width
// evenly among its ImageCount states; otherwise MaskImageWidth gives the width.
int StandardTitleButtonWidth(const TsMaskData* mask) {
  if (mask == nullptr) return kDefaultTitleButtonSize;
  if (mask->OwnImage) return mask->OwnImage->Width() / ImageCountOf(*mask);
  return MaskImageWidth(*mask);
}

int TitleButtonHeightOf(const TsMaskData* closeMask) {
  return closeMask != nullptr ? MaskImageHeight(*closeMask) : kDefaultTitleButtonSize;
}

// A glyph wider than the button widens it to the glyph width plus 2: a 30-pixel glyph on a 21-wide
// mask gives 32.
int UserTitleButtonWidth(const TsMaskData* titleButtonMask, int glyphWidth) {
  const int width = titleButtonMask != nullptr ? MaskImageWidth(*titleButtonMask) : kDefaultTitleButtonSize;
  return glyphWidth > 0 ? std::max(width, glyphWidth + 2) : width;
}

// An MDI mask with its own image is divided into 3 columns here and 2 rows in
// MdiTitleButtonHeight. A mask inside the skin image uses ImageCount columns and MaskType + 1
// rows.
int MdiTitleButtonWidth(const TsMaskData* mdiMinMask) {
  if (mdiMinMask == nullptr) return kDefaultMdiButtonSize;
  if (mdiMinMask->OwnImage) return mdiMinMask->OwnImage->Width() / 3;
  return mdiMinMask->MaskRect.Width() / ImageCountOf(*mdiMinMask);
}

// A MaskType of -1 or less leaves no row count, and the height is then 0.
int MdiTitleButtonHeight(const TsMaskData* mdiMinMask) {
  if (mdiMinMask == nullptr) return kDefaultMdiButtonSize;
  if (mdiMinMask->OwnImage) return mdiMinMask->OwnImage->Height() / 2;
  const int rows = mdiMinMask->MaskType + 1;
  return rows > 0 ? mdiMinMask->MaskRect.Height() / rows : 0;
}

// Adds the margin and, only when close is shown, the close width plus max, min and help, each with
// one spacing. User buttons add the gap and each width plus spacing. HasMask and user Visible are
// not consulted here, so the result can exceed the row LayOutTitleButtons draws.
int TitleButtonsWidth(const TitleButtonRowInput& row) {
  int width = row.RightMargin;
  if (row.CloseVisible) {
    width += row.Widths[tbClose];
    if (row.MaxVisible) width += row.Widths[tbMax] + row.Spacing;
    if (row.MinVisible) width += row.Widths[tbMin] + row.Spacing;
    if (row.HelpVisible) width += row.Widths[tbHelp] + row.Spacing;
  }
  if (!row.Users.empty()) {
    width += kUserButtonGap;
    for (const auto& user : row.Users) width += user.Width + row.Spacing;
  }
  return width;
}

// Starts inside the frame's right margin, extension and border and places buttons leftwards, each
// ending one spacing left of the previous one. With FrameWidth 500, BorderWidth 4, no margins,
// close width 20 and spacing 2, close spans 476..496 and the next button ends at 474. A standard
// button without a mask is skipped, and hidden user buttons keep an undrawn span so indexes match
// the input.
TitleButtonRow LayOutTitleButtons(const TitleButtonRowInput& row) {
  TitleButtonRow out;
  int x = row.FrameWidth - row.RightMargin - row.ExtRight - row.BorderWidth;
  const auto place = [&](TitleButtonSpan& span, int width) {
    span.Drawn = true;
    span.Right = x;
    span.Left = x - width;
    x = span.Left - row.Spacing;
  };
  if (row.CloseVisible) {
    const std::array<bool, 4> visible{true, row.MaxVisible, row.MinVisible, row.HelpVisible};
    for (int i : {tbClose, tbMax, tbMin, tbHelp})
      if (visible[i] && row.HasMask[i]) place(out.Standard[i], row.Widths[i]);
  }
  out.Users.resize(row.Users.size());
  if (!row.Users.empty()) {
    x -= kUserButtonGap;
    for (size_t i = 0; i < row.Users.size(); ++i)
      if (row.Users[i].Visible) place(out.Users[i], row.Users[i].Width);
  }
  return out;
}

// A big mask with VAlign 1 goes by fixed offsets from the frame's top. Otherwise the button is
// centred in border plus caption and shifted by ExtTop: TopBorder 4, CaptionHeight 22 and
// ButtonHeight 18 give (4 + 22 − 18)/2 = 4.
int TitleButtonTop(const TitleButtonTopInput& in) {
  if (in.UsesBigMask && in.VAlign == 1) {
    if (!in.ExtBorder) return in.Zoomed ? 3 : 0;
    if (!in.Zoomed) return in.ExtTop + in.BiTop;
    const int offset = in.UseSystemCaptionHeight ? in.ExtTop + in.ExtTitleExtra + 4 : in.BorderOffsetY;
    return in.SysBorderWidth + in.MaximizedTitleOffset + offset - (in.Composition ? 0 : 1);
  }
  int top = (in.TopBorder + in.CaptionHeight - in.ButtonHeight) / 2 + in.ExtTop;
  if (in.ExtBorder) {
    top += in.CenterOffset;
    if (in.Zoomed) {
      const int maxHeight = in.MaxHeight != 0 ? in.MaxHeight : in.TitleHeight;
      top -= 2;
      if (in.TitleHeight != maxHeight) top += (in.TitleHeight - maxHeight - in.CenterOffset) / 2 - 2;
      top += in.SysBorderWidth / 2;
    }
  }
  // On big frames, buttons shorter than 16 pixels drop 2 more.
  if (in.BigFrame && in.ButtonHeight < 16) top += 2;
  return top;
}

// Gives 2 for an inactive form or a disabled button whose state is 0 or whose glow is still
// running; every other case gives 1.
int TitleButtonPaintMode(bool formActive, bool enabled, int state, bool glowRunning) {
  return (!formActive || !enabled) && (state == 0 || glowRunning) ? 2 : 1;
}

// The three buttons of w×h stand right to left in the last menu line, centred in its height, one
// pixel apart: close at right − w − 1, restore at right − 2w − 2 and minimize at right − 3w − 3.
MdiButtonRects LayOutMdiButtons(const MdiButtonInput& in) {
  const int w = in.Width, h = in.Height;
  const int y = in.TopBorder + in.CaptionHeight + in.ExtTop + (in.MenuLineHeight - h) / 2 +
                (in.MenuLineCount - 1) * in.MenuLineHeight;
  const int right = in.FrameWidth - in.BorderWidth - in.ExtRight;
  MdiButtonRects r;
  r.Min = RectOfSize(right - 3 * (w + 1), y, w, h);
  r.Restore = RectOfSize(right - 2 * w - 2, y, w, h);
  r.Close = RectOfSize(right - w - 1, y, w, h);
  return r;
}

// Splits 255 evenly into levelCount steps by integer division: 8 levels give 31 each, and no
// levels give 0.
int GlowLevelStep(int levelCount) {
  if (levelCount <= 0) return 0;
  return std::max(255 / levelCount, 0);
}

// A product above 254 snaps to 255 and a negative one to 0; 8 levels at level 8 give 248, which
// stays as it is.
int GlowLevelAlpha(int levelCount, int level) {
  const int alpha = GlowLevelStep(levelCount) * level;
  if (alpha > 254) return 255;
  return alpha > 0 ? alpha : 0;
}

// A repeat of the current state changes nothing, and state 0 is only recorded. Any other state
// paints the first level's alpha and leaves Level at 2 for the next tick, running only when there
// is more than one level. State 2 also asks for the picture to be rebuilt.
GlowStep SetGlowFadeState(GlowFade& fade, int newState, bool rising) {
  GlowStep step;
  if (newState == fade.State) return step;
  fade.State = newState;
  if (newState == 0) return step;
  step.Rebuild = newState == 2;
  fade.Level = 1;
  fade.Rising = rising;
  step.Alpha = std::min(255, GlowLevelStep(fade.LevelCount));
  fade.Level = 2;
  if (fade.LevelCount > 1) fade.Running = true;
  return step;
}

// Without a timer, the fade is reset and started rising through SetGlowFadeState, whatever rising
// says. With a timer, it keeps its level and changes direction. The new state is taken only when
// rising, and state 2 jumps to the top level and asks for a rebuild.
GlowStep StartGlowFade(GlowFade& fade, bool hasTimer, int newState, int levelCount, bool rising) {
  if (!hasTimer) {
    fade = GlowFade{};
    fade.LevelCount = levelCount;
    return SetGlowFadeState(fade, newState, true);
  }
  GlowStep step;
  if (rising) fade.State = newState;
  fade.LevelCount = levelCount;
  fade.Rising = rising;
  fade.Running = true;
  if (newState == 2) {
    fade.Level = levelCount;
    step.Rebuild = true;
  }
  return step;
}

// When rising, each tick paints the next level until Level reaches LevelCount. One more tick then
// paints 255 and sets LevelCount to -1, so later ticks only ask for a mouse-leave check. When
// falling, each tick paints and lowers the level, and the tick that finds it at 0 ends the fade
// with State -1.
GlowStep GlowFadeTick(GlowFade& fade) {
  GlowStep step;
  if (!fade.Running) return step;
  if (fade.Rising) {
    if (fade.Level >= fade.LevelCount) {
      step.CheckMouseLeave = true;
      if (fade.LevelCount != -1) {
        fade.LevelCount = -1;
        step.Alpha = 255;
      }
    } else {
      step.Alpha = GlowLevelAlpha(fade.LevelCount, fade.Level);
      ++fade.Level;
    }
  } else if (fade.Level <= 0) {
    fade.State = -1;
    fade.Running = false;
    step.Ended = true;
  } else {
    step.Alpha = GlowLevelAlpha(fade.LevelCount, fade.Level);
    --fade.Level;
  }
  return step;
}

// The glow picture is the control grown by the mask margins and shrunk by glowMargin on each side.
// A 100×30 control with margins 10 and glowMargin 4 gives a 112×42 picture placed 6 left of and
// above the control. When only part of the control is visible, each differing side is cut off the
// picture, and the window moves by the left and top cuts.
ControlGlowPlacement PlaceControlGlow(const PixelRect& control, const PixelRect& visible, const PixelRect& maskMargins,
                                      int glowMargin) {
  ControlGlowPlacement p;
  const int cw = control.Width(), ch = control.Height();
  const int mL = maskMargins.Left, mT = maskMargins.Top, mR = maskMargins.Right, mB = maskMargins.Bottom;
  p.PictureWidth = cw + mL + mR - 2 * glowMargin;
  p.PictureHeight = ch + mT + mB - 2 * glowMargin;
  int w = p.PictureWidth, h = p.PictureHeight;
  if (visible != PixelRect{0, 0, cw, ch}) {
    const int vw = visible.Width(), vh = visible.Height();
    p.CutLeft = visible.Left != 0 ? mL + visible.Left - glowMargin : 0;
    p.CutTop = visible.Top != 0 ? mT + visible.Top - glowMargin : 0;
    if (visible.Right != cw)
      p.CutRight = p.CutLeft != 0 ? w - p.CutLeft - vw : cw + mR - vw - glowMargin;
    if (visible.Bottom != ch)
      p.CutBottom = p.CutTop != 0 ? h - p.CutTop - vh : ch + mB - vh - glowMargin;
    w -= p.CutLeft + p.CutRight;
    h -= p.CutTop + p.CutBottom;
  }
  p.Window = RectOfSize(control.Left + p.CutLeft + glowMargin - mL, control.Top + p.CutTop + glowMargin - mT,
                        std::max(w, 0), std::max(h, 0));
  return p;
}

// With a glow margin and a known glow-mask size, the rectangle takes the mask's size and moves out
// by the margin; otherwise it is the button's own rectangle offset by the owner's position.
PixelRect TitleButtonGlowRect(const PixelRect& owner, const PixelRect& button, int glowMargin, int glowMaskWidth,
                              int glowMaskHeight) {
  const int left = owner.Left + button.Left, top = owner.Top + button.Top;
  if (glowMargin != 0 && glowMaskWidth > 0 && glowMaskHeight > 0)
    return RectOfSize(left - glowMargin, top - glowMargin, glowMaskWidth, glowMaskHeight);
  return RectOfSize(left, top, button.Width(), button.Height());
}

// A picture as wide as the rectangle leaves it unchanged. Otherwise the rectangle grows on each
// side by half the size difference.
PixelRect CentreGlowRect(const PixelRect& rect, int pictureWidth, int pictureHeight) {
  if (pictureWidth == rect.Width()) return rect;
  const int dx = (pictureWidth - rect.Width()) / 2, dy = (pictureHeight - rect.Height()) / 2;
  return {rect.Left - dx, rect.Top - dy, rect.Right + dx, rect.Bottom + dy};
}

// A plain mask starts filled with KeyPixel so FinishTitleButtonGlowImage can find untouched
// pixels; otherwise the image starts at 0.
void PrepareTitleButtonGlowImage(Bitmap32& image, bool plainMask) { image.Fill(plainMask ? KeyPixel : 0u); }

// Pixels whose colour part equals KeyColor become 0. With a plain mask and no ExtBorder, every
// other pixel is forced opaque.
void FinishTitleButtonGlowImage(Bitmap32& image, bool plainMask, bool extBorder) {
  const bool opaque = plainMask && !extBorder;
  std::uint32_t* p = image.Data();
  for (std::size_t i = 0, n = image.PixelCount(); i < n; ++i) {
    if ((p[i] & 0x00FFFFFFu) == static_cast<std::uint32_t>(KeyColor))
      p[i] = 0;
    else if (opaque)
      p[i] |= 0xFF000000u;
  }
}

}  // namespace lv
