/*
 * Draws tagged hint text onto a bitmap's canvas through the window-free layout. Render lends a
 * memory context to an empty bitmap, then lays the text out with a measure that sets each run's
 * font on the canvas and asks GDI for its extent. It then writes every run with TextOutW in that
 * same font, so what was measured is what is drawn.
 */
#include "SkinHtml.h"

#include <optional>

#include "HtmlLayoutGeometry.h"
#include "TextWin32.h"

namespace lv {
namespace {

// The layout's style bits go to and from the canvas font unchanged, which holds only while both
// enums share their values; the assertion stops the build otherwise.
constexpr bool SameStyleBits(THtmlFontStyle html, TFontStyle framework) {
  return static_cast<unsigned>(html) == static_cast<unsigned>(framework);
}
static_assert(SameStyleBits(hfsBold, fsBold) && SameStyleBits(hfsItalic, fsItalic) &&
              SameStyleBits(hfsUnderline, fsUnderline) && SameStyleBits(hfsStrikeOut, fsStrikeOut));

THtmlFont HtmlFontOf(const TFont& font) {
  return {Utf8ToWide(font.Name()), font.Size(), font.Color(), font.Style()};
}

// Makes the canvas font the layout's font; what is already so stays, so the
// font's handle is made again only when something changed.
void ApplyHtmlFont(TFont& target, const THtmlFont& font) {
  target.SetName(WideToUtf8(font.Name));
  if (target.Size() != font.Size) target.SetSize(font.Size);
  target.SetColor(font.Color);
  target.SetStyle(font.Style);
}

// A memory context lent to the canvas of an empty bitmap for as long as the
// scope lives.
class TScratchContext {
public:
  explicit TScratchContext(TBitmap& bitmap) {
    // A bitmap with a size already has a context of its own, so only an empty one is lent a memory
    // context.
    if (!bitmap.Empty()) return;
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ != nullptr) lend_.emplace(bitmap.Canvas(), dc_);
  }
  ~TScratchContext() {
    // The canvas lets go of the context before the context is deleted.
    lend_.reset();
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  TScratchContext(const TScratchContext&) = delete;
  TScratchContext& operator=(const TScratchContext&) = delete;

private:
  HDC dc_ = nullptr;
  std::optional<TCanvasDCScope> lend_;
};

}  // namespace

void TsHtml::Init(TBitmap* bitmap, const std::wstring& text, const RECT& origin) {
  bitmap_ = bitmap;
  text_ = text;
  origin_ = origin;
}

RECT TsHtml::Render() {
  if (bitmap_ == nullptr) return {0, 0, 0, origin_.top};
  TScratchContext scratch(*bitmap_);
  TCanvas& canvas = bitmap_->Canvas();
  TFont& font = canvas.Font();
  const THtmlMeasure measure = [&](const THtmlFont& runFont, const std::wstring& run) {
    ApplyHtmlFont(font, runFont);
    SIZE size{0, 0};
    // If the call fails, size stays 0 by 0 and the run takes no width.
    GetTextExtentPoint32W(canvas.Handle(), run.c_str(), static_cast<int>(run.size()), &size);
    return THtmlTextSize{size.cx, size.cy};
  };
  const THtmlLayout layout = LayoutHtml(text_, origin_.left, origin_.top, HtmlFontOf(font), measure);
  for (const THtmlRun& run : layout.Runs) {
    ApplyHtmlFont(font, run.Font);
    ::TextOutW(canvas.Handle(), run.X, run.Y, run.Text.c_str(), static_cast<int>(run.Text.size()));
  }
  ApplyHtmlFont(font, layout.Font);
  return {0, 0, layout.Bounds.Right, layout.Bounds.Bottom};
}

}  // namespace lv
