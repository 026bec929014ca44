// The hint windows' numbers and pictures, free of any window: the look of a
// hint (THintLook) and its presets, the window's size for a measured text,
// its place on the monitor with the corner its tail points from, the body
// rectangle, the shape masks of the four drawn styles, their shadows, the
// body background and the one-pixel shape border, and the per-pixel-alpha
// image a layered hint is shown with, with the alpha steps of its fade-in.
//
// The shape mask is a bitmap of the window's size: white outside the shape,
// a grey level inside (black for an opaque hint). The layered image takes
// white as the transparent outside; without layered windows the hint blends
// the screen under it by the mask (black shows the hint, white the screen).
//
// All of it runs on any numbers: sizes are kept within kHintMaxExtent, a
// window of no width or height gets nothing added, and every drawing is
// clipped to its bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "SkinMasks.h"

namespace lv {

enum class TsHintStyle { hsSimply, hsComics, hsEllipse, hsBalloon, hsStandard, hsNone };
enum class TsHintsPredefinitions {
  shSimply, shGradient, shTransparent, shEllipse, shBalloon, shComicsGradient, shComicsTransparent,
  shStandard, shNone, shCustom
};
// The corner of the hint at the pointed position; also the tail's corner:
// 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
enum TsMousePosition : int { mpLeftTop = 0, mpLeftBottom = 1, mpRightTop = 2, mpRightBottom = 3 };

constexpr int kHintMaxExtent = 4096;

// Whether the style is one of the four a hint window draws itself.
constexpr bool IsDrawnHintStyle(TsHintStyle style) {
  return style == TsHintStyle::hsSimply || style == TsHintStyle::hsComics || style == TsHintStyle::hsEllipse ||
         style == TsHintStyle::hsBalloon;
}
// The callout styles: a tail points at the position.
constexpr bool IsCalloutHintStyle(TsHintStyle style) {
  return style == TsHintStyle::hsComics || style == TsHintStyle::hsEllipse || style == TsHintStyle::hsBalloon;
}

// How a hint looks, but for its font and texture (colours are colour values,
// system colours already resolved by whoever paints).
struct THintLook {
  TsHintStyle Style = TsHintStyle::hsEllipse;
  int Radius = 20;
  int BevelWidth = 1;
  int ExOffset = 32;
  std::string GradientData;
  int GradientPercent = 0;
  int TexturePercent = 0;
  int Bevel = 0;
  TColor Color = 0;
  TColor ColorBorderTop = 0;
  TColor ColorBorderBottom = 0;
  int Transparency = 0;
  int ShadowBlur = 0;
  bool ShadowEnabled = false;
  int ShadowOffset = 0;
  int ShadowTransparency = 0;
  int MarginH = 15;
  int MarginV = 10;
  int MaxWidth = 200;
};

// Writes a preset into the look; true for the seven drawn presets, whose
// font the caller also sets (the system's hint font, black, no style).
// shStandard and shNone set only the style; shCustom changes nothing.
bool ApplyHintPresetValues(THintLook& look, TsHintsPredefinitions preset);

// The shadow's size: its offset when it is on (and the hint is not drawn
// from the skin), else 0.
int HintShadowSize(const THintLook& look, bool fromSkin);
// The shadow's transparency with the hint's transparency added to it.
int EffectiveShadowTransparency(const THintLook& look);

// How far the text of a hint drawn from the skin keeps from the side (0
// left, 1 top, 2 right, 3 bottom) of the section's border mask (nullptr: no
// mask, 0): the mask's border width when it has one, else the side's margin,
// else a third of one image's width or height.
int SkinContentMargin(const TsMaskData* mask, int side);

// What the window adds around the measured text.
struct THintSizeInput {
  int TextWidth = 0, TextHeight = 0;
  bool FromSkin = false;
  std::array<int, 4> SkinMargins{};  // left, top, right, bottom of the skin's border mask
  bool Frame = false;  // a frame is shown: its size is given as the text's, nothing but the shadow added
};
struct THintSize {
  int Width = 0, Height = 0;
  int ExtraWidth = 0, ExtraHeight = 0;  // what the elliptic styles added so that the text fits the ellipse
};
THintSize HintWindowSize(const THintLook& look, const THintSizeInput& input);

// Where the window goes: origin is the pointed position, monitor the
// monitor's rectangle.
struct THintPlacement {
  PixelRect Bounds;
  int TailCorner = 0;
};
THintPlacement PlaceHint(TsHintStyle style, TsMousePosition preferred, int originX, int originY, int width,
                         int height, const PixelRect& monitor);

// The part of a width x height window that holds the body.
PixelRect HintBodyRect(const THintLook& look, int width, int height, int shadowSize, int tailCorner,
                       bool fromSkin);
// The tail's tip for the corner.
struct THintPoint {
  int X = 0, Y = 0;
};
THintPoint HintTailPoint(int tailCorner, int width, int height);
// The grey inside the shape of a hint not drawn from the skin.
int HintMaskGrey(TsHintStyle style, int transparency, bool layered);

// Everything that draws the shape of one window.
struct THintShape {
  THintLook Look;
  int Width = 0, Height = 0;
  int TailCorner = 0;
  bool Layered = true;  // layered windows are there (the mask then stays opaque)
};
constexpr int kBalloonBubbleCount = 5;
constexpr int kBalloonBubbleDivisor = 4;

// The shape mask of a drawn style (not from the skin).
Bitmap32 MakeHintShapeMask(const THintShape& shape);
// The balloon's mask: plain (the body's grey) or with the shadow's rings.
Bitmap32 MakeBalloonMask(const THintShape& shape, bool shadowMode);
// Darkens what lies under the hint (the bitmap, the window's size) by the
// style's shadow; nothing without a shadow.
void PaintHintShadow(Bitmap32& bitmap, const THintShape& shape);
// The one-pixel border along the inside edge of the mask's shape: top and
// left edges in topColor, bottom and right in bottomColor; alpha stays.
// Nothing unless both bitmaps have one size and are not empty.
void PaintShapeBorder(Bitmap32& image, const Bitmap32& mask, TColor topColor, TColor bottomColor);
// The border of a drawn hint into its image: the rectangle's bevel frame, or
// the shape border of the others; nothing for BevelWidth 0.
void PaintHintBorder(Bitmap32& image, const THintShape& shape);
// The body background into rect: colour, gradient (its percent is set to 0
// in the look for good when the gradient text holds no stop), texture tiled
// (nullptr or empty: none) and the tint that mixes the colour in.
void PaintHintBackground(Bitmap32& bitmap, const PixelRect& rect, THintLook& look, const Bitmap32* texture);

// The per-pixel-alpha image of a layered hint: outside the shape black with
// alpha 255 less the shadow's channel (scratch: white with the shadow
// painted on it), inside the body's pixel with alpha 255.
Bitmap32 ComposeLayeredHint(const Bitmap32& body, const Bitmap32& mask, const Bitmap32& scratch);

// The window's constant alpha for a transparency in per cent.
std::uint8_t HintAlpha(int transparency);
// The alpha of each of the 31 steps of the fade-in; the last is the target.
std::vector<std::uint8_t> HintFadeSteps(int transparency);

}  // namespace lv
