// The layout of a skinned form's frame cache, as plain arithmetic: how large
// the cache is, where the form's window, its client area, its title icon and
// caption text lie inside it, which strips of it are copied to the window,
// and the few pixel corrections the frame painter makes. Numbers and skin
// values in, rectangles out; no window is touched (FramePaint.cpp gathers the
// numbers from the form and paints).
//
// Frame coordinates are the cache's. Without an extended border they are the
// window's; with one the cache also holds the shadow, the window lying inside
// it at (Margins.Left, Margins.Top).
#pragma once

#include <array>

#include "Bitmap32.h"

namespace lv {

// What the layout is computed from, read from the form and the frame metrics.
struct TFrameLayoutInput {
  int Width = 0, Height = 0;              // the form's window
  int ClientWidth = 0, ClientHeight = 0;  // its client rectangle
  bool Iconic = false;
  bool IconicNotMain = false;  // iconic and not the application's main form
  bool Zoomed = false;
  bool ExtBorder = false;      // the form has an extended-border window
  PixelRect Margins;           // the extended border's shadow margins (all 0 without one)
  int CaptionHeight = 0;       // with the extended title
  int BorderWidth = 0;         // side frame width, extended border included
  int SysBorderWidth = 0;      // side frame width of the system frame alone
  int TopBorder = 0;           // top frame width (0 with an extended border)
  int ExtBorderExtra = 0;      // frame width the extended border adds
  int ExtTitleExtra = 0;       // caption height the extended border adds
  int FormBorderWidth = 0;     // the form's own BorderWidth property
  int MenuLineHeight = 0;      // 0 unless a skinned main menu shows
  int MenuLineCount = 0;       // rows of the menu line
  bool WsBorder = false;       // the window has WS_BORDER
  bool FullCaption = false;    // the window has the whole of WS_CAPTION
  int VScrollWidth = 0;        // visible skinned vertical scroll bar of the form
  int HScrollHeight = 0;       // visible skinned horizontal scroll bar
};

// The title values of the loaded skin's GLOBALINFO section.
struct TTitleSkinValues {
  int TitleHeight = 30;   // TITLEHEIGHT
  int MaxHeight = 0;      // MAXHEIGHT (0: the same as TITLEHEIGHT)
  int CenterOffset = 0;   // CENTEROFFSET
  int BorderMode = 0;     // BORDERMODE
  int FormOffset = 8;     // FORMOFFSET
  int IconLeft = 0;       // BILEFT
  int IconTop = 0;        // BITOP
};

int FrameCacheWidth(const TFrameLayoutInput& in, int iconicWindowWidth);
int FrameCacheHeight(const TFrameLayoutInput& in);
// The bottom of the title bar, and the form's window inside a cache of the
// given size.
int TitleBottom(const TFrameLayoutInput& in);
PixelRect FormRectInCache(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight);
// The client area's origin inside the cache, and the frame's height above it
// (a skinned horizontal scroll bar of the form taken off).
int ClientOffsetX(const TFrameLayoutInput& in);
int ClientOffsetY(const TFrameLayoutInput& in);
int TopFrameHeight(const TFrameLayoutInput& in);

// The title icon's side for a caption of that height: 16, 8 or 1.
int TitleIconSize(int value);
// The icon's width (or height): 0 when it is not shown, its own size when it
// has one, else the size that suits the caption.
int TitleIconExtent(bool visible, int ownSize, int captionHeight);
// The icon's rectangle in frame coordinates.
PixelRect TitleIconRect(const TFrameLayoutInput& in, const TTitleSkinValues& skin, int iconWidth, int iconHeight);
// How far the title content of a maximised extended-border form moves.
int MaximizedTitleOffset(const TTitleSkinValues& skin, int captionHeight, int sysCaptionHeight);

// The rectangle the caption text may take (empty: no caption is drawn).
PixelRect CaptionTextArea(const TFrameLayoutInput& in, const TTitleSkinValues& skin, int cacheWidth,
                          int iconWidth, bool hasCaptionSection, int titleButtonsWidth);
enum class TCaptionAlignment { Left, Right, Center };
// The caption's rectangle inside the area: centred vertically on the text's
// height and placed by the alignment (left and right swap for right-to-left
// forms). captionWidth and addedWidth are the measured widths of the caption
// and of the added title.
PixelRect PlaceCaption(const PixelRect& area, int captionWidth, int addedWidth, int textHeight,
                       TCaptionAlignment alignment, bool rightToLeft);
// The added title's rectangle after the caption ends at captionRight; empty
// when the text is too narrow to be drawn.
PixelRect AddedTitleRect(const PixelRect& area, int captionRight, int addedWidth);

// The plate behind the title buttons (the form section's TITLEBAR mask), down
// to titleHeight (top frame and caption).
PixelRect TitleBarPlateRect(int cacheWidth, int maskImageWidth, int titleButtonsWidth, int titleHeight);

// One rectangle copied from the cache to the window: (X, Y) in the window,
// (SourceX, SourceY) in the cache.
struct TFrameBand {
  int X = 0, Y = 0, Width = 0, Height = 0, SourceX = 0, SourceY = 0;
  friend bool operator==(const TFrameBand&, const TFrameBand&) = default;
};
// The four frame strips (top, left, bottom, right) of a cache with a frame.
std::array<TFrameBand, 4> FrameStrips(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight,
                                      bool menuLineVisible);
// The four bands around a frameless window that can be sized.
std::array<TFrameBand, 4> ThickFrameBands(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight);

// The strip behind the title buttons kept for their repaint: its size and
// where it lies in the cache (rows: the whole height, or the title's alone).
PixelRect ButtonAreaRect(const TFrameLayoutInput& in, int frameCacheWidth, int titleButtonsWidth, bool full);

// Sizes of the aligned children that take room from an MDI parent's client.
struct TAlignedSizes {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
PixelRect MdiAreaRect(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight, const TAlignedSizes& aligned,
                      bool menuLineVisible);

// The size grip over a frame that reaches into it: where the two strips of
// frame come from in the cache and where they go in the grip bitmap.
struct TGripStrips {
  bool FromFrame = false;  // false: the grip's whole background comes from the cache
  TFrameBand Right, Bottom;
};
TGripStrips GripFrameStrips(int gripWidth, int gripHeight, int maskRight, int maskBottom, int frameWidth,
                            int cacheWidth, int cacheHeight, const PixelRect& margins);

// Every pixel whose alpha is below 255 made a little darker and more opaque
// the more coloured it is: the frame of an extended border where no caption
// glow can be drawn.
void CorrectFrameAlpha(Bitmap32& cache);

// The caption cover over a form at (left, top) of the given size.
struct TCaptionCoverInput {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool ExtBorder = false;
  int FrameWidth = 0;         // the system frame's side width
  int MenuLineHeight = 0, MenuLineCount = 0;
  int ClientOffsetY = 0, MarginTop = 0, ExtTitleExtra = 0;
  int TopFrameHeight = 0;
  bool FullHeight = false;
};
PixelRect CaptionCoverRect(const TCaptionCoverInput& in);

}  // namespace lv
