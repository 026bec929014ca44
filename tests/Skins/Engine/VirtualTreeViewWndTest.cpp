/*
 * Tests that a skin handler attached to a virtual string tree takes over the header's drawing, the
 * published colours and the vertical scroll bar, and hands them back when it is detached. Each
 * test builds a shown form holding a client-aligned two-column tree, plus a common-data object
 * bound to the manager's EDIT section. Skin attaches the handler through MakeVirtualTreeViewWnd
 * and applies its colours, Unskin detaches it, and TearDown calls Unskin before freeing the form.
 * Pictures come either from screen captures after a forced redraw or from drawing into memory
 * DIBs, and are compared pixel by pixel or by mean brightness; several are also written out as PNG
 * files to look at.
 */
#include "ComboHandlers.h"

#include "DarkSkinCopy.h"
#include "Forms.h"
#include "Graphics.h"
#include "HandlerFactories.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "VirtualTrees.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

// A plain form subclass that adds only the LV_CLASS declaration; the tests use it as the tree's
// host.
class TTreeTestForm : public TForm {
public:
  explicit TTreeTestForm(TComponent* owner) : TForm(owner) {}
  LV_CLASS(TTreeTestForm, TForm)
};

using engine_test::Pump;

using engine_test::MeanLuma;

// A shown form holding a virtual tree with a visible two-column header.
class VirtualTreeViewWndTest : public ::testing::Test {
protected:
  // The form is shown and pumped before the common data is made, so the tree has been created and
  // painted once; no handler is attached yet, so each test first sees the tree unskinned.
  void SetUp() override {
    // A dark skin is used so that the skinned header is clearly darker than the system's light
    // one, which the first test measures.
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    form_ = std::make_unique<TTreeTestForm>(nullptr);
    form_->SetBounds(30, 30, 320, 220);
    tree_ = new TVirtualStringTree(form_.get());
    tree_->SetParent(form_.get());
    tree_->SetAlign(TAlign::alClient);
    tree_->Header().Columns().Add()->SetText("\xe6\x96\x87\xe4\xbb\xb6");
    tree_->Header().Columns().Add()->SetText("\xe5\xa4\xa7\xe5\xb0\x8f");
    // Without hoVisible the header takes no room on screen, and every header rectangle used below
    // would read rows instead.
    tree_->Header().SetOptions(hoVisible | hoColumnResize);
    // Three root nodes give the rows something to paint under the header; the printed-tree test
    // compares exactly these three rows.
    for (int i = 0; i < 3; ++i) tree_->AddChild(nullptr, nullptr);
    form_->Show();
    Pump();
    data_ = std::make_unique<TsCommonData>(tree_, true);
    data_->SetSkinManager(&manager_);
    data_->SetSkinSection("EDIT");
  }
  // Unskin runs first, while the tree's window still exists, so the hook is detached before the
  // form and its child tree are destroyed.
  void TearDown() override {
    Unskin();
    form_.reset();
  }
  // ASSERT_NE inside a void helper returns only from Skin, not from the test, so the caller
  // carries on with a null handler_.
  void Skin() {
    handler_ = MakeVirtualTreeViewWnd(tree_->Handle(), data_.get(), &manager_, "");
    ASSERT_NE(handler_, nullptr);
    // The tree's published colours change here; the colour test reads them straight after Skin.
    handler_->ApplySkinColors();
  }
  // Tests may call this and TearDown calls it again, so an already unskinned tree is detached a
  // second time with the same handler_.
  void Unskin() { DetachMessageHook(tree_->Handle(), true, false, handler_); }
  // RDW_FRAME is needed because the header lies above the client origin (the tests place its top
  // at the client top minus its height), so a client-only redraw would leave it stale. The capture
  // reads the screen, so the window must be in front and uncovered.
  RgbaImage Header() {
    RedrawWindow(tree_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Pump();
    return CaptureScreenOver(tree_->Handle());
  }

  TsSkinManager manager_;
  std::unique_ptr<TTreeTestForm> form_;
  TVirtualStringTree* tree_ = nullptr;
  std::unique_ptr<TsCommonData> data_;
  TacMainWnd* handler_ = nullptr;
};

TEST_F(VirtualTreeViewWndTest, TheSkinDrawsTheHeaderAndGivesItBackAfterwards) {
  const RgbaImage plain = Header();
  // The rectangle is measured from the capture's top-left corner, inset 2 pixels from the border
  // and 150 wide, so it covers the first column's caption.
  const RECT header{2, 2, 150, tree_->Header().Height() - 2};
  Skin();
  EXPECT_TRUE(tree_->OnAdvancedHeaderDraw);
  EXPECT_TRUE(tree_->OnHeaderDrawQueryElements);
  // Owner drawing is switched on so that the header calls the two events set above; Unskin must
  // clear it again.
  EXPECT_NE(tree_->Header().Options() & hoOwnerDraw, 0u);
  const RgbaImage skinned = Header();
  WritePng(skinned, "virtual-tree-header.png");
  ASSERT_GT(skinned.width, 0);
  // The plain header is a light system face (mean luma above 150) and the skinned one a dark face
  // (below 110). The gap between the two bounds keeps small anti-aliasing changes from flipping
  // either check.
  EXPECT_GT(MeanLuma(plain, header), 150);
  EXPECT_LT(MeanLuma(skinned, header), 110);
  // The captions are written in light text over the dark column headers.
  int light = 0;
  for (int y = header.top; y < header.bottom; ++y)
    for (int x = header.left; x < header.right; ++x) {
      // Captures are four bytes per pixel, row after row, so pixel (x, y) starts at (y * width +
      // x) * 4; for example, (10, 3) in a 320-wide capture starts at byte 3880.
      const std::uint8_t* p = &skinned.pixels[(size_t(y) * skinned.width + x) * 4];
      // Only the first three channels are tested, so alpha is ignored; a pixel counts as light
      // text when all three are above 180.
      if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++light;
    }
  EXPECT_GT(light, 10);

  Unskin();
  EXPECT_FALSE(tree_->OnAdvancedHeaderDraw);
  EXPECT_FALSE(tree_->OnHeaderDrawQueryElements);
  EXPECT_EQ(tree_->Header().Options() & hoOwnerDraw, 0u);
  // SetUp never set the header colour, so after Unskin it must be the default clBtnFace again.
  EXPECT_EQ(tree_->Header().Color(), clBtnFace);
}

// A column face the skin lets the tree show through (here wholly) shows the
// tree's own skinned picture there, not a colour of the face's own.
TEST_F(VirtualTreeViewWndTest, AColumnsFaceShowsTheTreeBehindIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-clear-header";
  // A copy of the dark skin with a changed COLHEADER section is written to a temporary folder, so
  // the skin it copies is left as it is. Full transparency in both states should let the tree's
  // own picture show through; the face also gets a colour of its own, whose absence is then
  // checked.
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Clear Header",
      {{"[COLHEADER]", "COLOR=$0000FF\r\nHOTCOLOR=$0000FF\r\nTRANSPARENCY=100\r\nHOTTRANSPARENCY=100\r\n"
                       "BORDERSMASK=^0013^0049^0061^0073^0002^0002^0002^0002^3^0^0^0\r\n"}}));
  manager_.SetSkinDirectory(dir.string());
  manager_.SetSkinName("Clear Header");
  ASSERT_EQ(manager_.SkinName(), "Clear Header");
  // The section indexes must be looked up again after the skin changes, or the data would still
  // point into the old skin's tables.
  data_->UpdateSkinIndexes();
  Skin();
  const RgbaImage skinned = Header();
  WritePng(skinned, "virtual-tree-clear-header.png");
  // The data's cache holds the tree's skinned background, which a wholly transparent face must
  // show unchanged.
  const Bitmap32* cache = data_->CacheBitmap.get();
  ASSERT_NE(cache, nullptr);
  // Low in the first column, below its caption.
  const int x = 6, y = tree_->Header().Height() - 2;
  const std::uint8_t* p = &skinned.pixels[(size_t(y) * skinned.width + x) * 4];
  EXPECT_NE(RGB(p[0], p[1], p[2]), RGB(255, 0, 0)) << "the face's own colour";
  // The capture is repacked as 0xRRGGBB to match Pixel with its top byte masked; the same (x, y)
  // is read in both, so the capture and the cache are taken to share an origin.
  EXPECT_EQ(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2], cache->Pixel(x, y) & 0xFFFFFF);
}

// An event the application set before skinning must be the same one after Unskin. drawn is reset
// so that only the direct call below is counted.
TEST_F(VirtualTreeViewWndTest, AnApplicationsOwnHeaderDrawingStays) {
  int drawn = 0;
  tree_->OnAdvancedHeaderDraw = [&](TVTHeader*, THeaderPaintInfo&, THeaderPaintElements) { ++drawn; };
  Skin();
  Unskin();
  ASSERT_TRUE(tree_->OnAdvancedHeaderDraw);
  drawn = 0;
  THeaderPaintInfo info;
  tree_->OnAdvancedHeaderDraw(&tree_->Header(), info, 0);
  EXPECT_EQ(drawn, 1);
}

TEST_F(VirtualTreeViewWndTest, AHandlerFreedWithoutRestoringLeavesNoHeaderEventsBehind) {
  Skin();
  // An adapter freeing its items outside a skin removal leaves the control's
  // colours alone, but the tree must not keep calling the freed handler.
  FreeingAdapterItems = true;
  TacMainWnd* handler = handler_;
  // handler_ is cleared before the delete so that TearDown's Unskin does not pass the freed
  // pointer on.
  handler_ = nullptr;
  delete handler;
  // The flag is set only around the delete and cleared straight after, so no later test sees it.
  FreeingAdapterItems = false;
  EXPECT_FALSE(tree_->OnAdvancedHeaderDraw);
  EXPECT_FALSE(tree_->OnHeaderDrawQueryElements);
  Header();  // paints without calling into the freed handler
}

}  // namespace

namespace {

// How many pixels of the rectangle differ between two pictures.
int Differing(const RgbaImage& a, const RgbaImage& b, const RECT& r) {
  // A pixel counts when any of its first three channels differs; alpha is ignored. a's width is
  // used to index both images, so both must share a width and contain the rectangle.
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const size_t i = (size_t(y) * a.width + x) * 4;
      count += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    }
  return count;
}

// The sort column shows the skin's arrow at its right edge, one arrow for
// each direction; the rest of the header stays as it was.
TEST_F(VirtualTreeViewWndTest, TheSortColumnShowsTheSkinsArrowForEachDirection) {
  Skin();
  // A fixed 120-pixel first column lets the glyph rectangle below be placed at its right edge.
  tree_->Header().Columns()[0]->SetWidth(120);
  const RgbaImage unsorted = Header();
  tree_->Header().SetSortColumn(0);
  const RgbaImage ascending = Header();
  tree_->Header().SetSortDirection(TSortDirection::sdDescending);
  const RgbaImage descending = Header();
  WritePng(ascending, "virtual-tree-sorted-ascending.png");
  WritePng(descending, "virtual-tree-sorted-descending.png");
  ASSERT_GT(unsorted.width, 0);
  RECT window{};
  GetWindowRect(tree_->Handle(), &window);
  POINT origin{0, 0};
  ClientToScreen(tree_->Handle(), &origin);
  // These are the offsets of the client origin inside the window, with the header just above it.
  // For example, a window at (100, 100) with its client origin at (102, 124) and a 22-high header
  // gives left = 2 and top = 124 - 100 - 22 = 2.
  const int left = origin.x - window.left, top = origin.y - window.top - tree_->Header().Height();
  // The glyph rectangle spans the last 20 pixels of the 120-wide column with a 2-pixel margin,
  // where the arrow sits. second spans x 130 to 200 inside the second column, which sorting must
  // not change.
  const RECT glyph{left + 120 - 20, top + 2, left + 120 - 2, top + tree_->Header().Height() - 2};
  const RECT second{left + 130, top + 2, left + 200, top + tree_->Header().Height() - 2};
  EXPECT_GT(Differing(unsorted, ascending, glyph), 6) << "no arrow";
  // More than 6 differing pixels between the two directions shows that the arrows differ, not just
  // that one appeared.
  EXPECT_GT(Differing(ascending, descending, glyph), 6) << "one arrow for both directions";
  EXPECT_EQ(Differing(unsorted, descending, second), 0);
}

}  // namespace

namespace {

// The drop mark at the column a dragged column would go before: the skin
// writes that column's caption over what the header shows there.
// A column wider than any picture the skin can make: the skin's header
// drawing fails on its own and nobody hears of it.
TEST_F(VirtualTreeViewWndTest, AHeaderTheSkinCannotPaintReportsNothing) {
  Skin();
  TVirtualTreeColumn& wide = *tree_->Header().Columns().Items(0);
  // The maximum is raised before the width so that the width is not held back by it; the assertion
  // confirms that the column really grew beyond MaxSide.
  wide.SetMaxWidth(70000);
  wide.SetWidth(70000);
  ASSERT_GT(wide.Width(), Bitmap32::MaxSide);
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  // Any exception from the header drawing that reaches the application is recorded here instead of
  // being reported, so the handler must deal with it itself.
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  Header();
  Application->OnException = saved;
  EXPECT_TRUE(errors.empty()) << errors.front();
  // A failed paint must not make the handler give up the header.
  EXPECT_TRUE(tree_->OnAdvancedHeaderDraw) << "the skin keeps the header";
}

TEST_F(VirtualTreeViewWndTest, TheDropMarkWritesTheColumnsCaption) {
  Skin();
  auto* handler = dynamic_cast<TacVirtualTreeViewWnd*>(handler_);
  ASSERT_NE(handler, nullptr);
  constexpr int kWidth = 120, kHeight = 20;
  // The pixels are read as one 32-bit word each, indexed as y * width + x, so the DIB must be
  // top-down.
  BITMAPINFO bits = TopDownDibInfo(kWidth, kHeight);
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &bits, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto written = [&](THeaderPaintElements elements) {
    // The bitmap is cleared to black before each call, so any non-black pixel afterwards was
    // written by AdvancedHeaderDraw.
    std::fill_n(static_cast<std::uint32_t*>(pixels), kWidth * kHeight, 0u);
    TCanvas canvas;
    canvas.Font().Assign(tree_->Header().Font());
    TCanvasDCScope scope(canvas, dc);
    THeaderPaintInfo info;
    info.TargetCanvas = &canvas;
    info.Column = tree_->Header().Columns()[0];
    info.PaintRectangle = {0, 0, kWidth, kHeight};
    info.TextRectangle = {4, 0, kWidth - 4, kHeight};
    handler->AdvancedHeaderDraw(info, elements);
    // GdiFlush makes queued GDI drawing reach the DIB memory before it is read.
    GdiFlush();
    int lit = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) lit += (static_cast<std::uint32_t*>(pixels)[i] & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
  };
  // Column 0 is not the sort column here, so the sort-glyph element must draw nothing.
  EXPECT_EQ(written(hpeSortGlyph), 0) << "a column that is not sorted shows no glyph";
  EXPECT_GT(written(hpeDropMark), 10) << "the caption is not written";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

namespace {

// The tree's published look: its explorer colours take the skin's text
// colour, its information column and header the skin's global colours, and
// the visual styles are switched off; everything comes back as it was when
// the skin goes.
TEST_F(VirtualTreeViewWndTest, ThePublishedColoursFollowTheSkinAndComeBack) {
  // Three values are changed before skinning so that a restore can be told apart from a reset to
  // defaults: folder text red, information-column style 2 and header silver.
  tree_->VETColors().SetFolderTextColor(clRed);
  tree_->PaintInfoColumn().SetStyle(2);
  tree_->Header().SetColor(clSilver);
  // FindSectionIndex is used without checking for -1, so the skin must have an EDIT section.
  const TsGeneralData& edit = manager_.SectionTable()[size_t(manager_.FindSectionIndex("EDIT"))];
  const TsGeneralData& global = manager_.SectionTable()[size_t(manager_.GlobalInfoIndex())];
  struct Case {
    const char* name;
    std::function<TColor()> read;
    TColor skinned;
    TColor before;
  };
  // Each case gives a reader, the value expected while skinned and the one expected after Unskin.
  // The three changed values must come back, the rest their defaults; style and themed are cast to
  // TColor only to share the comparison.
  const Case cases[] = {
      {"compressed files", [&] { return tree_->VETColors().CompressedTextColor(); }, edit.FontColor[0], clBlue},
      {"files", [&] { return tree_->VETColors().FileTextColor(); }, edit.FontColor[0], clWindowText},
      {"folders", [&] { return tree_->VETColors().FolderTextColor(); }, edit.FontColor[0], clRed},
      {"information column", [&] { return tree_->PaintInfoColumn().Color(); }, global.Color, clBtnFace},
      {"information column style", [&] { return TColor(tree_->PaintInfoColumn().Style()); }, 1, 2},
      {"header", [&] { return tree_->Header().Color(); }, global.HotColor, clSilver},
      {"header text", [&] { return tree_->Header().Font().Color(); }, global.FontColor[0], clWindowText},
      {"visual styles", [&] { return TColor(tree_->Themed()); }, 0, 1},
  };
  Skin();
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.skinned) << c.name;
  Unskin();
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.before) << c.name << " after the skin";
}

// The drop mark writes a column's caption on one line, or broken into lines
// from the top where the column asks for wrapped captions.
TEST_F(VirtualTreeViewWndTest, TheDropMarkWrapsTheCaptionOfAWrappingColumn) {
  Skin();
  auto* handler = dynamic_cast<TacVirtualTreeViewWnd*>(handler_);
  ASSERT_NE(handler, nullptr);
  TVirtualTreeColumn* column = tree_->Header().Columns()[0];
  // "视频 音频 格式 转换": four words, wider than the column.
  column->SetText("\xe8\xa7\x86\xe9\xa2\x91 \xe9\x9f\xb3\xe9\xa2\x91 \xe6\xa0\xbc\xe5\xbc\x8f "
                  "\xe8\xbd\xac\xe6\x8d\xa2");
  constexpr int kWidth = 70, kHeight = 48;
  BITMAPINFO bits = TopDownDibInfo(kWidth, kHeight);
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &bits, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct Case {
    const char* name;
    TVTColumnOptions options;
    bool topWritten;
  };
  // coAllowClick is set in both cases, so coWrapCaption alone decides whether text starts at the
  // top.
  const Case cases[] = {{"one line", coAllowClick, false}, {"wrapped", coAllowClick | coWrapCaption, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    column->SetOptions(c.options);
    std::fill_n(static_cast<std::uint32_t*>(pixels), kWidth * kHeight, 0u);
    TCanvas canvas;
    canvas.Font().Assign(tree_->Header().Font());
    TCanvasDCScope scope(canvas, dc);
    THeaderPaintInfo info;
    info.TargetCanvas = &canvas;
    info.Column = column;
    info.PaintRectangle = {0, 0, kWidth, kHeight};
    info.TextRectangle = {4, 0, kWidth - 4, kHeight};
    handler->AdvancedHeaderDraw(info, hpeDropMark);
    GdiFlush();
    RgbaImage picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(size_t(kWidth) * kHeight * 4);
    bool top = false, middle = false;
    // Each DIB word (0x00RRGGBB) is copied into the RGBA picture, and every lit pixel is sorted
    // into a band: rows above kHeight / 2 - 9, which is y below 15 for a 48-high target, count as
    // top, the rest as middle.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t p = static_cast<std::uint32_t*>(pixels)[size_t(y) * kWidth + x];
        std::uint8_t* out = &picture.pixels[(size_t(y) * kWidth + x) * 4];
        out[0] = std::uint8_t(p >> 16), out[1] = std::uint8_t(p >> 8), out[2] = std::uint8_t(p), out[3] = 255;
        if ((p & 0xFFFFFF) == 0) continue;
        (y < kHeight / 2 - 9 ? top : middle) = true;
      }
    WritePng(picture, std::string("virtual-tree-drop-mark-") + (c.topWritten ? "wrapped" : "one-line") + ".png");
    EXPECT_EQ(top, c.topWritten);
    // A single centred line lights only the middle band; a wrapped caption starts at the top.
    EXPECT_TRUE(middle || top) << "nothing written";
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

namespace {

// The column header under the mouse shows the skin's hot look, and loses it
// when the mouse goes on to the rows.
TEST_F(VirtualTreeViewWndTest, TheColumnUnderTheMouseIsHot) {
  Skin();
  // With both columns 100 wide, x 110 to 190 lies inside the second column and x 10 to 90 inside
  // the first, each 10 pixels clear of the edges.
  tree_->Header().Columns()[0]->SetWidth(100);
  tree_->Header().Columns()[1]->SetWidth(100);
  RECT window{};
  GetWindowRect(tree_->Handle(), &window);
  POINT origin{0, 0};
  ClientToScreen(tree_->Handle(), &origin);
  const int height = tree_->Header().Height();
  const int left = origin.x - window.left, top = origin.y - window.top - height;
  const RECT second{left + 110, top + 3, left + 190, top + height - 3};
  // The real cursor is moved, rather than a message sent, so the hot tracking sees the position
  // the system reports.
  auto shotWithMouseAt = [&](POINT screen) {
    SetCursorPos(screen.x, screen.y);
    Pump();
    return Header();
  };
  // origin.y + 40 is among the rows below the header; origin.y - height / 2 is the middle of the
  // header, which lies above the client origin.
  const RgbaImage normal = shotWithMouseAt({origin.x + 150, origin.y + 40});
  const RgbaImage hot = shotWithMouseAt({origin.x + 150, origin.y - height / 2});
  WritePng(hot, "virtual-tree-hot-column.png");
  ASSERT_GT(normal.width, 0);
  EXPECT_GT(Differing(normal, hot, second), 20) << "the column under the mouse is not hot";
  const RECT first{left + 10, top + 3, left + 90, top + height - 3};
  // The first column must stay exactly as it was, so only the column under the mouse changes.
  EXPECT_EQ(Differing(normal, hot, first), 0);
  const RgbaImage after = shotWithMouseAt({origin.x + 150, origin.y + 40});
  EXPECT_EQ(Differing(normal, after, second), 0) << "the column stayed hot";
}

}  // namespace

namespace {

// Printed for an animation, the skinned tree is what the screen shows: its
// header above its rows, not the rows over the header.
TEST_F(VirtualTreeViewWndTest, ThePrintedTreeIsWhatTheScreenShows) {
  Skin();
  // The row text is set after skinning; Header() repaints before capturing, so the rows show it in
  // both pictures.
  tree_->OnGetText = [](TVirtualStringTree*, PVirtualNode, TColumnIndex column, std::string& text) {
    text = column == 0 ? "\xe6\x96\x87\xe4\xbb\xb6.mp4" : "12 MB";  // "文件.mp4"
  };
  const RgbaImage screen = Header();
  ASSERT_GT(screen.width, 0);
  const int w = screen.width, h = screen.height;
  BITMAPINFO bits = TopDownDibInfo(w, h);
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &bits, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // PRF_NONCLIENT is needed because the header lies outside the client area; PRF_CHILDREN takes in
  // child windows too.
  SendMessageW(tree_->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  GdiFlush();
  RgbaImage printed;
  printed.width = w;
  printed.height = h;
  printed.pixels.resize(size_t(w) * h * 4);
  // Each DIB word is split into R, G and B bytes with opaque alpha, to match the capture's layout
  // for Differing.
  for (int i = 0; i < w * h; ++i) {
    const std::uint32_t p = static_cast<std::uint32_t*>(pixels)[i];
    printed.pixels[size_t(i) * 4] = std::uint8_t(p >> 16);
    printed.pixels[size_t(i) * 4 + 1] = std::uint8_t(p >> 8);
    printed.pixels[size_t(i) * 4 + 2] = std::uint8_t(p);
    printed.pixels[size_t(i) * 4 + 3] = 255;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  WritePng(printed, "virtual-tree-printed.png");
  WritePng(screen, "virtual-tree-on-screen.png");
  RECT window{};
  GetWindowRect(tree_->Handle(), &window);
  POINT origin{0, 0};
  ClientToScreen(tree_->Handle(), &origin);
  const int left = origin.x - window.left, top = origin.y - window.top;
  const RECT header{left, top - tree_->Header().Height(), left + 150, top};
  // Three default-height rows from the client top cover the three nodes made in SetUp.
  const RECT rows{left, top, left + 150, top + 3 * tree_->DefaultNodeHeight()};
  EXPECT_EQ(Differing(screen, printed, header), 0) << "the printed header";
  EXPECT_EQ(Differing(screen, printed, rows), 0) << "the printed rows";
}

}  // namespace

namespace {

// The skinned bar's thumb dragged to the end of its track scrolls the tree to
// its last rows.
TEST_F(VirtualTreeViewWndTest, DraggingTheSkinnedThumbScrollsTheTree) {
  // Sixty more rows on top of the three make the content taller than the 220-high form, so the
  // vertical bar shows.
  for (int i = 0; i < 60; ++i) tree_->AddChild(nullptr, nullptr);
  Skin();
  Header();
  auto* handler = dynamic_cast<TacScrollWnd*>(handler_);
  ASSERT_NE(handler, nullptr);
  TacScrollBar* bar = GetScrollBarOfWindow(tree_->Handle(), SB_VERT);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Shown);
  // ReadInfo refreshes the bar's copy of the scroll data before the thumb geometry is taken from
  // it.
  bar->ReadInfo();
  RECT rect{};
  GetVScrollBarRect(*handler, tree_->Handle(), rect);
  int length = 0, start = 0;
  // The cursor is then placed with these same numbers, so rect and the thumb are in screen
  // coordinates.
  GetThumbGeometry(*bar, rect, length, start);
  const int x = (rect.left + rect.right) / 2;
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The form is brought to the front and the button is pressed through SendInput so the press
  // arrives as real mouse input. The cursor then moves in 8-pixel steps down to the track's
  // bottom, dragging the thumb to its end.
  SetForegroundWindow(form_->Handle());
  SetCursorPos(x, start + length / 2);
  Pump();
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof(INPUT));
  Pump();
  for (int y = start + length / 2; y <= rect.bottom; y += 8) {
    SetCursorPos(x, y);
    Pump();
  }
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof(INPUT));
  Pump();
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(tree_->Handle(), SB_VERT, &info);
  EXPECT_GT(tree_->OffsetY(), 0) << "the drag did not scroll";
  // The last reachable position is nMax - nPage + 1; for example, nMax 1259 with a 180-row page
  // gives 1080, the offset that shows the last page.
  EXPECT_EQ(tree_->OffsetY(), info.nMax - int(info.nPage) + 1) << "the tree did not reach its end";
  // The system's scroll position must equal the tree's offset, so the bar and the rows agree.
  EXPECT_EQ(info.nPos, tree_->OffsetY());
}

}  // namespace
