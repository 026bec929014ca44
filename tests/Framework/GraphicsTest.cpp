// Graphics: painting controls into bitmaps, bitmaps and canvases.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "MainThread.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Threads.h"

namespace {

using namespace lv;
using framework_test::Owned;
using framework_test::TFormMain;

// In form coordinates the label covers 0..50 and the red panel covers x 100..200. The blue panel
// sits at 50,50 inside the red one, so it covers x 150..200 and y 50..100. The pixel at 70,70 lies
// outside all three and shows the form's own colour.
TEST(Graphics, PaintToDrawsChildWindowsAndGraphicControlsIntoABitmap) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetBounds(100, 0, 100, 100);
  panel->SetColor(clRed);
  auto* painted = new TPanel(form.get());
  painted->SetParent(panel);
  painted->SetBevelOuter(TBevelCut::bvNone);
  painted->SetColor(clBlue);
  painted->SetBounds(50, 50, 50, 50);
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 50, 50);
  label->SetColor(clGreen);
  form->Show();
  TBitmap picture(200, 100);
  form->PaintTo(picture.Canvas().Handle(), 0, 0);
  EXPECT_EQ(picture.Canvas().Pixel(10, 10), RGB(0, 128, 0));    // the label
  EXPECT_EQ(picture.Canvas().Pixel(120, 10), RGB(255, 0, 0));   // the panel
  EXPECT_EQ(picture.Canvas().Pixel(190, 90), RGB(0, 0, 255));   // the panel on the panel
  EXPECT_EQ(picture.Canvas().Pixel(70, 70), ColorToRGB(clBtnFace));
}

TEST(Graphics, BitmapIsA32BitPictureThatTheCanvasDrawsOn) {
  TBitmap bitmap(20, 10);
  bitmap.Canvas().Brush().SetColor(clBlue);
  bitmap.Canvas().FillRect({0, 0, 20, 10});
  bitmap.Canvas().Pen().SetColor(clRed);
  bitmap.Canvas().MoveTo(0, 5);
  bitmap.Canvas().LineTo(20, 5);
  // Each row is 32-bit with blue in the low byte, so blue reads 0x0000FF and red 0xFF0000 once the
  // alpha byte is masked off. The line at y = 5 paints row 5.
  EXPECT_EQ(bitmap.ScanLine(0)[3] & 0xFFFFFF, 0x0000FFu);  // blue in BGRA
  EXPECT_EQ(bitmap.ScanLine(5)[3] & 0xFFFFFF, 0xFF0000u);  // red
  TBitmap copy(40, 20);
  // Doubling the size maps pixel 2,2 back to source pixel 1,1, which is blue.
  copy.Canvas().StretchDraw({0, 0, 40, 20}, bitmap);
  EXPECT_EQ(copy.Canvas().Pixel(2, 2), RGB(0, 0, 255));
  // The bitmap is 10 high, so rows run 0..9 and row 10 throws.
  EXPECT_THROW(bitmap.ScanLine(10), std::out_of_range);
  TFont font;
  font.SetSize(12);
  EXPECT_EQ(font.Size(), 12);
  EXPECT_NE(font.Handle(), nullptr);
}

TEST(Graphics, ABitmapAnnouncesANewSizeOrFormatAndWhatItsCanvasDraws) {
  TBitmap bitmap(8, 8);
  int changes = 0;
  bitmap.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &bitmap);
    ++changes;
  };
  // Each case must raise OnChange exactly once, with the bitmap as sender.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a new size", [&] { bitmap.SetSize(10, 10); }},
      {"a new pixel format", [&] { bitmap.SetPixelFormat(TBitmap::TPixelFormat::pf32bit); }},
      {"a filled rectangle", [&] { bitmap.Canvas().FillRect({0, 0, 4, 4}); }},
      {"a line", [&] { bitmap.Canvas().LineTo(9, 9); }},
      {"a text", [&] { bitmap.Canvas().TextOut(0, 0, "x"); }},
      {"a picture drawn on it", [&] {
         TBitmap other(2, 2);
         bitmap.Canvas().Draw(1, 1, other);
       }},
      {"no picture at all", [&] { bitmap.SetSize(0, 0); }},
  };
  for (const auto& [what, change] : cases) {
    changes = 0;
    change();
    EXPECT_EQ(changes, 1) << what;
  }
  // The size is set to 5,5 first so that "the same size" really repeats it. The pixel format is
  // already pf32bit from the earlier case.
  bitmap.SetSize(5, 5);
  const std::pair<const char*, std::function<void()>> quiet[] = {
      {"the same size", [&] { bitmap.SetSize(5, 5); }},
      {"the same pixel format", [&] { bitmap.SetPixelFormat(TBitmap::TPixelFormat::pf32bit); }},
      {"a measured text", [&] { bitmap.Canvas().TextExtent("x"); }},
      {"a pixel read", [&] { bitmap.Canvas().Pixel(1, 1); }},
  };
  for (const auto& [what, change] : quiet) {
    changes = 0;
    change();
    EXPECT_EQ(changes, 0) << what;
  }
}

TEST(Graphics, ACanvasLetsGoOfAToolBeforeTheToolDeletesItsOldHandle) {
  // Windows refuses to delete an object selected into a context: it would
  // leak at every paint that changes a tool.
  TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  struct Tool {
    TGraphicsObject* object;
    UINT type;
    std::function<void()> change;
  };
  const Tool tools[] = {
      {&canvas.Font(), OBJ_FONT, [&canvas] { canvas.Font().SetSize(canvas.Font().Size() + 3); }},
      {&canvas.Pen(), OBJ_PEN, [&canvas] { canvas.Pen().SetWidth(3); }},
      {&canvas.Brush(), OBJ_BRUSH, [&canvas] { canvas.Brush().SetColor(clRed); }},
  };
  for (const Tool& tool : tools) {
    // Drawing text leaves the font, pen and brush selected in the context. The handle recorded
    // next is the one that the change must replace.
    canvas.TextOut(0, 0, "x");  // selects every tool
    HDC dc = canvas.Handle();
    HGDIOBJ old = GetCurrentObject(dc, tool.type);
    bool checked = false;
    // The earlier handler is chained and then put back, so the canvas's own reaction to the change
    // still runs.
    TNotifyEvent previous = tool.object->OnChanging;
    tool.object->OnChanging = [&](TObject* sender) {
      if (previous) previous(sender);
      checked = true;
      // While OnChanging runs, the old object must already be out of the context and still alive
      // (its object type is nonzero).
      EXPECT_NE(GetCurrentObject(dc, tool.type), old) << tool.type;
      EXPECT_NE(GetObjectType(old), 0u) << tool.type;
    };
    tool.change();
    tool.object->OnChanging = previous;
    EXPECT_TRUE(checked) << tool.type;
    EXPECT_EQ(GetObjectType(old), 0u) << tool.type;  // deleted, not kept for later
    canvas.TextOut(0, 0, "x");
    // The next drawing selects the new object, not the deleted one.
    EXPECT_NE(GetCurrentObject(dc, tool.type), old) << tool.type;
  }
}

}  // namespace
