// TsHtml writes a hint text with a few HTML-like tags (HtmlLayoutGeometry.h
// says which) onto the canvas of a bitmap, in the canvas's font as it
// starts. The hint windows use it twice per hint: once into a scratch bitmap
// to measure the text, once to paint it. Measuring and painting are one run:
// the runs are measured with the canvas's own fonts and written exactly as
// measured, so the rectangle Render answers is what the painting covers.
//
// Font changes stay on the canvas font after rendering (the font of the last
// tag, as a FONT tag left open leaves it).
#pragma once

#include <windows.h>

#include <string>

#include "Graphics.h"

namespace lv {

class TsHtml {
public:
  // The target (not owned), the text and where it starts: only the origin's
  // left and top are used.
  void Init(TBitmap* bitmap, const std::wstring& text, const RECT& origin);
  // Writes the whole text and answers (0, 0, widest, bottom), the origin
  // included. An empty bitmap is measured through a memory context of its
  // own, so a scratch bitmap needs no size; without a bitmap nothing is
  // written and the answer is (0, 0, 0, origin top).
  RECT Render();

private:
  TBitmap* bitmap_ = nullptr;
  std::wstring text_;
  RECT origin_{};
};

}  // namespace lv
