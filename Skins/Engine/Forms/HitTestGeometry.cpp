/*
 * Decides from a HitTestFrame snapshot what part of a skinned frame a point falls on, and how a
 * drag outline is resized. TitleButtonAtPoint turns a point into a button ordinal, and
 * TitleButtonHitCode turns that ordinal back into a hit code from the same visibility flags. Both
 * must therefore count buttons in one order: close, maximise, minimise, help, then user buttons.
 * NcHitTestFrame runs these first, then tests sizing borders, the caption band, the menu lines and
 * the grip; the first match wins. SizeOutline stands apart: it moves the grabbed edges of a sizing
 * outline.
 */
#include "HitTestGeometry.h"

#include <algorithm>

namespace lv {

namespace {

bool UserButtonContains(const HitTestFrame& frame, FramePoint p) {
  for (const auto& b : frame.UserButtons)
    if (b.Visible && b.Rect.Contains(p.X, p.Y)) return true;
  return false;
}

// Counts the standard buttons as the ordinal switch reads them: without a visible close button it
// counts none, so every positive ordinal is then read as a user button's.
int StandardButtonCount(const HitTestFrame& f) {
  if (!f.VisibleClose) return 0;
  return 1 + (f.VisibleMax ? 1 : 0) + (f.VisibleMin || f.Iconic ? 1 : 0) + (f.HelpButton ? 1 : 0);
}

// In the minimise slot an iconic form always answers htMinButton; otherwise a disabled minimise
// command falls back to htCaption.
int MinimizeCode(const HitTestFrame& f) {
  if (f.Iconic) return htMinButton;
  return f.EnabledMin ? htMinButton : htCaption;
}

}  // namespace

int TitleButtonAtPoint(const HitTestFrame& f, FramePoint p) {
  if (f.ExtBorder) return 0;
  const bool inClose = f.VisibleClose && f.CloseRect.Contains(p.X, p.Y);
  // The close button wins at once unless a user button lies over it.
  if (inClose && !UserButtonContains(f, p)) return 1;
  // Ordinals run on past hidden standard buttons. Example: close, maximise and minimise shown,
  // help hidden, one user button: close 1, maximise 2, minimise 3, user button 4.
  int ordinal = f.VisibleClose ? 1 : 0;
  const struct {
    bool shown;
    const PixelRect& rect;
  } standard[] = {{f.VisibleMax, f.MaxRect}, {f.VisibleMin, f.MinRect}, {f.HelpButton, f.HelpRect}};
  for (const auto& s : standard) {
    if (!s.shown) continue;
    ++ordinal;
    if (s.rect.Contains(p.X, p.Y)) return ordinal;
  }
  // Hidden user buttons still take their ordinal.
  for (const auto& b : f.UserButtons) {
    ++ordinal;
    if (b.Visible && b.Rect.Contains(p.X, p.Y)) return ordinal;
  }
  return inClose ? 1 : 0;
}

int TitleButtonHitCode(const HitTestFrame& f, int ordinal) {
  if (ordinal <= 0) return htClient;
  const int standard = StandardButtonCount(f);
  if (ordinal > standard) {
    // Maps an ordinal past the standard ones to a user index. Example: 3 standard buttons and
    // ordinal 5 give n = 1, the second user button, answering htUserButton + 1 if it is enabled.
    const auto n = static_cast<std::size_t>(ordinal - standard - 1);
    if (n < f.UserButtons.size() && f.UserButtons[n].Enabled) return htUserButton + static_cast<int>(n);
    return htClient;
  }
  switch (ordinal) {
    case 1:
      return f.VisibleClose ? htClose : htClient;
    case 2:
      // The maximise slot also takes a restore command, but only while the form is not iconic.
      if (f.VisibleMax) return f.EnabledMax || (f.EnabledRestore && !f.Iconic) ? htMaxButton : htCaption;
      // Without a maximise button, the minimise button moves up into slot 2, and help moves up
      // after it.
      if (f.VisibleMin || f.Iconic) return f.EnabledMin ? htMinButton : htCaption;
      return f.HelpButton ? htHelp : htClient;
    case 3:
      // Slot 3 is minimise only when both maximise and minimise are shown; otherwise help is
      // third.
      if (f.VisibleMax && (f.VisibleMin || f.Iconic)) return MinimizeCode(f);
      return f.HelpButton ? htHelp : htClient;
    case 4:
      return f.HelpButton && f.VisibleMax ? htHelp : htClient;
    default:
      return htClient;
  }
}

NcHitAnswer NcHitTestFrame(const HitTestFrame& f, FramePoint p) {
  const int button = TitleButtonHitCode(f, TitleButtonAtPoint(f, p));
  // A title button hit also makes that button the hot one.
  if (button != htClient) return {button, THotChange::Set, button};

  // Sizing borders apply only to a resizable, unmaximised frame without an extended border. The
  // top edge uses TopBorder and the others use FrameBorder; a side test turns an earlier top or
  // bottom code into a corner. Example: Width 800 and b 4 make x 797 a right edge, and with y
  // below TopBorder the answer is htTopRight.
  if (!f.Maximized && f.SizingFrame && !f.ExtBorder) {
    const int b = f.FrameBorder;
    int code = htClient;
    if (p.Y < f.TopBorder) code = htTop;
    if (p.Y > f.Height - b) code = htBottom;
    if (p.X < b) code = code == htTop ? htTopLeft : code == htBottom ? htBottomLeft : htLeft;
    if (p.X > f.Width - b) code = code == htTop ? htTopRight : code == htBottom ? htBottomRight : htRight;
    // A border sets the hot code to -1, so no title button stays hot over a border.
    if (code != htClient) return {code, THotChange::Set, -1};
  }

  const int c = f.SysCaption;
  // Caption band from 0 through SysCaption + TopBorderExt. Its lower part, from TopBorder +
  // SysCaption down to the skinned caption and one menu row, answers htMenu. These answers keep
  // the hot button.
  if (p.Y >= 0 && p.Y <= c + f.TopBorderExt) {
    if (p.Y >= f.TopBorder + c && p.Y <= f.TopBorder + f.CaptionHeight + f.MenuLineHeight) return {htMenu};
    if (f.IconRect.Contains(p.X, p.Y)) return {htSysMenu};
    return {htCaption};
  }

  // Below the band come MenuLineCount rows of MenuLineHeight each.
  if (p.Y <= c + f.TopBorderExt + f.MenuLineCount * f.MenuLineHeight) {
    int code = htMenu;
    if (f.MdiButtonsShown) {
      // The MDI button rectangles are in cache coordinates, so the point is shifted into them
      // first.
      const FramePoint q{p.X + f.MdiButtonOffset.X, p.Y + f.MdiButtonOffset.Y};
      if (f.MdiCloseRect.Contains(q.X, q.Y))
        code = htMdiClose;
      else if (f.MdiRestoreRect.Contains(q.X, q.Y))
        code = htMdiRestore;
      else if (f.MdiMinRect.Contains(q.X, q.Y))
        code = htMdiMinimize;
    }
    return {code, THotChange::Set, code};
  }

  const bool grip = f.GripArea || (f.ScrollCorner && f.ScrollCornerBox.Contains(p.X, p.Y));
  if (grip && f.GripImageValid && p.Y > f.GripOrigin.Y && p.X > f.GripOrigin.X)
    return {htBottomRight, THotChange::Set, htBottomRight};
  // In the client area the hot code becomes 0.
  return {htClient, THotChange::Set, 0};
}

PixelRect SizeOutline(const PixelRect& outline, const PixelRect& form, int code, int dx, int dy, int minWidth,
                      int minHeight) {
  const bool top = code == htTop || code == htTopLeft || code == htTopRight;
  const bool left = code == htLeft || code == htTopLeft || code == htBottomLeft;
  const bool bottom = code == htBottom || code == htBottomLeft || !(top || left || code == htRight);
  const bool right = code == htRight || code == htTopRight || !(top || left || code == htBottom);
  PixelRect r = outline;
  // The top stays at least minHeight above the outline's bottom. Example: bottom 500, minHeight
  // 100, form.Top 100 and dy 450 give min(550, 400) = 400.
  if (top) r.Top = std::min(form.Top + dy, r.Bottom - minHeight);
  if (left) r.Left = std::min(form.Left + dx, r.Right - minWidth);
  // The bottom stays at least minHeight below the form's top, whatever dy is.
  if (bottom) r.Bottom = std::max(form.Bottom + dy, form.Top + minHeight);
  if (right) r.Right = std::max(form.Right + dx, form.Left + minWidth);
  return r;
}

}  // namespace lv
