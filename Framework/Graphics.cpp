/*
 * Wraps GDI pens, brushes and fonts as objects that make their handles only when asked and drop
 * them when a property changes. It also provides a canvas that selects those tools into a device
 * context before each drawing call, and a bitmap backed by a 32-bit top-down DIB section with a
 * memory-context canvas of its own. A tool setter stores the value, then Release fires Changing so
 * the canvas deselects the tool, deletes the handle, and fires Changed. The next drawing call
 * reaches RequireState, which selects fresh handles. Each drawing call ends in Changed, which a
 * bitmap's canvas passes on to the bitmap's OnChange.
 */
#include "Graphics.h"

#include <cstring>
#include <vector>

#include "TextWin32.h"

namespace lv {

// A colour carrying all the clSystemColor bits is a system colour, and its low byte is the
// GetSysColor index. Any other colour keeps its low 24 bits as red, green and blue.
COLORREF ColorToRGB(TColor color) {
  if ((color & clSystemColor) == clSystemColor) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

void TGraphicsObject::Changing() {
  if (OnChanging) OnChanging(this);
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TFont

namespace {

// The system's message font: what new fonts start as.
const LOGFONTW& DefaultLogFont() {
  // The static is filled once, on the first call. When SystemParametersInfoW fails, the stock
  // DEFAULT_GUI_FONT is used instead.
  static LOGFONTW font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW result{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != 0) {
      result = metrics.lfMessageFont;
    } else {
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(result), &result);
    }
    return result;
  }();
  return font;
}

// Falls back to 96 when the screen reports no positive LOGPIXELSY.
int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// kStyles gives the names of the members of the Style set for the published Style property.
template <>
const TPublishedClass& Published<TFont>() {
  static constexpr const char* kStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  static const TPublishedClass table{"TFont", {
      StringProperty("Name", &TFont::Name, &TFont::SetName),
      IntegerProperty("Height", &TFont::Height, &TFont::SetHeight),
      IntegerProperty("Size", &TFont::Size, &TFont::SetSize),
      IntegerProperty("Color", &TFont::Color, &TFont::SetColor),
      SetProperty("Style", &TFont::Style, &TFont::SetStyle, kStyles),
      IntegerProperty("Charset", &TFont::Charset, &TFont::SetCharset)}};
  return table;
}

// A zero lfHeight is not copied, so height_ keeps its own initial value in that case.
TFont::TFont() {
  const LOGFONTW& font = DefaultLogFont();
  name_ = WideToUtf8(font.lfFaceName);
  if (font.lfHeight != 0) height_ = font.lfHeight;
  charset_ = font.lfCharSet;
}

TFont::~TFont() {
  if (handle_ != nullptr) DeleteObject(handle_);
}

// Only fires Changing when there is a handle to delete. A font that was never realised therefore
// gives the canvas nothing to undo.
void TFont::Release() {
  if (handle_ == nullptr) return;
  Changing();  // whoever selected the handle lets go of it first
  DeleteObject(handle_);
  handle_ = nullptr;
}

// Each setter returns early on an equal value, so listeners hear only real changes. Otherwise the
// handle is dropped so that the next Handle() rebuilds it from the new fields.
void TFont::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  Release();
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Release();
  Changed();
}

// height_ is a negative character height in pixels. Example at 96 dpi: a height of -16 gives
// -MulDiv(-16, 72, 96) = 12 points, and SetSize(12) gives -MulDiv(12, 96, 72) = -16. MulDiv
// rounds, so odd values may not round-trip.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }

// Colour is not part of the HFONT, so the handle is kept. RequireState applies the text colour at
// every drawing.
void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Release();
  Changed();
}

void TFont::SetCharset(int charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Release();
  Changed();
}

// Equal fonts fire no events. Otherwise all five fields are copied first, then one Release and
// Changed pair runs for the lot.
void TFont::Assign(const TFont& other) {
  if (SameAs(other)) return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Release();
  Changed();
}

bool TFont::SameAs(const TFont& other) const {
  return name_ == other.name_ && height_ == other.height_ && color_ == other.color_ && style_ == other.style_ &&
         charset_ == other.charset_;
}

// Starts from the system message font, so fields this class does not hold (quality, pitch,
// escapement) follow the system. lfWidth 0 lets GDI choose the width that matches the height.
HFONT TFont::Handle() {
  if (handle_ == nullptr) {
    LOGFONTW font = DefaultLogFont();
    font.lfHeight = height_;
    font.lfWidth = 0;
    font.lfWeight = (style_ & fsBold) != 0 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style_ & fsItalic) != 0;
    font.lfUnderline = (style_ & fsUnderline) != 0;
    font.lfStrikeOut = (style_ & fsStrikeOut) != 0;
    font.lfCharSet = static_cast<BYTE>(charset_);
    std::wstring face = Utf8ToWide(name_);
    // wcsncpy leaves no terminator when the name fills the buffer, hence the explicit zero that
    // follows. Longer names are cut to LF_FACESIZE - 1 characters.
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    handle_ = CreateFontIndirectW(&font);
  }
  return handle_;
}

// ---- TPen and TBrush

TPen::~TPen() {
  if (handle_ != nullptr) DeleteObject(handle_);
}
void TPen::Release() {
  if (handle_ == nullptr) return;
  Changing();  // whoever selected the handle lets go of it first
  DeleteObject(handle_);
  handle_ = nullptr;
}
void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Release();
  Changed();
}
void TPen::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  Release();
  Changed();
}
void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Release();
  Changed();
}
HPEN TPen::Handle() {
  if (handle_ == nullptr) {
    // Indexed by the numeric value of TPenStyle, so this array must keep the same order as the
    // enum.
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_NULL};
    handle_ = CreatePen(kStyles[static_cast<int>(style_)], width_, ColorToRGB(color_));
  }
  return handle_;
}

TBrush::~TBrush() {
  if (handle_ != nullptr) DeleteObject(handle_);
}
void TBrush::Release() {
  if (handle_ == nullptr) return;
  Changing();  // whoever selected the handle lets go of it first
  DeleteObject(handle_);
  handle_ = nullptr;
}
// Setting a colour also makes the brush solid. The early return needs both the same colour and an
// already solid style, so SetColor on a clear brush with its current colour still turns it solid.
void TBrush::SetColor(TColor color) {
  if (color == color_ && style_ == TBrushStyle::bsSolid) return;
  color_ = color;
  style_ = TBrushStyle::bsSolid;
  Release();
  Changed();
}
void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  Release();
  Changed();
}
// bsClear gives a hollow brush. Every other style gives a solid brush of color_.
HBRUSH TBrush::Handle() {
  if (handle_ == nullptr) {
    if (style_ == TBrushStyle::bsClear) {
      LOGBRUSH hollow{BS_HOLLOW, 0, 0};
      handle_ = CreateBrushIndirect(&hollow);
    } else {
      handle_ = CreateSolidBrush(ColorToRGB(color_));
    }
  }
  return handle_;
}

// ---- TCanvas

TCanvas::TCanvas() {
  // A changed tool is selected again at the next drawing.
  // A tool about to drop its handle is deselected first: Windows does not
  // delete an object selected into a context.
  auto reselect = [this](TObject*) { Deselect(); };
  pen_.OnChanging = reselect;
  brush_.OnChanging = reselect;
  font_.OnChanging = reselect;
  pen_.OnChange = reselect;
  brush_.OnChange = reselect;
  font_.OnChange = reselect;
}

// Hands the context its original objects back before the canvas goes.
TCanvas::~TCanvas() { SetHandle(nullptr); }

// Puts back the objects RequireState displaced. Clearing the saved pointers makes the next
// RequireState select the tools again.
void TCanvas::Deselect() {
  if (dc_ == nullptr) return;
  if (oldPen_ != nullptr) SelectObject(dc_, oldPen_);
  if (oldBrush_ != nullptr) SelectObject(dc_, oldBrush_);
  if (oldFont_ != nullptr) SelectObject(dc_, oldFont_);
  oldPen_ = oldBrush_ = oldFont_ = nullptr;
}

HDC TCanvas::Handle() {
  RequireState();
  return dc_;
}

// Only restores the old context's objects; it neither deletes nor releases the context itself.
void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  Deselect();
  dc_ = dc;
}

// CreateHandle lets a derived canvas make its context on demand; with none made, drawing throws.
// Each tool is selected only while its slot is empty, but text and background colours are set on
// every call because they are not tracked. A clear brush makes text backgrounds transparent.
void TCanvas::RequireState() {
  if (dc_ == nullptr) CreateHandle();
  if (dc_ == nullptr) throw std::logic_error("Canvas does not allow drawing");
  if (oldPen_ == nullptr) oldPen_ = SelectObject(dc_, pen_.Handle());
  if (oldBrush_ == nullptr) oldBrush_ = SelectObject(dc_, brush_.Handle());
  if (oldFont_ == nullptr) oldFont_ = SelectObject(dc_, font_.Handle());
  SetTextColor(dc_, ColorToRGB(font_.Color()));
  if (brush_.Style() == TBrushStyle::bsClear) {
    SetBkMode(dc_, TRANSPARENT);
  } else {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, ColorToRGB(brush_.Color()));
  }
}

// Every drawing call ends with Changed, which a bitmap's canvas forwards to the bitmap.
void TCanvas::FillRect(const RECT& rect) {
  RequireState();
  ::FillRect(dc_, &rect, brush_.Handle());
  Changed();
}

void TCanvas::FrameRect(const RECT& rect) {
  RequireState();
  ::FrameRect(dc_, &rect, brush_.Handle());
  Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  RequireState();
  ::Rectangle(dc_, left, top, right, bottom);
  Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  RequireState();
  ::Ellipse(dc_, left, top, right, bottom);
  Changed();
}

// Moving the pen draws nothing, so no Changed is fired.
void TCanvas::MoveTo(int x, int y) {
  RequireState();
  MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  RequireState();
  ::LineTo(dc_, x, y);
  Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireState();
  std::wstring wide = Utf8ToWide(text);
  ::TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
  Changed();
}

void TCanvas::TextRect(RECT rect, int x, int y, const std::string& text) {
  RequireState();
  std::wstring wide = Utf8ToWide(text);
  ExtTextOutW(dc_, x, y, ETO_CLIPPED | (brush_.Style() == TBrushStyle::bsClear ? 0 : ETO_OPAQUE), &rect,
              wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
  Changed();
}

// With DT_CALCRECT nothing is drawn, only rect is updated, so Changed is skipped.
int TCanvas::DrawText(const std::string& text, RECT& rect, UINT format) {
  RequireState();
  std::wstring wide = Utf8ToWide(text);
  const int height = ::DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
  if ((format & DT_CALCRECT) == 0) Changed();
  return height;
}

SIZE TCanvas::TextExtent(const std::string& text) {
  RequireState();
  std::wstring wide = Utf8ToWide(text);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size;
}

COLORREF TCanvas::Pixel(int x, int y) {
  RequireState();
  return GetPixel(dc_, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  RequireState();
  ::SetPixel(dc_, x, y, ColorToRGB(color));
  Changed();
}

// Copies the whole bitmap at its own size. Reading its canvas Handle makes the bitmap's memory
// context if needed.
void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  RequireState();
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
  Changed();
}

void TCanvas::StretchDraw(const RECT& dest, TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  RequireState();
  // HALFTONE stretching needs the brush origin reset after the mode is set.
  SetStretchBltMode(dc_, HALFTONE);
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, bitmap.Canvas().Handle(), 0,
             0, bitmap.Width(), bitmap.Height(), SRCCOPY);
  Changed();
}

// Stretches when the two rectangles differ in size.
void TCanvas::CopyRect(const RECT& dest, TCanvas& source, const RECT& sourceRect) {
  RequireState();
  StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.Handle(),
             sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top,
             SRCCOPY);
  Changed();
}

// ---- TBitmap

// The bitmap's canvas: a memory context with the bitmap selected into it.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap& owner) : owner_(owner) {}
  ~TBitmapCanvas() override { Free(); }
  LV_CLASS(TBitmapCanvas, TCanvas)
  void Free() {
    // Checked first so that Handle, which could otherwise make a context, is reached only when one
    // exists. The tools are deselected by SetHandle, then the original bitmap is put back before
    // the context is deleted.
    HDC dc = HandleAllocated() ? TCanvas::Handle() : nullptr;
    if (dc == nullptr) return;
    SetHandle(nullptr);
    SelectObject(dc, oldBitmap_);
    DeleteDC(dc);
  }

protected:
  // Without a bitmap no context is made, and RequireState then throws. The displaced bitmap is
  // kept so that Free can restore it.
  void CreateHandle() override {
    if (owner_.bitmap_ == nullptr) return;
    HDC dc = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(dc, owner_.bitmap_);
    SetHandle(dc);
  }
  void Changed() override { owner_.Changed(); }

private:
  TBitmap& owner_;
  HGDIOBJ oldBitmap_ = nullptr;
};

// A negative height makes the DIB top-down, so row 0 is the top. Example: 10 by 4 gives biHeight
// -4 and 10 * 4 * 4 = 160 bytes of pixels.
BITMAPINFO TopDownDibInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// bits receives the address of the section's pixel memory, which is valid until the bitmap is
// deleted.
HBITMAP CreateTopDownDib(int width, int height, void** bits) {
  BITMAPINFO info = TopDownDibInfo(width, height);
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height) { SetSize(width, height); }
TBitmap::~TBitmap() { Release(); }

// The canvas context is freed first because the bitmap is selected into it. The canvas object
// stays and makes a new context on its next use.
void TBitmap::Release() {
  if (canvas_) canvas_->Free();
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

// A zero or negative size leaves the bitmap empty, and Changed fires only if there was a bitmap
// before. A failed allocation throws with the bitmap already empty. New pixels are zeroed: 3 by 2
// clears 24 bytes.
void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_ && bitmap_ != nullptr) return;
  const bool had = bitmap_ != nullptr;
  Release();
  if (width <= 0 || height <= 0) {
    if (had) Changed();
    return;
  }
  bitmap_ = CreateTopDownDib(width, height, &bits_);
  if (bitmap_ == nullptr) throw std::runtime_error("Out of system resources: cannot make a bitmap");
  width_ = width;
  height_ = height;
  std::memset(bits_, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  Changed();
}

// Records the value and fires Changed. SetSize in this file makes 32-bit sections whatever it
// holds.
void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == pixelFormat_) return;
  pixelFormat_ = value;
  Changed();
}

void TBitmap::Changed() {
  if (OnChange) OnChange(this);
}

// GdiFlush makes GDI drawing still pending reach the memory before direct access. Rows are width_
// pixels apart because 32-bit rows need no padding: width 10, y 3 starts at pixel 30.
std::uint32_t* TBitmap::ScanLine(int y) {
  if (bits_ == nullptr || y < 0 || y >= height_) throw std::out_of_range("Scan line index out of range");
  GdiFlush();
  return static_cast<std::uint32_t*>(bits_) + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

// Made on first use and kept for the bitmap's whole life, across Release and SetSize.
TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
  return *canvas_;
}

}  // namespace lv
