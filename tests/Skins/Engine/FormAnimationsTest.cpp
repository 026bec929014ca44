#include "FormAnimations.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "AnimationGeometry.h"
#include "BorderForm.h"
#include "ChoiceCtrls.h"
#include "ControlAdapter.h"
#include "FramePaint.h"
#include "LiveSkin.h"
#include "SkinAppHook.h"
#include "SkinEngine.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinUtils.h"
#include "SkinnedFormFixture.h"
#include "SteppedClock.h"
#include "TestFolders.h"

namespace {

using namespace lv;
using std::chrono::milliseconds;
using skinned_form_test::SkinnedFormTest;

// One bitmap handed to the layered-window function.
struct Frame : engine_test::TLayeredFrame {
  RECT Place{};           // where the window was when it got the bitmap
  DWORD CornerAlpha = 0;  // per-pixel alpha of the bitmap's top-left and centre pixels
  DWORD CentreAlpha = 0;
  DWORD CentreColour = 0;  // 0xRRGGBB, premultiplied
};
std::vector<Frame> g_formFrames;
// The time each bitmap handed over takes on the animation clock.
engine_test::TSteppedClock* g_presentClock = nullptr;
milliseconds g_presentWork{0};

BOOL WINAPI RecordFormFrame(HWND window, HDC, POINT*, SIZE* size, HDC source, POINT*, COLORREF, BLENDFUNCTION* blend,
                        DWORD) {
  Frame frame;
  static_cast<engine_test::TLayeredFrame&>(frame) = engine_test::CaptureLayeredFrame(window, size, source, blend);
  GetWindowRect(window, &frame.Place);
  if (!frame.Pixels.empty()) {
    const DWORD centre = frame.Pixel(frame.Size.cx / 2, frame.Size.cy / 2);
    frame.CornerAlpha = frame.Pixels[0] >> 24;
    frame.CentreAlpha = centre >> 24;
    frame.CentreColour = centre & 0xFFFFFF;
  }
  g_formFrames.push_back(std::move(frame));
  if (g_presentClock != nullptr) g_presentClock->now += g_presentWork;
  return TRUE;
}

std::vector<int> Alphas(const std::vector<Frame>& frames) {
  std::vector<int> alphas;
  for (const Frame& f : frames) alphas.push_back(f.Alpha);
  return alphas;
}

using engine_test::TSteppedClock;

using engine_test::PumpUntil;

class FormAnimationsTest : public SkinnedFormTest {
protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    saved_ = ReplaceLayeredUpdate(&RecordFormFrame);
    ReplaceAnimationClock(&clock_);
    g_formFrames.clear();
  }
  void TearDown() override {
    PumpUntil([] { return HideTimersAlive() == 0; }, 3000);
    ReplaceAnimationClock(nullptr);
    ReplaceLayeredUpdate(saved_);
    SkinnedFormTest::TearDown();
  }
  // The frame cache the animations make their image from, the window's size.
  void GiveCache() { provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(form_->Width(), form_->Height()); }

  TSteppedClock clock_;
  UpdateLayeredWindowProc saved_ = nullptr;
};

TEST_F(FormAnimationsTest, ShowStepsTheCoverUpToTheFinalAlphaEvery12Ms) {
  struct Case {
    const char* name;
    unsigned time;
    TacAnimType mode;
    int work;  // milliseconds each bitmap handed over takes
    std::vector<int> alphas;  // the first frame shows the cover hidden, the last at the final alpha
  };
  const Case cases[] = {
      {"fading, 2 steps", 24, TacAnimType::atFading, 0, {0, 128, 255, 255, 255}},
      {"fading, 4 steps", 48, TacAnimType::atFading, 0, {0, 64, 128, 191, 255, 255, 255}},
      {"aero, 4 steps", 48, TacAnimType::atAero, 0, {0, 64, 128, 191, 255, 255, 255}},
      // Slow frames are all shown all the same, each with its pause.
      {"aero, 4 slow steps", 48, TacAnimType::atAero, 30, {0, 64, 128, 191, 255, 255, 255}},
      {"no steps", 11, TacAnimType::atAero, 0, {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.AnimEffects().FormShow.Time = std::uint16_t(c.time);
    manager_.AnimEffects().FormShow.Mode = c.mode;
    form_->Hide();
    PumpUntil([] { return HideTimersAlive() == 0; }, 3000);
    GiveCache();
    g_formFrames.clear();
    g_presentClock = &clock_;
    g_presentWork = milliseconds(c.work);
    const milliseconds start = clock_.now;
    form_->Show();
    g_presentClock = nullptr;
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(Alphas(g_formFrames), c.alphas);
    // Every frame of the steps is followed by a 12 ms pause, whatever its work took.
    const int steps = AnimationSteps(c.time);
    EXPECT_EQ((clock_.now - start).count(),
              int(g_formFrames.size()) * c.work + (steps > 0 ? steps + 1 : 0) * AnimationTick);
    if (g_formFrames.size() < 3) continue;
    // The aero image grows from an inset to the whole cover; fading shows it whole.
    const bool aero = c.mode == TacAnimType::atAero;
    EXPECT_EQ(g_formFrames[1].CornerAlpha, aero ? 0u : 255u);
    EXPECT_EQ(g_formFrames[1].CentreAlpha, 255u);
    EXPECT_EQ(g_formFrames[g_formFrames.size() - 2].CornerAlpha, 255u);
  }
}

// The form's windowed children as the program has them: a button, an edit
// and a list, placed well inside the client area.
std::vector<TWinControl*> AddChildWindows(TForm& form) {
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetCaption("OK");
  button->SetBounds(30, 20, 110, 30);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetText("text");
  edit->SetBounds(30, 70, 200, 24);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(250, 20, 140, 150);
  for (const char* item : {"one", "two", "three"}) list->Items().Add(item);
  return {button, edit, list};
}

// How many pixels of the rectangle differ between the picture and the
// screen's picture of the same window (both with the window's top-left at 0,0).
int DifferingPixels(const Bitmap32& picture, const Bitmap32& screen, const RECT& r) {
  int differing = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      differing += (picture.Pixel(x, y) & 0xFFFFFFu) != (screen.Pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
  return differing;
}

Bitmap32 FramePicture(const Frame& frame) {
  Bitmap32 picture(frame.Size.cx, frame.Size.cy);
  std::copy(frame.Pixels.begin(), frame.Pixels.end(), picture.Data());
  return picture;
}

Bitmap32 WindowOnScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  HDC screen = GetDC(nullptr);
  Bitmap32 shown = CopyFromDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  return shown;
}

// The picture a show starts with and the one a skin change fades in are the
// form as the screen then shows it: frame, background and every child window
// at its place, edges included, no holes where they belong.
TEST_F(FormAnimationsTest, TheAnimationsPictureOfAFormIsTheFormWithItsChildWindows) {
  router_.reset();  // the provider's own routing, as in the program
  // The children skinned, edits and lists too: the system's own procedure
  // may leave a window's edge out of a print.
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  RegisterControlAdapter();
  manager_.SetThirdParty(TThirdPartyKind::Edits, "TEdit\nTListBox");
  manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  manager_.AnimEffects().FormShow.Time = 11;  // one frame: the whole picture
  const std::vector<TWinControl*> children = AddChildWindows(*form_);
  children[0]->HandleNeeded();
  for (const char* name : {kInternalSkinName, "Lumivarta Teal"}) {
    const std::string skin = name;
    SCOPED_TRACE(skin);
    form_->Hide();
    PumpUntil([] { return HideTimersAlive() == 0; }, 3000);
    if (manager_.SkinName() != skin) {
      manager_.SetSkinName(skin);
      ASSERT_EQ(manager_.SkinName(), skin);
    }
    g_formFrames.clear();
    form_->Show();
    engine_test::PumpUntil([] { return false; }, 100);
    const Bitmap32 screen = WindowOnScreen(Window());
    std::vector<Frame> frames;
    for (const Frame& f : g_formFrames)
      if (!f.Pixels.empty()) frames.push_back(f);
    ASSERT_FALSE(frames.empty());
    const Bitmap32 first = FramePicture(frames.front());
    ASSERT_EQ(first.Width(), screen.Width());
    ASSERT_EQ(first.Height(), screen.Height());
    const int x0 = ClientOffsetX(*provider_), y0 = ClientOffsetY(*provider_);
    RECT client{};
    GetClientRect(Window(), &client);
    OffsetRect(&client, x0, y0);
    const auto check = [&](const Bitmap32& picture, const char* what) {
      SCOPED_TRACE(what);
      // Each child whole, its edge included (a caret may differ, nothing more).
      for (TWinControl* child : children) {
        SCOPED_TRACE(child->ClassName());
        const RECT r{x0 + child->Left(), y0 + child->Top(), x0 + child->Left() + child->Width(),
                     y0 + child->Top() + child->Height()};
        EXPECT_LE(DifferingPixels(picture, screen, r), child->Height());
      }
      // The whole client area, background and edges too (the frame may show
      // another activation by now: it is the frame cache's own picture).
      const int differing = DifferingPixels(picture, screen, client);
      EXPECT_LE(differing, 60);
      if (differing > 60 || ::testing::Test::HasFailure()) {
        engine_test::SaveOpaquePng(picture, "/tmp/formsmisc-picture.png");
        engine_test::SaveOpaquePng(screen, "/tmp/formsmisc-screen.png");
      }
    };
    check(first, "the show's first picture");

    // A skin change to the same skin fades in the same picture.
    manager_.SetSkinName(skin == kInternalSkinName ? "Lumivarta Teal" : kInternalSkinName);
    g_formFrames.clear();
    manager_.SetSkinName(skin);
    ASSERT_EQ(manager_.SkinName(), skin);
    engine_test::PumpUntil([] { return false; }, 100);
    const Bitmap32 after = WindowOnScreen(Window());
    ASSERT_LE(DifferingPixels(after, screen, client), 60)
        << "the form looks as it did before the two changes";
    ASSERT_FALSE(g_formFrames.empty());
    ASSERT_FALSE(g_formFrames.back().Pixels.empty());
    check(FramePicture(g_formFrames.back()), "the skin change's last picture");
  }
  ControlAdapterFactory() = savedFactory;
}

TEST_F(FormAnimationsTest, HideGoesAtOnceWhileItsImageFadesOnATimerThatEndsWithIt) {
  struct Case {
    const char* name;
    unsigned time;
    TacAnimType mode;
    bool extended;
    std::vector<int> alphas;  // the first frame, then one every 12 ms
  };
  const Case cases[] = {
      // Without an extended border the form's still picture covers it first
      // (the hide's cover), then the same cover fades.
      {"fading, 4 steps", 48, TacAnimType::atFading, false, {255, 255, 191, 128, 64, 0, 0}},
      {"aero, 2 steps", 24, TacAnimType::atAero, false, {255, 255, 128, 0, 0}},
      // With one the border window shows it first, and the border window fades.
      {"fading with an extended border", 24, TacAnimType::atFading, true, {255, 255, 128, 0, 0}},
      {"no steps", 0, TacAnimType::atFading, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.AnimEffects().FormShow.Time = 0;
    manager_.AnimEffects().FormHide.Time = std::uint16_t(c.time);
    manager_.AnimEffects().FormHide.Mode = c.mode;
    manager_.SetExtendedBorders(c.extended);
    form_->Show();
    GiveCache();  // blank: only the client area printed into it is opaque
    HWND border = provider_->ExtBorder ? provider_->ExtBorder->Window() : nullptr;
    ASSERT_EQ(border != nullptr, c.extended);
    g_formFrames.clear();
    form_->Hide();
    EXPECT_FALSE(IsWindowVisible(Window()));
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(provider_->ExtBorder, nullptr) << "the extended border goes with the form";
    EXPECT_EQ(HideTimersAlive(), c.alphas.empty() ? 0u : 1u);
    ASSERT_TRUE(PumpUntil([] { return HideTimersAlive() == 0; }, 3000));
    const std::vector<Frame> fade = g_formFrames;
    EXPECT_EQ(Alphas(fade), c.alphas);
    for (const Frame& f : fade) {
      EXPECT_NE(f.Window, Window());
      if (border != nullptr) {
        EXPECT_EQ(f.Window, border) << "the form's picture never leaves the screen";
      }
      EXPECT_FALSE(IsWindow(f.Window)) << "the fading cover outlives its fade";
    }
    if (fade.size() < 3) continue;
    // The image keeps the border's own alpha (its shadow); without one it is opaque.
    EXPECT_EQ(fade[0].CornerAlpha, c.extended ? 0u : 255u);
    EXPECT_EQ(fade[0].CentreAlpha, 255u);
    if (c.mode == TacAnimType::atAero) {
      EXPECT_EQ(fade[1].CornerAlpha, 255u);  // whole at first
      EXPECT_EQ(fade.back().CornerAlpha, 0u);  // shrunk at the end
      EXPECT_EQ(fade.back().CentreAlpha, 255u);
    }
  }
  manager_.SetExtendedBorders(false);
}

// A form's first show with an extended border animates the border window
// where the border then stays around the form: where a move of the form
// places it.
TEST_F(FormAnimationsTest, AnExtendedBorderShowsWhereItBelongsFromTheFirstShow) {
  manager_.SetExtendedBorders(true);
  manager_.AnimEffects().FormShow.Time = 24;
  form_->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(provider_->ExtBorder);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_NE(border, nullptr);
  const auto offset = [&](const RECT& b) { return POINT{b.left - WindowRect().left, b.top - WindowRect().top}; };
  RECT shown{};
  GetWindowRect(border, &shown);
  const POINT afterShow = offset(shown);
  std::vector<POINT> steps;  // the frames that show the form (the first is the hidden cover)
  for (const Frame& f : g_formFrames)
    if (f.Window == border && f.Alpha > 0) steps.push_back(offset(f.Place));
  ASSERT_GE(steps.size(), 2u);
  SetWindowPos(Window(), nullptr, WindowRect().left + 10, WindowRect().top + 10, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Application->ProcessMessages();
  RECT moved{};
  GetWindowRect(border, &moved);
  const POINT around = offset(moved);
  EXPECT_NE(around.x, 0);
  EXPECT_EQ(afterShow.x, around.x);
  EXPECT_EQ(afterShow.y, around.y);
  for (const POINT& step : steps) {
    EXPECT_EQ(step.x, around.x);
    EXPECT_EQ(step.y, around.y);
  }
  manager_.SetExtendedBorders(false);
}

// A show leaves the form's own blend value: a blending form ends at it, and
// one that does not blend keeps it for when blending is turned on.
TEST_F(FormAnimationsTest, AShowKeepsTheFormsOwnBlendValue) {
  struct Case {
    const char* name;
    bool blend;
    BYTE value;
  };
  const Case cases[] = {{"blending", true, 200}, {"not blending", false, 150}};
  manager_.AnimEffects().FormShow.Time = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_->Hide();
    form_->SetAlphaBlend(c.blend);
    form_->SetAlphaBlendValue(c.value);
    form_->Show();
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(form_->AlphaBlendValue(), c.value);
    form_->SetAlphaBlend(true);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(Window(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, c.value) << "what the form shows once it blends";
    form_->SetAlphaBlend(false);
  }
}

// Every form's hide fades on a timer of its own, beside the others, and each
// timer (with its thread) ends with its fade, also when the forms are freed
// while they fade: no timer is left for the application's end.
TEST_F(FormAnimationsTest, NoHideTimerOutlivesItsFadeNorItsForm) {
  manager_.AnimEffects().FormShow.Time = 0;
  manager_.AnimEffects().FormHide.Time = 120;
  std::vector<std::unique_ptr<TForm>> others;
  std::vector<std::unique_ptr<skinned_form_test::StateRouter>> routers;
  for (int i = 0; i < 4; ++i) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100 + 20 * i, 100, 300, 200);
    form->HandleNeeded();
    auto* provider = new TsSkinProvider(form.get());
    routers.push_back(std::make_unique<skinned_form_test::StateRouter>(*provider));
    form->Show();
    provider->SkinData->CacheBitmap = std::make_unique<Bitmap32>(form->Width(), form->Height());
    form->Hide();
    others.push_back(std::move(form));
  }
  EXPECT_EQ(HideTimersAlive(), 4u);
  routers.clear();
  others.clear();
  ASSERT_TRUE(PumpUntil([] { return HideTimersAlive() == 0; }, 5000));
  EXPECT_EQ(HideFadeTimer, nullptr);
}

// The program ends while its main form shows: when the application window
// hides, the skin manager's hook fades the main form's image out, to its
// end, before the hide goes on. The program's own skinning set-up, in a
// process of its own (the application stays ended).
TEST(MainFormClosingFade, TheEndingProgramsMainFormFadesOutAsTheApplicationWindowHides) {
  const auto ending = [] {
    TWindowSkinNotices notices;
    TsSkinManager manager(&notices);
    PrepareProgramSkinManager(manager);
    RegisterSkinEngine();
    manager.SetSkinName(kInternalSkinName);
    manager.AnimEffects().FormShow.Time = 0;
    manager.AnimEffects().FormHide.Time = 48;  // 4 steps
    manager.AnimEffects().FormHide.Mode = TacAnimType::atFading;
    TSkinApplicationHook hook(manager, *Application);
    auto* form = Application->CreateForm<TForm>();
    form->SetBounds(150, 120, 360, 240);
    form->Show();
    Application->ProcessMessages();
    std::fprintf(stderr, "skinned: %d\n", int(SendSkinCommand(form->Handle(), SkinCmdIsSkinned)));
    g_formFrames.clear();
    ReplaceLayeredUpdate(&RecordFormFrame);
    Application->Terminate();
    WINDOWPOS hidden{Application->Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE};
    SendMessageW(Application->Handle(), WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&hidden));
    std::string alphas;
    for (const Frame& f : g_formFrames) {
      alphas += " " + std::to_string(f.Alpha);
      if (f.Window == form->Handle() || f.Window != g_formFrames.front().Window) alphas += "(another window)";
    }
    std::fprintf(stderr, "fade:%s; cover %s\n", alphas.c_str(),
                 !g_formFrames.empty() && !IsWindow(g_formFrames.front().Window) ? "gone" : "left");
    std::fflush(stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(ending(), ::testing::ExitedWithCode(0), "skinned: 1\nfade: 255 191 128 64 0 0; cover gone");
}

// A later hide on the timer of a running fade ends that fade at once.
TEST_F(FormAnimationsTest, AHideOnTheTimerOfARunningFadeEndsThatFade) {
  auto makeCover = [] {
    auto cover = std::make_unique<TForm>(nullptr);
    cover->SetTag(-98);
    cover->SetBorderStyle(TFormBorderStyle::bsNone);
    cover->SetBounds(50, 50, 40, 30);
    return cover;
  };
  Bitmap32 image(40, 30);
  image.Fill(0xFF405060u);
  auto first = makeCover();
  HWND firstWindow = first->Handle();
  AnimateHide(std::move(first), image, 120, TacAnimType::atFading, 255);
  ASSERT_NE(HideFadeTimer, nullptr);
  AnimateHide(makeCover(), image, 120, TacAnimType::atFading, 255);
  EXPECT_FALSE(IsWindow(firstWindow));
  EXPECT_EQ(HideTimersAlive(), 1u);
  ASSERT_TRUE(PumpUntil([] { return HideTimersAlive() == 0; }, 3000));
}

}  // namespace

namespace {

// The title bar of a form that is not active when the skin changes (no
// activation repaints it afterwards) shows the new skin on the screen.
TEST_F(FormAnimationsTest, AnInactiveFormsTitleBarShowsTheNewSkinAfterAChange) {
  manager_.AnimEffects().FormShow.Time = 0;
  manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  router_.reset();  // the provider's own routing, as in the program
  form_->Show();
  TForm other(nullptr);
  other.SetBounds(10, 10, 150, 100);
  other.Show();
  SetActiveWindow(other.Handle());
  engine_test::PumpUntil([] { return false; }, 50);
  ASSERT_NE(GetActiveWindow(), Window());
  for (const std::string skin : {"Lumivarta Teal", kInternalSkinName}) {
    SCOPED_TRACE(skin);
    manager_.SetSkinName(skin);
    ASSERT_EQ(manager_.SkinName(), skin);
    engine_test::PumpUntil([] { return false; }, 50);
    ASSERT_TRUE(provider_->SkinData->CacheBitmap);
    const Bitmap32& cache = *provider_->SkinData->CacheBitmap;
    RECT r{};
    GetWindowRect(Window(), &r);
    const int row = provider_->TopBorderWidth(false) + 8;
    HDC screen = GetDC(nullptr);
    const Bitmap32 shown = CopyFromDC(screen, r.left, r.top, r.right - r.left, row + 1);
    ReleaseDC(nullptr, screen);
    int differing = 0;
    for (int x = 40; x < shown.Width() / 2; ++x)
      differing += (shown.Pixel(x, row) & 0xFFFFFFu) != (cache.Pixel(x, row) & 0xFFFFFFu) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}

// Without layered windows a skin change mixes the new look into the screen's
// picture of the old one, in a window of its own over the form, step by
// step; the window and the picture go with the change.
TEST_F(FormAnimationsTest, WithoutLayeredWindowsASkinChangeMixesTheNewLookIntoTheOld) {
  struct TWatchedClock : TSteppedClock {
    std::function<void()> watch;
    void SleepUntil(milliseconds when) override {
      if (watch) watch();
      TSteppedClock::SleepUntil(when);
    }
  } clock;
  manager_.AnimEffects().FormShow.Time = 0;
  manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  router_.reset();  // the provider's own routing, as in the program
  form_->Show();
  SetForegroundWindow(Window());
  ASSERT_TRUE(engine_test::PumpUntil([&] { return GetForegroundWindow() == Window() && provider_->FrameActive; }, 2000));
  engine_test::PumpUntil([] { return false; }, 50);
  ReplaceLayeredUpdate(nullptr);
  ASSERT_FALSE(LayeredWindowsAvailable());
  ReplaceAnimationClock(&clock);
  RECT r{};
  GetWindowRect(Window(), &r);
  // A row across the title bar and one across the client area, as the screen shows them.
  const int rows[] = {int(r.top) + provider_->TopBorderWidth(false) + 8, int(r.bottom) - 40};
  using Picture = std::vector<COLORREF>;
  const auto screenAt = [&] {
    HDC screen = GetDC(nullptr);
    Picture picture;
    for (const int y : rows)
      for (int x = r.left + 30; x < r.right - 30; x += 6) picture.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return picture;
  };
  const auto distance = [](const Picture& a, const Picture& b) {
    int sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      sum += std::abs(int(GetRValue(a[i])) - int(GetRValue(b[i]))) +
             std::abs(int(GetGValue(a[i])) - int(GetGValue(b[i]))) + std::abs(int(GetBValue(a[i])) - int(GetBValue(b[i])));
    return sum;
  };
  const Picture before = screenAt();
  std::vector<Picture> steps;
  bool coverSeen = false;
  clock.watch = [&] {
    steps.push_back(screenAt());
    coverSeen = coverSeen || (SkinChangeCover != nullptr && IsWindowVisible(SkinChangeCover->Handle()));
  };
  // The last picture the cover shows: the screen when the form is let paint
  // again, the cover still over it.
  struct TLastPicture : TWindowHook {
    HWND window = nullptr;
    TsSkinProvider* provider = nullptr;
    Bitmap32 picture;
    bool active = false;
    void HookProc(TMessage& m) override {
      if (m.Msg == WM_SETREDRAW && m.WParam == 1 && SkinChangeCover != nullptr &&
          IsWindowVisible(SkinChangeCover->Handle())) {
        picture = WindowOnScreen(window);
        active = provider->FrameActive != 0;
      }
      CallPrevious(m);
    }
  } last;
  last.window = Window();
  last.provider = provider_;
  last.Attach(form_.get());
  manager_.SetSkinName("Lumivarta Teal");
  ASSERT_EQ(manager_.SkinName(), "Lumivarta Teal");
  last.Detach();
  clock.watch = nullptr;
  ReplaceAnimationClock(&clock_);
  engine_test::PumpUntil([] { return false; }, 50);
  const Picture after = screenAt();
  // The cover's last picture is the form as it then paints itself in the new
  // skin, frame and client area.
  const Bitmap32 redrawn = WindowOnScreen(Window());
  ASSERT_EQ(last.picture.Width(), redrawn.Width());
  ASSERT_EQ(last.picture.Height(), redrawn.Height());
  // The whole window while the form shows the activation it had then (on
  // this display it may move while the cover comes and goes), else its
  // client area.
  RECT compared{0, 0, redrawn.Width(), redrawn.Height()};
  if ((provider_->FrameActive != 0) != last.active) {
    GetClientRect(Window(), &compared);
    OffsetRect(&compared, ClientOffsetX(*provider_), ClientOffsetY(*provider_));
  }
  int differing = 0;
  for (int y = compared.top; y < compared.bottom; ++y)
    for (int x = compared.left; x < compared.right; ++x) {
      const std::uint32_t a = last.picture.Pixel(x, y), b = redrawn.Pixel(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) {
          ++differing;
          break;
        }
    }
  EXPECT_LE(differing, redrawn.Width() * redrawn.Height() / 200) << differing << " pixels differ from the redrawn form";
  if (differing > redrawn.Width() * redrawn.Height() / 200) {
    engine_test::SaveOpaquePng(last.picture, "/tmp/formsmisc-last-cover.png");
    engine_test::SaveOpaquePng(redrawn, "/tmp/formsmisc-redrawn.png");
  }
  ASSERT_GT(distance(before, after), int(before.size())) << "the two skins differ";
  ASSERT_EQ(steps.size(), 8u) << "8 steps (the manager's 100 ms), a pause between each two of the 9 pictures";
  EXPECT_TRUE(coverSeen);
  EXPECT_LE(distance(steps.front(), before), 3 * int(before.size())) << "the first picture is the old look";
  for (std::size_t i = 1; i < steps.size(); ++i)
    EXPECT_LE(distance(steps[i], after), distance(steps[i - 1], after)) << "step " << i;
  EXPECT_EQ(SkinChangeCover, nullptr);
  EXPECT_EQ(SkinChangeCapture, nullptr);
  EXPECT_EQ(FindWindowW(L"TOutputWindow", nullptr), nullptr);
  EXPECT_FALSE(AnimationInProgress);
}

// A skin change to the teal skin and back fades each new look in over the old
// one in 8 steps (the manager's default 100 ms), in a cover that goes after
// it; an extended border shows the old look until the new one is within 85
// of its end.
TEST_F(FormAnimationsTest, ASkinChangeFadesTheNewLookInOverTheOld) {
  manager_.AnimEffects().FormShow.Time = 0;
  manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  router_.reset();  // the provider's own routing, as in the program
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended border" : "no extended border");
    manager_.SetExtendedBorders(extended);
    form_->Show();
    for (const std::string skin : {"Lumivarta Teal", kInternalSkinName}) {
      SCOPED_TRACE(skin);
      if (!provider_->SkinData->CacheBitmap) GiveCache();
      HWND border = provider_->ExtBorder ? provider_->ExtBorder->Window() : nullptr;
      EXPECT_EQ(border != nullptr, extended);
      g_formFrames.clear();
      const milliseconds start = clock_.now;
      manager_.SetSkinName(skin);
      ASSERT_EQ(manager_.SkinName(), skin);
      std::vector<Frame> cover, old;
      HWND coverWindow = nullptr;
      for (const Frame& f : g_formFrames) {
        if (f.Window == border) {
          if (coverWindow != nullptr && cover.size() < 11) old.push_back(f);  // before the final frame
          continue;
        }
        if (coverWindow == nullptr) coverWindow = f.Window;
        if (f.Window == coverWindow) cover.push_back(f);
      }
      EXPECT_EQ(Alphas(cover), (std::vector<int>{0, 32, 64, 96, 128, 159, 191, 223, 255, 255, 255}));
      EXPECT_EQ((clock_.now - start).count(), 9 * AnimationTick) << "a pause after each of the 9 frames";
      for (const Frame& f : cover) EXPECT_EQ(f.CentreAlpha, 255u);
      EXPECT_FALSE(IsWindow(coverWindow)) << "the cover outlives the change";
      EXPECT_TRUE(IsWindowVisible(Window()));
      EXPECT_FALSE(AnimationInProgress);
      EXPECT_FALSE(SkinAnimationInProgress());
      if (extended) {
        EXPECT_EQ(Alphas(old), (std::vector<int>{255, 255, 255, 255, 255, 192, 96, 0, 0}));
        // The client area lies where the form shows it: a row along its top
        // as on the screen (not the title bar).
        ASSERT_FALSE(cover.empty());
        const Frame& last = cover.back();
        ASSERT_FALSE(last.Pixels.empty());
        RECT clientRect{};
        GetClientRect(Window(), &clientRect);
        const int x0 = ClientOffsetX(*provider_), y0 = ClientOffsetY(*provider_);
        HDC dc = GetDC(Window());
        for (int x = 8; x < clientRect.right - 8; x += 16) {
          ASSERT_TRUE(x0 + x < last.Size.cx && y0 + 4 < last.Size.cy);
          const COLORREF screen = GetPixel(dc, x, 4);
          EXPECT_EQ(last.Pixel(x0 + x, y0 + 4) & 0xFFFFFF,
                    DWORD(GetRValue(screen)) << 16 | DWORD(GetGValue(screen)) << 8 | GetBValue(screen))
              << "client x " << x;
        }
        ReleaseDC(Window(), dc);
      } else {
        EXPECT_TRUE(old.empty());
        // The cover shows the form as it then paints itself, client area included.
        ASSERT_FALSE(cover.empty());
        RECT r{};
        GetWindowRect(Window(), &r);
        HDC dc = GetWindowDC(Window());
        const COLORREF onScreen = GetPixel(dc, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
        ReleaseDC(Window(), dc);
        EXPECT_EQ(cover.back().CentreColour, DWORD(GetRValue(onScreen)) << 16 | DWORD(GetGValue(onScreen)) << 8 |
                                                 GetBValue(onScreen));
      }
    }
    form_->Hide();
  }
}

// With an extended border the old look that the border window shows while a
// skin change fades in is the form as it is when that change begins, its
// child windows included: taken anew for every change, also after a change
// that failed.
TEST_F(FormAnimationsTest, TheOldLookOfASkinChangeIsTheFormWithItsChildrenAsItBegins) {
  manager_.AnimEffects().FormShow.Time = 0;
  const std::filesystem::path skins = std::filesystem::temp_directory_path() / "lv-old-look-skins";
  std::filesystem::remove_all(skins);
  std::filesystem::create_directories(skins);
  std::filesystem::copy_file(std::string(lv::test::SkinsFolder()) + "/Shipped/Lumivarta Teal.asz",
                             skins / "Lumivarta Teal.asz");
  WriteWholeFile((skins / "Broken.asz").string(), std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 's', 'k', 'i', 'n'});
  manager_.SetSkinDirectory(skins.string());
  std::vector<std::string> errors;
  notices_.OnError = [&errors](const std::string& text) { errors.push_back(text); };
  router_.reset();  // the provider's own routing, as in the program
  // The button skinned, as in the program.
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  RegisterControlAdapter();
  manager_.SetExtendedBorders(true);
  auto* button = new TButton(form_.get());
  button->SetParent(form_.get());
  button->SetCaption("OK");
  button->SetBounds(30, 20, 110, 30);
  form_->Show();
  engine_test::PumpUntil([] { return false; }, 100);
  ASSERT_TRUE(provider_->ExtBorder);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_NE(border, nullptr);

  manager_.SetSkinName("Broken");  // begun, then refused
  ASSERT_EQ(errors.size(), 1u);
  ASSERT_EQ(manager_.SkinName(), kInternalSkinName);
  button->SetBounds(220, 120, 110, 30);
  engine_test::PumpUntil([] { return false; }, 100);
  RECT client{};
  GetClientRect(Window(), &client);
  HDC dc = GetDC(Window());
  const Bitmap32 shown = CopyFromDC(dc, 0, 0, client.right, client.bottom);
  ReleaseDC(Window(), dc);

  g_formFrames.clear();
  manager_.SetSkinName("Lumivarta Teal");
  ASSERT_EQ(manager_.SkinName(), "Lumivarta Teal");
  const Frame* old = nullptr;
  for (const Frame& f : g_formFrames)
    if (f.Window == border && f.Alpha == 255 && !f.Pixels.empty()) {
      old = &f;
      break;
    }
  ASSERT_NE(old, nullptr) << "the border window showed no old look";
  const int x0 = ClientOffsetX(*provider_), y0 = ClientOffsetY(*provider_);
  ASSERT_LE(x0 + client.right, old->Size.cx);
  ASSERT_LE(y0 + client.bottom, old->Size.cy);
  int differing = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      differing += (old->Pixel(x0 + x, y0 + y) & 0xFFFFFFu) != (shown.Pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
  EXPECT_LE(differing, 60) << "the old look is not the form as it was";
  manager_.SetExtendedBorders(false);
  notices_.OnError = nullptr;
  form_->Hide();
  PumpUntil([] { return HideTimersAlive() == 0; }, 3000);
  manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  std::filesystem::remove_all(skins);
  ControlAdapterFactory() = savedFactory;
}

// A skin that the skin editor sends shows at once: no cover fades it in, and
// the form is drawn in it; the skin-change animation stays set for others.
TEST_F(FormAnimationsTest, ALiveSkinShowsAtOnceWithoutTheSkinChangeFade) {
  manager_.AnimEffects().FormShow.Time = 0;
  router_.reset();  // the provider's own routing, as in the program
  form_->Show();
  engine_test::PumpUntil([] { return false; }, 100);
  const std::string shipped = std::string(lv::test::SkinsFolder()) + "/Shipped";
  const auto options = ReadWholeFile(shipped + "/Lumivarta Dark/Options.dat");
  ASSERT_TRUE(options);
  const auto titlePixel = [this] {
    RECT r{};
    GetWindowRect(Window(), &r);
    HDC dc = GetWindowDC(Window());
    const COLORREF pixel = GetPixel(dc, (r.right - r.left) / 2, ClientOffsetY(*provider_) / 2);
    ReleaseDC(Window(), dc);
    return pixel;
  };
  const COLORREF before = titlePixel();

  g_formFrames.clear();
  const milliseconds start = clock_.now;
  const TLiveSkin skin{"Lumivarta Dark", shipped, std::string(options->begin(), options->end())};
  ASSERT_TRUE(ApplyLiveSkin(manager_, skin));
  SetSkinPreviewMode(false);
  ASSERT_EQ(manager_.SkinName(), "Lumivarta Dark");
  EXPECT_TRUE(g_formFrames.empty()) << g_formFrames.size() << " pictures of a fade";
  EXPECT_EQ((clock_.now - start).count(), 0);
  EXPECT_FALSE(SkinAnimationInProgress());
  EXPECT_TRUE(manager_.AnimEffects().SkinChanging.Active);
  engine_test::PumpUntil([] { return false; }, 50);
  EXPECT_NE(titlePixel(), before) << "the title bar still shows the skin before";
}

}  // namespace

namespace {

// Without layered windows a form inside another control changes its skin
// under a window of that control over the form's place, which shows the
// screen's picture of the form. The framework gives such a form a window of
// its own, not one among the control's: the form's window keeps its place.
TEST_F(FormAnimationsTest, ASkinChangeCoverOfAFormInsideAControlIsAWindowOfThatControl) {
  form_->Show();
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(10, 10, 300, 200);
  TForm inner(nullptr);
  inner.SetBorderStyle(TFormBorderStyle::bsNone);
  inner.SetParent(panel);
  inner.SetBounds(20, 30, 150, 90);
  inner.Show();
  PumpUntil([] { return false; }, 50);
  const HWND aboveForm = GetWindow(inner.Handle(), GW_HWNDPREV);
  CreateSkinChangeCover(inner);
  ASSERT_NE(SkinChangeCover, nullptr);
  ASSERT_TRUE(SkinChangeCover->HandleAllocated());
  HWND cover = SkinChangeCover->Handle();
  EXPECT_EQ(SkinChangeCover->Parent(), panel);
  EXPECT_EQ(GetParent(cover), panel->Handle());
  EXPECT_EQ(GetWindow(inner.Handle(), GW_HWNDPREV), aboveForm);
  EXPECT_TRUE(IsWindowVisible(cover));
  const RECT bounds = SkinChangeCover->BoundsRect();
  EXPECT_EQ(bounds.left, 20);
  EXPECT_EQ(bounds.top, 30);
  EXPECT_EQ(bounds.right, 170);
  EXPECT_EQ(bounds.bottom, 120);
  ASSERT_TRUE(SkinChangeCapture);
  EXPECT_EQ(SkinChangeCapture->Width(), 150);
  EXPECT_EQ(SkinChangeCapture->Height(), 90);
  delete SkinChangeCover;
  SkinChangeCover = nullptr;
  SkinChangeCapture.reset();
}

}  // namespace
