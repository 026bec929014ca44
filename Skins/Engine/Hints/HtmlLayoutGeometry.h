// The layout of hint texts with a few HTML-like tags, free of any window:
// the tags are read, the fonts they ask for are kept on a stack, and the
// text is cut into runs, each with its font and its place. The painting side
// (SkinHtml.h) measures through the canvas and writes exactly these runs, so
// the measured size is what the painting covers.
//
// The tags: <B> <I> <U> and their closing tags, <BR> (or <BR/>) and <P> for
// a new line, and <FONT SIZE=n|+n|-n COLOR=#RRGGBB|RRGGBB|name FACE="name">
// with </FONT> restoring the font before it. Tag names are matched without
// regard to ASCII case; every other opening tag must be the bare name. Lines
// end only at BR and P (no word wrap). "<<" writes one "<"; a "<" without a
// later ">" is dropped; a tag that is not taken is written as text.
//
// The text stays wide (UTF-16 on Windows) from end to end: a hint shows
// Chinese text, which no 8-bit code page keeps. Tags are recognised on a
// copy in which only ASCII letters are made upper case, so the copy has the
// text's length and every position in it is a position in the text.
//
// Any text lays out in time linear in its length and in bounded memory: a
// bad number in a tag is ignored, sizes are kept within
// [kHtmlMinFontSize, kHtmlMaxFontSize], FONT nests at most kHtmlMaxFontDepth
// deep, a "tag" longer than kHtmlMaxTagLength is text, colours are 24-bit,
// and nothing is placed at or beyond kHtmlMaxExtent (the origin is kept
// within that distance of 0 too).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Bitmap32.h"

namespace lv {

// Font styles, the same bits as the framework's TFontStyle.
enum THtmlFontStyle : unsigned { hfsBold = 1, hfsItalic = 2, hfsUnderline = 4, hfsStrikeOut = 8 };

struct THtmlFont {
  std::wstring Name;
  int Size = 8;  // points
  TColor Color = 0;
  unsigned Style = 0;  // THtmlFontStyle bits
  friend bool operator==(const THtmlFont&, const THtmlFont&) = default;
};

constexpr int kHtmlMinFontSize = 1;
constexpr int kHtmlMaxFontSize = 144;
constexpr int kHtmlMaxFontDepth = 32;
constexpr int kHtmlMaxTagLength = 512;
constexpr int kHtmlMaxExtent = 32767;

struct THtmlTextSize {
  int Width = 0, Height = 0;
};
// How wide and high a text is in a font (the painting side asks the canvas).
using THtmlMeasure = std::function<THtmlTextSize(const THtmlFont& font, const std::wstring& text)>;

// One piece of text written at (X, Y) in Font; Width is its measured width.
struct THtmlRun {
  int X = 0, Y = 0, Width = 0;
  std::wstring Text;
  THtmlFont Font;
};

struct THtmlLayout {
  std::vector<THtmlRun> Runs;
  // (0, 0, widest line's right, last line's bottom), in the coordinates of
  // the origin's canvas: the origin is included.
  PixelRect Bounds;
  // The font after the last tag (the canvas keeps it).
  THtmlFont Font;
};

// Lays the text out from (originLeft, originTop) in the starting font. A
// line is as high as the tallest "X" of the fonts written on it; the next
// line starts 2 pixels below it, at originLeft. An empty text gives
// Bounds (0, 0, 0, originTop).
THtmlLayout LayoutHtml(const std::wstring& text, int originLeft, int originTop, const THtmlFont& font,
                       const THtmlMeasure& measure);

}  // namespace lv
