#include "BarHandlers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <commctrl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdapterFactory.h"
#include "ComCtrls.h"
#include "ControlAdapter.h"
#include "ControlTree.h"
#include "DarkSkinCopy.h"
#include "FrameworkTestSupport.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "StdCtrls.h"
#include "TextWin32.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

// Speed buttons on a skinned, shown form whose manager lists them.
class SpeedButtonHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    skinning_.Start(manager_);
    manager_.SetThirdParty(TThirdPartyKind::SpeedButton, "TSpeedButton");
    ASSERT_TRUE(manager_.Active());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(100, 100, 360, 200);
    form_->SetCaption("快速按钮");
  }
  void TearDown() override {
    manager_.SetHoveredControl(nullptr);
    form_.reset();
    skinning_.End();
  }
  TSpeedButton* Add(int left, int top, int width, int height) {
    auto* button = new TSpeedButton(form_.get());
    button->SetParent(form_.get());
    button->SetBounds(left, top, width, height);
    return button;
  }
  void Show() {
    form_->HandleNeeded();
    provider_ = new TsSkinProvider(form_.get());
    form_->Show();
    provider_->CreateAdapter();
    framework_test::Pump();
  }
  // What the screen shows of the button.
  Bitmap32 Shown(TSpeedButton& button) {
    RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const RgbaImage screen = CaptureWindow(form_->Handle());
    RECT window{};
    GetWindowRect(form_->Handle(), &window);
    const POINT at = form_->ClientToScreen(POINT{button.Left(), button.Top()});
    Bitmap32 picture(button.Width(), button.Height());
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const size_t i = (size_t(at.y - window.top + y) * size_t(screen.width) + size_t(at.x - window.left + x)) * 4;
        if (i + 2 < screen.pixels.size())
          picture.SetPixel(x, y, 0xFF000000u | std::uint32_t(screen.pixels[i]) << 16 |
                                     std::uint32_t(screen.pixels[i + 1]) << 8 | screen.pixels[i + 2]);
      }
    return picture;
  }

  engine_test::TProgramControlSkinning skinning_;
  TWindowSkinNotices notices_;
  TsSkinManager manager_{&notices_};
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
};

using engine_test::Near;

// Where the picture shows the colour (within 12 per channel); empty when
// nowhere.
RECT Where(const Bitmap32& picture, std::uint32_t rgb) {
  RECT r{picture.Width(), picture.Height(), -1, -1};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (Near(picture.Pixel(x, y), rgb, 12)) {
        r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r.right < 0 ? RECT{} : r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

constexpr std::uint32_t kKey = 0xFF00FF, kUp = 0xE00000, kDisabled = 0x00A000, kPressed = 0x0000E0,
                        kDown = 0xE0E000;

// A strip of count 16 x 16 images, each a 12 x 12 square of its colour on the
// key colour.
void SetStrip(TSpeedButton& button, std::initializer_list<std::uint32_t> colours) {
  const int count = int(colours.size());
  TBitmap& glyph = button.Glyph();
  glyph.SetSize(16 * count, 16);
  int image = 0;
  for (std::uint32_t colour : colours) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        glyph.ScanLine(y)[image * 16 + x] = x >= 2 && x < 14 && y >= 2 && y < 14 ? colour : kKey;
    ++image;
  }
  button.SetNumGlyphs(count);
}

// Each state shows its own image of the strip, alone and without the key
// colour: up, disabled, down (the down image, or the pressed one for a strip
// of three).
TEST_F(SpeedButtonHandlerTest, AGlyphStripShowsTheImageOfTheButtonsState) {
  TSpeedButton* four = Add(20, 20, 40, 30);
  SetStrip(*four, {kUp, kDisabled, kPressed, kDown});
  four->SetGroupIndex(1);
  four->SetAllowAllUp(true);
  TSpeedButton* three = Add(80, 20, 40, 30);
  SetStrip(*three, {kUp, kDisabled, kPressed});
  three->SetGroupIndex(2);
  three->SetAllowAllUp(true);
  Show();
  ASSERT_TRUE(QueryControlSkinCommand(*four, SkinCmdIsSkinned));

  const struct {
    const char* state;
    TSpeedButton* button;
    bool enabled, down;
    std::uint32_t shows;
  } cases[] = {
      {"up", four, true, false, kUp},           {"disabled", four, false, false, kDisabled},
      {"down", four, true, true, kDown},        {"down without its image", three, true, true, kPressed},
      {"up, three images", three, true, false, kUp},
  };
  for (const auto& c : cases) {
    c.button->SetEnabled(c.enabled);
    c.button->SetDown(c.down);
    framework_test::Pump();
    const Bitmap32 picture = Shown(*c.button);
    const RECT square = Where(picture, c.shows);
    // The disabled look mixes the image with what lies behind: its colour
    // is looked for more loosely.
    const RECT found = c.enabled ? square : [&] {
      RECT r{picture.Width(), picture.Height(), -1, -1};
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
          const std::uint32_t p = picture.Pixel(x, y);
          if (int((p >> 8) & 0xFF) > int((p >> 16) & 0xFF) + 40 && int((p >> 8) & 0xFF) > int(p & 0xFF) + 40) {
            r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
            r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
          }
        }
      return r.right < 0 ? RECT{} : r;
    }();
    ASSERT_FALSE(Empty(found)) << c.state;
    EXPECT_EQ(found.right - found.left, 12) << c.state << ": one image, not the strip";
    EXPECT_EQ(found.bottom - found.top, 12) << c.state;
    EXPECT_TRUE(Empty(Where(picture, kKey))) << c.state << ": the key colour shows";
    for (std::uint32_t other : {kUp, kDisabled, kPressed, kDown})
      if (other != c.shows) {
        EXPECT_TRUE(Empty(Where(picture, other))) << c.state << " shows another image too";
      }
    c.button->SetDown(false);
    c.button->SetEnabled(true);
  }
}

// Layout, Margin and Spacing place the glyph beside the caption.
TEST_F(SpeedButtonHandlerTest, LayoutMarginAndSpacingPlaceTheGlyph) {
  TSpeedButton* button = Add(20, 20, 120, 40);
  SetStrip(*button, {kUp});
  button->SetCaption("速度");
  Show();
  ASSERT_TRUE(QueryControlSkinCommand(*button, SkinCmdIsSkinned));
  const auto square = [&] { return Where(Shown(*button), kUp); };

  // Centred with the caption: more spacing moves the glyph left by half of it.
  button->SetSpacing(4);
  const RECT narrow = square();
  button->SetSpacing(24);
  const RECT wide = square();
  ASSERT_FALSE(Empty(narrow));
  EXPECT_EQ(wide.left, narrow.left - 10);
  EXPECT_EQ(wide.top, narrow.top);

  // At the right, 3 pixels in; at the top, 2 pixels in (the square lies
  // 2 pixels inside its image).
  button->SetLayout(TBitBtnLayout::blGlyphRight);
  button->SetMargin(3);
  RECT r = square();
  EXPECT_EQ(r.right, 120 - 3 - 2);
  button->SetLayout(TBitBtnLayout::blGlyphTop);
  button->SetMargin(2);
  r = square();
  EXPECT_EQ(r.top, 2 + 2);
  EXPECT_EQ(r.left, (120 - 16) / 2 + 2);
  button->SetLayout(TBitBtnLayout::blGlyphLeft);
  button->SetMargin(5);
  EXPECT_EQ(square().left, 5 + 2);
}

// What the skin fails on a speed button reaches nobody and the button paints
// itself; what the program's click handler throws reaches its error report
// once.
TEST_F(SpeedButtonHandlerTest, TheSkinsFailuresReachNobodyAndTheProgramsReachIt) {
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  TSpeedButton* button = Add(20, 20, 60, 30);
  button->SetCaption("点击");
  button->OnClick = [](TObject*) { throw std::runtime_error("the click failed"); };
  Show();
  ASSERT_TRUE(QueryControlSkinCommand(*button, SkinCmdIsSkinned));
  const LPARAM at = MAKELPARAM(button->Left() + 5, button->Top() + 5);
  SendMessageW(form_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(form_->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(errors, std::vector<std::string>{"the click failed"});
  errors.clear();

  // Too large for any picture of the skin.
  button->SetBounds(0, 0, 32000, 2200);
  ASSERT_GT(std::int64_t{button->Width()} * button->Height(), Bitmap32::MaxPixels);
  RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  framework_test::Pump();
  Application->OnException = saved;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// ---- Status bars

// A status bar of three panels on a skinned, shown form whose manager lists
// it, with a copy of the dark skin whose status bar section has a panel
// border: a light frame, 1 pixel wide, round a darker inside.
class StatusBarHandlerTest : public SpeedButtonHandlerTest {
protected:
  static constexpr std::uint32_t kFrame = 0x3F3F3F, kInside = 0x2B2B2B, kBar = 0x1A1A1A;
  static constexpr int kPanelWidth = 110;

  void SetUpBar() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "lv-statusbar";
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(
        dir, "Panelled",
        {{"[STATUSBAR]", "STATUSPANELMASK=^0270^0000^0282^0024^0001^0001^0001^0001^1^1^4^0\r\n"}}));
    manager_.SetSkinDirectory(dir.string());
    manager_.SetSkinName("Panelled");
    ASSERT_TRUE(manager_.Active());
    manager_.SetThirdParty(TThirdPartyKind::StatusBar, "TStatusBar");
    bar_ = new TStatusBar(form_.get());
    bar_->SetParent(form_.get());
    bar_->SetSizeGrip(false);
    bar_->SetBounds(0, 120, 330, 24);
    const struct {
      const char* text;
      TAlignment alignment;
    } panels[] = {{"左左", TAlignment::taLeftJustify}, {"中中", TAlignment::taCenter},
                  {"右右", TAlignment::taRightJustify}};
    for (const auto& p : panels) {
      TStatusPanel* panel = bar_->Panels().Add();
      panel->SetWidth(kPanelWidth);
      panel->SetText(p.text);
      panel->SetAlignment(p.alignment);
    }
    Show();
    ASSERT_TRUE(QueryWndSkinCommand(bar_->Handle(), SkinCmdIsSkinned));
  }
  // What the screen shows of the bar.
  Bitmap32 ShownBar(const std::string& name) {
    RedrawWindow(bar_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    const RgbaImage screen = CaptureWindow(form_->Handle());
    RECT window{}, bar{};
    GetWindowRect(form_->Handle(), &window);
    GetWindowRect(bar_->Handle(), &bar);
    Bitmap32 picture(bar.right - bar.left, bar.bottom - bar.top);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const size_t i = (size_t(bar.top - window.top + y) * size_t(screen.width) + size_t(bar.left - window.left + x)) * 4;
        if (i + 2 < screen.pixels.size())
          picture.SetPixel(x, y, 0xFF000000u | std::uint32_t(screen.pixels[i]) << 16 |
                                     std::uint32_t(screen.pixels[i + 1]) << 8 | screen.pixels[i + 2]);
      }
    engine_test::SaveOpaquePng(picture, "StatusBarHandler-" + name + ".png");
    return picture;
  }
  RECT Part(int index) {
    RECT r{};
    SendMessageW(bar_->Handle(), SB_GETRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The columns of the rectangle that hold text: pixels far from both the
  // frame's and the inside's colour.
  static std::pair<int, int> TextColumns(const Bitmap32& picture, const RECT& r) {
    int first = -1, last = -1;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t p = picture.Pixel(x, y);
        if (!Near(p, kFrame, 24) && !Near(p, kInside, 24) && !Near(p, kBar, 24)) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    return {first, last};
  }

  TStatusBar* bar_ = nullptr;
};

// Each part shows the skin's panel border one pixel in from its edges and its
// panel's text, placed as the panel's Alignment asks; in simple mode the
// border lies round the whole bar and the simple text stands at its left.
TEST_F(StatusBarHandlerTest, PanelsAndTheSimplePanelShowTheSkinsPanelAndTheirText) {
  SetUpBar();
  const Bitmap32 panels = ShownBar("panels");
  for (int i = 0; i < 3; ++i) {
    const RECT r = Part(i);
    const int middle = (r.top + r.bottom) / 2;
    EXPECT_TRUE(Near(panels.Pixel(r.left + 1, middle), kFrame, 6)) << "part " << i;
    EXPECT_TRUE(Near(panels.Pixel(r.left + 1, r.top + 1), kFrame, 6)) << "part " << i;
    EXPECT_TRUE(Near(panels.Pixel(r.left + 3, r.top + 3), kInside, 6)) << "part " << i;
    const auto [first, last] = TextColumns(panels, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
    ASSERT_GE(first, 0) << "part " << i << " shows no text";
    switch (i) {
      case 0: EXPECT_LE(first - r.left, 6) << "left-justified"; break;
      case 1: EXPECT_LE(std::abs((first + last + 1) / 2 - (r.left + r.right) / 2), 3) << "centred"; break;
      default: EXPECT_LE(r.right - 1 - last, 8) << "right-justified"; break;
    }
  }

  const std::wstring text = L"简单模式的文字";
  bar_->SetSimpleText(WideToUtf8(text));
  bar_->SetSimplePanel(true);
  framework_test::Pump();
  const Bitmap32 simple = ShownBar("simple");
  const int middle = simple.Height() / 2;
  EXPECT_TRUE(Near(simple.Pixel(0, middle), kFrame, 6));
  EXPECT_TRUE(Near(simple.Pixel(simple.Width() - 1, middle), kFrame, 6));
  EXPECT_TRUE(Near(simple.Pixel(simple.Width() / 2, 0), kFrame, 6));
  for (int x : {kPanelWidth - 2, kPanelWidth - 1, kPanelWidth, kPanelWidth + 1})
    EXPECT_TRUE(Near(simple.Pixel(x, middle), kInside, 6)) << "the first part's border at " << x;
  const auto [first, last] = TextColumns(simple, RECT{1, 1, simple.Width() - 1, simple.Height() - 1});
  ASSERT_GE(first, 0) << "no text";
  EXPECT_LE(first, 8);
  // As wide as the simple text in the bar's font (not the first panel's).
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, bar_->Font().Handle());
  SIZE extent{};
  GetTextExtentPoint32W(screen, text.c_str(), int(text.size()), &extent);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  EXPECT_LE(std::abs((last - first + 1) - extent.cx), 3) << "the text shown is not the simple text";
}

}  // namespace
