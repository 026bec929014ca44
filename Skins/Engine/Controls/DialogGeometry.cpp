/*
 * Pure functions turn a dialog's styles, skin measurements and window sizes into decisions and
 * coordinates, without touching any window. They choose the handler and skin section for a child
 * control class, and the frame kind and title-button masks. They lay out the frame cache's client
 * offset, title, icon, caption band, button row and frame strips. They also answer title-bar hit
 * codes and the system menu's item states. The caller fills the Input structs from the live window
 * and paints with the results. The layout functions share TDialogFrameInput, so DialogFrameRect
 * and DialogCaptionArea build on DialogCacheWidth, DialogCacheHeight and DialogTitleBottom and
 * stay consistent with them.
 */
#include "DialogGeometry.h"

namespace lv {

namespace {

using H = TDialogChildHandler;

// Window styles read here, by value (this unit sees no system header).
constexpr std::uint32_t kWsPopup = 0x80000000u, kWsCaption = 0x00C00000u, kWsThickFrame = 0x00040000u;
constexpr std::uint32_t kDsModalFrame = 0x80u;
constexpr std::uint32_t kWsExStaticEdge = 0x00020000u;
// Only three child styles matter here: a scroll bar that is a size grip, an owner-drawn fixed tab
// control and a wrapping tool bar.
constexpr std::uint32_t kSbsSizeGrip = 0x10u, kTcsOwnerDrawFixed = 0x2000u, kTbstyleWrapable = 0x200u;

// Hit codes.
constexpr int kHtTransparent = -1, kHtCaption = 2, kHtSysMenu = 3, kHtMinButton = 8, kHtMaxButton = 9,
              kHtClose = 20, kHtHelp = 21;

// SpinButtonOffset stays 0 and ClearsSuppressPaint stays off unless the caller asks for it, so
// most classes need only a handler and a section.
TDialogChildChoice Choice(H handler, const char* section, bool clears = false) {
  TDialogChildChoice choice;
  choice.Handler = handler;
  choice.Section = section;
  choice.ClearsSuppressPaint = clears;
  return choice;
}

// The first test catches a static with both low bits set, or with bits 1 to 3 all set. With a
// static edge in its extended style it gets the edge handler on the EDIT section; without one it
// gets the icon handler on CHECKBOX.
TDialogChildChoice ChooseStatic(std::uint32_t style, std::uint32_t exStyle) {
  if ((style & 3) == 3 || (style & 0xE) == 0xE)
    return (exStyle & kWsExStaticEdge) != 0 ? Choice(H::Edge, "EDIT") : Choice(H::Icon, "CHECKBOX");
  // Owner-drawn statics and the grey and white rectangles stay as they are.
  const std::uint32_t type = style & 0x1F;
  // Example: style 0xD fails the first test (0xD & 3 is 1, 0xD & 0xE is 0xC) but matches here, so
  // it keeps the system look; types 5 and 6 do too, and every other type gets the static handler.
  if ((style & 0xD) == 0xD || type == 5 || type == 6) return {};
  return Choice(H::Static, "CHECKBOX");
}

// A button's type is one value of its low four bits: a split button, a
// command link or an owner-drawn button has bits in common with a check box
// or a group box without being one.
TDialogChildChoice ChooseButton(std::uint32_t style) {
  // The whole four-bit type is compared, never single bits, so a type such as 0xF, which shares
  // bits with 0x7, falls to the plain button handler rather than the group box.
  switch (ButtonType(style)) {
    case 0x7: return Choice(H::GroupBox, "GROUPBOX");
    case 0x2:  // BS_CHECKBOX
    case 0x3:  // BS_AUTOCHECKBOX
    case 0x5:  // BS_3STATE
    case 0x6:  // BS_AUTO3STATE
    case 0x4:  // BS_RADIOBUTTON
    case 0x9:  // BS_AUTORADIOBUTTON
      return Choice(H::CheckBox, "CHECKBOX");
    default: return Choice(H::Button, "BUTTON");
  }
}

}  // namespace

// The lower-case class name is matched exactly, in this order, and an unknown class gets the empty
// choice, which leaves the control unskinned. Only edits, combo boxes, combo lists and list boxes
// clear the dialog's paint suppression.
TDialogChildChoice ChooseDialogChildHandler(const std::string& c, std::uint32_t style, std::uint32_t exStyle,
                                            bool visible) {
  if (c == "static") return ChooseStatic(style, exStyle);
  if (c == "#32770") return Choice(H::TransPanel, "CHECKBOX");
  if (c == "tpanel") return Choice(H::Panel, "CHECKBOX");
  if (c == "tsilentpaintpanel") return Choice(H::SilentPanel, "GROUPBOX");
  if (c == "edit") {
    // The dialog paints its client area once it has an edit, shown or not.
    TDialogChildChoice choice = visible ? Choice(H::Edit, "EDIT") : TDialogChildChoice{};
    // This is set even for a hidden edit, whose choice carries no handler, so the dialog still
    // starts painting its client area.
    choice.ClearsSuppressPaint = true;
    return choice;
  }
  if (c == "button") return ChooseButton(style);
  if (c == "combobox" || c == "comboboxex32") return Choice(H::ComboBox, "COMBOBOX", true);
  // A combo box's drop-down list is skinned by the edit handler, but it is given the combo box's
  // section.
  if (c == "combolbox") return Choice(H::Edit, "COMBOBOX", true);
  // Only the size-grip form of a scroll bar is skinned; a plain scroll bar keeps the system's
  // look.
  if (c == "scrollbar") return (style & kSbsSizeGrip) != 0 ? Choice(H::Sizer, "CHECKBOX") : TDialogChildChoice{};
  // An owner-drawn fixed tab control keeps its own drawing and gets no handler.
  if (c == "systabcontrol32")
    return (style & kTcsOwnerDrawFixed) != 0 ? TDialogChildChoice{} : Choice(H::TabControl, "PAGECONTROL");
  if (c == "syslistview32") return Choice(H::ListView, "EDIT");
  if (c == "msctls_updown32") {
    TDialogChildChoice choice = Choice(H::Spin, "SPEEDBUTTON_SMALL");
    // InitDialogControls copies this offset onto the spin handler after making it.
    choice.SpinButtonOffset = 2;
    return choice;
  }
  if (c == "msctls_trackbar32") return Choice(H::Track, "TRACKBAR");
  if (c == "listbox") return Choice(H::Edit, "EDIT", true);
  if (c == "link window" || c == "syslink") return Choice(H::Link, "CHECKBOX");
  // The tool bar handler is the same either way; only the skin section differs, BAR for a wrapping
  // tool bar and CHECKBOX otherwise.
  if (c == "toolbarwindow32") return Choice(H::ToolBar, (style & kTbstyleWrapable) != 0 ? "BAR" : "CHECKBOX");
  if (c == "systreeview32") return Choice(H::TreeView, "EDIT");
  if (c == "shbrowseforfolder") return Choice(H::TransPanel, "CHECKBOX");
  return {};
}

// Order matters here. A popup without the whole caption is dfkPopup even with a sizing frame, and
// a sizing frame wins over a modal frame. Example: WS_POPUP | WS_CAPTION | DS_MODALFRAME gives
// dfkModal, while WS_POPUP | WS_THICKFRAME without a caption gives dfkPopup. dfkNotRead is never
// returned.
int DialogFrameKind(std::uint32_t style) {
  if ((style & kWsPopup) != 0 && (style & kWsCaption) != kWsCaption) return dfkPopup;
  if ((style & kWsThickFrame) != 0) return dfkStandard;
  if ((style & kDsModalFrame) != 0) return dfkModal;
  return dfkStandard;
}

// Small frames try the small SICON set first and return it as found, every Big flag false, once it
// has a close mask. Otherwise, whether the frame is big or the small close mask is missing, all
// four are looked up afresh in the BICON set and marked big.
TDialogButtonMasks ChooseDialogButtonMasks(int frameKind, bool minOrMaxBox,
                                           const std::function<int(const std::string&)>& globalMask) {
  TDialogButtonMasks m;
  if (!DialogHasBigFrame(frameKind)) {
    m.Close = globalMask("SICONCLOSE");
    m.Min = globalMask("SICONMIN");
    m.Max = globalMask("SICONMAX");
    m.Help = globalMask("SICONHELP");
    if (m.Help < 0) m.Help = globalMask("BICONHELP");
    if (m.Close >= 0) return m;
  }
  // BICLOSEALONE is looked up only for a dialog with neither a minimize nor a maximize box; when
  // the skin lacks it, the ordinary BICONCLOSE is used.
  const int alone = minOrMaxBox ? -1 : globalMask("BICLOSEALONE");
  m.Close = alone >= 0 ? alone : globalMask("BICONCLOSE");
  m.Min = globalMask("BICONMIN");
  m.Max = globalMask("BICONMAX");
  m.Help = globalMask("BICONHELP");
  m.CloseBig = m.MaxBig = m.MinBig = m.HelpBig = true;
  return m;
}

// Example: widths 21 each, with a system menu, a maximize box and context help, give 63. The close
// width always counts once there is a system menu.
int DialogButtonsWidth(const TDialogButtonsPresent& p, const std::array<int, 4>& w) {
  if (!p.SysMenu) return 0;
  int width = w[dbClose];
  if (p.MaxBox) width += w[dbMax];
  if (p.MinBox) width += w[dbMin];
  if (p.ContextHelp) width += w[dbHelp];
  return width;
}

std::array<TDialogButtonSpan, 4> LayOutDialogButtons(const TDialogButtonRowInput& in) {
  std::array<TDialogButtonSpan, 4> row{};
  if (!in.Present.SysMenu) return row;
  int x = in.CacheWidth - in.BiRight - in.MarginRight - in.BorderWidth;
  auto place = [&](TDialogButton button) {
    TDialogButtonSpan& span = row[button];
    span.Placed = true;
    span.Right = x;
    span.Left = x - in.Widths[button];
    x = span.Left - in.Gap;
  };
  // Close and help are skipped without a mask, so the next button takes the freed place; maximize
  // and minimize are placed at their width even without one.
  if (in.CloseHasMask) place(dbClose);
  if (in.Present.MaxBox) place(dbMax);
  if (in.Present.MinBox) place(dbMin);
  if (in.Present.ContextHelp && in.HelpHasMask) place(dbHelp);
  return row;
}

// Big non-help buttons with BIVALIGN 1 hang from the top margin, plus BITOP (and 3 more when
// zoomed) under an extended border. Every other button is centred in the caption band. Example:
// caption 18, button 14, Tx 4 and top margin 0 give (18 - 14 + 4) / 2 = 4.
int DialogButtonTop(const TDialogButtonTopInput& in) {
  if (in.Big && !in.Help && in.VAlign == 1) {
    int top = in.MarginTop;
    if (in.ExtBorder) top += in.BiTop + (in.Zoomed ? 3 : 0);
    return top;
  }
  int top = (in.CaptionHeight - in.ButtonHeight + in.TopBorderExt) / 2 + in.MarginTop;
  if (in.Zoomed && in.ExtBorder) top += in.SysBorderWidth / 2;
  if (in.ExDraw) top += in.CenterOffset;
  return top;
}

int DialogCaptionHeight(bool fullCaption, bool iconic, int skinTitleHeight, int systemCaptionHeight) {
  if (!fullCaption && !iconic) return 0;
  return skinTitleHeight != 0 ? skinTitleHeight : systemCaptionHeight;
}

// Half the non-client width is taken as the left frame, and the extended border adds its extra
// width and the left margin. Example: window 300, client 292 gives 4; with XW 3 and a left margin
// of 10 it gives 17.
int DialogClientOffsetX(const TDialogFrameInput& in) {
  int x = (in.Width - in.ClientWidth) / 2;
  if (in.ExtBorder) x += in.ExtBorderExtra + in.Margins.Left;
  return x;
}

int DialogClientOffsetY(const TDialogFrameInput& in) {
  // Without a caption the frame below the client is as wide as the side
  // frames: the rest of the height lies above it (not both frames).
  int y = in.Height - in.ClientHeight - (in.CaptionHeight != 0 ? in.SysBorderWidth : (in.Width - in.ClientWidth) / 2);
  // Example without an extended border: height 200, client 170, caption 22 and F0 4 give 200 - 170
  // - 4 = 26.
  if (in.ExtBorder) y += in.Margins.Top + in.ExtTitleExtra;
  return y;
}

int DialogTitleHeight(const TDialogFrameInput& in) { return in.CaptionHeight + in.TopBorder; }

// An iconic window's cache keeps the window's width even under an extended border, although its
// height still grows with it.
int DialogCacheWidth(const TDialogFrameInput& in) {
  if (!in.ExtBorder || in.Iconic) return in.Width;
  return in.Width + 2 * in.ExtBorderExtra + in.Margins.Left + in.Margins.Right;
}

int DialogCacheHeight(const TDialogFrameInput& in) {
  if (!in.ExtBorder) return in.Height;
  return in.Height + in.ExtTitleExtra + in.ExtBorderExtra + in.Margins.Top + in.Margins.Bottom;
}

int DialogTitleBottom(const TDialogFrameInput& in) { return in.TopBorder + in.CaptionHeight + in.Margins.Top; }

// Iconic, the frame's bottom is taken from the title's bottom instead of the cache height, so only
// the title band is framed.
PixelRect DialogFrameRect(const TDialogFrameInput& in) {
  PixelRect r{in.Margins.Left, in.Margins.Top, DialogCacheWidth(in) - in.Margins.Right,
              DialogCacheHeight(in) - in.Margins.Bottom};
  if (in.Iconic) r.Bottom = DialogTitleBottom(in) + 1 - in.Margins.Bottom;
  return r;
}

PixelRect DialogIconRect(const TDialogFrameInput& in) {
  const int left = in.BorderWidth + in.BiLeft + in.Margins.Left;
  int top = (in.TopBorderExt + in.CaptionHeight - in.SmallIconHeight) / 2 + in.Margins.Top;
  if (in.ExDraw) top += in.CenterOffset;
  return RectOfSize(left, top, in.SmallIconWidth, in.SmallIconHeight);
}

// The band starts after the border, the icon (when present), 4 pixels, BILEFT and the left margin.
// It ends before the buttons' room, 6 pixels and the right margin. A band that comes out empty, as
// on a too narrow title, is returned empty and no caption is drawn.
PixelRect DialogCaptionArea(const TDialogFrameInput& in, bool hasIcon, int buttonsWidth) {
  if (in.CaptionHeight == 0) return {};
  PixelRect r;
  r.Left = in.BorderWidth + (hasIcon ? in.SmallIconWidth : 0) + 4 + in.BiLeft + in.Margins.Left;
  r.Top = in.Margins.Top + 2;
  r.Right = DialogFrameRect(in).Right - buttonsWidth - 6 - in.Margins.Right;
  r.Bottom = DialogTitleBottom(in);
  if (in.ExDraw) r = r.Offset(0, in.CenterOffset);
  if (r.IsEmpty()) return {};
  return r;
}

// Example: a band from 2 to 26 (height 24) and text 16 high gives top 2 + 4 = 6 and bottom 22.
PixelRect CentreDialogCaption(const PixelRect& area, int textHeight) {
  if (area.IsEmpty()) return {};
  PixelRect r = area;
  r.Top += (area.Height() - textHeight) / 2;
  r.Bottom = r.Top + textHeight;
  return r;
}

// The strips cover the title band, then the left, bottom and right frame. t is where the side
// strips start below the title, one pixel lower when iconic to match the frame rectangle's iconic
// bottom.
std::array<TDialogStrip, 4> DialogFrameStrips(const TDialogFrameInput& in) {
  const int w = in.Width, h = in.Height, f = in.BorderWidth;
  const PixelRect& m = in.Margins;
  const int t = in.TopBorderExt + in.CaptionHeight + (in.Iconic ? 1 : 0);
  return {{
      {0, 0, w, DialogTitleHeight(in), m.Left, m.Top},
      {0, t, f, h - t, m.Left, m.Top + t},
      {f, h - in.TopBorderExt, w - 2 * f, in.TopBorderExt, m.Left + f, h - f - m.Bottom},
      {w - f, t, f, h - t, DialogCacheWidth(in) - f, t},
  }};
}

// Only a band as tall as the close button, centred the same way the buttons are, can hit the icon
// or a button. Elsewhere the answer is 0, which lets the caller fall back to the system, except on
// a zoomed window's edge.
TDialogHit DialogHitTest(const TDialogHitInput& in) {
  TDialogHit hit;
  const int top = (in.CaptionHeight - in.CloseHeight + in.TopBorderExt) / 2;
  const int bottom = top + in.CloseHeight;
  const bool inBand = in.CaptionHeight != 0 && in.Y >= top && in.Y <= bottom;
  if (inBand) {
    // The icon's span runs from the border to the border plus the small icon width, both ends
    // included; it opens the system menu and becomes the hot item.
    if (in.X >= in.BorderWidth && in.X <= in.BorderWidth + in.SmallIconWidth) {
      hit.Code = kHtSysMenu;
      hit.SetsHot = true;
      hit.Hot = kHtSysMenu;
      return hit;
    }
    const TDialogButtonsPresent& p = in.Present;
    // The close slot counts whenever there is a system menu, and the minimize slot also counts
    // when iconic, where it shows the restore picture.
    const std::array<bool, 4> present{p.SysMenu, p.MaxBox, p.MinBox || p.Iconic, p.ContextHelp};
    int n = 0, k = 0;
    TDialogButton found = dbClose;
    int index = 0;
    for (int b = dbClose; b <= dbHelp; ++b) {
      if (!present[size_t(b)]) continue;
      ++n;
      ++k;
      const TDialogButtonSpan& span = in.Buttons[size_t(b)];
      // The first present and placed span that contains X wins; its right edge is excluded, so
      // neighbours separated by no gap never both match.
      if (index == 0 && span.Placed && in.X >= span.Left && in.X < span.Right) {
        index = k;
        found = TDialogButton(b);
      }
    }
    // A point in the band that misses every button is caption, so it drags the dialog.
    if (index == 0 || index > n) {
      hit.Code = kHtCaption;
      return hit;
    }
    switch (found) {
      case dbClose: hit.Code = kHtClose; break;
      // A maximize or minimize that cannot act answers as caption, so a press there drags rather
      // than presses.
      case dbMax: hit.Code = in.CanMaximize || in.CanRestore ? kHtMaxButton : kHtCaption; break;
      case dbMin: hit.Code = in.CanMinimize ? kHtMinButton : kHtCaption; break;
      case dbHelp: hit.Code = kHtHelp; break;
    }
    hit.SetsHot = true;
    hit.Hot = hit.Code;
    return hit;
  }
  // Zoomed, a point outside the inner area (2 pixels in from the left and top, 4 from the right
  // and bottom) answers -1 and clears the hot item.
  if (in.Zoomed && !(in.X >= 2 && in.X < in.Width - 4 && in.Y >= 2 && in.Y < in.Height - 4)) {
    hit.Code = kHtTransparent;
    hit.SetsHot = true;
    hit.Hot = 0;
  }
  return hit;
}

bool CanRestoreDialog(const TDialogWindowState& s) { return s.Zoomed || s.Iconic; }
// Maximizing needs a standard frame and a window that is not already zoomed; an iconic standard
// dialog can still maximize.
bool CanMaximizeDialog(const TDialogWindowState& s) { return !s.Zoomed && s.FrameKind == dfkStandard; }
bool CanMinimizeDialog(const TDialogWindowState& s) { return !s.Iconic; }

// Move always shows and Close is always enabled. Size shows only for big frames and is enabled
// unless the window is iconic or its styles have not been read.
TDialogMenuItems DialogSystemMenuItems(const TDialogWindowState& s) {
  TDialogMenuItems items;
  items.Visible[dmiRestore] = s.FrameKind == dfkStandard && s.SysMenu;
  items.Visible[dmiMove] = true;
  items.Visible[dmiSize] = DialogHasBigFrame(s.FrameKind);
  items.Visible[dmiMinimize] = s.MinBox;
  items.Visible[dmiMaximize] = s.MaxBox;
  items.Visible[dmiClose] = s.SysMenu;
  items.Enabled[dmiRestore] = CanRestoreDialog(s);
  items.Enabled[dmiMove] = !s.Zoomed;
  items.Enabled[dmiSize] = s.FrameKind != dfkNotRead && !s.Iconic;
  items.Enabled[dmiMinimize] = CanMinimizeDialog(s);
  items.Enabled[dmiMaximize] = CanMaximizeDialog(s);
  items.Enabled[dmiClose] = true;
  return items;
}

}  // namespace lv
