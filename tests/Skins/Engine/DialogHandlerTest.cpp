#include "SkinEngineTestSupport.h"
#include "DialogHandler.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ControlTree.h"
#include "CreationHook.h"
#include "FrameworkTestSupport.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "TestDialog.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new engine_test::Environment);

void Pump() {
  for (int i = 0; i < 8; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

std::uint32_t At(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}
std::uint32_t CacheRgb(const Bitmap32& cache, int x, int y) {
  const std::uint32_t p = cache.Pixel(x, y);
  return PixelR(p) << 16 | PixelG(p) << 8 | PixelB(p);
}

// The window's pixels in a rectangle that differ from a colour: their bounds.
PixelRect InkBounds(const RgbaImage& image, const PixelRect& area, std::uint32_t background) {
  PixelRect ink{area.Right, area.Bottom, area.Left, area.Top};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const std::uint32_t p = At(image, x, y);
      int diff = 0;
      for (int shift : {0, 8, 16}) diff += std::abs(int((p >> shift) & 0xFF) - int((background >> shift) & 0xFF));
      if (diff < 60) continue;
      ink.Left = std::min(ink.Left, x);
      ink.Top = std::min(ink.Top, y);
      ink.Right = std::max(ink.Right, x + 1);
      ink.Bottom = std::max(ink.Bottom, y + 1);
    }
  return ink;
}

TacDialogWnd* HandlerOf(HWND dialog) {
  TacProvider* provider = FindDialogProvider(dialog);
  return provider != nullptr ? dynamic_cast<TacDialogWnd*>(provider->DialogHandler) : nullptr;
}

class DialogHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = SkinAttachFactories();
    RegisterDialogSkinning();
    UseSkin(kInternalSkinName);
  }
  void TearDown() override {
    for (HWND dialog : dialogs_)
      if (IsWindow(dialog)) DestroyWindow(dialog);
    if (manager_) RemoveCBTHook(*manager_);
    manager_.reset();
    SkinAttachFactories() = saved_;
  }
  void UseSkin(const std::string& skin) {
    if (manager_) RemoveCBTHook(*manager_);
    manager_ = std::make_unique<TsSkinManager>();
    manager_->SetIsDefault(true);
    engine_test::PrepareManager(*manager_, skin);
    ASSERT_EQ(manager_->SkinName(), skin);
    RegisterCreationHook();
    ASSERT_TRUE(CBTHookInstalled());
  }
  HWND Open(const engine_test::TestDialogOptions& options = {}) {
    HWND dialog = engine_test::CreateTestDialog(options);
    EXPECT_NE(dialog, nullptr);
    dialogs_.push_back(dialog);
    Pump();
    return dialog;
  }

  std::unique_ptr<TsSkinManager> manager_;
  TSkinAttachFactories saved_;
  std::vector<HWND> dialogs_;
};

// The whole test dialog with each skin: the frame and the background are the
// skin's (what the window shows is the handler's frame cache), the caption
// lies inside its band, unclipped, and the key colour shows nowhere.
TEST_F(DialogHandlerTest, ParentlessDialogIsSkinnedWithEachSkin) {
  for (const std::string& skin : {std::string(kInternalSkinName), std::string("Lumivarta Dark"),
                                 std::string("Lumivarta Teal")}) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(QueryWndSkinCommand(dialog, SkinCmdIsSkinned));
    // The system draws no buttons of its own; the handler keeps the style.
    EXPECT_EQ(GetWindowLongW(dialog, GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_NE(handler->Style & WS_SYSMENU, 0u);
    // An edit, a list box and combo boxes: the dialog paints its client area.
    EXPECT_FALSE(handler->SuppressClientPaint);

    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    const RgbaImage shot = CaptureWindow(dialog);
    ASSERT_GT(shot.width, 0);
    std::string file = "DialogHandler-" + skin + ".png";
    std::replace(file.begin(), file.end(), ' ', '-');
    WritePng(shot, file);
    ASSERT_TRUE(handler->SkinData->CacheBitmap);
    const Bitmap32& cache = *handler->SkinData->CacheBitmap;
    ASSERT_EQ(cache.Width(), shot.width);
    ASSERT_EQ(cache.Height(), shot.height);

    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    const int offsetX = origin.x - window.left, offsetY = origin.y - window.top;
    EXPECT_EQ(handler->ClientOffsetX(), offsetX);
    EXPECT_EQ(handler->ClientOffsetY(), offsetY);

    // The title band, the side and bottom borders are the cache's.
    int frameChecked = 0, frameSame = 0;
    for (int x = 0; x < shot.width; x += 7)
      for (int y : {1, offsetY / 2, shot.height - 2}) {
        ++frameChecked;
        frameSame += At(shot, x, y) == CacheRgb(cache, x, y) ? 1 : 0;
      }
    EXPECT_GE(frameSame * 10, frameChecked * 9) << frameSame << " of " << frameChecked;
    // The background between the children is the cache's client part.
    const int bx = offsetX + client.right - 4, by = offsetY + 4;
    EXPECT_EQ(At(shot, bx, by), CacheRgb(cache, bx, by));

    // Where a see-through child (the group box's inside, the flat tool bar
    // right of its buttons) lets the dialog show, the dialog's background
    // shows, not a hole.
    for (int id : {int(engine_test::tdGroup), int(engine_test::tdToolBar)}) {
      RECT r{};
      GetWindowRect(GetDlgItem(dialog, id), &r);
      const int x = r.right - 6 - window.left, y = (r.top + r.bottom) / 2 - window.top;
      EXPECT_EQ(At(shot, x, y), CacheRgb(cache, x, y)) << "child " << id;
    }

    // The key colour is never on screen.
    int keyPixels = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) keyPixels += At(shot, x, y) == 0xFF00FFu ? 1 : 0;
    EXPECT_EQ(keyPixels, 0);

    // The caption is written inside the title band, not cut by it, left of
    // the close button.
    const PixelRect close = handler->Buttons[dbClose].Rect;
    const PixelRect band{offsetX + 20, 0, close.IsEmpty() ? shot.width - 30 : close.Left, offsetY};
    const PixelRect ink = InkBounds(shot, band, At(shot, band.Right - 3, 2));
    EXPECT_GT(ink.Right - ink.Left, 40) << "caption width";
    EXPECT_GT(ink.Top, band.Top);
    EXPECT_LT(ink.Bottom, band.Bottom);
    EXPECT_LT(ink.Right, band.Right - 4);
    DestroyWindow(dialog);
    Pump();
  }
}

// Dialogs and message boxes opened with an owner keep the system's look.
TEST_F(DialogHandlerTest, OwnedDialogAndMessageBoxStayNative) {
  HWND owner = Open();
  ASSERT_NE(HandlerOf(owner), nullptr);
  engine_test::TestDialogOptions options;
  options.Owner = owner;
  HWND owned = Open(options);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(HandlerOf(owned), nullptr);
  EXPECT_FALSE(QueryWndSkinCommand(owned, SkinCmdIsSkinned));
  EXPECT_NE(GetWindowLongW(owned, GWL_STYLE) & WS_SYSMENU, 0);

  static HWND box = nullptr;
  static bool boxSkinned = true;
  box = nullptr;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          if (GetWndClassName(window) == "#32770" && IsWindowVisible(window) && GetWindow(window, GW_OWNER) != nullptr &&
              box == nullptr) {
            box = window;
            boxSkinned = QueryWndSkinCommand(window, SkinCmdIsSkinned);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
          }
          return TRUE;
        },
        0);
  });
  MessageBoxW(owner, L"系统的消息框", L"Lumivarta", MB_OK);
  KillTimer(nullptr, timer);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(boxSkinned);
}

// The title bar answers hit tests from the skin's buttons, and a click on the
// close button closes the dialog as the system's would.
TEST_F(DialogHandlerTest, TitleButtonsAreHitAndClose) {
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  RECT window{};
  GetWindowRect(dialog, &window);
  const PixelRect close = handler->Buttons[dbClose].Rect;
  ASSERT_FALSE(close.IsEmpty());
  const auto hit = [&](int x, int y) {
    return SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(window.left + x, window.top + y));
  };
  const int cx = (close.Left + close.Right) / 2, cy = (close.Top + close.Bottom) / 2;
  // The button as the window shows it, in each state.
  const auto buttonPixels = [&] {
    const RgbaImage shot = CaptureWindow(dialog);
    std::vector<std::uint32_t> pixels;
    // A button taller than the title band reaches above the window.
    const PixelRect seen = close.Intersect({0, 0, shot.width, shot.height});
    EXPECT_FALSE(seen.IsEmpty());
    for (int y = seen.Top; y < seen.Bottom; ++y)
      for (int x = seen.Left; x < seen.Right; ++x) pixels.push_back(At(shot, x, y));
    return pixels;
  };
  const auto normal = buttonPixels();
  EXPECT_EQ(hit(cx, cy), HTCLOSE);
  EXPECT_EQ(handler->HotItem, HTCLOSE);
  EXPECT_EQ(handler->Buttons[dbClose].State, 1);
  const auto hot = buttonPixels();
  EXPECT_NE(hot, normal);
  EXPECT_EQ(hit(handler->ClientOffsetX() + 4, cy), HTSYSMENU);
  EXPECT_EQ(hit(window.right - window.left - 80, cy), HTCAPTION);
  EXPECT_EQ(handler->Buttons[dbClose].State, 0);
  EXPECT_EQ(hit(100, handler->ClientOffsetY() + 40), HTCLIENT);

  // Pressed, then released over the button: the dialog is closed.
  const LPARAM at = MAKELPARAM(window.left + cx, window.top + cy);
  SendMessageW(dialog, WM_NCLBUTTONDOWN, HTCLOSE, at);
  EXPECT_EQ(handler->Buttons[dbClose].State, 2);
  const auto pressed = buttonPixels();
  EXPECT_NE(pressed, hot);
  EXPECT_NE(pressed, normal);
  SendMessageW(dialog, WM_NCLBUTTONUP, HTCLOSE, at);
  Pump();
  EXPECT_FALSE(IsWindow(dialog));
}

// Children keep working whatever family has a handler yet, and taking the
// skin off gives the dialog back its system menu and its whole window.
TEST_F(DialogHandlerTest, SkinRemovalGivesTheDialogBack) {
  HWND dialog = Open();
  ASSERT_NE(HandlerOf(dialog), nullptr);
  for (int id : engine_test::TestDialogChildIds()) EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
  SetDlgItemTextW(dialog, engine_test::tdEdit, L"新名称.mkv");
  wchar_t text[64] = {};
  GetDlgItemTextW(dialog, engine_test::tdEdit, text, 64);
  EXPECT_STREQ(text, L"新名称.mkv");

  manager_->SetActive(false);
  Pump();
  EXPECT_FALSE(QueryWndSkinCommand(dialog, SkinCmdIsSkinned));
  EXPECT_NE(GetWindowLongW(dialog, GWL_STYLE) & WS_SYSMENU, 0);
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(dialog, &box), ERROR);
}

// Two skinned dialogs: closing one frees its provider at the next window's
// destruction; the other keeps its handler and stays skinned.
TEST_F(DialogHandlerTest, ClosingOneDialogLeavesTheOtherSkinned) {
  HWND first = Open();
  HWND second = Open();
  ASSERT_NE(HandlerOf(first), nullptr);
  ASSERT_NE(HandlerOf(second), nullptr);
  DestroyWindow(first);
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(other);
  Pump();
  EXPECT_EQ(FindDialogProvider(first), nullptr);
  ASSERT_NE(HandlerOf(second), nullptr);
  EXPECT_TRUE(QueryWndSkinCommand(second, SkinCmdIsSkinned));
  SendMessageW(second, WM_NCPAINT, 1, 0);
  EXPECT_TRUE(IsWindow(second));
}

}  // namespace
