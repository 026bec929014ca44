#include "NativeToolBar.h"

#include "NativeToolBarGeometry.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "WindowCapture.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using namespace lv;

constexpr COLORREF kRedRef = RGB(255, 0, 0), kBlueRef = RGB(0, 0, 255);

// A 16 x 16 image of one colour.
HBITMAP SolidImage(COLORREF color) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{0, 0, 16, 16};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// A dialog-like window holding a native tool bar: an enabled button showing
// the list's first image (red) with a Chinese caption, a separator, a
// disabled and a pressed button showing the second image (blue), and a
// drop-down button without an image.
class NativeToolBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    ASSERT_TRUE(manager_.Active());
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 460, 120, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    bar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER, 0, 0, 0,
                           0, parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(bar_, nullptr);
    SendMessageW(bar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    images_ = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
    for (COLORREF color : {kRedRef, kBlueRef}) {
      HBITMAP image = SolidImage(color);
      ImageList_Add(images_, image, nullptr);
      DeleteObject(image);
    }
    SendMessageW(bar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    const INT_PTR open = SendMessageW(bar_, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(L"\x6253\x5f00\0"));
    TBBUTTON buttons[] = {
        {0, 100, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, open},
        {0, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, -1},
        {1, 101, 0, BTNS_BUTTON, {}, 0, -1},
        {1, 102, TBSTATE_ENABLED | TBSTATE_PRESSED, BTNS_BUTTON, {}, 0, -1},
        {I_IMAGENONE, 103, TBSTATE_ENABLED, BTNS_WHOLEDROPDOWN, {}, 0, -1},
    };
    SendMessageW(bar_, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
    SendMessageW(bar_, TB_AUTOSIZE, 0, 0);
    SetCursorPos(1000, 1000);  // no button is hot
  }
  void TearDown() override {
    TacMainWnd* handler = handler_;
    DetachMessageHook(bar_, true, false, handler);
    if (parent_ != nullptr) DestroyWindow(parent_);
    if (images_ != nullptr) ImageList_Destroy(images_);
  }

  void Skin() { handler_ = TacMainWnd::Create<TacToolBarWnd>(bar_, nullptr, &manager_, "BAR", false); }

  // The bar's client area as WM_PRINT draws it.
  Bitmap32 Print() {
    RECT client{};
    GetClientRect(bar_, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(bar_, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT);
    Bitmap32 picture = CopyFromDC(dc, 0, 0, client.right, client.bottom);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return picture;
  }
  RECT Item(int index) const {
    RECT r{};
    SendMessageW(bar_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    return r;
  }

  TsSkinManager manager_;
  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
  HIMAGELIST images_ = nullptr;
  TacToolBarWnd* handler_ = nullptr;
};

// Pixels of the rectangle whose colour is within 24 of color per channel.
int CountNearColorRef(const Bitmap32& picture, const RECT& r, COLORREF color) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      if (std::abs(int(PixelR(p)) - GetRValue(color)) <= 24 && std::abs(int(PixelG(p)) - GetGValue(color)) <= 24 &&
          std::abs(int(PixelB(p)) - GetBValue(color)) <= 24)
        ++count;
    }
  return count;
}

// The top-left pixel of the first run of colour in the rectangle, scanning rows.
POINT FirstNear(const Bitmap32& picture, const RECT& r, COLORREF color) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      if (PixelR(p) == GetRValue(color) && PixelG(p) == GetGValue(color) && PixelB(p) == GetBValue(color))
        return {x, y};
    }
  return {-1, -1};
}

void WriteShot(const Bitmap32& picture, const std::string& path) {
  RgbaImage shot{picture.Width(), picture.Height(), {}};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      shot.pixels.insert(shot.pixels.end(), {std::uint8_t(PixelR(p)), std::uint8_t(PixelG(p)), std::uint8_t(PixelB(p)), 255});
    }
  WritePng(shot, path);
}

TEST_F(NativeToolBarTest, ButtonsPaintFromTheSkinWithTheirImagesInEachState) {
  Skin();
  ASSERT_NE(handler_, nullptr);
  const Bitmap32 picture = Print();
  WriteShot(picture, "native-toolbar.png");
  int iconWidth = 0, iconHeight = 0;
  ImageList_GetIconSize(images_, &iconWidth, &iconHeight);

  // The first image of the list shows, where the layout puts it.
  const RECT first = Item(0);
  const TToolButtonLayout layout =
      LayOutToolButton({int(first.right - first.left), int(first.bottom - first.top), iconWidth, iconHeight, 0, 0, 0});
  EXPECT_GE(CountNearColorRef(picture, first, kRedRef), 16 * 16 - 8);
  const POINT red = FirstNear(picture, first, kRedRef);
  EXPECT_EQ(red.x, first.left + layout.ImageX);
  EXPECT_EQ(red.y, first.top + layout.ImageY);
  // Its caption is written in the bar's light font colour below the image.
  const TsGeneralData& bar = manager_.SectionTable()[size_t(handler_->SkinData->SectionIndex)];
  const RECT caption{first.left, first.top + layout.Text.Top, first.right, first.bottom};
  EXPECT_GT(CountNearColorRef(picture, caption, bar.FontColor[0]), 4);

  // The pressed button's image sits one pixel further right and down.
  const RECT pressed = Item(3);
  const POINT blue = FirstNear(picture, pressed, kBlueRef);
  EXPECT_EQ(blue.x, pressed.left + layout.ImageX + 1);
  EXPECT_EQ(blue.y, pressed.top + layout.ImageY + 1);

  // The disabled one is faded toward the background: no pure blue left.
  const RECT disabled = Item(2);
  EXPECT_EQ(CountNearColorRef(picture, disabled, kBlueRef), 0);
  int bluish = 0;
  for (int y = disabled.top; y < disabled.bottom; ++y)
    for (int x = disabled.left; x < disabled.right; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      if (int(PixelB(p)) > int(PixelR(p)) + 60) ++bluish;
    }
  EXPECT_GE(bluish, 16 * 16 - 8);

  // The image-less drop-down shows no image of the list.
  const RECT drop = Item(4);
  EXPECT_EQ(CountNearColorRef(picture, drop, kRedRef) + CountNearColorRef(picture, drop, kBlueRef), 0);

  // Around the buttons lies the bar's skinned background, not the system's face.
  RECT client{};
  GetClientRect(bar_, &client);
  const std::uint32_t corner = picture.Pixel(client.right - 2, client.bottom - 2);
  const TColor system = ResolveColor(clBtnFace);
  EXPECT_NE(PixelToColor(corner) & 0xFFFFFF, system & 0xFFFFFF);
}

TEST_F(NativeToolBarTest, WhatTheScreenShowsIsWhatItPrints) {
  Skin();
  ASSERT_NE(handler_, nullptr);
  const Bitmap32 printed = Print();
  RedrawWindow(bar_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  const RgbaImage screen = CaptureScreenOver(bar_);
  ASSERT_EQ(screen.width, printed.Width());
  ASSERT_EQ(screen.height, printed.Height());
  int differing = 0;
  for (int y = 0; y < printed.Height(); ++y)
    for (int x = 0; x < printed.Width(); ++x) {
      const std::uint32_t p = printed.Pixel(x, y);
      const std::uint8_t* s = &screen.pixels[(size_t(y) * screen.width + x) * 4];
      if (s[0] != PixelR(p) || s[1] != PixelG(p) || s[2] != PixelB(p)) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(NativeToolBarTest, UnskinnedWithoutHandlerAndAfterItGoes) {
  Skin();
  TacMainWnd* handler = handler_;
  handler_ = nullptr;
  DetachMessageHook(bar_, true, false, handler);
  // The bar paints itself again, the first image included.
  const Bitmap32 picture = Print();
  EXPECT_GE(CountNearColorRef(picture, Item(0), kRedRef), 16 * 16 - 8);
  EXPECT_EQ(GetPropW(bar_, L"ACSBSC"), nullptr);
}

}  // namespace
