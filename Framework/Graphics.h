// Colours, fonts, pens, brushes, canvases and 32-bit bitmaps.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Classes.h"

namespace lv {

// A colour: 0x00BBGGRR, or a system colour (0xFF000000 + COLOR_ index).
using TColor = std::int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clGreen = 0x008000,
                 clBlue = 0xFF0000, clNavy = 0x800000, clGray = 0x808080, clSilver = 0xC0C0C0,
                 clYellow = 0x00FFFF, clMaroon = 0x000080;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;

// The RGB value of a colour, system colours looked up.
COLORREF ColorToRGB(TColor color);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A graphics object whose change is announced through OnChange. OnChanging
// comes before the object's GDI handle is deleted, so that a context it is
// selected into lets go of it in time.
class TGraphicsObject : public TObject {
public:
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;
  LV_CLASS(TGraphicsObject, TObject)

protected:
  void Changing();
  void Changed();
};

class TFont : public TGraphicsObject {
public:
  TFont();
  ~TFont() override;
  LV_CLASS(TFont, TGraphicsObject)

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Height in pixels (negative: character height, as LOGFONT); Size in points.
  int Height() const { return height_; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  // The character set asked of the system (LOGFONT's lfCharSet); the system
  // font's at first.
  int Charset() const { return charset_; }
  void SetCharset(int charset);
  void Assign(const TFont& other);
  bool SameAs(const TFont& other) const;
  // The font's GDI object, made when first asked for; owned by the font.
  HFONT Handle();

private:
  void Release();
  std::string name_;
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  int charset_ = DEFAULT_CHARSET;
  HFONT handle_ = nullptr;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };

// The font's published properties: Name, Height, Size, Color, Style and Charset.
template <>
const TPublishedClass& Published<TFont>();

class TPen : public TGraphicsObject {
public:
  ~TPen() override;
  LV_CLASS(TPen, TGraphicsObject)
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  HPEN Handle();

private:
  void Release();
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = TPenStyle::psSolid;
  HPEN handle_ = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
  ~TBrush() override;
  LV_CLASS(TBrush, TGraphicsObject)
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);
  HBRUSH Handle();

private:
  void Release();
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
  HBRUSH handle_ = nullptr;
};

class TBitmap;

// Drawing on a device context with the canvas's pen, brush and font. The
// canvas selects its objects into the context when it draws and puts the
// context's own objects back when the context is taken away.
class TCanvas : public TObject {
public:
  TCanvas();
  ~TCanvas() override;
  LV_CLASS(TCanvas, TObject)

  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }
  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }

  void FillRect(const RECT& rect);
  void FrameRect(const RECT& rect);
  void Rectangle(int left, int top, int right, int bottom);
  void Ellipse(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void TextOut(int x, int y, const std::string& text);
  void TextRect(RECT rect, int x, int y, const std::string& text);
  // DrawTextW with the canvas font; returns the text height.
  int DrawText(const std::string& text, RECT& rect, UINT format);
  SIZE TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  COLORREF Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);
  void Draw(int x, int y, TBitmap& bitmap);
  void StretchDraw(const RECT& dest, TBitmap& bitmap);
  void CopyRect(const RECT& dest, TCanvas& source, const RECT& sourceRect);

protected:
  // A canvas that makes its context on demand (a control's or a bitmap's).
  virtual void CreateHandle() {}
  // Something was drawn through the canvas.
  virtual void Changed() {}
  void RequireState();

private:
  void Deselect();
  HDC dc_ = nullptr;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
};

// Lends a device context to a canvas for as long as the scope lives: the
// canvas lets go of it (and of what it selected into it) when the scope ends,
// also when painting throws.
class TCanvasDCScope {
public:
  TCanvasDCScope(TCanvas& canvas, HDC dc) : canvas_(canvas) { canvas_.SetHandle(dc); }
  ~TCanvasDCScope() { canvas_.SetHandle(nullptr); }
  TCanvasDCScope(const TCanvasDCScope&) = delete;
  TCanvasDCScope& operator=(const TCanvasDCScope&) = delete;

private:
  TCanvas& canvas_;
};

// The device context of a whole window (GetWindowDC), given back when the
// scope ends, also when painting throws.
class TWindowDCScope {
public:
  explicit TWindowDCScope(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
  ~TWindowDCScope() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  TWindowDCScope(const TWindowDCScope&) = delete;
  TWindowDCScope& operator=(const TWindowDCScope&) = delete;
  HDC Handle() const { return dc_; }

private:
  HWND window_;
  HDC dc_;
};

// A device context a paint message brings (its wParam), else the window's
// (its client area's or the whole window's); released on the way out when it
// was taken here.
class TPaintDC {
public:
  TPaintDC(HWND window, HDC given, bool client) : window_(window), dc_(given) {
    if (dc_ == nullptr) {
      dc_ = client ? GetDC(window) : GetWindowDC(window);
      own_ = true;
    }
  }
  ~TPaintDC() {
    if (own_ && dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  TPaintDC(const TPaintDC&) = delete;
  TPaintDC& operator=(const TPaintDC&) = delete;
  HDC DC() const { return dc_; }

private:
  HWND window_;
  HDC dc_;
  bool own_ = false;
};

// A context's state saved (SaveDC) and restored when the scope ends, also
// when painting throws.
class TSavedDC {
public:
  explicit TSavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~TSavedDC() {
    if (saved_ != 0) RestoreDC(dc_, saved_);
  }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

private:
  HDC dc_;
  int saved_;
};

// The header of a top-down 32-bit picture (BGRA rows) of this size, for
// making a DIB section or reading a bitmap's pixels.
BITMAPINFO TopDownDibInfo(int width, int height);
// A top-down 32-bit DIB section, selected into no context; bits gets its
// pixels. nullptr when the system has no room for it.
HBITMAP CreateTopDownDib(int width, int height, void** bits);

// A top-down 32-bit DIB section (BGRA) with a canvas on a memory context.
class TBitmap : public TObject {
public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;
  LV_CLASS(TBitmap, TObject)

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);
  bool Empty() const { return bitmap_ == nullptr; }
  HBITMAP Handle() const { return bitmap_; }
  // Row y of the picture: width pixels of 4 bytes, blue, green, red, alpha.
  std::uint32_t* ScanLine(int y);
  TCanvas& Canvas();
  // How the picture's pixels are meant: pf32bit when the fourth byte is the
  // picture's alpha; otherwise (pfDevice, pf24bit) the pixels are opaque
  // colours and the fourth byte means nothing. The pixels are always held
  // as a 32-bit device-independent bitmap.
  enum class TPixelFormat { pfDevice, pf24bit, pf32bit };
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat value);
  // Called when the picture changed: a new size or pixel format, or a
  // drawing through its canvas (pixels written through ScanLine are not
  // announced).
  TNotifyEvent OnChange;

private:
  class TBitmapCanvas;
  void Release();
  void Changed();
  int width_ = 0, height_ = 0;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  TPixelFormat pixelFormat_ = TPixelFormat::pfDevice;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

}  // namespace lv
