#include "ToolBarVclWnd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdapterFactory.h"
#include "ControlAdapter.h"
#include "ControlTree.h"
#include "FrameworkTestSupport.h"
#include "Graphics.h"
#include "ImgList.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinProvider.h"
#include "SkinSectionPaint.h"
#include "SkinWindows.h"
#include "StdCtrls.h"

namespace {

using namespace lv;

using engine_test::kRed;

// A skinned form holding a plain framework tool bar: 67 x 52 buttons with
// captions under a red 32 x 32 image, as the program's main bar, with the
// control adapter and the tool-bar handler registered as the program does.
class ToolBarVclWndTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedAdapter_ = ControlAdapterFactory();
    savedToolBar_ = ToolBarHandlerFactory();
    RegisterControlAdapter();
    RegisterToolBarHandler();
    engine_test::PrepareManager(manager_);
    manager_.SetIsDefault(true);
    ASSERT_TRUE(manager_.Active());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(40, 40, 420, 140);
    images_ = new TImageList(form_.get());
    images_->SetSize(32, 32);
    TBitmap image(32, 32);
    image.Canvas().Brush().SetColor(kRed);
    image.Canvas().FillRect({0, 0, 32, 32});
    images_->Add(image);
    bar_ = new TToolBar(form_.get());
    bar_->SetParent(form_.get());
    bar_->SetHeight(72);
    bar_->SetImages(images_);
    bar_->SetShowCaptions(true);
    bar_->SetButtonWidth(67);
    bar_->SetButtonHeight(52);
    for (const char* caption : {"添加任务", "转换", "暂停", "停止"}) {
      auto* button = new TToolButton(form_.get());
      button->SetCaption(caption);
      button->SetImageIndex(0);
      button->SetParent(bar_);
      buttons_.push_back(button);
    }
  }
  void TearDown() override {
    form_.reset();
    manager_.SetIsDefault(false);
    ControlAdapterFactory() = savedAdapter_;
    ToolBarHandlerFactory() = savedToolBar_;
  }
  // The provider with its adapter, the children given their handlers.
  TacCtrlAdapter& Skin() {
    form_->Show();
    framework_test::Pump();
    provider_ = new TsSkinProvider(form_.get());
    provider_->CreateAdapter();
    auto* adapter = dynamic_cast<TacCtrlAdapter*>(provider_->ControlAdapter.get());
    if (adapter == nullptr) throw std::runtime_error("no control adapter");
    framework_test::Pump();
    return *adapter;
  }
  TacToolBarVCLWnd* Handler() {
    return bar_->HandleAllocated() ? dynamic_cast<TacToolBarVCLWnd*>(GetMessageHook(bar_->Handle())) : nullptr;
  }
  // The bar as WM_PRINT draws it.
  Bitmap32 Print() {
    return engine_test::PrintedPicture(bar_->Handle(), bar_->Width(), bar_->Height());
  }
  static void Save(const Bitmap32& picture, const std::string& name) {
    engine_test::SaveOpaquePng(picture, "ToolBarVclWnd-" + name + ".png");
  }
  // The average colour (0xRRGGBB) of a rectangle of a picture.
  static std::uint32_t Average(const Bitmap32& picture, const RECT& r) {
    return engine_test::AverageColour(picture, r);
  }
  static bool Alike(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
      const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
      if ((x > y ? x - y : y - x) > tolerance) return false;
    }
    return true;
  }

  TWindowSkinNotices notices_;
  TsSkinManager manager_{&notices_};
  TControlAdapterFactory savedAdapter_;
  TToolBarHandlerFactory savedToolBar_;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;  // owned by the form
  TImageList* images_ = nullptr;
  TToolBar* bar_ = nullptr;
  std::vector<TToolButton*> buttons_;
};

// Listed, the bar's buttons show the tool button section of their state over
// the bar's section, their red image whole; unlisted (the program's lists) or
// once the skin is off, the bar paints natively with its events given back.
TEST_F(ToolBarVclWndTest, AListedBarPaintsItsButtonsFromTheSkinUntilTheSkinGoes) {
  manager_.SetThirdParty(TThirdPartyKind::ToolBar, "TToolBar");
  TacCtrlAdapter& adapter = Skin();
  TacToolBarVCLWnd* handler = Handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ToolBarControl, bar_);
  EXPECT_EQ(handler->SkinData->SkinSection(), "TOOLBAR");
  EXPECT_TRUE(QueryWndSkinCommand(bar_->Handle(), SkinCmdIsSkinned));
  EXPECT_TRUE(bar_->OnAdvancedCustomDraw != nullptr);
  EXPECT_TRUE(bar_->OnAdvancedCustomDrawButton != nullptr);
  ASSERT_GE(adapter.ItemCount(), 1);
  // A flat bar leaves its hot button to the system.
  const RECT second = bar_->ButtonRect(1);
  SendMessageW(bar_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(second.left + 5, second.top + 5));
  EXPECT_EQ(handler->HotButtonIndex, -1);

  const Bitmap32 picture = Print();
  Save(picture, "skinned");
  const Bitmap32& cache = *handler->SkinData->CacheBitmap;
  ASSERT_EQ(cache.Width(), bar_->Width());
  // Beyond the buttons: the bar's section as its cache holds it.
  const RECT last = bar_->ButtonRect(3);
  const RECT beyond{last.right + 10, 10, last.right + 40, 40};
  EXPECT_TRUE(Alike(Average(picture, beyond), Average(cache, beyond), 2));
  // Left of the image, above the caption: the section's normal face.
  const int section = manager_.FindSectionIndex("TOOLBUTTON");
  ASSERT_GE(section, 0);
  const RECT first = bar_->ButtonRect(0);
  Bitmap32 face(first.right - first.left, first.bottom - first.top);
  BlitRect(face, 0, 0, cache, PixelRect{first.left, first.top, first.right, first.bottom});
  PaintSectionBackground(section, "TOOLBUTTON", TParentCacheRef{&cache, 0, 0, KeyColor, true}, KeyColor, -1, -1,
                         &manager_, face, TPaintPoint{first.left, first.top}, face.Bounds(), 0);
  const int borderMask = manager_.FindMaskIndex(section, "TOOLBUTTON", "BORDERSMASK");
  if (manager_.IsValidMaskIndex(borderMask))
    PaintMaskNineSlice(face, face.Bounds(), true, 0, manager_.MaskTable()[size_t(borderMask)],
                       TParentCacheRef{&cache, first.left, first.top, KeyColor, true});
  const RECT side{6, 8, 14, 30};
  RECT shown = side;
  OffsetRect(&shown, first.left, first.top);
  EXPECT_TRUE(Alike(Average(picture, shown), Average(face, side), 6));
  int red = 0;
  const int cx = (first.left + first.right) / 2;
  for (int y = first.top + 4; y < first.top + 34; ++y)
    for (int x = cx - 8; x < cx + 8; ++x) red += (picture.Pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
  EXPECT_GT(red, 200);

  ReleaseAdapter(*provider_);
  EXPECT_EQ(Handler(), nullptr);
  EXPECT_TRUE(bar_->OnAdvancedCustomDraw == nullptr);
  EXPECT_TRUE(bar_->OnAdvancedCustomDrawButton == nullptr);
  EXPECT_FALSE(QueryWndSkinCommand(bar_->Handle(), SkinCmdIsSkinned));
}

TEST_F(ToolBarVclWndTest, TheProgramsListsLeaveToolBarsAlone) {
  Skin();
  EXPECT_EQ(Handler(), nullptr);
  EXPECT_TRUE(bar_->OnAdvancedCustomDraw == nullptr);
  EXPECT_FALSE(QueryWndSkinCommand(bar_->Handle(), SkinCmdIsSkinned));
}

// A bar that is not flat has its hot button lit by the handler: moving onto
// another enabled button moves it, onto a disabled one leaves it, leaving the
// bar puts it out; the lit button shows the section's hot look.
TEST_F(ToolBarVclWndTest, HotButtonOfABarThatIsNotFlat) {
  manager_.SetThirdParty(TThirdPartyKind::ToolBar, "TToolBar");
  buttons_[2]->SetEnabled(false);
  bar_->SetFlat(false);
  Skin();
  TacToolBarVCLWnd* handler = Handler();
  ASSERT_NE(handler, nullptr);
  const std::uint32_t normal = Average(Print(), bar_->ButtonRect(1));
  const auto moveTo = [this](int index) {
    const RECT r = bar_->ButtonRect(index);
    SendMessageW(bar_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5));
  };
  const struct {
    int to;
    int hot;
  } moves[] = {{1, 1}, {0, 0}, {2, 0}, {-1, -1}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.to);
    if (move.to >= 0) {
      moveTo(move.to);
    } else {
      bar_->Perform(CM_MOUSELEAVE, 0, 0);
    }
    EXPECT_EQ(handler->HotButtonIndex, move.hot);
  }
  moveTo(1);
  const Bitmap32 lit = Print();
  Save(lit, "hot");
  EXPECT_FALSE(Alike(Average(lit, bar_->ButtonRect(1)), normal, 2)) << "hot looks like normal";
}

// A bar freed before its handler: the handler lets go of it and its events,
// and writes into it no more.
TEST_F(ToolBarVclWndTest, ABarFreedBeforeItsHandlerIsLeftAlone) {
  form_->Show();
  framework_test::Pump();
  auto data = std::make_unique<TsCommonData>(bar_, true);
  TacMainWnd* made = MakeToolBarVclWnd(*bar_, data.get(), &manager_, "");
  auto* handler = dynamic_cast<TacToolBarVCLWnd*>(made);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ToolBarControl, bar_);
  delete bar_;
  bar_ = nullptr;
  EXPECT_EQ(handler->ToolBarControl, nullptr);
  EXPECT_EQ(handler->DroppedButton, nullptr);
  delete handler;
}

// While the bar updates its background is left alone (the system's drawing
// goes on as it was); once the update is over the background is the skin's
// again, its border's key-colour corners filled from what lies behind.
TEST_F(ToolBarVclWndTest, WhileUpdatingTheBackgroundIsLeftAlone) {
  manager_.SetThirdParty(TThirdPartyKind::ToolBar, "TToolBar");
  Skin();
  TacToolBarVCLWnd* handler = Handler();
  ASSERT_NE(handler, nullptr);
  const RECT all{0, 0, bar_->Width(), bar_->Height()};
  handler->SkinData->BeginUpdate();
  bool defaultDraw = false;
  bar_->OnAdvancedCustomDraw(bar_, all, TCustomDrawStage::cdPrePaint, defaultDraw);
  EXPECT_FALSE(defaultDraw) << "nothing happens while updating";
  handler->SkinData->EndUpdate(false);
  const Bitmap32 picture = Print();
  const Bitmap32& cache = *handler->SkinData->CacheBitmap;
  int key = 0;
  for (int y = 0; y < cache.Height(); ++y)
    for (int x = 0; x < cache.Width(); ++x) key += (cache.Pixel(x, y) & 0xFFFFFF) == (KeyColor & 0xFFFFFF) ? 1 : 0;
  EXPECT_EQ(key, 0) << "the corners take the parent's background";
  Save(picture, "after-update");
}

// A bar too large for any picture of the skin: the skin's drawing fails
// on its own, nobody hears of it and the bar draws itself.
TEST_F(ToolBarVclWndTest, ABarTheSkinCannotPaintReportsNothing) {
  manager_.SetThirdParty(TThirdPartyKind::ToolBar, "TToolBar");
  Skin();
  ASSERT_NE(Handler(), nullptr);
  bar_->SetAlign(TAlign::alNone);
  bar_->SetBounds(0, 0, 32000, 2200);
  ASSERT_GT(std::int64_t{bar_->Width()} * bar_->Height(), Bitmap32::MaxPixels);
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  RedrawWindow(bar_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  bool defaultDraw = false;
  {
    TBitmap target(200, 60);
    const TCanvasDCScope lent(bar_->Canvas(), target.Canvas().Handle());
    bar_->OnAdvancedCustomDraw(bar_, RECT{0, 0, 200, 60}, TCustomDrawStage::cdPrePaint, defaultDraw);
  }
  Application->OnException = saved;
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(defaultDraw) << "the bar does not draw itself";
  EXPECT_EQ(Handler()->ToolBarControl, bar_);
}

// The bar's background leaves the places of the controls that paint
// themselves over it (an opaque panel on the bar) as they are.
TEST_F(ToolBarVclWndTest, TheBackgroundLeavesItsChildrensPlacesAlone) {
  auto* panel = new TPanel(form_.get());
  panel->SetParent(bar_);
  panel->SetBounds(300, 8, 40, 40);
  panel->SetControlStyle(panel->ControlStyle() | csOpaque);
  manager_.SetThirdParty(TThirdPartyKind::ToolBar, "TToolBar");
  Skin();
  ASSERT_NE(Handler(), nullptr);
  const RECT child = panel->BoundsRect();
  ASSERT_LT(child.right + 30, bar_->ClientWidth());
  constexpr std::uint32_t kMark = 0x00FF00;
  TBitmap target(bar_->ClientWidth(), bar_->ClientHeight());
  target.Canvas().Brush().SetColor(TColor(kMark));
  target.Canvas().FillRect({0, 0, target.Width(), target.Height()});
  {
    const TCanvasDCScope lent(bar_->Canvas(), target.Canvas().Handle());
    bool defaultDraw = false;
    bar_->OnAdvancedCustomDraw(bar_, RECT{0, 0, bar_->ClientWidth(), bar_->ClientHeight()},
                               TCustomDrawStage::cdPrePaint, defaultDraw);
  }
  const auto marked = [&](const RECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) count += (target.ScanLine(y)[x] & 0xFFFFFF) == kMark ? 1 : 0;
    return count;
  };
  EXPECT_EQ(marked(child), (child.right - child.left) * (child.bottom - child.top)) << "the child's place painted";
  EXPECT_EQ(marked(RECT{child.right + 5, child.top, child.right + 25, child.bottom}), 0) << "the bar not painted";
}

}  // namespace
