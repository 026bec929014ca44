/*
 * These tests check how TsSkinProvider shapes a form's window region, once for each of three skins
 * chosen by the test parameter. SetUp loads the named skin into the manager, gives a form a handle
 * and attaches a provider to it. Each test then calls CollectRegionCutouts before UpdateFormRegion
 * and reads the result back with GetWindowRgn. The cases are key-colour corners in the border
 * mask, a maximized form, a window that answers a probe message before its first frame paint, and
 * a form placed or docked in a parent.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "BitmapUtils.h"
#include "SkinEngineTestSupport.h"
#include "SkinMasks.h"
#include "SkinProvider.h"

namespace {

using namespace lv;

class FormRegionTest : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    engine_test::EnsureApplication();
    engine_test::PrepareManager(manager_, GetParam());
    // Stops the test if the skin did not load under the parameter's name, so the masks read later
    // belong to that skin.
    ASSERT_EQ(manager_.SkinName(), GetParam());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(30, 30, 360, 260);
    form_->HandleNeeded();
    provider_ = new TsSkinProvider(form_.get());
  }
  void TearDown() override { form_.reset(); }

  TsSkinManager manager_;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
};

// The skins round no corners themselves: the test paints key-colour
// triangles into the corners of the form's border mask (its first image) and
// expects exactly those pixels cut out of the window's region: rows of 3, 2
// and 1 pixels against the left and right edges at the top, and a mirrored
// triangle at the bottom left.
TEST_P(FormRegionTest, TheBorderMasksKeyColourCornersAreCutOut) {
  ASSERT_TRUE(manager_.IsValidMaskIndex(provider_->SkinData->BorderMaskIndex)) << "the skin's form has a border mask";
  const TsMaskData& mask = manager_.MaskTable()[static_cast<size_t>(provider_->SkinData->BorderMaskIndex)];
  // The mask's pixels live either in its own image or in the manager's master image at MaskRect.
  // The const_cast lets the test paint into whichever one it is.
  auto* image = const_cast<Bitmap32*>(mask.OwnImage ? mask.OwnImage.get() : manager_.MasterImage());
  ASSERT_NE(image, nullptr);
  // Margins of at least 3 keep the 3-pixel triangles inside the border's corner pieces.
  ASSERT_GE(mask.MarginTop, 3);
  ASSERT_GE(mask.MarginLeft, 3);
  ASSERT_GE(mask.MarginRight, 3);
  ASSERT_GE(mask.MarginBottom, 3);
  const int frameWidth = MaskImageWidth(mask), frameHeight = MaskImageHeight(mask);
  const int left = mask.MaskRect.Left, top = mask.MaskRect.Top;
  const std::uint32_t key = 0xFFFF00FF;
  // Row 0 paints columns 0 to 2, row 1 columns 0 and 1, and row 2 column 0. That makes six pixels
  // in each of three corners; the bottom right corner is not painted.
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3 - row; ++c) {
      image->SetPixel(left + c, top + row, key);
      image->SetPixel(left + frameWidth - 1 - c, top + row, key);
      image->SetPixel(left + c, top + frameHeight - 1 - row, key);
    }
  }

  // Runs after the painting so that the new key pixels are read.
  provider_->CollectRegionCutouts();
  // Forcing the flag on makes UpdateFormRegion apply the region.
  provider_->RegionDirty = 1;
  provider_->UpdateFormRegion(false);
  EXPECT_FALSE(provider_->RegionDirty) << "a region set now is not dirty, or every frame paint sets it again";

  HWND window = form_->Handle();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window, region), ERROR);
  const int width = WindowWidthOf(window), height = WindowHeightOf(window);
  for (int row = 0; row < 4; ++row) {
    for (int c = 0; c < 4; ++c) {
      // Repeats the painting loop's rule. The 4x4 probe also covers the pixel just beyond each
      // triangle (c or row equal to 3), which must stay inside the region.
      const bool cut = row < 3 && c < 3 - row;
      EXPECT_EQ(!PtInRegion(region, c, row), cut) << "top left " << c << "," << row;
      EXPECT_EQ(!PtInRegion(region, width - 1 - c, row), cut) << "top right " << c << "," << row;
      EXPECT_EQ(!PtInRegion(region, c, height - 1 - row), cut) << "bottom left " << c << "," << row;
      EXPECT_TRUE(PtInRegion(region, width - 1 - c, height - 1 - row)) << "bottom right " << c << "," << row;
    }
  }
  EXPECT_TRUE(PtInRegion(region, width / 2, 0));
  EXPECT_TRUE(PtInRegion(region, width / 2, height / 2));
  DeleteObject(region);
}

// A maximized form's region box is inset by SM_CXFRAME on every side. Once a MaxWidth constraint
// is set, the box starts at 0,0 instead.
TEST_P(FormRegionTest, AZoomedFormLosesItsSystemFrameAndAMaximumSizeKeepsTheShape) {
  HWND window = form_->Handle();
  ShowWindow(window, SW_SHOWMAXIMIZED);
  provider_->CollectRegionCutouts();
  provider_->UpdateFormRegion(false);
  RECT box{};
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window, region), ERROR);
  GetRgnBox(region, &box);
  // SM_CXFRAME serves as the inset for both the horizontal and the vertical edges.
  const int frame = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(box.left, frame);
  EXPECT_EQ(box.top, frame);
  EXPECT_EQ(box.right, WindowWidthOf(window) - frame);
  EXPECT_EQ(box.bottom, WindowHeightOf(window) - frame);

  TSizeConstraints limits;
  limits.MaxWidth = 5000;
  form_->SetConstraints(limits);
  provider_->UpdateFormRegion(false);
  ASSERT_NE(GetWindowRgn(window, region), ERROR);
  GetRgnBox(region, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  DeleteObject(region);
}

// The hook answers one message and wParam pair by returning that wParam and passes everything else
// on. While FramePainted is 0 the provider sets no region; once it is 1, a region is set.
TEST_P(FormRegionTest, AWindowThatEchoesTheProbeBeforeTheFirstPaintGetsNoRegion) {
  struct Echo : TWindowHook {
    void HookProc(TMessage& message) override {
      if (message.Msg == 0xBC4D && message.WParam == 0x41A2) {
        message.Result = 0x41A2;
        return;
      }
      CallPrevious(message);
    }
  } echo;
  echo.Attach(form_.get());
  HWND window = form_->Handle();
  // Clears any earlier region, so an ERROR from GetWindowRgn shows that none was set.
  SetWindowRgn(window, nullptr, FALSE);
  provider_->FramePainted = 0;
  provider_->CollectRegionCutouts();
  provider_->UpdateFormRegion(false);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(window, region), ERROR) << "no region was set";
  provider_->FramePainted = 1;
  provider_->UpdateFormRegion(false);
  EXPECT_NE(GetWindowRgn(window, region), ERROR);
  DeleteObject(region);
}

// A form docked in another control shows whole: it loses the region it had;
// a form only placed in a parent keeps its shape.
TEST_P(FormRegionTest, ADockedFormLosesItsRegion) {
  TForm host(nullptr);
  host.SetBounds(20, 20, 500, 400);
  host.HandleNeeded();
  form_->SetParent(&host);
  HWND window = form_->Handle();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const auto& [kind, shaped] : {std::pair{TDragKind::dkDrag, true}, std::pair{TDragKind::dkDock, false}}) {
    SCOPED_TRACE(shaped ? "placed" : "docked");
    form_->SetDragKind(kind);
    // Each round seeds a small region, so the docked round must remove it and the placed round
    // must keep some region.
    SetWindowRgn(window, CreateRectRgn(0, 0, 10, 10), FALSE);
    provider_->FramePainted = 1;
    provider_->CollectRegionCutouts();
    provider_->UpdateFormRegion(false);
    EXPECT_EQ(GetWindowRgn(window, region) != ERROR, shaped);
  }
  DeleteObject(region);
  // Unparents the form before host goes out of scope, since form_ is only freed in TearDown.
  form_->SetParent(nullptr);
}

// The name generator maps each parameter index to a short suffix for the test name.
INSTANTIATE_TEST_SUITE_P(Skins, FormRegionTest,
                         ::testing::Values(std::string(kInternalSkinName), std::string("Lumivarta Dark"),
                                           std::string("Lumivarta Teal")),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.index == 0 ? std::string("Internal")
                                                   : param.index == 1 ? std::string("Dark") : std::string("Teal");
                         });

}  // namespace
