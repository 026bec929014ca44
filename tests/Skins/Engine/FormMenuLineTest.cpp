#include "FormMenuLine.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlTree.h"
#include "DarkSkinCopy.h"
#include "FormTaskbar.h"
#include "Forms.h"
#include "FramePaint.h"
#include "MenuBorders.h"
#include "FrameServices.h"
#include "Menus.h"
#include "PngWriter.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinTextGdi.h"
#include "SkinProvider.h"
#include "SkinableMenus.h"
#include "TextWin32.h"
#include "TitleButtons.h"
#include "WindowCapture.h"
#include "WindowHooks.h"

namespace {

using namespace lv;

using engine_test::Pump;

// File, Edit, View, Tools, Help: each with one item in its drop-down.
const wchar_t* const kTopCaptions[] = {L"\u6587\u4EF6(&F)", L"\u7F16\u8F91(&E)", L"\u89C6\u56FE(&V)",
                                       L"\u5DE5\u5177(&T)", L"\u5E2E\u52A9(&H)"};

bool IsWhite(const std::uint8_t* p) { return p[0] >= 250 && p[1] >= 250 && p[2] >= 250; }

struct TOpenMenu {
  bool Seen = false;
  HMENU Menu = nullptr;
  RECT Rect{};
};
TOpenMenu gOpen;
std::function<void()> gWhileTracking;

// Inside the menu loop: notes the drop-down that shows, then closes it.
void CALLBACK NoteDropDown(HWND, UINT, UINT_PTR id, DWORD) {
  if (gWhileTracking) {
    auto step = std::move(gWhileTracking);
    gWhileTracking = nullptr;
    step();
    return;
  }
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, id);
  gOpen.Seen = true;
  gOpen.Menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  GetWindowRect(popup, &gOpen.Rect);
  EndMenu();
}

class FormMenuLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSkinnedMenus();
    manager_ = std::make_unique<TsSkinManager>();
    engine_test::PrepareManager(*manager_);
    manager_->SetIsDefault(true);
  }
  void TearDown() override {
    form_.reset();
    manager_.reset();
    Pump();
  }
  void UseSkin(const std::string& skin) {
    manager_->SetSkinName(skin);
    ASSERT_EQ(manager_->SkinName(), skin);
    Pump();
  }
  TsSkinProvider& MakeForm(int width, TFormBorderStyle style = TFormBorderStyle::bsSizeable) {
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBorderStyle(style);
    form_->SetCaption(WideToUtf8(L"\u83DC\u5355"));
    form_->SetBounds(80, 80, width, 260);
    auto* menu = new TMainMenu(form_.get());
    for (const wchar_t* caption : kTopCaptions) {
      auto* top = new TMenuItem(form_.get());
      top->SetCaption(WideToUtf8(caption));
      menu->Items().Add(top);
      auto* inner = new TMenuItem(form_.get());
      inner->SetCaption(WideToUtf8(L"\u6253\u5F00"));  // Open
      top->Add(inner);
    }
    form_->SetMenu(menu);
    auto* provider = new TsSkinProvider(form_.get());  // owned by the form
    form_->Show();
    SetForegroundWindow(form_->Handle());
    Pump();
    return *provider;
  }

public:
  HWND Window() const { return form_->Handle(); }
  // The system's menu bar in window coordinates.
  RECT BarRect() const {
    MENUBARINFO info{};
    info.cbSize = sizeof(info);
    RECT bounds{};
    GetWindowRect(Window(), &bounds);
    if (!GetMenuBarInfo(Window(), OBJID_MENU, 0, &info)) return RECT{};
    OffsetRect(&info.rcBar, -bounds.left, -bounds.top);
    return info.rcBar;
  }
  RECT ItemRect(int index) const {
    RECT r{}, bounds{};
    GetMenuItemRect(Window(), GetMenu(Window()), static_cast<UINT>(index), &r);
    GetWindowRect(Window(), &bounds);
    OffsetRect(&r, -bounds.left, -bounds.top);
    return r;
  }
  // The band between the title and the client area that the system keeps
  // for the menu bar, in window coordinates.
  RECT LineRect(const TsSkinProvider& provider) const {
    RECT bounds{};
    GetWindowRect(Window(), &bounds);
    POINT client{0, 0};
    ClientToScreen(Window(), &client);
    const POINT origin = MenuLineOrigin(provider, false);
    return RECT{client.x - bounds.left, origin.y, client.x - bounds.left + ClientWidthOf(Window()), client.y - bounds.top};
  }
  POINT ScreenCentre(int index) const {
    RECT r{};
    GetMenuItemRect(Window(), GetMenu(Window()), static_cast<UINT>(index), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

protected:

  std::unique_ptr<TsSkinManager> manager_;
  std::unique_ptr<TForm> form_;
};

const std::uint8_t* BytesAt(const RgbaImage& image, int x, int y) {
  return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

// What the screen shows of the bar is the frame cache's line (the window
// lies at the cache's origin without an extended border).
void ExpectBarFromCache(const RgbaImage& shot, const Bitmap32& cache, const RECT& bar, POINT cacheOffset,
                        bool noWhite) {
  int differing = 0, white = 0;
  for (int y = bar.top; y < bar.bottom; ++y)
    for (int x = bar.left; x < bar.right; ++x) {
      const std::uint8_t* p = BytesAt(shot, x, y);
      const std::uint32_t c = cache.Pixel(x + cacheOffset.x, y + cacheOffset.y);
      if (std::abs(int(PixelR(c)) - p[0]) > 2 || std::abs(int(PixelG(c)) - p[1]) > 2 ||
          std::abs(int(PixelB(c)) - p[2]) > 2)
        ++differing;
      if (IsWhite(p)) ++white;
    }
  EXPECT_EQ(differing, 0);
  if (noWhite) {
    EXPECT_EQ(white, 0);
  }
}

// The columns of an item where its caption differs from the line behind it.
int CaptionExtent(const RgbaImage& shot, const Bitmap32& background, const RECT& item, POINT origin) {
  int left = item.right, right = item.left;
  for (int y = item.top; y < item.bottom; ++y)
    for (int x = item.left; x < item.right; ++x) {
      const std::uint8_t* p = BytesAt(shot, x, y);
      const std::uint32_t b = background.Pixel(x - origin.x, y - origin.y);
      if (std::abs(int(PixelR(b)) - p[0]) + std::abs(int(PixelG(b)) - p[1]) + std::abs(int(PixelB(b)) - p[2]) > 90) {
        left = std::min(left, int(x));
        right = std::max(right, int(x) + 1);
      }
    }
  return right > left ? right - left : 0;
}

int MenuTextWidth(const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  LOGFONTW log{};
  GetObjectW(Screen->MenuFont().Handle(), sizeof(log), &log);
  HFONT font = CreateFontIndirectW(&log);
  HGDIOBJ old = SelectObject(dc, font);
  const int width = DCTextExtent(dc, text).cx;
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return width;
}

void SaveShot(const RgbaImage& shot, const std::string& name) {
  CreateDirectoryW(L"shots", nullptr);
  WritePng(shot, "shots/" + name + ".png");
}

TEST_F(FormMenuLineTest, TheWholeLineIsTheSkinsInEachSkin) {
  const char* skins[] = {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"};
  for (const char* skin : skins) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    TsSkinProvider& provider = MakeForm(520);
    ASSERT_EQ(MenuLineHeight(provider), GetSystemMetrics(SM_CYMENU) - 1);
    ASSERT_TRUE(MenuLinePaintedBySkin(provider));
    EXPECT_EQ(GetMenuLineCount(provider), 1);
    const RECT bar = BarRect();
    ASSERT_FALSE(IsRectEmpty(&bar));
    const RgbaImage shot = CaptureWindow(Window());
    ASSERT_GT(shot.width, 0);
    SaveShot(shot, std::string("menuline-") + skin);
    const Bitmap32& cache = *provider.SkinData->CacheBitmap;
    const POINT cacheOrigin = MenuLineOrigin(provider, true), windowOrigin = MenuLineOrigin(provider, false);
    const POINT offset{cacheOrigin.x - windowOrigin.x, cacheOrigin.y - windowOrigin.y};
    const RECT line = LineRect(provider);
    EXPECT_GE(bar.top, line.top);
    EXPECT_LE(bar.bottom, line.bottom + 1);
    ExpectBarFromCache(shot, cache, line, offset, std::string(skin) == "Lumivarta Dark");
    // Each caption is drawn whole, in its own characters.
    ASSERT_TRUE(provider.MenuLineBackground);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      std::wstring text = kTopCaptions[i];
      text.erase(text.find(L'&'), 1);
      const int width = CaptionExtent(shot, *provider.MenuLineBackground, ItemRect(i), windowOrigin);
      EXPECT_NEAR(width, MenuTextWidth(text), 4);
    }
    form_.reset();
  }
}

// Under desktop composition the frame paint hands the main menu to the
// painter before its items, even when no item drawn needs it: here the shown
// items draw themselves and only the hidden one is left without events.
TEST_F(FormMenuLineTest, UnderCompositionTheFramePaintPreparesTheMainMenuFirst) {
  static TDwmFunctions composition;
  composition.IsCompositionEnabled = [](BOOL* on) -> HRESULT {
    *on = TRUE;
    return S_OK;
  };
  struct TDwmRestore {
    ~TDwmRestore() { ReplaceDwmFunctions(nullptr); }
  } restore;
  UseSkin("Lumivarta Dark");
  for (const bool composed : {false, true}) {
    SCOPED_TRACE(composed);
    ReplaceDwmFunctions(nullptr);
    TsSkinProvider& provider = MakeForm(520);
    TMainMenu& menu = *form_->Menu();
    TMenuItem& hidden = *menu.Items().Items(4);
    hidden.SetVisible(false);
    Pump();
    // No pumping from here on: the form's activation prepares its menus too.
    for (int i = 0; i < 4; ++i) {
      TMenuItem& item = *menu.Items().Items(i);
      item.OnMeasureItem = [](TObject*, TCanvas&, int&, int&) {};
      item.OnAdvancedDrawItem = [](TObject*, TCanvas&, RECT, TOwnerDrawState) {};
    }
    FormMenuServices().PrepareMainMenu(menu, false);
    ASSERT_FALSE(hidden.OnAdvancedDrawItem);
    if (composed) ReplaceDwmFunctions(&composition);
    InvalidateMenuLine(provider);
    EXPECT_EQ(static_cast<bool>(hidden.OnAdvancedDrawItem), composed);
    form_.reset();
  }
}

// A drop-down of the form's own opening forgets the last popup's measuring,
// so that its window is framed by the skin only once its own items are
// measured; a window menu leaves it alone.
TEST_F(FormMenuLineTest, AnOwnDropDownOpeningForgetsTheLastPopupsMeasuring) {
  UseSkin("Lumivarta Dark");
  MakeForm(520);
  struct Case {
    bool WindowMenu;
    bool MeasuredAfter;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.WindowMenu);
    HMENU popup = c.WindowMenu ? GetSystemMenu(Window(), FALSE) : form_->Menu()->Items().Items(0)->Handle();
    MenuMeasured = true;
    SendMessageW(Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, c.WindowMenu ? 1 : 0));
    EXPECT_EQ(MenuMeasured, c.MeasuredAfter);
  }
  MenuMeasured = false;
}

TEST_F(FormMenuLineTest, AChangedItemShowsAtOnce) {
  UseSkin("Lumivarta Dark");
  TsSkinProvider& provider = MakeForm(520);
  TMenuItem& view = *form_->Menu()->Items().Items(2);
  const std::wstring longer = L"\u663E\u793A\u4E0E\u5E03\u5C40";  // Display and layout
  view.SetCaption(WideToUtf8(longer));
  Pump();
  const RgbaImage shot = CaptureWindow(Window());
  ASSERT_TRUE(provider.MenuLineBackground);
  EXPECT_NEAR(CaptionExtent(shot, *provider.MenuLineBackground, ItemRect(2), MenuLineOrigin(provider, false)),
              MenuTextWidth(longer), 4);
  // Hiding an item closes the gap.
  form_->Menu()->Items().Items(0)->SetVisible(false);
  Pump();
  const RgbaImage after = CaptureWindow(Window());
  EXPECT_NEAR(CaptionExtent(after, *provider.MenuLineBackground, ItemRect(0), MenuLineOrigin(provider, false)),
              MenuTextWidth(L"\u7F16\u8F91(E)"), 4);
}

TEST_F(FormMenuLineTest, WithAnExtendedBorderTheLineComesFromItsPlaceInTheCache) {
  UseSkin("Lumivarta Dark");
  manager_->SetExtendedBorders(true);
  TsSkinProvider& provider = MakeForm(520);
  ASSERT_NE(provider.ExtBorder, nullptr);
  ASSERT_TRUE(MenuLinePaintedBySkin(provider));
  const RECT line = LineRect(provider);
  const POINT cache = MenuLineOrigin(provider, true), window = MenuLineOrigin(provider, false);
  EXPECT_EQ(line.bottom - line.top, MenuLineHeight(provider) + 1);
  const RgbaImage shot = CaptureWindow(Window());
  SaveShot(shot, "menuline-extended-border");
  ExpectBarFromCache(shot, *provider.SkinData->CacheBitmap, line, POINT{cache.x - window.x, cache.y - window.y},
                     true);
  ASSERT_TRUE(provider.MenuLineBackground);
  EXPECT_NEAR(CaptionExtent(shot, *provider.MenuLineBackground, ItemRect(1), window),
              MenuTextWidth(L"\u7F16\u8F91(E)"), 4);
}

// Over an extended border the frame reaches the screen with its alpha, so
// the captions of the menu line must be opaque in the frame's picture.
TEST_F(FormMenuLineTest, WithAnExtendedBorderTheCaptionsAreOpaqueInTheFrame) {
  UseSkin("Lumivarta Dark");
  manager_->SetExtendedBorders(true);
  TsSkinProvider& provider = MakeForm(520);
  ASSERT_NE(provider.ExtBorder, nullptr);
  ASSERT_TRUE(MenuLinePaintedBySkin(provider));
  ASSERT_TRUE(provider.MenuLineBackground);
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  Pump();
  const POINT cache = MenuLineOrigin(provider, true), window = MenuLineOrigin(provider, false);
  const Bitmap32& frame = *provider.SkinData->CacheBitmap;
  const Bitmap32& line = *provider.MenuLineBackground;
  int caption = 0, clear = 0;
  for (int i = 0; i < 5; ++i) {
    const RECT item = ItemRect(i);
    for (int y = item.top; y < item.bottom; ++y)
      for (int x = item.left; x < item.right; ++x) {
        const std::uint32_t c = frame.Pixel(x + cache.x - window.x, y + cache.y - window.y);
        const std::uint32_t b = line.Pixel(x - window.x, y - window.y);
        if (std::abs(int(PixelR(c)) - int(PixelR(b))) + std::abs(int(PixelG(c)) - int(PixelG(b))) +
                std::abs(int(PixelB(c)) - int(PixelB(b))) <= 90)
          continue;
        ++caption;
        clear += PixelA(c) != 255 ? 1 : 0;
      }
  }
  EXPECT_GT(caption, 50) << "the captions are drawn";
  EXPECT_EQ(clear, 0) << "of " << caption << " caption pixels";
}

// A skin that gives the menu line's text a contour: the captions show it,
// with a plain frame and over an extended border alike.
TEST_F(FormMenuLineTest, TheCaptionsShowTheContourTheSkinGivesThem) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-menuline-contour";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "Contoured", {{"[MENULINE]", "TCBOTTOM=$00FF00\r\nHOTTCBOTTOM=$00FF00\r\n"}}));
  manager_->SetSkinDirectory(dir.string());
  UseSkin("Contoured");
  const int line = manager_->FindSectionIndex("MENULINE");
  ASSERT_GE(line, 0);
  ASSERT_EQ(manager_->SectionTable()[size_t(line)].FontColor[4], TColor(0x00FF00));
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "over an extended border" : "with a plain frame");
    manager_->SetExtendedBorders(extended);
    TsSkinProvider& provider = MakeForm(520);
    ASSERT_EQ(provider.ExtBorder != nullptr, extended);
    ASSERT_TRUE(MenuLinePaintedBySkin(provider));
    const RgbaImage shot = CaptureWindow(Window());
    ASSERT_GT(shot.width, 0);
    // The contour lies one pixel below the strokes: green right under text.
    int contour = 0, below = 0;
    for (int i = 0; i < 5; ++i) {
      const RECT item = ItemRect(i);
      for (int y = item.top + 1; y < item.bottom; ++y)
        for (int x = item.left; x < item.right; ++x) {
          const std::uint8_t* p = BytesAt(shot, x, y);
          if (!(p[0] < 40 && p[1] > 215 && p[2] < 40)) continue;
          ++contour;
          const std::uint8_t* above = BytesAt(shot, x, y - 1);
          below += above[0] > 200 && above[1] > 200 && above[2] > 200;
        }
    }
    EXPECT_GT(contour, 20);
    EXPECT_GT(below, contour / 4) << "under the captions' light strokes";
    form_.reset();
    Pump();
  }
  manager_->SetExtendedBorders(false);
}

TEST_F(FormMenuLineTest, AClickOrTheKeyboardOpensAnItemsDropDown) {
  TsSkinProvider& provider = MakeForm(520);
  ASSERT_TRUE(MenuLinePaintedBySkin(provider));
  struct Case {
    const char* name;
    int item;
    std::function<void(FormMenuLineTest&)> open;
  };
  const Case cases[] = {
      {"a click on Edit", 1,
       [](FormMenuLineTest& t) {
         const POINT p = t.ScreenCentre(1);
         SendMessageW(t.Window(), WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(p.x, p.y));
       }},
      {"a click on Help", 4,
       [](FormMenuLineTest& t) {
         const POINT p = t.ScreenCentre(4);
         SendMessageW(t.Window(), WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(p.x, p.y));
       }},
      {"F10 then Down", 0,
       [](FormMenuLineTest& t) {
         HWND window = t.Window();
         gWhileTracking = [window] { PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0); };
         SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
       }},
      {"Alt+V", 2, [](FormMenuLineTest& t) { SendMessageW(t.Window(), WM_SYSCOMMAND, SC_KEYMENU, 'v'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOpen = TOpenMenu{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 60, NoteDropDown);
    c.open(*this);
    KillTimer(nullptr, timer);
    gWhileTracking = nullptr;
    Pump();
    ASSERT_TRUE(gOpen.Seen);
    EXPECT_EQ(gOpen.Menu, GetSubMenu(GetMenu(Window()), c.item));
    RECT item{};
    GetMenuItemRect(Window(), GetMenu(Window()), static_cast<UINT>(c.item), &item);
    EXPECT_NEAR(gOpen.Rect.left, item.left, 4);
    EXPECT_GE(gOpen.Rect.top, item.bottom - 2);
  }
}

TEST_F(FormMenuLineTest, AMenuWrappedOntoTwoRowsGivesTwoLines) {
  UseSkin("Lumivarta Dark");
  TsSkinProvider& provider = MakeForm(200);
  const RECT bar = LineRect(provider);
  const int rows = (bar.bottom - bar.top - 1) / MenuLineHeight(provider);
  ASSERT_EQ(rows, 2) << "the system lays the five items out in two rows";
  EXPECT_EQ(bar.bottom - bar.top, 2 * MenuLineHeight(provider) + 1);
  EXPECT_EQ(GetMenuLineCount(provider), 2);
  ASSERT_TRUE(provider.MenuLineBackground);
  EXPECT_EQ(provider.MenuLineBackground->Height(), 2 * MenuLineHeight(provider) + 1);
  const RgbaImage shot = CaptureWindow(Window());
  SaveShot(shot, "menuline-two-rows");
  const POINT cacheOrigin = MenuLineOrigin(provider, true), windowOrigin = MenuLineOrigin(provider, false);
  ExpectBarFromCache(shot, *provider.SkinData->CacheBitmap, bar,
                     POINT{cacheOrigin.x - windowOrigin.x, cacheOrigin.y - windowOrigin.y}, true);
}

TEST_F(FormMenuLineTest, ADialogWithAMenuShowsNoLine) {
  TsSkinProvider& provider = MakeForm(420, TFormBorderStyle::bsDialog);
  EXPECT_EQ(MenuLineHeight(provider), 0);
  EXPECT_FALSE(MenuLineVisible(provider));
  EXPECT_FALSE(MenuLinePaintedBySkin(provider));
}

// An AutoMerge menu shows in the main form: a secondary form with one draws
// no line of its own and has the very frame of the same form without a menu;
// the main form shows its AutoMerge menu itself.
TEST_F(FormMenuLineTest, AnAutoMergeMenuShowsNoLineInASecondaryForm) {
  UseSkin("Lumivarta Dark");
  TCustomForm* const savedMain = Application->MainForm();
  Application->SetMainForm(nullptr);
  auto makeForm = [](bool withMenu) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption(WideToUtf8(L"\u5408\u5E76"));
    form->SetBounds(80, 80, 420, 260);
    if (withMenu) {
      auto* menu = new TMainMenu(form.get());
      menu->SetAutoMerge(true);
      auto* top = new TMenuItem(form.get());
      top->SetCaption(WideToUtf8(kTopCaptions[0]));
      menu->Items().Add(top);
      form->SetMenu(menu);
    }
    new TsSkinProvider(form.get());  // owned by the form
    form->Show();
    SetForegroundWindow(form->Handle());
    Pump();
    return form;
  };
  auto providerOf = [](TForm& form) {
    return dynamic_cast<TsSkinProvider*>(GetFormSkinProvider(form.Handle()));
  };
  std::unique_ptr<TForm> main = makeForm(true);
  Application->SetMainForm(main.get());
  ASSERT_NE(providerOf(*main), nullptr);
  EXPECT_TRUE(ShowsSkinnedMainMenu(*providerOf(*main)));
  EXPECT_GT(MenuLineHeight(*providerOf(*main)), 0);

  std::unique_ptr<TForm> merged = makeForm(true);
  TsSkinProvider& provider = *providerOf(*merged);
  EXPECT_FALSE(ShowsSkinnedMainMenu(provider));
  EXPECT_FALSE(MenuLineVisible(provider));
  EXPECT_EQ(MenuLineHeight(provider), 0);
  const RgbaImage withMenu = CaptureWindow(merged->Handle());
  SaveShot(withMenu, "menuline-automerge-secondary");
  merged.reset();
  std::unique_ptr<TForm> plain = makeForm(false);
  const RgbaImage withoutMenu = CaptureWindow(plain->Handle());
  ASSERT_EQ(withMenu.width, withoutMenu.width);
  ASSERT_EQ(withMenu.height, withoutMenu.height);
  int differing = 0;
  for (size_t i = 0; i + 3 < withMenu.pixels.size(); i += 4)
    if (std::abs(int(withMenu.pixels[i]) - withoutMenu.pixels[i]) + std::abs(int(withMenu.pixels[i + 1]) - withoutMenu.pixels[i + 1]) +
            std::abs(int(withMenu.pixels[i + 2]) - withoutMenu.pixels[i + 2]) > 6)
      ++differing;
  EXPECT_LT(differing, withMenu.width * withMenu.height / 100);
  plain.reset();
  Application->SetMainForm(savedMain);
  main.reset();
}

TEST_F(FormMenuLineTest, MenuLineSkinNamingAMissingSectionPaintsMenuLine) {
  TsSkinProvider& provider = MakeForm(520);
  auto linePixels = [&](const std::string& section) {
    provider.SetMenuLineSkin(section);
    InvalidateMenuLine(provider);
    Pump();
    const Bitmap32& cache = *provider.SkinData->CacheBitmap;
    const POINT origin = MenuLineOrigin(provider, true);
    // The right end of the line, where no item lies.
    Bitmap32 part(40, MenuLineHeight(provider));
    BlitRect(part, 0, 0, cache, RectOfSize(cache.Width() - 60, origin.y, 40, MenuLineHeight(provider)));
    return part;
  };
  const Bitmap32 own = linePixels("");
  const Bitmap32 missing = linePixels("NO SUCH SECTION");
  const Bitmap32 button = linePixels("BUTTON");
  EXPECT_TRUE(std::equal(own.Data(), own.Data() + own.PixelCount(), missing.Data()));
  EXPECT_FALSE(std::equal(own.Data(), own.Data() + own.PixelCount(), button.Data()));
}

// The line is painted in the frame's state, as far as the form's own section
// has states: an active form whose section has one state shows the line
// normal, whatever states the line's section has.
TEST_F(FormMenuLineTest, TheLineTakesTheFramesStateAsFarAsTheFormSectionHasStates) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-menuline-state";
  const struct {
    const char* skin;
    const char* formLines;
    bool hot;
  } cases[] = {{"FormOfOneState", "STATES=1\r\n", false}, {"FormOfTwoStates", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    // The line's hot colour is pure red.
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, c.skin, {{"[FORM]", c.formLines}, {"[MENULINE]", "HOTCOLOR=$0000FF\r\n"}}));
    manager_->SetSkinDirectory(dir.string());
    UseSkin(c.skin);
    TsSkinProvider& provider = MakeForm(520);
    ASSERT_TRUE(MenuLinePaintedBySkin(provider));
    ASSERT_EQ(provider.FrameActive, 1);
    InvalidateMenuLine(provider);
    Pump();
    ASSERT_TRUE(provider.MenuLineBackground);
    const Bitmap32& line = *provider.MenuLineBackground;
    const auto red = std::count_if(line.Data(), line.Data() + line.PixelCount(),
                                   [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0xFF0000u; });
    EXPECT_EQ(red > 0, c.hot) << red;
    form_.reset();
    Pump();
  }
}

// The pixels of a rectangle of a picture, row after row.
std::vector<std::uint8_t> Region(const RgbaImage& image, const RECT& r) {
  std::vector<std::uint8_t> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) pixels.insert(pixels.end(), BytesAt(image, x, y), BytesAt(image, x, y) + 3);
  return pixels;
}

TEST_F(FormMenuLineTest, AnItemLeftHotIsDrawnNormalAgain) {
  UseSkin("Lumivarta Teal");
  TsSkinProvider& provider = MakeForm(520);
  TMenuItem& edit = *form_->Menu()->Items().Items(1);
  const RECT inWindow = ItemRect(1);
  const POINT cache = MenuLineOrigin(provider, true), window = MenuLineOrigin(provider, false);
  RECT inCache = inWindow;
  OffsetRect(&inCache, cache.x - window.x, cache.y - window.y);
  const std::vector<std::uint8_t> normal = Region(CaptureWindow(Window()), inWindow);
  // Drawn hot into the cache and the window, as the menu leaves it.
  RepaintMenuLineItem(provider, edit, inCache, odSelected);
  EXPECT_NE(Region(CaptureWindow(Window()), inWindow), normal);
  // The title buttons' hot state changes: the item is normal again, once.
  SetHotTitleButton(provider, 0, true);
  EXPECT_EQ(Region(CaptureWindow(Window()), inWindow), normal);
  RepaintMenuLineItem(provider, edit, inCache, odSelected);
  ForgetHotMenuLineItem(provider);
  SetHotTitleButton(provider, 0, true);
  EXPECT_NE(Region(CaptureWindow(Window()), inWindow), normal);
  // An item of another menu is not the line's to paint.
  TMenuItem stray(nullptr);
  stray.OnAdvancedDrawItem = edit.OnAdvancedDrawItem;
  InvalidateMenuLine(provider);
  Pump();
  const std::vector<std::uint8_t> before = Region(CaptureWindow(Window()), inWindow);
  RepaintMenuLineItem(provider, stray, inCache, odSelected);
  EXPECT_EQ(Region(CaptureWindow(Window()), inWindow), before);
}

// The system draws a top item of the form's menu bar the way it does when
// the mouse moves over it or its drop-down opens: WM_DRAWITEM to the form,
// with the window's device context and the item's rectangle in the window.
void SystemDrawsTopItem(HWND window, TMenuItem& item, const RECT& rect, UINT itemState) {
  HDC dc = GetWindowDC(window);
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_MENU;
  draw.itemID = item.Command();
  draw.itemAction = ODA_DRAWENTIRE;
  draw.itemState = itemState;
  draw.hwndItem = reinterpret_cast<HWND>(GetMenu(window));
  draw.hDC = dc;
  draw.rcItem = rect;
  draw.itemData = reinterpret_cast<ULONG_PTR>(&item);
  SendMessageW(window, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  ReleaseDC(window, dc);
}

// An item of the menu line lights under the mouse (the system's hot
// tracking) as it does while its drop-down is open.
TEST_F(FormMenuLineTest, AnItemUnderTheMouseIsHot) {
  UseSkin("Lumivarta Teal");
  MakeForm(520);
  TMenuItem& edit = *form_->Menu()->Items().Items(1);
  const RECT inWindow = ItemRect(1);
  // Read from the screen as the system's drawing left it (no repaint first).
  const std::vector<std::uint8_t> normal = Region(CaptureScreenOver(Window()), inWindow);
  SystemDrawsTopItem(Window(), edit, inWindow, ODS_SELECTED);
  const std::vector<std::uint8_t> open = Region(CaptureScreenOver(Window()), inWindow);
  ASSERT_NE(open, normal);
  SystemDrawsTopItem(Window(), edit, inWindow, 0);
  ASSERT_EQ(Region(CaptureScreenOver(Window()), inWindow), normal);
  SystemDrawsTopItem(Window(), edit, inWindow, ODS_HOTLIGHT);
  EXPECT_EQ(Region(CaptureScreenOver(Window()), inWindow), open);
}

// Counts the menu changes the form sees, and asks for a new measuring from
// inside the first of them.
class MenuChangeProbe : public TWindowHook {
public:
  MenuChangeProbe(TCustomForm& form, TsSkinProvider& provider) : provider_(provider) { Attach(&form); }
  int Changes = 0;
  bool InnerAnswer = true;

protected:
  void HookProc(TMessage& m) override {
    if (m.Msg == CM_MENUCHANGED && ++Changes == 1) InnerAnswer = RemeasureMainMenu(provider_);
    CallPrevious(m);
  }

private:
  TsSkinProvider& provider_;
};

TEST_F(FormMenuLineTest, RemeasuringBuildsTheMenuAgainOnce) {
  TsSkinProvider& provider = MakeForm(520);
  HMENU before = GetMenu(Window());
  MenuChangeProbe probe(*form_, provider);
  EXPECT_TRUE(RemeasureMainMenu(provider));
  EXPECT_EQ(probe.Changes, 1);
  EXPECT_FALSE(probe.InnerAnswer);
  EXPECT_NE(GetMenu(Window()), before);
  EXPECT_EQ(provider.MenuLineCount, -1);
  Pump();
  EXPECT_EQ(GetMenuLineCount(provider), 1);
}

}  // namespace
