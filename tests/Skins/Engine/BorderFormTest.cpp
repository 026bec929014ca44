#include "BorderForm.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "FramePaint.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinProvider.h"

namespace {

using namespace lv;

// What the border window last handed to UpdateLayeredWindow.
struct LayeredCall {
  int count = 0;
  HWND window = nullptr;
  POINT place{};
  SIZE size{};
  COLORREF key = 0;
  BLENDFUNCTION blend{};
  DWORD flags = 0;
  std::vector<std::uint32_t> pixels;
};
LayeredCall gCall;

BOOL WINAPI RecordLayered(HWND window, HDC, POINT* place, SIZE* size, HDC source, POINT*, COLORREF key,
                          BLENDFUNCTION* blend, DWORD flags) {
  ++gCall.count;
  gCall.window = window;
  gCall.place = place != nullptr ? *place : POINT{};
  gCall.size = size != nullptr ? *size : SIZE{};
  gCall.key = key;
  gCall.blend = blend != nullptr ? *blend : BLENDFUNCTION{};
  gCall.flags = flags;
  gCall.pixels.assign(static_cast<size_t>(gCall.size.cx) * gCall.size.cy, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = gCall.size.cx;
  info.bmiHeader.biHeight = -gCall.size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
  GetDIBits(source, bitmap, 0, static_cast<UINT>(gCall.size.cy), gCall.pixels.data(), &info, DIB_RGB_COLORS);
  return TRUE;
}

class BorderFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::EnsureApplication();
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    manager_.SetExtendedBorders(true);
    previous_ = ReplaceLayeredUpdate(&RecordLayered);
    gCall = LayeredCall{};
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(200, 150, 400, 300);
    form_->Show();
    provider_ = new TsSkinProvider(form_.get());
    SetExtBorderEnabled(*provider_, true);
  }
  void TearDown() override {
    form_.reset();
    ReplaceLayeredUpdate(previous_);
  }

  // A cache as the frame painter leaves it: the window and the margins around it.
  void FillCache(std::uint32_t pixel) {
    const RECT m = Margins();
    auto cache = std::make_unique<Bitmap32>(400 + m.left + m.right, 300 + m.top + m.bottom);
    cache->Fill(pixel);
    cache->SetPixel(0, 0, 0x11223344);
    provider_->SkinData->CacheBitmap = std::move(cache);
    provider_->SkinData->BackgroundChanged = false;
  }
  RECT Margins() const {
    const PixelRect& m = manager_.ExtBorderMargins();
    return RECT{m.Left, m.Top, m.Right, m.Bottom};
  }

  TsSkinManager manager_;
  UpdateLayeredWindowProc previous_ = nullptr;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
};

TEST_F(BorderFormTest, TheBorderWindowIsAnOwnedLayeredToolWindowNeverSkinned) {
  ASSERT_NE(provider_->ExtBorder, nullptr);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(border, GWL_EXSTYLE)),
            static_cast<DWORD>(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW));
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(border, GWLP_HWNDPARENT)), form_->Handle());
  EXPECT_EQ(provider_->ExtBorder->BorderWindow->Tag(), -98);

  SetExtBorderEnabled(*provider_, false);
  EXPECT_EQ(provider_->ExtBorder, nullptr);
  EXPECT_FALSE(IsWindow(border));
}

TEST_F(BorderFormTest, TheFrameCacheGoesToTheLayeredWindowAroundTheForm) {
  FillCache(0x80402010);
  gCall = LayeredCall{};
  provider_->ExtBorder->UpdateExBorder(true, 255);
  ASSERT_EQ(gCall.count, 1);
  HWND border = provider_->ExtBorder->Window();
  EXPECT_EQ(gCall.window, border);

  const RECT m = Margins();
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int offsetX = manager_.LoadedSkin().ExtBorderWidth + m.left - frame;
  const int offsetY = m.top + manager_.LoadedSkin().ExtTitleHeight - frame - provider_->CaptionHeight(false);
  RECT form{};
  GetWindowRect(form_->Handle(), &form);
  EXPECT_EQ(gCall.place.x, form.left - offsetX);
  EXPECT_EQ(gCall.place.y, form.top - offsetY);
  EXPECT_EQ(gCall.size.cx, 400 + m.left + m.right);
  EXPECT_EQ(gCall.size.cy, 300 + m.top + m.bottom);
  EXPECT_EQ(gCall.key, static_cast<COLORREF>(0x1FFFFFFF));
  EXPECT_EQ(gCall.flags, static_cast<DWORD>(ULW_ALPHA));
  EXPECT_EQ(gCall.blend.SourceConstantAlpha, 255);
  EXPECT_EQ(gCall.blend.AlphaFormat, AC_SRC_ALPHA);
  ASSERT_FALSE(gCall.pixels.empty());
  EXPECT_EQ(gCall.pixels[0], 0x11223344u);
  EXPECT_EQ(gCall.pixels[gCall.pixels.size() / 2], 0x80402010u);
  EXPECT_TRUE(IsWindowVisible(border));

  // The window's region leaves out what the form shows itself.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(border, region), ERROR);
  const int contentX = ClientOffsetX(*provider_) + ClientWidthOf(form_->Handle()) / 2;
  const int contentY = ClientOffsetY(*provider_) + ClientHeightOf(form_->Handle()) / 2;
  EXPECT_FALSE(PtInRegion(region, contentX, contentY));
  EXPECT_TRUE(PtInRegion(region, gCall.size.cx - 1, gCall.size.cy - 1));
  DeleteObject(region);

  // The form keeps only its client area and menu line.
  provider_->UpdateFormRegion(false);
  HRGN own = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form_->Handle(), own), ERROR);
  RECT box{};
  GetRgnBox(own, &box);
  EXPECT_EQ(box.left, frame);
  EXPECT_EQ(box.top, frame + GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(box.right, 400 - frame);
  EXPECT_EQ(box.bottom, 300 - frame);
  DeleteObject(own);
}

TEST_F(BorderFormTest, AFormsAlphaBlendIsTheBordersConstantAlpha) {
  FillCache(0xFF000000);
  form_->SetAlphaBlendValue(128);
  form_->SetAlphaBlend(true);
  gCall = LayeredCall{};
  provider_->ExtBorder->UpdateExBorder(true, 255);
  ASSERT_EQ(gCall.count, 1);
  EXPECT_EQ(gCall.blend.SourceConstantAlpha, 128);
}

TEST_F(BorderFormTest, AHiddenFormHidesItsBorder) {
  FillCache(0xFF000000);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_TRUE(IsWindowVisible(border));
  ShowWindow(form_->Handle(), SW_HIDE);
  provider_->FrameStateBits = 0;
  provider_->ExtBorder->UpdateExBorder(true, 255);
  EXPECT_FALSE(IsWindowVisible(border));
  EXPECT_TRUE(provider_->SkinData->BackgroundChanged);
}

}  // namespace
