#include "BorderForm.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ControlTree.h"
#include "DarkSkinCopy.h"
#include "FormTaskbar.h"
#include "FramePaint.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinProvider.h"
#include "SkinUtils.h"

namespace {

using namespace lv;

// What the border window last handed to UpdateLayeredWindow.
struct BorderLayeredCall {
  int count = 0;
  HWND window = nullptr;
  POINT place{};
  SIZE size{};
  COLORREF key = 0;
  BLENDFUNCTION blend{};
  DWORD flags = 0;
  std::vector<std::uint32_t> pixels;
};
BorderLayeredCall gCall;
UpdateLayeredWindowProc gSystemLayered = nullptr;

BOOL WINAPI RecordBorderLayered(HWND window, HDC, POINT* place, SIZE* size, HDC source, POINT*, COLORREF key,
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
  // The window is still placed as the system does it.
  return gSystemLayered != nullptr ? gSystemLayered(window, nullptr, place, size, source, nullptr, key, blend, flags)
                                   : TRUE;
}

class BorderFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::EnsureApplication();
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    manager_.SetExtendedBorders(true);
    previous_ = ReplaceLayeredUpdate(&RecordBorderLayered);
    gSystemLayered = previous_;
    gCall = BorderLayeredCall{};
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
  gCall = BorderLayeredCall{};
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
  gCall = BorderLayeredCall{};
  provider_->ExtBorder->UpdateExBorder(true, 255);
  ASSERT_EQ(gCall.count, 1);
  EXPECT_EQ(gCall.blend.SourceConstantAlpha, 128);
}

TEST_F(BorderFormTest, AHiddenFormHidesItsBorder) {
  FillCache(0xFF000000);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_TRUE(IsWindowVisible(border));
  // A form whose window went invisible behind the router's back.
  HWND window = form_->Handle();
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  SetWindowLongW(window, GWL_STYLE, style & ~WS_VISIBLE);
  provider_->FrameStateBits = 0;
  provider_->ExtBorder->UpdateExBorder(true, 255);
  EXPECT_FALSE(IsWindowVisible(border));
  EXPECT_TRUE(provider_->SkinData->BackgroundChanged);
  SetWindowLongW(window, GWL_STYLE, style);
  // A form hidden as the program hides it: its hide takes the border along.
  provider_->ExtBorder->UpdateExBorder(true, 255);
  ASSERT_TRUE(IsWindowVisible(border));
  form_->Hide();
  EXPECT_EQ(provider_->ExtBorder, nullptr);
  EXPECT_FALSE(IsWindowVisible(border));
}

// A form with an extended border prints as its whole frame cache: frame,
// title and shadow stand where the border window shows them.
TEST_F(BorderFormTest, AFormPrintedWithItsBorderIsItsWholeFrameCache) {
  provider_->SkinData->BackgroundChanged = true;
  PaintFormNonClient(*provider_);
  ASSERT_TRUE(provider_->SkinData->CacheBitmap);
  const Bitmap32 cache = *provider_->SkinData->CacheBitmap;
  Bitmap32 printed(cache.Width(), cache.Height());
  PaintControlToBitmap(printed, *form_, 0, 0, provider_);
  const PixelRect client = RectOfSize(ClientOffsetX(*provider_), ClientOffsetY(*provider_),
                                      ClientWidthOf(form_->Handle()), ClientHeightOf(form_->Handle()));
  int differing = 0;
  for (int y = 0; y < cache.Height(); ++y)
    for (int x = 0; x < cache.Width(); ++x)
      if (!client.Contains(x, y) && printed.Pixel(x, y) != cache.Pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

// The border hidden with its form stays up with the form's last look when a
// hide animation is to fade it; not when the application is being minimised,
// nothing fades, or its own hide (which goes on anyway) hides it.
TEST_F(BorderFormTest, AHiddenBorderKeepsTheFormsLastLookForTheHideFade) {
  FillCache(0xFF336699);
  HWND border = provider_->ExtBorder->Window();
  TacFormHide& hide = manager_.AnimEffects().FormHide;
  const TacFormHide savedHide = hide;
  const bool onTaskBar = Application->MainFormOnTaskBar();
  Application->SetMainFormOnTaskBar(true);
  struct Case {
    const char* name;
    unsigned time, appMinimizeState;
    bool ownHide, kept;
  } cases[] = {{"a fade follows", 120, 0, false, true},
               {"the application is being minimised", 120, 2, false, false},
               {"nothing fades", 0, 0, false, false},
               {"its own hide", 120, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hide.Active = true;
    hide.Time = static_cast<std::uint16_t>(c.time);
    manager_.SetAppMinimizeState(c.appMinimizeState);
    provider_->FrameStateBits = 0;
    provider_->ExtBorder->UpdateRunning = false;
    provider_->SkinData->BackgroundChanged = false;
    provider_->ExtBorder->UpdateExBorder(true, 255);
    ASSERT_TRUE(IsWindowVisible(border));
    gCall = BorderLayeredCall{};
    if (c.ownHide)
      ShowWindow(border, SW_HIDE);
    else
      SendMessageW(border, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    EXPECT_EQ(IsWindowVisible(border) != FALSE, c.kept);
    EXPECT_EQ((provider_->FrameStateBits & fsbHiddenByAnimation) != 0, c.kept);
    EXPECT_EQ(provider_->ExtBorder->UpdateRunning, c.kept);
    EXPECT_EQ(gCall.count != 0 && gCall.window == border, c.kept);
  }
  provider_->FrameStateBits = 0;
  provider_->ExtBorder->UpdateRunning = false;
  manager_.SetAppMinimizeState(0);
  hide = savedHide;
  Application->SetMainFormOnTaskBar(onTaskBar);
}

TEST_F(BorderFormTest, ASkinChangeShowsTheFormsOldLookInItsBorder) {
  FillCache(0xFF336699);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  ISkinnedForm& form = *provider_;
  form.MakeCoverImage();
  ASSERT_TRUE(form.HasCoverImage());
  provider_->SkinData->CacheBitmap->Fill(0xFF000000);  // the new skin's frame
  gCall = BorderLayeredCall{};
  form.ShowCoverInBorder(200);
  ASSERT_EQ(gCall.count, 1);
  EXPECT_EQ(gCall.blend.SourceConstantAlpha, 200);
  ASSERT_FALSE(gCall.pixels.empty());
  EXPECT_EQ(gCall.pixels[0], 0x11223344u);
  EXPECT_EQ(gCall.pixels.back(), 0xFF336699u);
}

// The frame painter fills the cache with the frame and the skin's shadow
// around it: the border window gets it whole, opaque along the frame and
// fading out across the shadow band.
TEST_F(BorderFormTest, TheFrameAndItsShadowReachTheLayeredWindow) {
  provider_->SkinData->BackgroundChanged = true;
  gCall = BorderLayeredCall{};
  provider_->ExtBorder->UpdateExBorder(true, 255);
  ASSERT_EQ(gCall.count, 1);
  const RECT m = Margins();
  ASSERT_GT(m.left, 2) << "the skin's shadow band";
  const int w = gCall.size.cx, h = gCall.size.cy;
  // The extended frame is wider and its title taller than the system's.
  const TacBorderForm* border = provider_->ExtBorder.get();
  EXPECT_EQ(w, 400 + m.left + m.right + 2 * ExtBorderExtra(border));
  EXPECT_EQ(h, 300 + m.top + m.bottom + ExtTitleExtra(border) + ExtBorderExtra(border));
  RECT form{};
  GetWindowRect(form_->Handle(), &form);
  EXPECT_EQ(gCall.place.y, form.top - m.top - ExtTitleExtra(border));
  const auto alpha = [&](int x, int y) { return gCall.pixels[static_cast<size_t>(y) * w + x] >> 24; };
  EXPECT_EQ(alpha(m.left + 1, h / 2), 255u) << "the frame is opaque";
  EXPECT_EQ(alpha(w - m.right - 2, h / 2), 255u);
  EXPECT_LT(alpha(0, h / 2), alpha(m.left - 1, h / 2)) << "the shadow fades outwards";
  EXPECT_LT(alpha(w - 1, h / 2), alpha(w - m.right, h / 2));
  EXPECT_LT(alpha(0, 0), 255u);
  EXPECT_GT(alpha(m.left - 1, h / 2), 0u) << "there is a shadow next to the frame";
}

// A skin that draws the extended border from a picture of its own (border
// mode 1) but has none, or names one in its master image, which gives no
// shadow picture: the border is left out, the title and the caption are not.
TEST_F(BorderFormTest, ASkinWithoutItsBorderPictureStillShowsTheCaption) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-border-mode1";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char* Name;
    const char* Lines;
  } kSkins[] = {{"NoPicture", "BORDERMODE=1\r\n"},
                {"InMaster", "BORDERMODE=1\r\nEXBORDER=@0000@0000@0010@0010@1@0\r\n"}};
  for (const auto& skin : kSkins) {
    SCOPED_TRACE(skin.Name);
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, skin.Name, {{"[GLOBALINFO]", skin.Lines}}));
    const auto text = ReadWholeFile((dir / skin.Name / "Options.dat").string());
    ASSERT_TRUE(text);
    const auto borderPictures = [](const std::string& lines) {
      int count = 0;
      for (size_t at = lines.find("EXBORDER"); at != std::string::npos; at = lines.find("EXBORDER", at + 1)) ++count;
      return count;
    };
    // The shipped skin names no border picture: only the added lines may.
    ASSERT_EQ(borderPictures({text->begin(), text->end()}), borderPictures(skin.Lines));
    manager_.SetSkinDirectory(dir.string());
    manager_.SetSkinName(skin.Name);
    ASSERT_EQ(manager_.SkinName(), skin.Name);
    ASSERT_EQ(manager_.LoadedSkin().ExtBorderMode, 1);

    const auto picture = [&](const char* caption) {
      form_->SetCaption(caption);
      provider_->SkinData->BackgroundChanged = true;
      gCall = BorderLayeredCall{};
      provider_->ExtBorder->UpdateExBorder(true, 255);
      return gCall.pixels;
    };
    const std::vector<std::uint32_t> bare = picture("");
    const std::vector<std::uint32_t> titled = picture("转换设置 WWWW");
    ASSERT_FALSE(bare.empty());
    ASSERT_EQ(bare.size(), titled.size());
    int changed = 0;
    for (size_t i = 0; i < bare.size(); ++i) changed += bare[i] != titled[i] ? 1 : 0;
    EXPECT_GT(changed, 40) << "the caption is written in the title";
  }
}

// Where the border window is put in the z-order, as it hears it.
class ZOrderSpy : public TWindowHook {
public:
  std::vector<HWND> after;

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      if ((pos->flags & SWP_NOZORDER) == 0) after.push_back(pos->hwndInsertAfter);
    }
    CallPrevious(message);
  }
};

// The border of a stay-on-top form puts itself back below the form when it
// has been moved in the z-order, once: that move does not start it again.
TEST_F(BorderFormTest, TheBorderOfAStayOnTopFormRestacksItselfOnce) {
  form_->SetFormStyle(TFormStyle::fsStayOnTop);
  FillCache(0xFF000000);
  ZOrderSpy spy;
  spy.Attach(provider_->ExtBorder->BorderWindow);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  spy.Detach();
  // The form's lift and the update's move, each followed by the border's own.
  EXPECT_LE(spy.after.size(), 4u);
}

// With border mode 1 the skin's own border picture is the title: the title
// section does not show in it. Without that mode it does.
TEST_F(BorderFormTest, InBorderModeOneTheTitleSectionStaysOutOfTheTitle) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-border-title";
  fs::remove_all(dir);
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "ModeOne", {{"[GLOBALINFO]", "BORDERMODE=1\r\n"}}));
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "ModeZero", {}));
  form_->SetCaption("");
  provider_->SetTitleSkin("SELECTION");  // light blue: plain to see where it shows
  for (const auto& [name, shown] : {std::pair{"ModeZero", true}, std::pair{"ModeOne", false}}) {
    SCOPED_TRACE(name);
    manager_.SetSkinDirectory(dir.string());
    manager_.SetSkinName(name);
    ASSERT_EQ(manager_.SkinName(), name);
    provider_->TitleSectionIndex = -1;
    provider_->SkinData->BackgroundChanged = true;
    gCall = BorderLayeredCall{};
    provider_->ExtBorder->UpdateExBorder(true, 255);
    ASSERT_EQ(gCall.count, 1);
    const RECT m = Margins();
    const int row = m.top + provider_->CaptionHeight(true) / 2;
    int blue = 0;
    for (int x = m.left; x < gCall.size.cx / 2; ++x)
      blue += (gCall.pixels[static_cast<size_t>(row) * gCall.size.cx + x] & 0xFFFFFFu) == 0x4CC2FFu ? 1 : 0;
    if (shown)
      EXPECT_GT(blue, 100);
    else
      EXPECT_EQ(blue, 0);
  }
}

TEST_F(BorderFormTest, HitTestsOfTheBorderWindow) {
  FillCache(0xFF000000);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  TacBorderForm& border = *provider_->ExtBorder;
  RECT r{};
  GetWindowRect(border.Window(), &r);
  const RECT m = Margins();
  ASSERT_EQ(r.right - r.left, 400 + m.left + m.right) << "the border window is placed around the form";
  // The close button at a known place of the frame.
  provider_->CloseButton.Rect = RECT{r.right - r.left - m.right - 40, m.top + 6, r.right - r.left - m.right - 10,
                                     m.top + 26};
  const auto hit = [&](int x, int y) {
    TMessage message{WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y), 0};
    border.HitTest(message);
    return message.Result;
  };
  const int w = r.right - r.left, h = r.bottom - r.top;
  struct {
    const char* what;
    int x, y;
    LRESULT code;
  } cases[] = {
      {"top band", w / 2, m.top + 1, HTTOP},
      {"left band", m.left + 1, h / 2, HTLEFT},
      {"right band", w - m.right - 1, h / 2, HTRIGHT},
      {"bottom band", w / 2, h - m.bottom - 1, HTBOTTOM},
      {"top-left corner", m.left + 1, m.top + 1, HTTOPLEFT},
      {"bottom-right corner", w - m.right - 1, h - m.bottom - 1, HTBOTTOMRIGHT},
      {"caption", w / 2, m.top + 12, HTCAPTION},
      {"close button", w - m.right - 25, m.top + 16, HTCLOSE},
      {"client area", w / 2, h / 2, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(hit(c.x, c.y), c.code) << c.what;

  provider_->OnExtHitTest = [](TMessage& message) { message.Result = HTCAPTION; };
  EXPECT_EQ(hit(w / 2, h / 2), HTCAPTION) << "the application's answer wins";
  provider_->OnExtHitTest = nullptr;
  EnableWindow(form_->Handle(), FALSE);
  EXPECT_EQ(hit(w / 2, m.top + 12), -1) << "a disabled form answers nothing";
  EnableWindow(form_->Handle(), TRUE);

  // The shadow band is not the border's: the window below gets the mouse.
  TMessage shadow{WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + h / 2), 0};
  SendMessageW(border.Window(), WM_NCHITTEST, 0, shadow.LParam);
  EXPECT_NE(SendMessageW(border.Window(), WM_NCHITTEST, 0, shadow.LParam), HTOBJECT);
  EXPECT_EQ(SendMessageW(border.Window(), WM_NCHITTEST, 0, MAKELPARAM(r.left + w / 2, r.top + m.top + 12)), HTOBJECT);
}

// Records the non-client mouse messages the form receives.
class NonClientSpy : public TWindowHook {
public:
  std::vector<std::pair<UINT, WPARAM>> seen;

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg >= WM_NCMOUSEMOVE && message.Msg <= WM_NCMBUTTONDBLCLK) {
      seen.emplace_back(message.Msg, message.WParam);
      return;
    }
    CallPrevious(message);
  }
};

TEST_F(BorderFormTest, NonClientPressesOnTheBorderGoOnToTheFormAndShadowPressesDoNot) {
  FillCache(0xFF000000);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  HWND border = provider_->ExtBorder->Window();
  RECT r{};
  GetWindowRect(border, &r);
  const RECT m = Margins();
  NonClientSpy spy;
  spy.Attach(form_.get());
  const LPARAM caption = MAKELPARAM(r.left + (r.right - r.left) / 2, r.top + m.top + 12);
  const LPARAM shadow = MAKELPARAM(r.left + 1, r.top + (r.bottom - r.top) / 2);
  SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, caption);
  SendMessageW(border, WM_NCLBUTTONUP, HTOBJECT, caption);
  SendMessageW(border, WM_NCRBUTTONDOWN, HTOBJECT, caption);
  SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, shadow);
  SendMessageW(border, WM_NCRBUTTONUP, HTOBJECT, shadow);
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_NCLBUTTONDOWN, static_cast<WPARAM>(-1)},
                                                         {WM_NCLBUTTONUP, static_cast<WPARAM>(-1)},
                                                         {WM_NCRBUTTONDOWN, HTCAPTION}};
  EXPECT_EQ(spy.seen, expected);
}

HWND gBorderDragged = nullptr;
void RecordBorderDrag(HWND window) { gBorderDragged = window; }
HRESULT WINAPI BorderCompositionOn(BOOL* enabled) {
  *enabled = TRUE;
  return S_OK;
}

// Under composition a caption press on the border fades the form while it is
// dragged when the manager's blend value fades it, whatever the form's own
// alpha is.
TEST_F(BorderFormTest, ACaptionPressFadesTheDragByTheManagersBlendValue) {
  FillCache(0xFF000000);
  provider_->ExtBorder->UpdateExBorder(true, 255);
  HWND border = provider_->ExtBorder->Window();
  RECT r{};
  GetWindowRect(border, &r);
  const LPARAM caption = MAKELPARAM(r.left + (r.right - r.left) / 2, r.top + Margins().top + 12);
  TDwmFunctions composition;
  composition.IsCompositionEnabled = &BorderCompositionOn;
  ReplaceDwmFunctions(&composition);
  const BlendMoveLoop previousLoop = ReplaceBlendMoveLoop(&RecordBorderDrag);
  TacBlendOnMoving& blend = manager_.AnimEffects().BlendOnMoving;
  blend.Active = true;
  NonClientSpy form;  // keeps the presses from the system's own move loop
  form.Attach(form_.get());
  struct Case {
    const char* name;
    std::uint8_t managerValue;
    bool formAlphaBlend;
    bool fades;
  };
  const Case cases[] = {
      {"the manager fades an opaque form", 170, false, true},
      {"the manager leaves a translucent form as it is", 255, true, false},
  };
  for (const Case& c : cases) {
    blend.BlendValue = c.managerValue;
    form_->SetAlphaBlendValue(128);
    form_->SetAlphaBlend(c.formAlphaBlend);
    gBorderDragged = nullptr;
    SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, caption);
    EXPECT_EQ(gBorderDragged == border, c.fades) << c.name;
  }
  form.Detach();
  blend = TacBlendOnMoving{};
  ReplaceBlendMoveLoop(previousLoop);
  ReplaceDwmFunctions(nullptr);
}

}  // namespace
