#include "SkinEngineTestSupport.h"
#include "DarkSkinCopy.h"
#include "DialogHandler.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BorderForm.h"
#include "ControlTree.h"
#include "CreationHook.h"
#include "FormTaskbar.h"
#include "GlowWindows.h"
#include "MenuWindowHandler.h"
#include "PanelHandlers.h"
#include "Menus.h"
#include "SkinableMenus.h"
#include "FrameworkTestSupport.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "StdCtrls.h"
#include "TestDialog.h"
#include "TestFolders.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

using engine_test::DispatchRounds;

using engine_test::RgbAt;

std::uint32_t CacheRgb(const Bitmap32& cache, int x, int y) {
  const std::uint32_t p = cache.Pixel(x, y);
  return PixelR(p) << 16 | PixelG(p) << 8 | PixelB(p);
}

// The window's pixels in a rectangle that differ from a colour: their bounds.
PixelRect InkBounds(const RgbaImage& image, const PixelRect& area, std::uint32_t background) {
  PixelRect ink{area.Right, area.Bottom, area.Left, area.Top};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const std::uint32_t p = RgbAt(image, x, y);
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

// The last picture a window was given, nullptr when none.
const engine_test::TLayeredFrame* LastFrameOf(const std::vector<engine_test::TLayeredFrame>& frames, HWND window) {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    if (it->Window == window && !it->Pixels.empty()) return &*it;
  return nullptr;
}
std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  std::string text;
  for (const wchar_t* c = name; *c != 0; ++c) text += char(*c);
  return text;
}

class DialogHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = SkinAttachFactories();
    RegisterDialogSkinning();
    UseSkin(kInternalSkinName);
    engine_test::ParkCursor();
  }
  void TearDown() override {
    engine_test::TestDialogObserver() = nullptr;
    ReplaceDwmFunctions(nullptr);
    TacSBAnimation::ManualTicks = false;
    if (recording_) ReplaceLayeredUpdate(savedLayered_);
    engine_test::gLayeredFrames = nullptr;
    for (HWND dialog : dialogs_)
      if (IsWindow(dialog)) DestroyWindow(dialog);
    if (manager_) RemoveCBTHook(*manager_);
    manager_.reset();
    SkinAttachFactories() = saved_;
  }
  void UseSkin(const std::string& skin) {
    if (manager_) RemoveCBTHook(*manager_);
    // As the program's: a skin change reaches every window.
    manager_ = std::make_unique<TsSkinManager>(&notices_);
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
    DispatchRounds(8);
    return dialog;
  }
  // A sizable dialog in an extended border.
  HWND OpenSizableInBorder() {
    manager_->SetExtendedBorders(true);
    engine_test::TestDialogOptions sizable;
    sizable.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    return Open(sizable);
  }

  // Pictures handed to layered windows go to frames_ from here on. The
  // system's function is kept only when the stand-in goes in, so that
  // TearDown puts it back however often a test starts recording.
  void RecordLayeredPictures() {
    engine_test::gLayeredFrames = &frames_;
    if (!recording_) savedLayered_ = ReplaceLayeredUpdate(engine_test::RecordLayeredFrames);
    recording_ = true;
  }
  // The screen point at the centre of a title button of the frame cache.
  POINT ButtonCentre(TacDialogWnd& handler, int button) {
    const RECT& r = handler.Buttons[size_t(button)].Rect;
    RECT origin{};
    GetWindowRect(handler.ExtBorder ? handler.ExtBorder->Window() : handler.Wnd, &origin);
    return POINT{origin.left + (r.left + r.right) / 2, origin.top + (r.top + r.bottom) / 2};
  }

  std::vector<engine_test::TLayeredFrame> frames_;
  UpdateLayeredWindowProc savedLayered_ = nullptr;
  bool recording_ = false;
  TWindowSkinNotices notices_;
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
    DispatchRounds(8);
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
        frameSame += RgbAt(shot, x, y) == CacheRgb(cache, x, y) ? 1 : 0;
      }
    EXPECT_GE(frameSame * 10, frameChecked * 9) << frameSame << " of " << frameChecked;
    // The background between the children is the cache's client part.
    const int bx = offsetX + client.right - 4, by = offsetY + 4;
    EXPECT_EQ(RgbAt(shot, bx, by), CacheRgb(cache, bx, by));

    // Where a see-through child (the group box's inside, the flat tool bar
    // right of its buttons) lets the dialog show, the dialog's background
    // shows, not a hole.
    for (int id : {int(engine_test::tdGroup), int(engine_test::tdToolBar)}) {
      RECT r{};
      GetWindowRect(GetDlgItem(dialog, id), &r);
      const int x = r.right - 6 - window.left, y = (r.top + r.bottom) / 2 - window.top;
      EXPECT_EQ(RgbAt(shot, x, y), CacheRgb(cache, x, y)) << "child " << id;
    }

    // The key colour is never on screen.
    int keyPixels = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) keyPixels += RgbAt(shot, x, y) == 0xFF00FFu ? 1 : 0;
    EXPECT_EQ(keyPixels, 0);

    // The caption is written inside the title band, not cut by it, left of
    // the close button.
    const RECT& closeRect = handler->Buttons[dbClose].Rect;
    const PixelRect close{closeRect.left, closeRect.top, closeRect.right, closeRect.bottom};
    const PixelRect band{offsetX + 20, 0, close.IsEmpty() ? shot.width - 30 : close.Left, offsetY};
    const PixelRect ink = InkBounds(shot, band, RgbAt(shot, band.Right - 3, 2));
    EXPECT_GT(ink.Right - ink.Left, 40) << "caption width";
    EXPECT_GT(ink.Top, band.Top);
    EXPECT_LT(ink.Bottom, band.Bottom);
    EXPECT_LT(ink.Right, band.Right - 4);
    DestroyWindow(dialog);
    DispatchRounds(8);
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
  // Without glowing the button itself shows its state in the frame.
  manager_->Effects().AllowGlowing = false;
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  RECT window{};
  GetWindowRect(dialog, &window);
  const RECT& closeRect = handler->Buttons[dbClose].Rect;
  const PixelRect close{closeRect.left, closeRect.top, closeRect.right, closeRect.bottom};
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
      for (int x = seen.Left; x < seen.Right; ++x) pixels.push_back(RgbAt(shot, x, y));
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
  DispatchRounds(8);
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
  DispatchRounds(8);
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
  DispatchRounds(8);
  EXPECT_EQ(FindDialogProvider(first), nullptr);
  ASSERT_NE(HandlerOf(second), nullptr);
  EXPECT_TRUE(QueryWndSkinCommand(second, SkinCmdIsSkinned));
  SendMessageW(second, WM_NCPAINT, 1, 0);
  EXPECT_TRUE(IsWindow(second));
}

// With extended borders the dialog keeps its client area and a layered
// border window around it shows the frame cache: the skin's wide frame and
// title, and the shadow around them in its margins. The title buttons are
// hit and pressed through the border window.
TEST_F(DialogHandlerTest, ExtendedBorderShowsTheFrameAndShadowAroundTheDialog) {
  for (const std::string& skin : {std::string(kInternalSkinName), std::string("Lumivarta Dark"),
                                 std::string("Lumivarta Teal")}) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    manager_->SetExtendedBorders(true);
    ASSERT_TRUE(manager_->GetExtendedBorders());
    RecordLayeredPictures();
    frames_.clear();
    HWND dialog = Open();
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ExtBorder, nullptr);
    HWND border = handler->ExtBorder->Window();
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(IsWindowVisible(border));
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(border, GWLP_HWNDPARENT)), dialog);

    RECT window{}, client{}, around{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    GetWindowRect(border, &around);
    const PixelRect& m = manager_->ExtBorderMargins();
    const TsSkinData& data = manager_->LoadedSkin();
    const int f0 = (window.right - window.left - client.right) / 2;
    const int extra = data.ExtBorderWidth - f0;
    // The border window lies around the dialog by the margins and the
    // border's extra width, and is as large as the frame cache.
    EXPECT_EQ(window.left - around.left, extra + m.Left);
    EXPECT_EQ(around.right - window.right, extra + m.Right);
    ASSERT_TRUE(handler->SkinData->CacheBitmap);
    const Bitmap32& cache = *handler->SkinData->CacheBitmap;
    EXPECT_EQ(cache.Width(), around.right - around.left);
    EXPECT_EQ(cache.Height(), around.bottom - around.top);
    // The client area sits in the cache below the skin's title.
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(handler->ClientOffsetX(), origin.x - around.left);
    EXPECT_EQ(handler->ClientOffsetY(), origin.y - around.top);
    EXPECT_EQ(handler->ClientOffsetY(), m.Top + data.ExtTitleHeight);
    // The dialog itself shows only its client area.
    RECT box{};
    ASSERT_EQ(GetWindowRgnBox(dialog, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, origin.x - window.left);
    EXPECT_EQ(box.top, origin.y - window.top);
    EXPECT_EQ(box.right - box.left, client.right);
    EXPECT_EQ(box.bottom - box.top, client.bottom);

    // The picture handed to the border window: the cache, the shadow in the
    // margins (see-through in part, as the skin's shadow image), the frame
    // opaque.
    const engine_test::TLayeredFrame* picture = LastFrameOf(frames_, border);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Size.cx, cache.Width());
    ASSERT_EQ(picture->Size.cy, cache.Height());
    const Bitmap32* shadow = manager_->ExtBorderShadow(true);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(picture->Pixel(0, 0) >> 24, PixelA(shadow->Pixel(0, 0)));
    const auto alphaOf = [&](int x, int y) { return int(picture->Pixel(x, y) >> 24); };
    const int w = cache.Width(), h = cache.Height();
    const std::vector<std::pair<POINT, POINT>> bands = {
        {{0, h / 2}, {m.Left, h / 2}},                  // left margin
        {{w - m.Right, h / 2}, {w, h / 2}},             // right margin
        {{w / 2, 0}, {w / 2, std::max(1, m.Top)}},      // top margin
        {{w / 2, h - m.Bottom}, {w / 2, h}},            // bottom margin
    };
    for (const auto& [from, to] : bands) {
      // Across the band from the outer edge towards the frame.
      const bool across = to.x > from.x;
      const int length = across ? to.x - from.x : to.y - from.y;
      int shaded = 0;
      for (int i = 0; i < length; ++i) {
        const int a = across ? alphaOf(from.x + i, from.y) : alphaOf(from.x, from.y + i);
        shaded += a > 0 && a < 255 ? 1 : 0;
      }
      EXPECT_GT(shaded, 0) << "band from " << from.x << "," << from.y;
      const int outer = across ? alphaOf(from.x == 0 ? 0 : w - 1, from.y) : alphaOf(from.x, from.y == 0 ? 0 : h - 1);
      EXPECT_LT(outer, 255) << "band from " << from.x << "," << from.y;
    }
    for (const POINT p : {POINT{w / 2, m.Top + 2}, POINT{m.Left + 1, h / 2}, POINT{w - m.Right - 2, h / 2}})
      EXPECT_EQ(alphaOf(p.x, p.y), 255) << p.x << "," << p.y;
    int keyPixels = 0;
    for (DWORD p : picture->Pixels) keyPixels += (p & 0xFFFFFF) == 0xFF00FF && (p >> 24) == 255 ? 1 : 0;
    EXPECT_EQ(keyPixels, 0);

    // The close button, pressed and released through the border window.
    const POINT close = ButtonCentre(*handler, dbClose);
    EXPECT_EQ(SendMessageW(border, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTOBJECT);
    EXPECT_EQ(handler->BorderClientHitTest(close), HTCLOSE);
    EXPECT_EQ(handler->BorderClientHitTest(POINT{(window.left + window.right) / 2, around.top + m.Top + 3}),
              HTCAPTION);
    SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, MAKELPARAM(close.x, close.y));
    EXPECT_EQ(handler->Buttons[dbClose].State, 2);
    SendMessageW(border, WM_NCLBUTTONUP, HTOBJECT, MAKELPARAM(close.x, close.y));
    DispatchRounds(8);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(border));
    manager_->SetExtendedBorders(false);
  }
}

// Turning the extended borders off frees the border window and gives the
// dialog its own skinned frame again; on again, the border comes back.
TEST_F(DialogHandlerTest, ExtendedBorderFollowsTheManager) {
  RecordLayeredPictures();
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ExtBorder, nullptr);
  RECT window{};
  GetWindowRect(dialog, &window);
  ASSERT_TRUE(handler->SkinData->CacheBitmap);
  EXPECT_EQ(handler->SkinData->CacheBitmap->Width(), window.right - window.left);

  manager_->SetExtendedBorders(true);
  DispatchRounds(8);
  ASSERT_NE(handler->ExtBorder, nullptr);
  HWND border = handler->ExtBorder->Window();
  EXPECT_TRUE(IsWindowVisible(border));
  EXPECT_GT(handler->SkinData->CacheBitmap->Width(), window.right - window.left);

  manager_->SetExtendedBorders(false);
  DispatchRounds(8);
  EXPECT_EQ(handler->ExtBorder, nullptr);
  EXPECT_FALSE(IsWindow(border));
  EXPECT_EQ(handler->SkinData->CacheBitmap->Width(), window.right - window.left);
  RECT box{};
  GetWindowRgnBox(dialog, &box);
  EXPECT_EQ(box.top, 0);  // the title is the dialog's own again
}

// A dialog without a caption has its client area one frame width below its
// top, as on its sides: the client offsets are where the system puts it.
TEST_F(DialogHandlerTest, ACaptionlessDialogsClientOffsetsAreWhereItsClientIs) {
  for (DWORD style : {DWORD(WS_POPUP | WS_BORDER), DWORD(WS_POPUP | WS_BORDER | DS_MODALFRAME),
                      DWORD(WS_POPUP | WS_BORDER | WS_THICKFRAME)}) {
    SCOPED_TRACE(style);
    engine_test::TestDialogOptions captionless;
    captionless.Style = style;
    HWND dialog = Open(captionless);
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    RECT window{};
    GetWindowRect(dialog, &window);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(handler->ClientOffsetX(), origin.x - window.left);
    EXPECT_EQ(handler->ClientOffsetY(), origin.y - window.top);
  }
}

// While the border follows a size change of the dialog, it keeps the frame
// over the smaller of the dialog's last and current client area, or over
// what the pending size leaves of it.
TEST_F(DialogHandlerTest, TheBorderFollowingASizeChangeCoversWhatTheDialogLoses) {
  HWND dialog = OpenSizableInBorder();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->ExtBorder, nullptr);
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const int x = handler->ClientOffsetX(), y = handler->ClientOffsetY();
  const int midY = y + client.bottom / 2;
  struct Case {
    const char* name;
    RECT last;
    int pendingWidth;
    int right;  // of the content, from its left
  };
  const Case cases[] = {
      {"a smaller last client area", RECT{0, 0, client.right - 20, client.bottom}, 0, client.right - 20},
      {"a pending size", client, int(window.right - window.left) - 30, client.right - 30},
  };
  handler->MovingFlags |= TacDialogWnd::kSizingBorder;
  for (const Case& c : cases) {
    handler->LastClientRect = c.last;
    HRGN region = handler->ExtBorder->CreateBorderRegion(c.pendingWidth, 0);
    ASSERT_NE(region, nullptr) << c.name;
    EXPECT_TRUE(PtInRegion(region, x + c.right + 4, midY)) << c.name;
    EXPECT_FALSE(PtInRegion(region, x + c.right - 4, midY)) << c.name;
    DeleteObject(region);
  }
  handler->MovingFlags &= ~TacDialogWnd::kSizingBorder;
  handler->LastClientRect = client;
  manager_->SetExtendedBorders(false);
}

// Maximised, the dialog's border shows neither the shadow nor its outer
// border; the picture of a closing dialog keeps that region whole.
TEST_F(DialogHandlerTest, AMaximisedDialogsBorderLeavesTheShadowOut) {
  manager_->SetExtendedBorders(true);
  engine_test::TestDialogOptions sizable;
  sizable.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
  HWND dialog = Open(sizable);
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->ExtBorder, nullptr);
  SendMessageW(dialog, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  DispatchRounds(8);
  ASSERT_TRUE(IsZoomed(dialog));
  ASSERT_NE(handler->ExtBorder, nullptr);
  TacBorderForm& border = *handler->ExtBorder;
  RECT r{};
  GetWindowRect(border.Window(), &r);
  const PixelRect& m = manager_->ExtBorderMargins();
  const int h = r.bottom - r.top;
  const POINT shadow{m.Left / 2, h / 2}, title{(r.right - r.left) / 2, m.Top + 6};
  const POINT content{handler->ClientOffsetX() + 10, handler->ClientOffsetY() + 10};
  for (const bool closing : {false, true}) {
    handler->BorderShowing = closing;
    HRGN region = border.CreateBorderRegion(0, 0);
    ASSERT_NE(region, nullptr) << closing;
    EXPECT_FALSE(PtInRegion(region, shadow.x, shadow.y)) << closing;
    EXPECT_TRUE(PtInRegion(region, title.x, title.y)) << closing;
    EXPECT_EQ(PtInRegion(region, content.x, content.y) != FALSE, closing) << closing;
    DeleteObject(region);
  }
  handler->BorderShowing = false;
  SendMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
  manager_->SetExtendedBorders(false);
}

// A skin that draws the extended border itself (border mode 1) places the
// title lower by its centre offset: the title buttons move down by it. The
// caption is written there also when the skin's border picture is missing,
// or named in its master image, which gives no shadow picture.
TEST_F(DialogHandlerTest, ExtendedDrawModeMovesTheTitleButtonsByTheCentreOffset) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-dialog-exdraw";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::pair<const char*, const char*> kSkins[] = {
      {"Mode0", "BORDERMODE=0\r\n"},
      {"Mode1", "BORDERMODE=1\r\n"},
      {"Mode1InMaster", "BORDERMODE=1\r\nEXBORDER=@0000@0000@0010@0010@1@0\r\n"}};
  for (const auto& [name, lines] : kSkins)
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, name, {{"[GLOBALINFO]", std::string(lines) + "CENTEROFFSET=6\r\n"}}));
  manager_->SetSkinDirectory(dir.string());
  manager_->SetExtendedBorders(true);
  std::vector<int> tops;
  for (const auto& [name, lines] : kSkins) {
    SCOPED_TRACE(name);
    manager_->SetSkinName(name);
    ASSERT_EQ(manager_->SkinName(), name);
    HWND dialog = Open();
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ExtBorder, nullptr);
    tops.push_back(handler->Buttons[dbClose].Rect.top);
    // The caption is written in the title (after the border's picture).
    const Bitmap32& cache = *handler->SkinData->CacheBitmap;
    const int y = (handler->Buttons[dbClose].Rect.top + handler->Buttons[dbClose].Rect.bottom) / 2;
    const std::uint32_t ground = CacheRgb(cache, handler->Buttons[dbClose].Rect.left - 4, y);
    int ink = 0;
    for (int x = handler->ClientOffsetX() + 24; x < handler->Buttons[dbClose].Rect.left - 8; ++x)
      ink += CacheRgb(cache, x, y) != ground ? 1 : 0;
    EXPECT_GT(ink, 10);
    DestroyWindow(dialog);
    DispatchRounds(8);
  }
  EXPECT_EQ(tops[1] - tops[0], 6);
  manager_->SetExtendedBorders(false);
}

// The title's own section fills the title band of a dialog in its extended
// border, unless the skin draws the border itself (border mode 1): its
// border's picture holds the title then.
TEST_F(DialogHandlerTest, ASkinDrawingTheBorderItselfLeavesOutTheTitleSection) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-dialog-exdraw-title";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::pair<const char*, bool> kSkins[] = {{"Mode0", true}, {"Mode1", false}};
  for (const auto& [name, titled] : kSkins) {
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, name, {{"[GLOBALINFO]", std::string("BORDERMODE=") +
                                                                            (titled ? "0" : "1") + "\r\n"}}));
    // A red title section.
    const std::string options = (dir / name / "Options.dat").string();
    const auto text = ReadWholeFile(options);
    ASSERT_TRUE(text);
    std::string data(text->begin(), text->end());
    const auto title = data.find("[FORMTITLE]");
    ASSERT_NE(title, std::string::npos);
    for (const char* key : {"\nCOLOR=$202020", "\nHOTCOLOR=$202020"}) {
      const auto at = data.find(key, title);
      ASSERT_NE(at, std::string::npos) << key;
      data.replace(data.find('$', at), 7, "$0000FF");
    }
    ASSERT_TRUE(WriteWholeFile(options, {data.begin(), data.end()}));
  }
  manager_->SetSkinDirectory(dir.string());
  manager_->SetExtendedBorders(true);
  for (const auto& [name, titled] : kSkins) {
    SCOPED_TRACE(name);
    manager_->SetSkinName(name);
    ASSERT_EQ(manager_->SkinName(), name);
    HWND dialog = Open();
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ExtBorder, nullptr);
    const Bitmap32& cache = *handler->SkinData->CacheBitmap;
    int red = 0;
    for (int y = 0; y < handler->ClientOffsetY(); ++y)
      for (int x = handler->ClientOffsetX(); x < handler->Buttons[dbClose].Rect.left; ++x) {
        const std::uint32_t p = cache.Pixel(x, y);
        red += int(PixelR(p)) > int(PixelG(p)) + 80 && int(PixelR(p)) > int(PixelB(p)) + 80 ? 1 : 0;
      }
    if (titled)
      EXPECT_GT(red, 100);
    else
      EXPECT_EQ(red, 0);
    DestroyWindow(dialog);
    DispatchRounds(8);
  }
  manager_->SetExtendedBorders(false);
}

// A caption whose section has a text glow for its state glows under its text.
TEST_F(DialogHandlerTest, ACaptionGlowsWithItsSectionsGlow) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-dialog-glowtext";
  fs::remove_all(dir);
  const fs::path skin = dir / "Glow";
  fs::create_directories(dir);
  fs::copy(fs::path(lv::test::SkinsFolder()) / "Shipped" / "Lumivarta Dark", skin, fs::copy_options::recursive);
  const auto text = ReadWholeFile((skin / "Options.dat").string());
  ASSERT_TRUE(text);
  std::string options(text->begin(), text->end());
  // The caption's own section (the skin has one): two states, the active one glowing red.
  const auto caption = options.find("[CAPTION]");
  ASSERT_NE(caption, std::string::npos);
  const auto states = options.find("STATES=1", caption);
  ASSERT_NE(states, std::string::npos);
  options.replace(states, 8,
                  "STATES=2\r\nHOTCOLOR=$202020\r\nHOTFONTCOLOR=$F2F2F2\r\nHOTTRANSPARENCY=100\r\n"
                  "HGSIZE=4\r\nHGCOL=$0000FF");
  ASSERT_TRUE(WriteWholeFile((skin / "Options.dat").string(), {options.begin(), options.end()}));
  manager_->SetSkinDirectory(dir.string());
  manager_->SetSkinName("Glow");
  ASSERT_EQ(manager_->SkinName(), "Glow");
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_TRUE(handler->Active);
  const Bitmap32& cache = *handler->SkinData->CacheBitmap;
  int red = 0;
  for (int y = 0; y < handler->ClientOffsetY(); ++y)
    for (int x = 0; x < handler->Buttons[dbClose].Rect.left; ++x) {
      const std::uint32_t p = cache.Pixel(x, y);
      red += int(PixelR(p)) > int(PixelG(p)) + 40 && int(PixelR(p)) > int(PixelB(p)) + 40 ? 1 : 0;
    }
  EXPECT_GT(red, 20);
}

// The skin commands to refresh the background that a child was sent.
int gBackgroundRefreshes = 0;
LRESULT CALLBACK NoteBackgroundRefresh(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (msg == SkinMessage() && HIWORD(wParam) == SkinCmdRefreshBackground) ++gBackgroundRefreshes;
  return DefSubclassProc(window, msg, wParam, lParam);
}

// A dialog in its extended border whose background is a gradient down its
// height tells its children to take their backgrounds again when its height
// changes, and not when only its width does.
TEST_F(DialogHandlerTest, AGradientDialogResizedInItsBorderRefreshesItsChildrensBackgrounds) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-dialog-gradient";
  fs::remove_all(dir);
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Gradient", {{"[DIALOG]", "GRADIENTDATA=2105376;4210752;100;0;0\r\nGRADIENTPERCENT=100\r\n"}}));
  manager_->SetSkinDirectory(dir.string());
  manager_->SetSkinName("Gradient");
  ASSERT_EQ(manager_->SkinName(), "Gradient");
  HWND dialog = OpenSizableInBorder();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->ExtBorder, nullptr);
  ASSERT_NE(handler->SkinData->BackgroundKind & 2, 0) << "a gradient down the height";
  HWND group = GetDlgItem(dialog, engine_test::tdGroup);
  ASSERT_TRUE(SetWindowSubclass(group, NoteBackgroundRefresh, 1, 0));
  RECT r{};
  GetWindowRect(dialog, &r);
  gBackgroundRefreshes = 0;
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + 40,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DispatchRounds(8);
  EXPECT_GT(gBackgroundRefreshes, 0) << "taller";
  gBackgroundRefreshes = 0;
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 40,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DispatchRounds(8);
  EXPECT_EQ(gBackgroundRefreshes, 0) << "only wider";
  RemoveWindowSubclass(group, NoteBackgroundRefresh, 1);
  manager_->SetExtendedBorders(false);
}

int gErases = 0;
LRESULT CALLBACK NoteErase(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (msg == WM_ERASEBKGND) ++gErases;
  // A window that keeps its own region: the region's repaint erases nothing.
  if (msg == 0xBC4D && wParam == 0x41A2) return 0x41A2;
  return DefSubclassProc(window, msg, wParam, lParam);
}

// A dialog in its extended border has its client background erased when it
// grows, unless a scroll bar shows: that one is only repainted.
TEST_F(DialogHandlerTest, AResizeInTheBorderErasesOnlyWithoutAScrollBar) {
  manager_->SetExtendedBorders(true);
  for (const bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled ? "scroll bar" : "none");
    engine_test::TestDialogOptions sizable;
    sizable.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | (scrolled ? WS_VSCROLL : 0);
    HWND dialog = Open(sizable);
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ExtBorder, nullptr);
    ASSERT_EQ(handler->VBar != nullptr && handler->VBar->Shown, scrolled);
    ASSERT_TRUE(SetWindowSubclass(dialog, NoteErase, 1, 0));
    RECT r{};
    GetWindowRect(dialog, &r);
    gErases = 0;
    // The system itself asks for no repaint: what is erased is the handler's.
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 40,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    EXPECT_EQ(gErases > 0, !scrolled);
    RemoveWindowSubclass(dialog, NoteErase, 1);
    DestroyWindow(dialog);
  }
  manager_->SetExtendedBorders(false);
}

// A skin whose restore picture is the dialog's own (none in the global
// options) shows it on the maximize button of a zoomed dialog, as a skin
// with that picture among its global options does.
TEST_F(DialogHandlerTest, AZoomedDialogTakesTheRestorePictureOfItsOwnSection) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-dialog-restore";
  const std::string picture = "BICONNORM=@0139@0359@0277@0419@3@1\r\n";  // another picture of the skin
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "Global", {{"[GLOBALINFO]", picture}}));
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "Own", {{"[DIALOG]", picture}}));
  {  // The global restore picture of the copy is taken away.
    const fs::path options = dir / "Own" / "Options.dat";
    std::ostringstream read;
    read << std::ifstream(options, std::ios::binary).rdbuf();
    std::string text = read.str();
    const size_t global = text.find("\nBICONNORM=");
    ASSERT_NE(global, std::string::npos);
    ASSERT_LT(global, text.find("[DIALOG]"));
    text.replace(global + 1, 9, "XICONNORM");
    std::ofstream(options, std::ios::binary | std::ios::trunc) << text;
  }
  manager_->SetSkinDirectory(dir.string());
  std::vector<std::vector<std::uint32_t>> shown;
  for (const char* skin : {"Global", "Own"}) {
    SCOPED_TRACE(skin);
    manager_->SetSkinName(skin);
    ASSERT_EQ(manager_->SkinName(), skin);
    engine_test::TestDialogOptions sizable;
    sizable.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    HWND dialog = Open(sizable);
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    ShowWindow(dialog, SW_MAXIMIZE);
    DispatchRounds(8);
    ASSERT_TRUE(IsZoomed(dialog));
    const RECT r = handler->Buttons[dbMax].Rect;
    ASSERT_LT(r.left, r.right);
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(CacheRgb(*handler->SkinData->CacheBitmap, x, y));
    shown.push_back(pixels);
    DestroyWindow(dialog);
  }
  EXPECT_EQ(shown[0], shown[1]);
}

// A hot title button is painted over the title only where it lies right of
// the icon: a dialog too narrow for its buttons keeps its icon.
TEST_F(DialogHandlerTest, AHotTitleButtonIsNotPaintedOverTheIcon) {
  manager_->Effects().AllowGlowing = false;
  for (const int width : {300, 50}) {
    SCOPED_TRACE(width);
    HWND dialog = Open();
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    RECT w{};
    GetWindowRect(dialog, &w);
    SetWindowPos(dialog, nullptr, 0, 0, width, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    DispatchRounds(8);
    const RECT r = handler->Buttons[dbClose].Rect;
    ASSERT_LT(r.left, r.right);
    const bool overIcon = width == 50;
    ASSERT_EQ(r.left < GetSystemMetrics(SM_CXSMICON), overIcon) << r.left;
    const auto pixels = [&] {
      std::vector<std::uint32_t> all;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = std::max<int>(r.left, 0); x < r.right; ++x)
          all.push_back(CacheRgb(*handler->SkinData->CacheBitmap, x, y));
      return all;
    };
    const auto normal = pixels();
    const POINT centre = ButtonCentre(*handler, dbClose);
    SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
    ASSERT_EQ(handler->Buttons[dbClose].State, 1);
    EXPECT_EQ(pixels() != normal, !overIcon);
    DestroyWindow(dialog);
  }
}

// A hovered title button glows in through its glow window, ten steps of 25
// up to full strength, and out when the mouse leaves; hiding the dialog
// frees the fades. With and without the extended border.
TEST_F(DialogHandlerTest, HoveredTitleButtonGlowsThroughItsLayeredWindow) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended border" : "own frame");
    manager_->SetExtendedBorders(extended);
    ASSERT_TRUE(manager_->Effects().GetAllowGlowing());
    RecordLayeredPictures();
    TacSBAnimation::ManualTicks = true;
    HWND dialog = Open();
    TacDialogWnd* handler = HandlerOf(dialog);
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->ExtBorder != nullptr, extended);
    TDialogTitleButton& close = handler->Buttons[dbClose];
    const POINT centre = ButtonCentre(*handler, dbClose);
    frames_.clear();
    // The mouse over the button (the border window asks the dialog).
    if (extended)
      EXPECT_EQ(handler->BorderClientHitTest(centre), HTCLOSE);
    else
      EXPECT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCLOSE);
    EXPECT_EQ(close.State, 1);
    ASSERT_NE(close.GlowTimer, nullptr);
    HWND glow = close.GlowTimer->GlowWindow();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(ClassOf(glow), "LvGlowWindow");
    POINT parked{};
    GetCursorPos(&parked);
    SetCursorPos(centre.x, centre.y);  // stays on the button
    for (int i = 0; i < 10; ++i) close.GlowTimer->GlowTick();
    std::vector<int> alphas;
    for (const auto& frame : frames_)
      if (frame.Window == glow) alphas.push_back(frame.Alpha);
    EXPECT_EQ(alphas, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    // The glow lies over the button: its picture is the button's size (or
    // the skin's glow picture, centred on the button).
    const engine_test::TLayeredFrame* picture = LastFrameOf(frames_, glow);
    ASSERT_NE(picture, nullptr);
    RECT glowRect{};
    GetWindowRect(glow, &glowRect);
    EXPECT_NEAR((glowRect.left + glowRect.right) / 2, centre.x, 2);
    EXPECT_NEAR((glowRect.top + glowRect.bottom) / 2, centre.y, 2);
    int seen = 0;
    for (DWORD p : picture->Pixels) seen += (p >> 24) != 0 ? 1 : 0;
    EXPECT_GT(seen, 0);

    // The mouse leaves: the glow fades out and ends.
    SendMessageW(dialog, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(close.State, 0);
    ASSERT_NE(close.GlowTimer, nullptr);
    frames_.clear();
    for (int i = 0; i < 11; ++i) close.GlowTimer->GlowTick();
    ASSERT_FALSE(frames_.empty());
    EXPECT_EQ(frames_.front().Alpha, 250);
    EXPECT_EQ(close.GlowTimer->GlowWindow(), nullptr);

    // Lit again, then the dialog's visibility changes: the fades are freed.
    if (extended)
      handler->BorderClientHitTest(centre);
    else
      SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
    ASSERT_NE(close.GlowTimer, nullptr);
    glow = close.GlowTimer->GlowWindow();
    SendMessageW(dialog, CM_VISIBLECHANGED, 0, 0);
    EXPECT_EQ(close.GlowTimer, nullptr);
    EXPECT_FALSE(IsWindow(glow));
    // The mouse goes back: left over the close button it would light the
    // next dialog opened in this place.
    SetCursorPos(parked.x, parked.y);
    DestroyWindow(dialog);
    DispatchRounds(8);
    ReplaceLayeredUpdate(savedLayered_);
    recording_ = false;
  }
}

// The extended border turned on under a glowing button places the buttons
// anew: the glow is shown again, at full strength, over its button's new
// place.
TEST_F(DialogHandlerTest, ShowingGlowMovesWithItsButtonWhenTheBorderComesOn) {
  RecordLayeredPictures();
  TacSBAnimation::ManualTicks = true;
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_EQ(handler->ExtBorder, nullptr);
  TDialogTitleButton& close = handler->Buttons[dbClose];
  const POINT before = ButtonCentre(*handler, dbClose);
  ASSERT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(before.x, before.y)), HTCLOSE);
  ASSERT_NE(close.GlowTimer, nullptr);
  SetCursorPos(before.x, before.y);
  for (int i = 0; i < 10; ++i) close.GlowTimer->GlowTick();
  HWND glow = close.GlowTimer->GlowWindow();
  ASSERT_NE(glow, nullptr);

  frames_.clear();
  manager_->SetExtendedBorders(true);
  ASSERT_NE(handler->ExtBorder, nullptr);
  ASSERT_NE(close.GlowTimer, nullptr);
  EXPECT_EQ(close.GlowTimer->GlowWindow(), glow);
  const POINT after = ButtonCentre(*handler, dbClose);
  ASSERT_TRUE(after.x != before.x || after.y != before.y);
  RECT glowRect{};
  GetWindowRect(glow, &glowRect);
  EXPECT_NEAR((glowRect.left + glowRect.right) / 2, after.x, 2);
  EXPECT_NEAR((glowRect.top + glowRect.bottom) / 2, after.y, 2);
  const engine_test::TLayeredFrame* picture = LastFrameOf(frames_, glow);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Alpha, 255);
  engine_test::ParkCursor();
  manager_->SetExtendedBorders(false);
}

// The icon and the caption open the dialog's system menu as a skinned
// popup: the items that fit a modal frame (no Size, Close with Alt+F4),
// drawn by the skinned menus; Close closes the dialog.
TEST_F(DialogHandlerTest, SystemMenuIsTheSkinnedPopup) {
  RegisterSkinnedMenus();
  RegisterMenuWindowHandler();
  UseSkin(kInternalSkinName);
  ASSERT_TRUE(manager_->SkinnedPopups());
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  SetForegroundWindow(dialog);
  static HMENU seen = nullptr;
  static std::vector<std::wstring> texts;
  static std::vector<bool> ownerDrawn;
  static TMenuItem* chosen = nullptr;
  seen = nullptr;
  texts.clear();
  ownerDrawn.clear();
  chosen = handler->SystemMenu->Items[dmiClose];
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (popup == nullptr || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, id);
    seen = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(seen); ++i) {
      wchar_t buffer[128] = {};
      GetMenuStringW(seen, UINT(i), buffer, 127, MF_BYPOSITION);
      texts.emplace_back(buffer);
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE;
      GetMenuItemInfoW(seen, UINT(i), TRUE, &info);
      ownerDrawn.push_back((info.fType & MFT_OWNERDRAW) != 0);
    }
    EndMenu();
  });
  RECT window{};
  GetWindowRect(dialog, &window);
  const POINT icon{window.left + handler->ClientOffsetX() + 4, window.top + handler->ClientOffsetY() / 2};
  ASSERT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
  SendMessageW(dialog, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(icon.x, icon.y));
  KillTimer(nullptr, timer);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen, handler->SystemMenu->Menu().Handle()) << "the skinned menu, not the system's";
  // Move, a separator and Close show for a modal frame.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], L"移动(&M)");
  EXPECT_EQ(texts[2], L"关闭(&C)\tAlt+F4");
  EXPECT_EQ(ownerDrawn, (std::vector<bool>{true, true, true}));
  chosen->Click();
  DispatchRounds(8);
  EXPECT_FALSE(IsWindow(dialog));
}

// What the drag saw while the system's move loop would run.
struct TDragSeen {
  HWND Dialog = nullptr;
  bool Ran = false, DialogLayered = false, BorderWhole = false, Moving = false;
};
TDragSeen gDrag;
TacDialogWnd* gDragHandler = nullptr;

// The move loop of a drag: the border window (the dialog without one) is
// moved 30 pixels right and 20 down, as the user's drag would.
void FakeMoveLoop(HWND window) {
  gDrag.Ran = true;
  gDrag.DialogLayered = (GetWindowLongW(gDrag.Dialog, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  gDrag.Moving = (gDragHandler->MovingFlags & TacDialogWnd::kBlendMoving) != 0;
  RECT whole{};
  GetWindowRect(window, &whole);
  RECT box{};
  gDrag.BorderWhole = GetWindowRgnBox(window, &box) == SIMPLEREGION && box.right - box.left == whole.right - whole.left &&
                      box.bottom - box.top == whole.bottom - whole.top;
  SetWindowPos(window, nullptr, whole.left + 30, whole.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A caption drag with blend on moving: the border window is dragged showing
// the whole picture while the dialog is see-through, and at the end the
// dialog stands opaque where the border window was let go.
TEST_F(DialogHandlerTest, CaptionDragBlendsTheBorderAndMovesTheDialog) {
  manager_->SetExtendedBorders(true);
  manager_->AnimEffects().BlendOnMoving.Active = true;
  manager_->AnimEffects().BlendOnMoving.BlendValue = 150;
  RecordLayeredPictures();
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->ExtBorder, nullptr);
  HWND border = handler->ExtBorder->Window();
  gDrag = TDragSeen{};
  gDrag.Dialog = dialog;
  gDragHandler = handler;
  const BlendMoveLoop saved = ReplaceBlendMoveLoop(FakeMoveLoop);
  RECT before{};
  GetWindowRect(dialog, &before);
  frames_.clear();
  const POINT caption{(before.left + before.right) / 2 - 40, before.top + 4};
  ASSERT_EQ(handler->BorderClientHitTest(caption), HTCAPTION);
  SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, MAKELPARAM(caption.x, caption.y));
  ReplaceBlendMoveLoop(saved);

  EXPECT_TRUE(gDrag.Ran);
  EXPECT_TRUE(gDrag.Moving);
  EXPECT_TRUE(gDrag.DialogLayered);
  EXPECT_TRUE(gDrag.BorderWhole);
  // The dialog was made fully see-through for the drag.
  bool cleared = false;
  for (const auto& frame : frames_) cleared |= frame.Window == dialog && frame.Alpha == 0;
  EXPECT_TRUE(cleared);
  // Let go 30 right and 20 down of where the drag began, opaque, the drag's
  // state gone.
  const auto expectLetGo = [&] {
    RECT at{};
    GetWindowRect(dialog, &at);
    EXPECT_EQ(at.left, before.left + 30);
    EXPECT_EQ(at.top, before.top + 20);
    EXPECT_EQ(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(handler->MovingFlags, 0u);
    EXPECT_EQ(handler->MoveTimer, nullptr);
    return at;
  };
  const RECT after = expectLetGo();
  // The border window is behind the dialog again, around it.
  RECT around{};
  GetWindowRect(border, &around);
  EXPECT_EQ(after.left - around.left, handler->BorderClientOffset().x);
  RECT box{};
  ASSERT_EQ(GetWindowRgnBox(border, &box), COMPLEXREGION);

  // Without the border the dialog itself is made layered and dragged, and
  // stands opaque where it was let go.
  manager_->SetExtendedBorders(false);
  DispatchRounds(8);
  ASSERT_EQ(handler->ExtBorder, nullptr);
  gDrag = TDragSeen{};
  gDrag.Dialog = dialog;
  GetWindowRect(dialog, &before);
  // Level with the close button, left of it: the dialog's own title.
  const POINT title{caption.x, ButtonCentre(*handler, dbClose).y};
  ASSERT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)), HTCAPTION);
  ReplaceBlendMoveLoop(FakeMoveLoop);
  SendMessageW(dialog, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(title.x, title.y));
  ReplaceBlendMoveLoop(saved);
  EXPECT_TRUE(gDrag.Ran);
  EXPECT_TRUE(gDrag.Moving);
  EXPECT_TRUE(gDrag.DialogLayered);
  expectLetGo();
}

// Shown under desktop composition, the dialog is layered (unseen) while the
// system shows it, so that the system's first paint of it never shows, and
// the system's own open and close transitions are off for it from the start.
TEST_F(DialogHandlerTest, ShownUnderCompositionTheDialogHidesTheSystemsPaintAndTransitions) {
  static std::vector<HWND> transitionsOff;
  static std::vector<bool> layeredWhileShown;
  transitionsOff.clear();
  layeredWhileShown.clear();
  TDwmFunctions dwm;
  dwm.IsCompositionEnabled = [](BOOL* on) -> HRESULT {
    *on = TRUE;
    return S_OK;
  };
  dwm.SetWindowAttribute = [](HWND window, DWORD attribute, LPCVOID value, DWORD) -> HRESULT {
    if (attribute == kDwmTransitionsForceDisabled && *static_cast<const BOOL*>(value) != FALSE)
      transitionsOff.push_back(window);
    return S_OK;
  };
  ReplaceDwmFunctions(&dwm);
  engine_test::TestDialogObserver() = [](HWND dialog, UINT msg, WPARAM wParam) {
    if (msg == WM_SHOWWINDOW && wParam != 0)
      layeredWhileShown.push_back((GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYERED) != 0);
  };
  engine_test::TestDialogOptions hidden;
  hidden.Show = false;
  HWND dialog = Open(hidden);
  ASSERT_NE(HandlerOf(dialog), nullptr);
  const auto timesOff = [&] { return std::count(transitionsOff.begin(), transitionsOff.end(), dialog); };
  EXPECT_GE(timesOff(), 1) << "made";
  transitionsOff.clear();
  ShowWindow(dialog, SW_SHOW);
  DispatchRounds(8);
  EXPECT_EQ(layeredWhileShown, std::vector<bool>{true});
  EXPECT_EQ(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_GE(timesOff(), 1) << "shown";
}

// The dialog as the screen shows it after a whole repaint of it and its
// children.
RgbaImage RepaintedWhole(HWND dialog) {
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  DispatchRounds(8);
  return CaptureScreenOver(dialog);
}

// The pixels of the child's place (the pictures are of the dialog's window)
// in which two pictures of the dialog differ.
int PixelsDifferingOver(HWND dialog, HWND child, const RgbaImage& a, const RgbaImage& b) {
  RECT window{}, box{};
  GetWindowRect(dialog, &window);
  GetWindowRect(child, &box);
  OffsetRect(&box, -window.left, -window.top);
  int differing = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) differing += RgbAt(a, x, y) != RgbAt(b, x, y) ? 1 : 0;
  return differing;
}

// Under composition the dialog's first frame paint, its border window not
// yet shown, shows the border and gives the dialog the focus. The group box,
// which lies over the dialog's background, is on the screen after it just as
// after a whole repaint.
TEST_F(DialogHandlerTest, GroupBoxStaysAfterTheFocusStepOfTheFramePaint) {
  TDwmFunctions dwm;
  dwm.IsCompositionEnabled = [](BOOL* on) -> HRESULT {
    *on = TRUE;
    return S_OK;
  };
  ReplaceDwmFunctions(&dwm);
  manager_->SetExtendedBorders(true);
  RecordLayeredPictures();
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->ExtBorder, nullptr);
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == dialog || IsChild(dialog, focus));

  RECT window{}, box{};
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDlgItem(dialog, engine_test::tdGroup), &box);
  OffsetRect(&box, -window.left, -window.top);
  const RgbaImage shown = CaptureScreenOver(dialog);
  const RgbaImage repainted = RepaintedWhole(dialog);
  ASSERT_GT(shown.width, 0);
  ASSERT_EQ(shown.width, repainted.width);
  // The box's left side, beside its check box, differs from the background
  // left of the box.
  const int middle = (box.top + box.bottom) / 2;
  const std::uint32_t ground = RgbAt(repainted, box.left - 3, middle);
  const PixelRect side{box.left, middle - 4, box.left + 4, middle + 4};
  EXPECT_FALSE(InkBounds(repainted, side, ground).IsEmpty()) << "the repainted box";
  EXPECT_FALSE(InkBounds(shown, side, ground).IsEmpty()) << "the box after the frame paint";
  EXPECT_EQ(PixelsDifferingOver(dialog, GetDlgItem(dialog, engine_test::tdGroup), shown, repainted), 0);
  manager_->SetExtendedBorders(false);
}

// The dialog repainted on its own (not its children), as it is when it is
// activated or deactivated and when it is sized: the group box, which lies
// over the dialog's background, is on the screen again before the queued
// paints are handled.
TEST_F(DialogHandlerTest, GroupBoxIsThereAtOnceWhenTheDialogIsRepaintedAlone) {
  HWND dialog = Open();
  ASSERT_NE(HandlerOf(dialog), nullptr);
  HWND group = GetDlgItem(dialog, engine_test::tdGroup);
  const std::vector<std::pair<const char*, std::function<void()>>> repaints = {
      {"deactivated", [&] { SendMessageW(dialog, WM_NCACTIVATE, FALSE, 0); }},
      {"activated", [&] { SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0); }},
      {"sized", [&] {
         RECT r{};
         GetWindowRect(dialog, &r);
         SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + 24, r.bottom - r.top + 16,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
       }},
  };
  for (const auto& [name, repaint] : repaints) {
    SCOPED_TRACE(name);
    RepaintedWhole(dialog);
    repaint();
    // The screen as it is now: no queued message handled.
    const RgbaImage shown = CaptureScreenOver(dialog);
    const RgbaImage repainted = RepaintedWhole(dialog);
    ASSERT_GT(shown.width, 0);
    ASSERT_EQ(shown.width, repainted.width);
    EXPECT_EQ(PixelsDifferingOver(dialog, group, shown, repainted), 0);
  }
}

// What follows the system's commands and the sizing notice. A maximize or
// restore, from the menu or the keyboard too, leaves the maximize button
// drawn normal (not lit under a mouse long gone); after a drag and while
// the dialog is sized its border window is put back around it.
TEST_F(DialogHandlerTest, SystemCommandsAndSizingAreFollowedUp) {
  manager_->Effects().AllowGlowing = false;
  engine_test::TestDialogOptions sizable;
  sizable.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
  HWND dialog = Open(sizable);
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  const TDialogTitleButton& max = handler->Buttons[dbMax];
  for (const UINT command : {UINT(SC_MAXIMIZE), UINT(SC_RESTORE)}) {
    SCOPED_TRACE(command == SC_MAXIMIZE ? "maximize" : "restore");
    const POINT centre = ButtonCentre(*handler, dbMax);
    ASSERT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTMAXBUTTON);
    EXPECT_EQ(max.State, 1);
    SendMessageW(dialog, WM_SYSCOMMAND, command, 0);
    DispatchRounds(8);
    EXPECT_EQ(IsZoomed(dialog) != FALSE, command == SC_MAXIMIZE);
    EXPECT_EQ(max.State, 0);
    EXPECT_EQ(handler->HotItem, 0);
  }

  manager_->SetExtendedBorders(true);
  DispatchRounds(8);
  ASSERT_NE(handler->ExtBorder, nullptr);
  HWND border = handler->ExtBorder->Window();
  ASSERT_NE(border, nullptr);
  const auto offset = [&] {
    RECT w{}, b{};
    GetWindowRect(dialog, &w);
    GetWindowRect(border, &b);
    return std::make_pair(int(w.left - b.left), int(w.top - b.top));
  };
  const std::pair<int, int> placed{handler->BorderClientOffset().x, handler->BorderClientOffset().y};
  EXPECT_EQ(offset(), placed);
  const auto displace = [&] {
    RECT b{};
    GetWindowRect(border, &b);
    SetWindowPos(border, nullptr, b.left + 50, b.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(offset(), placed);
  };
  displace();
  RECT sizing{};
  GetWindowRect(dialog, &sizing);
  SendMessageW(dialog, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&sizing));
  EXPECT_EQ(offset(), placed) << "sizing";
  displace();
  // The system's move loop of the drag ends at the first button release.
  PostMessageW(dialog, WM_LBUTTONUP, 0, 0);
  const UINT_PTR escape = SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR, DWORD) {
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  });
  SendMessageW(dialog, WM_SYSCOMMAND, 0xF012, 0);  // SC_DRAGMOVE
  KillTimer(nullptr, escape);
  DispatchRounds(8);
  EXPECT_EQ(offset(), placed) << "drag";
}

// The dialog's edit, list box, tree and list view, disabled, show their
// skinned border faded toward the dialog behind them, and enabled again look
// as before.
TEST_F(DialogHandlerTest, DisabledControlsShowTheDisabledLook) {
  HWND dialog = Open();
  ASSERT_NE(HandlerOf(dialog), nullptr);
  auto shoot = [&](HWND control) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DispatchRounds(8);
    return CaptureWindow(control);
  };
  // The pixels of the outer ring (the border) that differ between two shots.
  auto borderDiffers = [](const RgbaImage& a, const RgbaImage& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if ((x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1) && RgbAt(a, x, y) != RgbAt(b, x, y)) ++n;
    return n;
  };
  struct Case {
    const char* name;
    int id;
  };
  const Case cases[] = {{"edit", engine_test::tdEdit},
                        {"list", engine_test::tdList},
                        {"tree", engine_test::tdTree},
                        {"list-view", engine_test::tdListView}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND control = GetDlgItem(dialog, c.id);
    ASSERT_TRUE(QueryWndSkinCommand(control, SkinCmdIsSkinned));
    const RgbaImage enabled = shoot(control);
    ASSERT_GT(enabled.width, 0);
    EnableWindow(control, FALSE);
    const RgbaImage disabled = shoot(control);
    EnableWindow(control, TRUE);
    const RgbaImage again = shoot(control);
    WritePng(disabled, std::string("DialogHandler-disabled-") + c.name + ".png");
    ASSERT_EQ(disabled.width, enabled.width);
    ASSERT_EQ(again.width, enabled.width);
    const int border = 2 * (enabled.width + enabled.height) - 4;
    EXPECT_GT(borderDiffers(disabled, enabled), border / 2) << "the border keeps its enabled look";
    EXPECT_EQ(borderDiffers(again, enabled), 0) << "enabled again, the border stays faded";
  }
}

// A framework panel in a skinned dialog takes the skin's colour, and a label
// on it is see-through and writes in the skin's font colour: light text on
// the dark skin, not the label's own dark text.
TEST_F(DialogHandlerTest, ALabelOnAFrameworkPanelWritesInTheSkinsFontColour) {
  UseSkin("Lumivarta Dark");
  HWND dialog = Open();
  ASSERT_NE(HandlerOf(dialog), nullptr);
  auto panel = std::make_unique<TPanel>(nullptr);
  panel->SetParentWindow(dialog);
  panel->SetBounds(8, 8, 200, 40);
  TLabel* label = AddLabel(panel.get(), 8, 8, "面板上的标签");
  panel->SetVisible(true);
  ASSERT_TRUE(panel->HandleAllocated() || panel->Handle() != nullptr);
  const TColor own = label->Font().Color();
  ASSERT_NE(own, manager_->GetGlobalFontColor());
  SendSkinCommand(dialog, SkinCmdAttachChildren);
  DispatchRounds(8);
  ASSERT_TRUE(QueryWndSkinCommand(panel->Handle(), SkinCmdIsSkinned));
  EXPECT_EQ(label->Font().Color(), manager_->GetGlobalFontColor());
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(panel->Color(), manager_->GetGlobalColor());
  panel.reset();
}

// The up-down control of a dialog leaves its two left columns to the border
// of the edit it sits against: its arrow buttons are drawn from the third
// column on.
TEST_F(DialogHandlerTest, AnUpDownsArrowButtonsStartTwoPixelsFromItsLeftEdge) {
  HWND dialog = Open();
  HWND spin = GetDlgItem(dialog, engine_test::tdSpin);
  ASSERT_NE(GetMessageHook(spin), nullptr);
  RECT r{};
  GetClientRect(spin, &r);
  ASSERT_GT(r.right, 4);
  // The control paints into a picture filled with a colour no skin has.
  constexpr std::uint32_t kMarker = 0x00FF00;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, picture);
  HBRUSH marker = CreateSolidBrush(RGB(0, 0xFF, 0));
  FillRect(dc, &r, marker);
  DeleteObject(marker);
  SendMessageW(spin, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  int markedLeft = 0, markedThird = 0;
  for (int y = 0; y < r.bottom; ++y) {
    const auto rgb = [&](int x) {
      const COLORREF c = GetPixel(dc, x, y);
      return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    };
    markedLeft += (rgb(0) == kMarker) + (rgb(1) == kMarker);
    markedThird += rgb(2) == kMarker;
  }
  SelectObject(dc, old);
  DeleteObject(picture);
  DeleteDC(dc);
  EXPECT_EQ(markedLeft, 2 * r.bottom) << "the buttons cover the buddy's border";
  EXPECT_EQ(markedThird, 0) << "the buttons start further right";
}

// A tab control with more tabs than fit shows scroll arrows of its own; the
// dialog skins them as it skins every up-down, and the tab control's handler
// leaves them that one handler.
TEST_F(DialogHandlerTest, ATabControlsScrollArrowsHaveOneHandler) {
  HWND dialog = Open();
  HWND tabs = GetDlgItem(dialog, engine_test::tdTabs);
  auto* tabHandler = dynamic_cast<TacTabControlWnd*>(GetMessageHook(tabs));
  ASSERT_NE(tabHandler, nullptr);
  for (int i = 0; i < 12; ++i) {
    std::wstring text = L"页面 " + std::to_wstring(i + 4);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(3 + i), reinterpret_cast<LPARAM>(&item));
  }
  HWND arrows = FindWindowExW(tabs, nullptr, L"msctls_updown32", nullptr);
  ASSERT_NE(arrows, nullptr);
  // The dialog attaches the arrows first, as it does at its next frame paint.
  SendSkinCommandToWnd(dialog, SkinCmdAttachChildren);
  RedrawWindow(tabs, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  DispatchRounds(8);
  const TacProvider* provider = FindDialogProvider(dialog);
  ASSERT_NE(provider, nullptr);
  int handlers = int(std::count_if(provider->ControlHandlers.begin(), provider->ControlHandlers.end(),
                                   [&](const TacMainWnd* h) { return h->Wnd == arrows && !h->Unhooked; }));
  if (tabHandler->UpDownHandler != nullptr && tabHandler->UpDownHandler->Wnd == arrows) ++handlers;
  EXPECT_EQ(handlers, 1);
  EXPECT_NE(GetMessageHook(arrows), nullptr);
}

// The caption is written in the system's caption font in the character set
// of the main form's font (the program's language), whatever the system's is.
TEST_F(DialogHandlerTest, TheCaptionFontTakesTheMainFormsCharacterSet) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const LOGFONTW& system = metrics.lfCaptionFont;
  const int charset = system.lfCharSet == GB2312_CHARSET ? CHINESEBIG5_CHARSET : GB2312_CHARSET;
  auto main = MakeForm<TForm>(nullptr);
  main->Font().SetCharset(charset);
  TCustomForm* const savedMain = Application->MainForm();
  Application->SetMainForm(main.get());
  HWND dialog = Open();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  LOGFONTW used{};
  ASSERT_NE(GetObjectW(handler->TitleFont(), sizeof used, &used), 0);
  EXPECT_EQ(used.lfCharSet, charset);
  EXPECT_STREQ(used.lfFaceName, system.lfFaceName);
  EXPECT_EQ(used.lfHeight, system.lfHeight);
  EXPECT_EQ(used.lfWeight, system.lfWeight);
  Application->SetMainForm(savedMain);
}

// A dialog in its extended border that shrinks has its whole client area
// painted again (without composition the system repaints nothing of a
// shrinking window); one that grows is painted at once and left valid.
TEST_F(DialogHandlerTest, AResizeInTheBorderRepaintsWhatTheSystemLeaves) {
  HWND dialog = OpenSizableInBorder();
  TacDialogWnd* handler = HandlerOf(dialog);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->ExtBorder, nullptr);
  RECT r{};
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  RECT update{}, client{};
  SetWindowPos(dialog, nullptr, 0, 0, w + 40, h + 40, flags);
  EXPECT_FALSE(GetUpdateRect(dialog, &update, FALSE)) << "grown";
  SetWindowPos(dialog, nullptr, 0, 0, w - 40, h - 40, flags);
  GetClientRect(dialog, &client);
  ASSERT_TRUE(GetUpdateRect(dialog, &update, FALSE)) << "shrunk";
  EXPECT_TRUE(EqualRect(&update, &client));
  DispatchRounds(8);
  manager_->SetExtendedBorders(false);
}

// The mouse as the user moves it: the cursor goes to the point and the move
// reaches the window under it through the message queue.
void PostMouseMoveTo(POINT at) {
  SetCursorPos(at.x, at.y);
  HWND under = WindowFromPoint(at);
  POINT client = at;
  ScreenToClient(under, &client);
  PostMessageW(under, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
  DispatchRounds(8);
}

// The screen's pixels of a child window, as the user sees them.
std::vector<std::uint32_t> ChildPixels(HWND dialog, HWND child) {
  std::vector<std::uint32_t> pixels;
  const RgbaImage shot = CaptureScreenOver(dialog);
  RECT at{}, r{};
  GetWindowRect(dialog, &at);
  GetWindowRect(child, &r);
  OffsetRect(&r, -at.left, -at.top);
  for (int y = std::max(0L, r.top); y < std::min<LONG>(r.bottom, shot.height); ++y)
    for (int x = std::max(0L, r.left); x < std::min<LONG>(r.right, shot.width); ++x) pixels.push_back(RgbAt(shot, x, y));
  return pixels;
}

// The mouse moved over each kind of control that has a hot look makes it the
// hovered one and hot; moved on to the dialog's empty background, the
// control looks as before and nothing is hovered. (The default push button
// looks hot all the time: the other one is taken.)
TEST_F(DialogHandlerTest, TheHotLookComesAndGoesAsTheMouseMovesOverTheControls) {
  HWND dialog = Open();
  ASSERT_NE(HandlerOf(dialog), nullptr);
  SetForegroundWindow(dialog);
  SetFocus(GetDlgItem(dialog, engine_test::tdList));  // no control below looks hot by its focus
  // The size grip lies over the cancel button's corner: whichever painted
  // last would show there.
  ShowWindow(GetDlgItem(dialog, engine_test::tdGrip), SW_HIDE);
  struct Case {
    const char* name;
    int id;
    POINT at;  // where the mouse goes, from the control's top-left corner
  };
  const auto pointIn = [&](int id, int dx) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return POINT{dx >= 0 ? dx : r.right - r.left + dx, (r.bottom - r.top) / 2};
  };
  const Case cases[] = {
      {"push button", engine_test::tdCancel, pointIn(engine_test::tdCancel, 20)},
      {"check box", engine_test::tdCheck, pointIn(engine_test::tdCheck, 6)},
      {"radio button", engine_test::tdRadio, pointIn(engine_test::tdRadio, 6)},
      {"drop-down list's button", engine_test::tdCombo, pointIn(engine_test::tdCombo, -6)},
  };
  // An empty place of the dialog: right of the group box, below the link.
  RECT group{};
  GetWindowRect(GetDlgItem(dialog, engine_test::tdGroup), &group);
  const POINT away{group.right + 6, group.top + 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND control = GetDlgItem(dialog, c.id);
    ASSERT_NE(GetMessageHook(control), nullptr);
    PostMouseMoveTo(away);
    const std::vector<std::uint32_t> cold = ChildPixels(dialog, control);
    ASSERT_FALSE(cold.empty());
    RECT r{};
    GetWindowRect(control, &r);
    PostMouseMoveTo(POINT{r.left + c.at.x, r.top + c.at.y});
    EXPECT_EQ(manager_->HoveredWnd(), control);
    EXPECT_NE(ChildPixels(dialog, control), cold) << "the mouse is over it and it does not look hot";
    PostMouseMoveTo(away);
    EXPECT_EQ(manager_->HoveredWnd(), nullptr);
    EXPECT_EQ(ChildPixels(dialog, control), cold) << "the mouse has left it and it still looks hot";
  }
}

}  // namespace
