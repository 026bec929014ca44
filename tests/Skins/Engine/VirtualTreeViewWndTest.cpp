#include "ComboHandlers.h"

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
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new engine_test::Environment);

class TTreeTestForm : public TForm {
public:
  explicit TTreeTestForm(TComponent* owner) : TForm(owner) {}
  LV_CLASS(TTreeTestForm, TForm)
};

void Pump() {
  for (int i = 0; i < 5; ++i) {
    Application->ProcessMessages();
    Sleep(10);
  }
}

int MeanLuma(const RgbaImage& image, const RECT& r) {
  long sum = 0, count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++count) {
      const std::uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
      sum += (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
  return count != 0 ? int(sum / count) : -1;
}

// A shown form holding a virtual tree with a visible two-column header.
class VirtualTreeViewWndTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    form_ = std::make_unique<TTreeTestForm>(nullptr);
    form_->SetBounds(30, 30, 320, 220);
    tree_ = new TVirtualStringTree(form_.get());
    tree_->SetParent(form_.get());
    tree_->SetAlign(TAlign::alClient);
    tree_->Header().Columns().Add()->SetText("\xe6\x96\x87\xe4\xbb\xb6");
    tree_->Header().Columns().Add()->SetText("\xe5\xa4\xa7\xe5\xb0\x8f");
    tree_->Header().SetOptions(hoVisible | hoColumnResize);
    for (int i = 0; i < 3; ++i) tree_->AddChild(nullptr, nullptr);
    form_->Show();
    Pump();
    data_ = std::make_unique<TsCommonData>(tree_, true);
    data_->SetSkinManager(&manager_);
    data_->SetSkinSection("EDIT");
  }
  void TearDown() override {
    Unskin();
    form_.reset();
  }
  void Skin() {
    handler_ = MakeVirtualTreeViewWnd(tree_->Handle(), data_.get(), &manager_, "");
    ASSERT_NE(handler_, nullptr);
    handler_->ApplySkinColors();
  }
  void Unskin() { DetachMessageHook(tree_->Handle(), true, false, handler_); }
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
  const RECT header{2, 2, 150, tree_->Header().Height() - 2};
  Skin();
  EXPECT_TRUE(tree_->OnAdvancedHeaderDraw);
  EXPECT_TRUE(tree_->OnHeaderDrawQueryElements);
  EXPECT_NE(tree_->Header().Options() & hoOwnerDraw, 0u);
  const RgbaImage skinned = Header();
  WritePng(skinned, "virtual-tree-header.png");
  ASSERT_GT(skinned.width, 0);
  EXPECT_GT(MeanLuma(plain, header), 150);
  EXPECT_LT(MeanLuma(skinned, header), 110);
  // The captions are written in light text over the dark column headers.
  int light = 0;
  for (int y = header.top; y < header.bottom; ++y)
    for (int x = header.left; x < header.right; ++x) {
      const std::uint8_t* p = &skinned.pixels[(size_t(y) * skinned.width + x) * 4];
      if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++light;
    }
  EXPECT_GT(light, 10);

  Unskin();
  EXPECT_FALSE(tree_->OnAdvancedHeaderDraw);
  EXPECT_FALSE(tree_->OnHeaderDrawQueryElements);
  EXPECT_EQ(tree_->Header().Options() & hoOwnerDraw, 0u);
  EXPECT_EQ(tree_->Header().Color(), clBtnFace);
}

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
  handler_ = nullptr;
  delete handler;
  FreeingAdapterItems = false;
  EXPECT_FALSE(tree_->OnAdvancedHeaderDraw);
  EXPECT_FALSE(tree_->OnHeaderDrawQueryElements);
  Header();  // paints without calling into the freed handler
}

}  // namespace

namespace {

// How many pixels of the rectangle differ between two pictures.
int Differing(const RgbaImage& a, const RgbaImage& b, const RECT& r) {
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
  const int left = origin.x - window.left, top = origin.y - window.top - tree_->Header().Height();
  const RECT glyph{left + 120 - 20, top + 2, left + 120 - 2, top + tree_->Header().Height() - 2};
  const RECT second{left + 130, top + 2, left + 200, top + tree_->Header().Height() - 2};
  EXPECT_GT(Differing(unsorted, ascending, glyph), 6) << "no arrow";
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
  wide.SetMaxWidth(70000);
  wide.SetWidth(70000);
  ASSERT_GT(wide.Width(), Bitmap32::MaxSide);
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  Header();
  Application->OnException = saved;
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(tree_->OnAdvancedHeaderDraw) << "the skin keeps the header";
}

TEST_F(VirtualTreeViewWndTest, TheDropMarkWritesTheColumnsCaption) {
  Skin();
  auto* handler = dynamic_cast<TacVirtualTreeViewWnd*>(handler_);
  ASSERT_NE(handler, nullptr);
  constexpr int kWidth = 120, kHeight = 20;
  BITMAPINFO bits = TopDownDibInfo(kWidth, kHeight);
  void* pixels = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &bits, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto written = [&](THeaderPaintElements elements) {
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
    GdiFlush();
    int lit = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) lit += (static_cast<std::uint32_t*>(pixels)[i] & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
  };
  EXPECT_EQ(written(hpeSortGlyph), 0) << "a column that is not sorted shows no glyph";
  EXPECT_GT(written(hpeDropMark), 10) << "the caption is not written";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
