/*
 * Turns tab control styles and native rectangles into the skin's layout: position and style from
 * the window style, the page, frame and row rectangles, each tab's painted rectangle and row, the
 * sections that paint them, and where icon and text go. Panels, page strips and combo buttons get
 * the same plain arithmetic. None of the functions keeps state, so they can be called in any
 * order.
 */
#include "TabGeometry.h"

namespace lv {

TTabPosition TabPositionOfStyle(std::uint32_t style) {
  // TCS_RIGHT shares TCS_BOTTOM's bit, so vertical plus that bit means Right.
  if ((style & kTcsVertical) != 0) return (style & kTcsBottom) != 0 ? TTabPosition::Right : TTabPosition::Left;
  return (style & kTcsBottom) != 0 ? TTabPosition::Bottom : TTabPosition::Top;
}

TTabStyle TabStyleOfStyle(std::uint32_t style) {
  // Flat buttons are checked first, so a style with both button bits gives FlatButtons.
  if ((style & kTcsFlatButtons) != 0) return TTabStyle::FlatButtons;
  if ((style & kTcsButtons) != 0) return TTabStyle::Buttons;
  return TTabStyle::Tabs;
}

PixelRect TabPageRect(const PixelRect& adjusted) {
  PixelRect page = adjusted;
  page.Top += 2;
  return page;
}

PixelRect TabFrameRect(int width, int height, int tabCount, const PixelRect& page, TTabPosition position) {
  PixelRect frame{0, 0, width, height};
  if (tabCount <= 0) return frame;
  switch (position) {
    // The frame starts 4 above the page and the row ends on the same line, so they meet: with
    // page.Top 26, frame.Top and row.Bottom are both 22.
    case TTabPosition::Top: frame.Top = page.Top - 4; break;
    case TTabPosition::Bottom: frame.Bottom = page.Bottom + 1; break;
    case TTabPosition::Left: frame.Left = page.Left - 1; break;
    case TTabPosition::Right: frame.Right = page.Right + 1; break;
  }
  return frame;
}

PixelRect TabRowRect(int width, int height, int tabCount, const PixelRect& page, TTabPosition position) {
  PixelRect row{0, 0, width, height};
  if (tabCount <= 0) return row;
  switch (position) {
    case TTabPosition::Top: row.Bottom = page.Top - 4; break;
    case TTabPosition::Bottom: row.Top = page.Bottom + 1; break;
    case TTabPosition::Left: row.Right = page.Left - 1; break;
    case TTabPosition::Right: row.Left = page.Right + 1; break;
  }
  return row;
}

namespace {

void Inflate(PixelRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}

}  // namespace

PixelRect TabPaintRect(int index, int count, const PixelRect& item, bool selected, TTabStyle style,
                       TTabPosition position) {
  // An index outside 0 .. count-1 gets an empty rectangle.
  if (count <= 0 || index < 0 || index >= count) return {};
  PixelRect r = item;
  if (style != TTabStyle::Tabs || r.Width() == 0) return r;
  // Example for a top tab with item {10,2,70,22}: selected becomes {8,0,72,24}; unselected becomes
  // {10,2,69,26}, reaching under the frame.
  if (selected) {
    r.Bottom -= 1;
  } else {
    r.Bottom += 3;
    r.Right -= 1;
  }
  const int s = selected ? 1 : 0;
  switch (position) {
    case TTabPosition::Top:
      Inflate(r, 2 * s, 2 * s);
      r.Bottom += 1;
      break;
    case TTabPosition::Bottom:
      Inflate(r, 2 * s, s);
      r.Top -= 2;
      r.Bottom += selected ? 1 : -3;
      break;
    case TTabPosition::Left:
      Inflate(r, 0, 1);
      r.Right += 2;
      if (selected) {
        Inflate(r, 1, 1);
      } else {
        r.Bottom -= 4;
        r.Right += 2;
      }
      break;
    case TTabPosition::Right:
      Inflate(r, 1, 0);
      r = r.Offset(-1, -1);
      if (selected) {
        Inflate(r, 1, 1);
        r.Bottom += 3;
      } else {
        r.Bottom -= 2;
      }
      break;
  }
  return r;
}

int TabRowOf(const PixelRect& item, const PixelRect& tabRow, int rows, TTabPosition position) {
  // With one row, or fewer, every tab is in row 1 and no division is done.
  if (rows <= 1) return 1;
  const int w = item.Width();
  const int h = item.Height();
  int row = 1;
  switch (position) {
    case TTabPosition::Top:
      // The centre is rounded to a row: with item.Bottom 40 and h 20, (10+40)/20 gives row 2.
      if (h > 0) row = (h / 2 + item.Bottom) / h;
      break;
    case TTabPosition::Left:
      if (w > 0) row = (w / 2 + item.Right) / w;
      break;
    case TTabPosition::Right:
      if (w > 0) row = rows - ((item.Right - tabRow.Left + w / 2) / w) + 1;
      break;
    case TTabPosition::Bottom:
      // Counted back from the pages: with rows 3, tabRow.Top 100, item.Bottom 140 and h 20,
      // (40+10)/20 = 2, so the row is 3-2+1 = 2.
      if (h > 0) row = rows - ((item.Bottom - tabRow.Top + h / 2) / h) + 1;
      break;
  }
  // A rectangle far outside the row area is clamped into 1 .. rows.
  if (row < 1) return 1;
  return row > rows ? rows : row;
}

std::string TabControlSectionName(int tabCount, const std::string& ownSection, TTabPosition position) {
  if (tabCount <= 0) return "CHECKBOX";
  // Only the default "PAGECONTROL" section is varied by position; any other section is used as it
  // stands.
  if (ownSection != "PAGECONTROL") return ownSection;
  switch (position) {
    case TTabPosition::Bottom: return "PAGECONTROLBOTTOM";
    case TTabPosition::Left: return "PAGECONTROLLEFT";
    case TTabPosition::Right: return "PAGECONTROLRIGHT";
    case TTabPosition::Top: break;
  }
  return "PAGECONTROL";
}

std::string TabSectionName(TTabStyle style, TTabPosition position) {
  if (style == TTabStyle::Buttons) return "BUTTON";
  if (style == TTabStyle::FlatButtons) return "TOOLBUTTON";
  switch (position) {
    case TTabPosition::Bottom: return "TABBOTTOM";
    case TTabPosition::Left: return "TABLEFT";
    case TTabPosition::Right: return "TABRIGHT";
    case TTabPosition::Top: break;
  }
  return "TABTOP";
}

TabFacePlacement PlaceHorizontalTabFace(const PixelRect& rect, int textWidth, int iconWidth, int iconHeight) {
  TabFacePlacement face;
  face.TextRect = rect;
  if (iconWidth < 0) return face;
  // Example: rect.Left 0, width 100, text 50 and icon 16 give IconX (100-74)/2 = 13, and the text
  // area starts at 16.
  face.IconX = rect.Left + (rect.Width() - (textWidth + iconWidth + 8)) / 2;
  face.IconY = rect.Top + (rect.Height() - iconHeight) / 2;
  face.TextRect.Left += iconWidth;
  return face;
}

VerticalTabFace PlaceVerticalTabFace(const PixelRect& rect, bool rightSide, bool selected, int textWidth,
                                     int textHeight, int iconWidth, int iconHeight) {
  VerticalTabFace face;
  PixelRect r = rightSide ? rect.Offset(-2, -1) : rect;
  face.HasIcon = iconWidth >= 0;
  if (face.HasIcon) {
    if (selected) r = r.Offset(2, 0);
    face.IconX = r.Left + (r.Width() - iconWidth) / 2;
    // This is half of what is left along the tab once the icon, a 4-pixel gap and the text's
    // length are taken out. It can be negative when the tab is too short.
    const int spare = (r.Height() - (iconHeight + 4 + textWidth)) / 2;
    if (rightSide) {
      face.IconY = r.Top + spare;
      face.TextY = face.IconY + iconHeight + 4;
    } else {
      // On a left tab the icon sits at the bottom end and the text starts 4 above it, reading
      // upward.
      face.IconY = r.Bottom - spare - iconHeight;
      face.TextY = face.IconY - 4;
    }
  } else {
    face.TextY = rightSide ? r.Top + (r.Height() - textWidth) / 2 : r.Bottom - (r.Height() - textWidth) / 2;
  }
  face.TextX = r.Left + (r.Width() - textHeight) / 2;
  // For a right tab the origin is moved across by the text's height to the band's far edge.
  if (rightSide) face.TextX += textHeight;
  face.Rect = r;
  return face;
}

std::wstring VerticalTabFontFace(const std::wstring& face) {
  return face == L"MS Sans Serif" ? std::wstring(L"Arial") : face;
}

std::string PanelSectionName(int bevelOuter, int bevelInner, bool borderNone) {
  constexpr int bvLowered = 1, bvRaised = 2;
  // Outer lowered with inner raised, or outer raised with inner lowered, both give "GROUPBOX".
  if (bevelOuter == bvLowered) return bevelInner == bvRaised ? "GROUPBOX" : "PANEL_LOW";
  if (bevelOuter == bvRaised) return bevelInner == bvLowered ? "GROUPBOX" : "PANEL";
  // With an outer bevel that is neither lowered nor raised, only the border style decides.
  return borderNone ? "CHECKBOX" : "PANEL_LOW";
}

PixelRect PanelCaptionRect(const PixelRect& client, int bevelWidth, int bevelCount, int borderWidth,
                           int textHeight) {
  // Example: bevelWidth 1, two bevels and border 0 give an inset of 2. Client {0,0,100,40} with
  // textHeight 13 then gives a caption from 13 to 26.
  const int inset = bevelWidth * bevelCount + borderWidth;
  PixelRect r{client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset};
  r.Top = (r.Top + r.Bottom - textHeight) / 2;
  r.Bottom = r.Top + textHeight;
  return r;
}

PixelRect PageTabStripRect(int width, int height, TTabPosition position) {
  switch (position) {
    // The strip lies along whichever edge faces the tabs; Top falls through to the strip along the
    // top.
    case TTabPosition::Bottom: return RectOfSize(0, height - 3, width, 3);
    case TTabPosition::Left: return RectOfSize(0, 0, 3, height);
    case TTabPosition::Right: return RectOfSize(width - 3, 0, 3, height);
    case TTabPosition::Top: break;
  }
  return RectOfSize(0, 0, width, 3);
}

PixelRect ListedComboButtonRect(int width, int height, bool buttonShown, int buttonWidth, bool rightToLeft) {
  const int a = buttonShown ? buttonWidth : 0;
  // Example: width 120, button 17 gives {101,2,118,height-2}. A hidden button gives a rectangle of
  // zero width at the same place.
  const int left = rightToLeft ? 2 : width - a - 2;
  return {left, 2, left + a, height - 2};
}

}  // namespace lv
