/*
 * Tests the taskbar side of skinned forms: finding a form's taskbar button, the desktop window
 * manager's iconic thumbnails and live previews, fading a form while its caption is dragged, and
 * the animated minimize and restore that shrinks a form's image into the taskbar. The shell tray
 * lookup, the DWM entry points, UpdateLayeredWindow, SetLayeredWindowAttributes and the move loop
 * are swapped for recording functions through the Replace… calls. What those functions record is
 * then read back from file-level globals. Each replacement is put back before its test ends,
 * because the hooks and globals are shared by every test in the process. The minimize tests pump
 * messages with PumpUntil, with a 3 second limit, until the animation timer stops.
 */
#include "FormTaskbar.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BorderForm.h"
#include "FramePaint.h"
#include "PngWriter.h"
#include "SkinAppHook.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinnedFormFixture.h"

namespace {

using namespace lv;
using skinned_form_test::SkinnedFormTest;

using engine_test::PumpUntil;

// ---- A stand-in taskbar: tray > rebar > task switcher > tool bar --------------------

HWND g_tray = nullptr;
// Installed through ReplaceShellTrayFinder while a StandInTaskbar lives; g_tray holds that
// object's tray window and is reset to null when the object goes.
HWND StandInTray() { return g_tray; }

// Builds the window chain the tray lookup walks (tray, rebar, MSTaskSwWClass window, tool bar) and
// registers itself as the tray finder. The destructor puts the previous finder back and destroys
// the tray, so copying is deleted to keep that global undo from running twice.
class StandInTaskbar {
public:
  // The taskbar as a bar at bounds; its buttons stand for the windows (null:
  // a separator), the hidden ones marked.
  StandInTaskbar(RECT bounds, const std::vector<HWND>& windows, const std::vector<bool>& hidden) {
    // The rebar and tool bar window classes must be registered before those windows are created.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW tasks{};
    tasks.lpfnWndProc = DefWindowProcW;
    tasks.hInstance = GetModuleHandleW(nullptr);
    tasks.lpszClassName = L"MSTaskSwWClass";
    RegisterClassW(&tasks);
    // The tray is a top-level popup at the given screen bounds, while the chain below it sits at
    // fixed client positions, so ButtonRect has to convert to screen coordinates.
    tray_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, bounds.left, bounds.top,
                            bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, nullptr, nullptr);
    rebar_ = CreateWindowExW(0, REBARCLASSNAMEW, L"", WS_CHILD | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 900, 40,
                             tray_, nullptr, nullptr, nullptr);
    tasks_ = CreateWindowExW(0, L"MSTaskSwWClass", L"", WS_CHILD, 10, 0, 880, 40, rebar_, nullptr, nullptr, nullptr);
    toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                               WS_CHILD | CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_LIST, 5, 2, 860, 36, tasks_,
                               nullptr, nullptr, nullptr);
    // TB_BUTTONSTRUCTSIZE must come before TB_ADDBUTTONSW so the control knows the TBBUTTON layout
    // it is given.
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // handles_ is filled before any address into it is taken and is never resized afterwards, so
    // the dwData pointers stay valid for as long as the tool bar exists.
    handles_ = windows;
    std::vector<TBBUTTON> buttons(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
      TBBUTTON& b = buttons[i];
      b.iBitmap = I_IMAGENONE;
      // Command ids start at 100, one per button index.
      b.idCommand = int(100 + i);
      // Hidden buttons stay in the tool bar and keep their index, so the lookup must skip them
      // itself.
      b.fsState = BYTE(TBSTATE_ENABLED | (hidden[i] ? TBSTATE_HIDDEN : 0));
      b.fsStyle = BYTE(windows[i] == nullptr ? BTNS_SEP : BTNS_BUTTON);
      b.dwData = reinterpret_cast<DWORD_PTR>(&handles_[i]);  // the shell keeps the window first in its record
      b.iString = reinterpret_cast<INT_PTR>(L"任务");
    }
    SendMessageW(toolbar_, TB_ADDBUTTONSW, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data()));
    // Set before the finder is replaced, so the very first lookup already finds the tray.
    g_tray = tray_;
    // The previous finder is kept so that nested replacements unwind in reverse order.
    previous_ = ReplaceShellTrayFinder(&StandInTray);
  }
  ~StandInTaskbar() {
    // Undone in reverse order of the constructor; DestroyWindow on the tray also destroys the
    // child windows below it.
    ReplaceShellTrayFinder(previous_);
    g_tray = nullptr;
    DestroyWindow(tray_);
  }
  StandInTaskbar(const StandInTaskbar&) = delete;
  StandInTaskbar& operator=(const StandInTaskbar&) = delete;
  // The screen rectangle of button i.
  RECT ButtonRect(int i) const {
    RECT item{}, bar{};
    // TB_GETITEMRECT answers in the tool bar's client coordinates; the tool bar's window origin is
    // added to get screen coordinates.
    SendMessageW(toolbar_, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    GetWindowRect(toolbar_, &bar);
    OffsetRect(&item, bar.left, bar.top);
    return item;
  }

private:
  HWND tray_ = nullptr, rebar_ = nullptr, tasks_ = nullptr, toolbar_ = nullptr;
  std::vector<HWND> handles_;
  ShellTrayFinder previous_ = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
// Reads the current extended style, so the tests can check that a form is no longer layered once a
// fade or animation has ended.
bool Layered(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

class FormTaskbarTest : public SkinnedFormTest {};

TEST_F(FormTaskbarTest, FindsTheButtonThatStandsForTheWindow) {
  HWND other = GetDesktopWindow();
  const RECT bar{0, 1560, 1920, 1600};
  // Separator, hidden button of the window, another window, the window.
  StandInTaskbar taskbar(bar, {nullptr, Window(), other, Window()}, {false, true, false, false});
  // Index 3 is expected. Index 0 is a separator, index 1 stands for the window but is hidden, and
  // index 2 is another window, so the first visible button for Window() is the last one.
  const RECT found = FindTaskbarButtonRect(Window());
  EXPECT_FALSE(IsRectEmpty(&found));
  EXPECT_TRUE(SameRect(found, taskbar.ButtonRect(3)))
      << found.left << "," << found.top << " " << found.right << "," << found.bottom;
  EXPECT_GE(found.top, bar.top);  // in screen coordinates, on the bar

  // The application window has no button on this bar, so the answer is an empty rectangle rather
  // than a failure.
  const RECT none = FindTaskbarButtonRect(Application->Handle());
  EXPECT_TRUE(IsRectEmpty(&none));
}

TEST_F(FormTaskbarTest, NoTaskbarGivesNoButton) {
  // A finder that returns null means there is no tray. It is taken out again before the check, so
  // no later test sees it.
  const ShellTrayFinder previous = ReplaceShellTrayFinder([]() -> HWND { return nullptr; });
  const RECT found = FindTaskbarButtonRect(Window());
  ReplaceShellTrayFinder(previous);
  EXPECT_TRUE(IsRectEmpty(&found));
}

// ---- The desktop window manager through stand-ins ---------------------------------

struct DwmRecord {
  // Every SetWindowAttribute call in order, with the BOOL value when the size is that of a BOOL
  // and -1 otherwise.
  std::vector<std::pair<DWORD, BOOL>> Attributes;
  // Sizes of the bitmaps handed over as iconic thumbnails and as live previews, in call order.
  std::vector<SIZE> Thumbnails;
  std::vector<SIZE> Previews;
  // Count of InvalidateIconicBitmaps calls.
  int Invalidations = 0;
  // What the composition query reports. The two results below are what the attribute and thumbnail
  // calls answer, so a case can make those calls fail.
  BOOL Composition = FALSE;
  HRESULT AttributeResult = S_OK;
  HRESULT ThumbnailResult = S_OK;
};
// Cleared by each DwmStandIn, so one case's record never carries into the next.
DwmRecord g_dwm;

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  // The absolute height is used because a top-down DIB section reports a negative height.
  return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}
HRESULT WINAPI RecordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
  // A size other than that of a BOOL is recorded as -1, so a wrong size shows up in the comparison
  // instead of being read past the value.
  g_dwm.Attributes.emplace_back(attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1);
  return g_dwm.AttributeResult;
}
HRESULT WINAPI RecordComposition(BOOL* enabled) {
  *enabled = g_dwm.Composition;
  return S_OK;
}
HRESULT WINAPI RecordThumbnail(HWND, HBITMAP bitmap, DWORD) {
  g_dwm.Thumbnails.push_back(BitmapSize(bitmap));
  return g_dwm.ThumbnailResult;
}
HRESULT WINAPI RecordPreview(HWND, HBITMAP bitmap, POINT*, DWORD) {
  g_dwm.Previews.push_back(BitmapSize(bitmap));
  return S_OK;
}
HRESULT WINAPI RecordInvalidation(HWND) {
  ++g_dwm.Invalidations;
  return S_OK;
}

class DwmStandIn {
public:
  explicit DwmStandIn(bool present = true) {
    g_dwm = {};
    // With present false, functions_ is left as constructed. The tests use this to exercise the
    // path where the DWM entry points are not available.
    if (present)
      functions_ = {&RecordAttribute, &RecordComposition, &RecordThumbnail, &RecordPreview, &RecordInvalidation};
    // The member's address is what gets registered, so the object must outlive every call through
    // it; this is why copying is deleted.
    ReplaceDwmFunctions(&functions_);
  }
  ~DwmStandIn() {
    ReplaceDwmFunctions(nullptr);
    // IconicThumbnailsOn is global and set by the tests, so it is switched off here as well.
    IconicThumbnailsOn = false;
  }
  DwmStandIn(const DwmStandIn&) = delete;
  DwmStandIn& operator=(const DwmStandIn&) = delete;

private:
  TDwmFunctions functions_;
};

TEST_F(FormTaskbarTest, IconicThumbnailAttributesAndTransitions) {
  using Attributes = std::vector<std::pair<DWORD, BOOL>>;
  const struct {
    const char* name;
    bool thumbnailsOn;
    bool on;
    HRESULT attributeResult;
    Attributes expected;
    int invalidations;
  } cases[] = {
      {"switched off for the program", false, true, S_OK, {}, 0},
      {"on", true, true, S_OK, {{10, TRUE}, {7, TRUE}}, 1},
      {"off", true, false, S_OK, {{10, FALSE}, {7, FALSE}}, 1},
      {"the first attribute refused", true, true, E_FAIL, {{10, TRUE}}, 1},
  };
  for (const auto& c : cases) {
    // A fresh DwmStandIn per case starts the recorded attributes and invalidations empty.
    DwmStandIn dwm;
    IconicThumbnailsOn = c.thumbnailsOn;
    g_dwm.AttributeResult = c.attributeResult;
    // With thumbnails on, two attributes are set in a fixed order and the bitmaps are invalidated
    // once. When the first attribute is refused, the second is skipped but the invalidation still
    // happens. With the program-wide switch off, nothing reaches the DWM at all.
    EnableIconicThumbnails(Window(), c.on);
    EXPECT_EQ(g_dwm.Attributes, c.expected) << c.name;
    EXPECT_EQ(g_dwm.Invalidations, c.invalidations) << c.name;
  }
  for (const BOOL composition : {FALSE, TRUE}) {
    DwmStandIn dwm;
    g_dwm.Composition = composition;
    // Transitions are only switched off while composition is on; without composition no attribute
    // is set.
    DisableDwmTransitions(Window());
    EXPECT_EQ(g_dwm.Attributes, (composition ? Attributes{{3, TRUE}} : Attributes{})) << composition;
  }
}

TEST_F(FormTaskbarTest, MissingDwmFunctionsDoNothing) {
  DwmStandIn dwm(false);
  // Thumbnails are on and a frame cache exists, so only the missing functions can stop each call.
  IconicThumbnailsOn = true;
  provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(400, 400);
  BOOL value = TRUE;
  // The attribute call answers kNotImplemented; the thumbnail, preview and composition calls
  // answer 0 or false.
  EXPECT_EQ(CallDwmSetWindowAttribute(Window(), 3, &value, sizeof value), kNotImplemented);
  EXPECT_FALSE(DwmCompositionActive());
  EXPECT_EQ(SetIconicThumbnail(Window(), *provider_, 200, 100), 0);
  EXPECT_FALSE(SetIconicLivePreview(Window(), *provider_));
  EnableIconicThumbnails(Window(), true);
  InvalidateIconicBitmaps(Window());
  // The taskbar-image state bit must not be left set after calls that did nothing.
  EXPECT_EQ(provider_->FrameStateBits & fsbTaskbarImage, 0u);
}

TEST_F(FormTaskbarTest, ThumbnailAndLivePreviewFromTheFrameCache) {
  provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(400, 400);
  // A solid opaque fill; only the sizes of the bitmaps handed over are checked here.
  provider_->SkinData->CacheBitmap->Fill(0xFF336699u);
  const struct {
    int maxWidth, maxHeight;
    HRESULT result;
    int answer;
    std::vector<SIZE> thumbnails;  // the frame first, then the whole form
  } cases[] = {
      {200, 100, S_OK, 1, {{100, 100}, {100, 100}}},
      {100, 200, S_OK, 1, {{100, 100}, {100, 100}}},
      {300, 0, S_OK, 0, {}},
      {200, 100, E_FAIL, 0, {{100, 100}}},
  };
  for (const auto& c : cases) {
    DwmStandIn dwm;
    g_dwm.ThumbnailResult = c.result;
    // The 400 by 400 cache is fitted into the limits while keeping its square shape. Into 200 by
    // 100 it becomes 100 by 100, bound by the height; into 100 by 200 it is also 100 by 100, bound
    // by the width. A zero limit sends nothing and answers 0. A refused first hand-over stops
    // before the second one and answers 0.
    EXPECT_EQ(SetIconicThumbnail(Window(), *provider_, c.maxWidth, c.maxHeight), c.answer);
    ASSERT_EQ(g_dwm.Thumbnails.size(), c.thumbnails.size()) << c.maxWidth << "x" << c.maxHeight;
    for (std::size_t i = 0; i < c.thumbnails.size(); ++i) {
      EXPECT_EQ(g_dwm.Thumbnails[i].cx, c.thumbnails[i].cx);
      EXPECT_EQ(g_dwm.Thumbnails[i].cy, c.thumbnails[i].cy);
    }
    // fsbTaskbarImage is held only during the call and is clear afterwards, on success and failure
    // alike.
    EXPECT_EQ(provider_->FrameStateBits & fsbTaskbarImage, 0u);
  }
  DwmStandIn dwm;
  // The live preview is the whole cache at its own size, 400 by 400, without scaling.
  EXPECT_TRUE(SetIconicLivePreview(Window(), *provider_));
  ASSERT_EQ(g_dwm.Previews.size(), 1u);
  EXPECT_EQ(g_dwm.Previews[0].cx, 400);
  EXPECT_EQ(g_dwm.Previews[0].cy, 400);
}

// A form shown through its provider's own router, as in the program.
class FormPictureTest : public SkinnedFormTest {
protected:
  // router_ is dropped so that messages go through the provider's own router.
  void SetUp() override {
    SkinnedFormTest::SetUp();
    router_.reset();
  }
  void TearDown() override {
    // Extended borders are a manager-wide setting, so they are switched off before the fixture's
    // own teardown.
    manager_.SetExtendedBorders(false);
    SkinnedFormTest::TearDown();
  }
};

// The picture of a form with an extended border is larger than the form's
// window: the controls at the far corner of its client area are in it whole,
// and opaque.
TEST_F(FormPictureTest, WithAnExtendedBorderTheClientsFarCornerIsInThePicture) {
  // The panel fills the client area's bottom-right 40 by 30 pixels, so all 1200 of its pixels must
  // appear in the picture.
  manager_.SetExtendedBorders(true);
  auto* corner = new TPanel(form_.get());
  corner->SetParent(form_.get());
  corner->SetBevelOuter(TBevelCut::bvNone);
  corner->SetColor(TColor(0x3050E0));
  corner->SetBounds(form_->ClientWidth() - 40, form_->ClientHeight() - 30, 40, 30);
  form_->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(provider_->ExtBorder);
  Bitmap32 picture;
  ASSERT_TRUE(CopyFormImage(*provider_, picture));
  int shown = 0, opaque = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if ((picture.Pixel(x, y) & 0xFFFFFF) == 0xE05030) {
        ++shown;
        opaque += (picture.Pixel(x, y) >> 24) == 255;
      }
  EXPECT_EQ(shown, 40 * 30);
  EXPECT_EQ(opaque, shown);
}

TEST_F(FormTaskbarTest, TheTaskbarsRequestsReachTheForm) {
  provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(400, 200);
  const struct {
    bool thumbnailsOn;
    UINT message;
    LPARAM lParam;
    LRESULT result;
    std::size_t thumbnails, previews;
  } cases[] = {
      {false, WM_DWMSENDICONICTHUMBNAIL, MAKELPARAM(100, 200), 0, 0, 0},
      {true, WM_DWMSENDICONICTHUMBNAIL, MAKELPARAM(100, 200), 1, 2, 0},  // 200 wide, 100 high
      {true, WM_DWMSENDICONICTHUMBNAIL, MAKELPARAM(100, 0), 0, 0, 0},
      {false, WM_DWMSENDICONICLIVEPREVIEWBITMAP, 0, 0, 0, 0},
      {true, WM_DWMSENDICONICLIVEPREVIEWBITMAP, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    DwmStandIn dwm;
    IconicThumbnailsOn = c.thumbnailsOn;
    // The message's lParam carries the height limit in its low word and the width limit in its
    // high word, so MAKELPARAM(100, 200) asks for at most 200 wide by 100 high. The 400 by 200
    // cache fits that exactly, giving a first thumbnail of 200 by 100. A zero height limit answers
    // 0 with nothing sent, and with thumbnails off both requests are ignored.
    EXPECT_EQ(SendMessageW(Window(), c.message, 0, c.lParam), c.result) << c.message << " " << c.thumbnailsOn;
    // A handled thumbnail request hands over two bitmaps, first the frame and then the whole form.
    EXPECT_EQ(g_dwm.Thumbnails.size(), c.thumbnails);
    EXPECT_EQ(g_dwm.Previews.size(), c.previews);
    if (!g_dwm.Thumbnails.empty()) {
      EXPECT_EQ(g_dwm.Thumbnails[0].cx, 200);
      EXPECT_EQ(g_dwm.Thumbnails[0].cy, 100);
    }
  }
}

// ---- Blend on moving -----------------------------------------------------------------

std::vector<int>* g_attributeAlphas = nullptr;
// Takes the place of SetLayeredWindowAttributes during the drag test and records alphas only while
// g_attributeAlphas points at a vector.
BOOL WINAPI RecordAttributeAlphas(HWND, COLORREF, BYTE alpha, DWORD) {
  if (g_attributeAlphas != nullptr) g_attributeAlphas->push_back(alpha);
  return TRUE;
}
// How long HoldTheCaption keeps the move loop running.
ULONGLONG g_dragMs = 0;
// The user holds the caption for a while, then lets go.
void HoldTheCaption(HWND) {
  // Messages are pumped with a 1 ms sleep so the blend timer keeps ticking while the caption is
  // held.
  const ULONGLONG end = GetTickCount64() + g_dragMs;
  while (GetTickCount64() < end) {
    Application->ProcessMessages();
    Sleep(1);
  }
}

TEST_F(FormTaskbarTest, CaptionDragFadesTheFormToTheBlendValueAndBack) {
  const struct {
    const char* name;
    std::uint8_t blendValue;
    unsigned time;
    bool allow;
    std::vector<int> firstAlphas;  // from the first tick on
    int lowest;
  } cases[] = {
      {"at once", 170, 12, true, {255, 170, 170}, 170},
      {"in steps of 51", 0, 60, true, {255, 204, 153, 102, 51, 0, 0}, 0},
      {"not allowed for the form", 170, 12, false, {255, 255}, 255},
  };
  // The move loop and the alpha setter are replaced once for all cases and put back after the last
  // one.
  const BlendMoveLoop previousLoop = ReplaceBlendMoveLoop(&HoldTheCaption);
  const SetLayeredWindowAttributesProc previous = ReplaceLayeredAttributes(&RecordAttributeAlphas);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TacBlendOnMoving& blend = manager_.AnimEffects().BlendOnMoving;
    blend.Active = true;
    // The fade ticks every 12 ms. With Time 12 it reaches the blend value in one tick: 255, then
    // 170. With Time 60 it takes 60 / 12 = 5 ticks of 255 / 5 = 51 each, down to 0, and later
    // ticks repeat the final value. A form that does not allow the fade stays at 255.
    blend.BlendValue = c.blendValue;
    blend.Time = std::uint16_t(c.time);
    provider_->AllowBlendOnMoving = c.allow;
    form_->Show();
    std::vector<int> alphas;
    g_attributeAlphas = &alphas;
    // 300 ms is far longer than any case's fade, so the recorded list holds repeated final values
    // after the steps.
    g_dragMs = 300;
    EXPECT_TRUE(StartBlendMove(*provider_));
    g_attributeAlphas = nullptr;
    // One more than firstAlphas, because alphas[0] is the switch to a layered window.
    ASSERT_GE(alphas.size(), c.firstAlphas.size() + 1);
    // The switch to a layered window at 255 first, then a tick every 12 ms.
    EXPECT_EQ(alphas[0], 255);
    EXPECT_EQ(std::vector<int>(alphas.begin() + 1, alphas.begin() + 1 + std::ptrdiff_t(c.firstAlphas.size())),
              c.firstAlphas);
    // The minimum over the whole drag shows the fade never goes below the blend value.
    EXPECT_EQ(*std::min_element(alphas.begin(), alphas.end()), c.lowest);
    EXPECT_FALSE(Layered(Window())) << "the form is whole again after the drag";
    // The timer and the blending bit are both cleared when the drag ends, so the next case starts
    // clean.
    EXPECT_EQ(provider_->AnimationTimer, nullptr);
    EXPECT_EQ(provider_->FrameStateBits & fsbBlendMoving, 0u);
  }
  manager_.AnimEffects().BlendOnMoving.Active = false;
  // With the effect inactive, nothing starts and false is returned.
  EXPECT_FALSE(StartBlendMove(*provider_));
  ReplaceLayeredAttributes(previous);
  ReplaceBlendMoveLoop(previousLoop);
}

// ---- Minimize and restore through the application window -------------------------

struct LayeredFrame {
  // One recorded UpdateLayeredWindow call: the target window, the constant alpha, the position if
  // one was given, the size and a copy of the source pixels.
  HWND Window = nullptr;
  int Alpha = 0;
  bool Placed = false;
  POINT Place{};
  SIZE Size{};
  std::vector<DWORD> Pixels;  // premultiplied 0xAARRGGBB, rows top to bottom
  // Pixels are stored row by row, Size.cx pixels to a row.
  DWORD Pixel(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Size.cx) + std::size_t(x)]; }
};

// A recorded frame as a PNG to look at.
void WriteFramePng(const LayeredFrame& f, const std::string& path) {
  // Each premultiplied 0xAARRGGBB pixel is split into R, G, B, A bytes in that order; the colours
  // are written still premultiplied.
  RgbaImage picture{int(f.Size.cx), int(f.Size.cy), {}};
  for (const DWORD p : f.Pixels)
    picture.pixels.insert(picture.pixels.end(),
                          {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
  WritePng(picture, path);
}
std::vector<LayeredFrame> g_minimizeFrames;

BOOL WINAPI RecordMinimizeFrame(HWND window, HDC, POINT* place, SIZE* size, HDC source, POINT*, COLORREF,
                        BLENDFUNCTION* blend, DWORD) {
  LayeredFrame frame;
  // Pixels are copied only when a source DC and a positive size are given. The negative height in
  // the header makes GetDIBits return rows top to bottom, matching the order LayeredFrame uses.
  if (source != nullptr && size != nullptr && size->cx > 0 && size->cy > 0) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size->cx, -size->cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    frame.Pixels.resize(std::size_t(size->cx) * std::size_t(size->cy));
    // The bitmap selected into the source DC is the picture the layered update would show.
    auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    if (GetDIBits(source, bitmap, 0, UINT(size->cy), frame.Pixels.data(), &info, DIB_RGB_COLORS) == 0)
      frame.Pixels.clear();
  }
  frame.Window = window;
  if (blend != nullptr) frame.Alpha = blend->SourceConstantAlpha;
  if (place != nullptr) {
    frame.Placed = true;
    frame.Place = *place;
  }
  if (size != nullptr) frame.Size = *size;
  g_minimizeFrames.push_back(frame);
  // Only the record is kept; no layered window is updated by this function.
  return TRUE;
}

// The alphas of the recorded frames for one window, in call order.
std::vector<int> AlphasOf(HWND window) {
  std::vector<int> alphas;
  for (const LayeredFrame& f : g_minimizeFrames)
    if (f.Window == window) alphas.push_back(f.Alpha);
  return alphas;
}

std::vector<std::pair<HWND, int>> g_windowAlphas;
// Records every SetLayeredWindowAttributes call together with its window.
BOOL WINAPI RecordWindowAlpha(HWND window, COLORREF, BYTE alpha, DWORD) {
  g_windowAlphas.emplace_back(window, alpha);
  return TRUE;
}

class MinimizeTest : public SkinnedFormTest {
protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    router_.reset();  // the provider's own router, as in the program
    // The form becomes the application's main form, so application-level minimize and restore act
    // on it. The previous main form and the window services are saved for TearDown.
    savedMain_ = Application->MainForm();
    Application->SetMainForm(form_.get());
    savedServices_ = SkinWindowServices();
    // Animations are registered and the application hook is created before the form is shown, so
    // the show already goes through them.
    RegisterTaskbarAnimations();
    hook_ = std::make_unique<TSkinApplicationHook>(manager_, *Application);
    // From here on, every UpdateLayeredWindow call is recorded.
    saved_ = ReplaceLayeredUpdate(&RecordMinimizeFrame);
    form_->Show();
    Application->ProcessMessages();
    g_minimizeFrames.clear();  // the show's own frames
  }
  void TearDown() override {
    // Undone in reverse order of SetUp.
    ReplaceLayeredUpdate(saved_);
    hook_.reset();
    SkinWindowServices() = savedServices_;
    Application->SetMainForm(savedMain_);
    SkinnedFormTest::TearDown();
  }
  // Null when there is no animation timer or it is of another kind.
  TacMinTimer* Timer() const { return dynamic_cast<TacMinTimer*>(provider_->AnimationTimer.get()); }
  void SysCommand(HWND window, WPARAM command) { SendMessageW(window, WM_SYSCOMMAND, command, 0); }

  TCustomForm* savedMain_ = nullptr;
  TSkinWindowServices savedServices_;
  std::unique_ptr<TSkinApplicationHook> hook_;
  UpdateLayeredWindowProc saved_ = nullptr;
};

TEST_F(MinimizeTest, StillCoverShowsTheWindowWithItsShapeOverIt) {
  // The rounded corners let the test tell whether the cover takes over the window's region.
  HRGN shape = CreateRoundRectRgn(0, 0, 421, 301, 20, 20);
  SetWindowRgn(Window(), shape, TRUE);
  std::unique_ptr<TForm> cover(CreateImageCover(Window()));
  ASSERT_NE(cover, nullptr);
  HWND handle = cover->Handle();
  EXPECT_EQ(cover->Tag(), -98);
  const LONG exStyle = GetWindowLongW(handle, GWL_EXSTYLE);
  // The cover must be a layered tool window that never takes activation.
  EXPECT_EQ(exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_LAYERED),
            WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_LAYERED);
  EXPECT_TRUE(IsWindowVisible(handle));
  RECT coverRect{};
  GetWindowRect(handle, &coverRect);
  EXPECT_TRUE(SameRect(coverRect, WindowRect()));
  HRGN copied = CreateRectRgn(0, 0, 0, 0);
  // The cover holds a copy of the region: a point at the corner falls outside it and the centre
  // falls inside.
  EXPECT_EQ(GetWindowRgn(handle, copied), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(copied, 1, 1)) << "the rounded corner is cut off";
  EXPECT_TRUE(PtInRegion(copied, 200, 150));
  DeleteObject(copied);
  // The cover is painted by exactly one layered update, with constant alpha 255 and every pixel's
  // own alpha at 255.
  ASSERT_EQ(g_minimizeFrames.size(), 1u);
  const LayeredFrame& frame = g_minimizeFrames[0];
  EXPECT_EQ(frame.Window, handle);
  EXPECT_EQ(frame.Alpha, 255);
  EXPECT_EQ(frame.Size.cx, 420);
  for (const DWORD pixel : frame.Pixels) ASSERT_EQ(pixel >> 24, 0xFFu);
  // A null window gives no cover.
  EXPECT_EQ(CreateImageCover(nullptr), nullptr);
  SetWindowRgn(Window(), nullptr, TRUE);
}

TEST_F(MinimizeTest, AnimatedMinimizeAndRestoreStepTheImageAndLeaveTheFormAsItWas) {
  manager_.AnimEffects().Minimizing.Active = true;
  manager_.AnimEffects().Minimizing.Time = 48;  // 4 steps, 85 of alpha a step
  DwmStandIn dwm;
  g_dwm.Composition = TRUE;  // the target is a point on the taskbar's edge
  // A taskbar across the top of the screen, 40 high, with no buttons.
  StandInTaskbar taskbar({0, 0, 1920, 40}, {}, {});
  const RECT start = WindowRect();

  // The minimize is asked of the application window; the animation timer then lives on the
  // provider.
  SysCommand(Application->Handle(), SC_MINIMIZE);
  TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  HWND image = timer->ImageWindow != nullptr ? timer->ImageWindow->Handle() : nullptr;
  ASSERT_NE(image, nullptr);
  // Waits until the image has reached the taskbar and the timer has stopped.
  ASSERT_TRUE(PumpUntil([&] { return timer->AtTaskbar() && !timer->Enabled(); }, 3000));

  EXPECT_EQ(timer->TaskbarEdge, tbeTop);
  const int centreX = (start.left + start.right) / 2;
  // With composition on, the target collapses to a point: the horizontal centre of the form's
  // start rectangle, on the taskbar's lower edge at y = 40.
  EXPECT_EQ(timer->State.TargetBounds, (PixelRect{centreX, 40, centreX, 40}));
  // The cover first shows the form whole, then the image shrinks and fades:
  // the step that reaches alpha 0 draws nothing.
  EXPECT_EQ(AlphasOf(image), (std::vector<int>{255, 170, 85}));
  // Only the shrinking steps have an alpha below 255; the whole-form picture drawn before them is
  // left out.
  std::vector<LayeredFrame> steps;
  for (const LayeredFrame& f : g_minimizeFrames)
    if (f.Window == image && f.Alpha < 255) steps.push_back(f);
  ASSERT_EQ(steps.size(), 2u);
  // The first step: the image a quarter smaller, in the middle of a clear frame.
  const LayeredFrame& first = steps[0];
  ASSERT_EQ(first.Pixels.size(), std::size_t(first.Size.cx) * std::size_t(first.Size.cy));
  WriteFramePng(first, "FormTaskbar-minimize-step.png");
  const int w = first.Size.cx, h = first.Size.cy;
  // Each frame keeps the form's full size, with the image drawn smaller in its middle. A quarter
  // smaller leaves a clear margin of an eighth on each side. So w / 10 and h / 9 (about 11 %) fall
  // in the clear margin, while h / 7 (about 14 %) and the centre fall on the image.
  EXPECT_EQ(first.Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(first.Pixel(w / 10, h / 2) >> 24, 0u);
  EXPECT_EQ(first.Pixel(w / 2, h / 2) >> 24, 255u);
  EXPECT_EQ(first.Pixel(w / 2, h / 7) >> 24, 255u);
  EXPECT_EQ(first.Pixel(w / 2, h / 9) >> 24, 0u);
  int lastCentreY = (start.top + start.bottom) / 2;
  for (const LayeredFrame& f : steps) {
    ASSERT_TRUE(f.Placed);
    EXPECT_EQ(f.Size.cx, start.right - start.left);
    // Each step's centre moves up towards the taskbar but stays below its edge at 40, and it stays
    // within a pixel of the form's horizontal centre.
    const int frameCentreY = f.Place.y + f.Size.cy / 2;
    EXPECT_LT(frameCentreY, lastCentreY) << "towards the taskbar at the top";
    EXPECT_GT(frameCentreY, 40);
    EXPECT_NEAR(f.Place.x + f.Size.cx / 2, centreX, 1);
    lastCentreY = frameCentreY;
  }
  EXPECT_TRUE(IsIconic(Window()));
  EXPECT_FALSE(Layered(Window()));
  EXPECT_FALSE(IsWindowVisible(image));
  // Neither animation bit stays set once the minimize has finished.
  EXPECT_EQ(provider_->FrameStateBits & (fsbMinimizing | fsbRestoring), 0u);

  g_minimizeFrames.clear();
  int restored = 0;
  // OnRestore must fire once, and only after the animation has ended.
  Application->OnRestore = [&](TObject* sender) {
    EXPECT_EQ(sender, Application);
    EXPECT_FALSE(timer->Enabled()) << "at the end of the animation";
    ++restored;
  };
  SysCommand(Application->Handle(), SC_RESTORE);
  const bool ended =
      PumpUntil([&] { return !timer->Enabled() && (provider_->FrameStateBits & fsbRestoring) == 0; }, 3000);
  Application->OnRestore = nullptr;
  ASSERT_TRUE(ended);
  EXPECT_EQ(restored, 1) << "the application's restore event";
  // Growing back; the last picture is the form whole at its place.
  EXPECT_EQ(AlphasOf(image), (std::vector<int>{85, 170, 255}));
  ASSERT_FALSE(g_minimizeFrames.empty());
  // The final frame is placed at the form's original top-left corner.
  EXPECT_EQ(g_minimizeFrames.back().Place.x, start.left);
  EXPECT_EQ(g_minimizeFrames.back().Place.y, start.top);
  EXPECT_FALSE(IsIconic(Window()));
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_FALSE(Layered(Window()));
  EXPECT_TRUE(SameRect(WindowRect(), start));
  // The restore leaves no animation running, destroys the cover and clears the at-taskbar state.
  EXPECT_EQ(provider_->AnimationRunning, 0);
  EXPECT_EQ(timer->ImageWindow, nullptr) << "the cover goes with the restore";
  EXPECT_FALSE(timer->AtTaskbar());
}

TEST_F(MinimizeTest, WithAnExtendedBorderTheBorderShrinksIntoTheTaskbarButton) {
  manager_.AnimEffects().Minimizing.Active = true;
  manager_.AnimEffects().Minimizing.Time = 48;
  // The form is hidden and shown again so the extended border window is created under the new
  // setting.
  manager_.SetExtendedBorders(true);
  form_->Hide();
  form_->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(provider_->ExtBorder);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_NE(border, nullptr);
  DwmStandIn dwm;  // composition off: the target is the application's button
  // Button 1 belongs to the application's taskbar window; button 0 belongs to another window.
  StandInTaskbar taskbar({0, 1560, 1920, 1600}, {GetDesktopWindow(), ApplicationTaskbarWindow()}, {false, false});
  g_minimizeFrames.clear();
  SysCommand(Application->Handle(), SC_MINIMIZE);
  TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  // With an extended border, the border window itself is the image that shrinks, rather than a
  // separate cover.
  EXPECT_EQ(timer->ImageWindow, provider_->ExtBorder->BorderWindow);
  const RECT button = taskbar.ButtonRect(1);
  EXPECT_FALSE(IsRectEmpty(&button));
  // Without composition, the target is the whole button rectangle in screen coordinates.
  EXPECT_EQ(timer->State.TargetBounds, (PixelRect{button.left, button.top, button.right, button.bottom}));
  ASSERT_TRUE(PumpUntil([&] { return timer->AtTaskbar() && !timer->Enabled(); }, 3000));
  // The border painted whole first, then the steps.
  EXPECT_EQ(AlphasOf(border), (std::vector<int>{255, 170, 85}));
  EXPECT_FALSE(IsWindowVisible(border));
  // The border's own update loop is not left running while it is hidden at the taskbar.
  EXPECT_FALSE(provider_->ExtBorder->UpdateRunning);

  SysCommand(Application->Handle(), SC_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled() && (provider_->FrameStateBits & fsbRestoring) == 0; }, 3000));
  EXPECT_FALSE(IsIconic(Window()));
  EXPECT_FALSE(Layered(Window()));
  EXPECT_FALSE(provider_->ExtBorder->UpdateRunning);
  EXPECT_EQ(timer->ImageWindow, nullptr);
  manager_.SetExtendedBorders(false);
}

TEST_F(MinimizeTest, BlendedFormFadesFromItsOwnAlphaAndGetsItBack) {
  manager_.AnimEffects().Minimizing.Active = true;
  manager_.AnimEffects().Minimizing.Time = 48;
  // A form with its own alpha of 200 fades from that value instead of from 255.
  form_->SetAlphaBlendValue(200);
  form_->SetAlphaBlend(true);
  // No tray, so there is no button or edge to aim at.
  const ShellTrayFinder previous = ReplaceShellTrayFinder([]() -> HWND { return nullptr; });
  std::vector<std::pair<HWND, int>>& attributes = g_windowAlphas;
  attributes.clear();
  // SetLayeredWindowAttributes calls are recorded so the form's own alpha can be checked after the
  // restore.
  const SetLayeredWindowAttributesProc savedAttributes = ReplaceLayeredAttributes(&RecordWindowAlpha);
  SysCommand(Application->Handle(), SC_MINIMIZE);
  TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  HWND image = timer->ImageWindow->Handle();
  ASSERT_TRUE(PumpUntil([&] { return timer->AtTaskbar() && !timer->Enabled(); }, 3000));
  // 200 / 3 a step; no taskbar: the image shrinks towards the screen's origin.
  EXPECT_EQ(AlphasOf(image), (std::vector<int>{255, 133, 66}));
  // An empty PixelRect is the screen's origin.
  EXPECT_EQ(timer->State.TargetBounds, PixelRect{});
  SysCommand(Application->Handle(), SC_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled() && (provider_->FrameStateBits & fsbRestoring) == 0; }, 3000));
  ReplaceLayeredAttributes(savedAttributes);
  ReplaceShellTrayFinder(previous);
  ASSERT_FALSE(attributes.empty());
  // The last alpha set on the form is its own 200, and the form stays layered because AlphaBlend
  // is on.
  EXPECT_EQ(attributes.back(), std::make_pair(Window(), 200));
  EXPECT_TRUE(Layered(Window()));
  EXPECT_FALSE(IsIconic(Window()));
}

TEST_F(MinimizeTest, MaximizeFromTheTaskbarGrowsTheImageBackIntoAMaximizedForm) {
  manager_.AnimEffects().Minimizing.Active = true;
  manager_.AnimEffects().Minimizing.Time = 36;  // 3 steps of 127.5
  const ShellTrayFinder previous = ReplaceShellTrayFinder([]() -> HWND { return nullptr; });
  SysCommand(Application->Handle(), SC_MINIMIZE);
  TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  HWND image = timer->ImageWindow->Handle();
  ASSERT_TRUE(PumpUntil([&] { return timer->AtTaskbar() && !timer->Enabled(); }, 3000));
  g_minimizeFrames.clear();
  // Maximizing the form itself while its image sits at the taskbar starts the restore animation at
  // once, as the next check shows.
  SysCommand(Window(), SC_MAXIMIZE);
  EXPECT_NE(provider_->FrameStateBits & fsbRestoring, 0u);
  ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled() && (provider_->FrameStateBits & fsbRestoring) == 0; }, 3000));
  ReplaceShellTrayFinder(previous);
  EXPECT_EQ(AlphasOf(image), (std::vector<int>{128, 255}));  // half-way, then the form's whole image
  EXPECT_TRUE(IsZoomed(Window()));
  EXPECT_FALSE(Layered(Window()));
  // Restored so that the maximized state does not carry into TearDown.
  SysCommand(Window(), SC_RESTORE);
}

TEST_F(MinimizeTest, AMovedTaskbarIsAimedAtAnew) {
  manager_.AnimEffects().Minimizing.Active = true;
  manager_.AnimEffects().Minimizing.Time = 36;
  DwmStandIn dwm;
  g_dwm.Composition = TRUE;
  const ShellTrayFinder previous = ReplaceShellTrayFinder([]() -> HWND { return nullptr; });
  SysCommand(Application->Handle(), SC_MINIMIZE);
  TacMinTimer* timer = Timer();
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return timer->AtTaskbar() && !timer->Enabled(); }, 3000));
  // With no tray at minimize time, the target stays at the screen origin.
  EXPECT_EQ(timer->State.TargetBounds, PixelRect{});
  // The null finder is taken out before the taskbar object installs its own, so that object's
  // destructor puts back the finder from before the test.
  ReplaceShellTrayFinder(previous);
  {
    StandInTaskbar taskbar({0, 0, 60, 1600}, {}, {});  // now at the left
    // A work-area change makes the timer look for the taskbar again. The taskbar is now at the
    // left edge, 60 wide, so the target is the point on its right edge at the height the animation
    // started from.
    SendMessageW(Window(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(timer->TaskbarEdge, tbeLeft);
    EXPECT_EQ(timer->State.TargetBounds, (PixelRect{60, timer->State.StartCentreY, 60, timer->State.StartCentreY}));
  }
  SysCommand(Application->Handle(), SC_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled() && (provider_->FrameStateBits & fsbRestoring) == 0; }, 3000));
}

TEST_F(MinimizeTest, WithoutTheAnimationTheFormMinimizesAndRestoresPlainly) {
  manager_.AnimEffects().Minimizing.Active = false;
  // The minimize goes to the form directly, and with the effect off the system's own minimize and
  // restore run.
  SysCommand(Window(), SC_MINIMIZE);
  Application->ProcessMessages();
  EXPECT_TRUE(IsIconic(Window()));
  SysCommand(Window(), SC_RESTORE);
  Application->ProcessMessages();
  EXPECT_FALSE(IsIconic(Window()));
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_FALSE(Layered(Window()));
  EXPECT_EQ(provider_->AnimationTimer, nullptr);
  // No layered frame was drawn and no timer was created, so there is nothing to restore from.
  EXPECT_TRUE(g_minimizeFrames.empty());
  EXPECT_FALSE(provider_->StartRestoreAnimation());
}

// The application is restored while its main form's image stands in for the
// form (its hide animation took it): the form leaves that state, and its
// extended border shows the form and follows it again.
TEST_F(MinimizeTest, ARestoreEndsTheMainFormsHidingPictureAndItsBorderFollowsAgain) {
  // Minimizing is plain here, so the hidden-by-animation state below comes only from the test
  // setting it.
  manager_.AnimEffects().Minimizing.Active = false;
  manager_.SetExtendedBorders(true);
  form_->Hide();
  form_->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(provider_->ExtBorder);
  HWND border = provider_->ExtBorder->Window();
  ASSERT_NE(border, nullptr);
  // Where the border lies around the form (once the form has moved).
  const auto offset = [&] {
    RECT b{};
    GetWindowRect(border, &b);
    return POINT{b.left - WindowRect().left, b.top - WindowRect().top};
  };
  const auto move = [&](int dx, int dy) {
    SetWindowPos(Window(), nullptr, WindowRect().left + dx, WindowRect().top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Application->ProcessMessages();
  };
  // The form is moved once first, so the border has followed a move before its offset is taken.
  move(-10, -10);
  const POINT around = offset();
  ShowWindow(Window(), SW_MINIMIZE);
  // The hide animation's capture, as the form's hiding leaves it.
  provider_->FrameStateBits |= fsbHiddenByAnimation;
  // The border is left showing and updating, as a hide would leave it. The restore must take it
  // out of that state for the border to follow moves again.
  provider_->ExtBorder->Showing = true;
  provider_->ExtBorder->UpdateRunning = true;

  SysCommand(Application->Handle(), SC_RESTORE);
  Application->ProcessMessages();
  EXPECT_FALSE(IsIconic(Window()));
  EXPECT_EQ(provider_->FrameStateBits & fsbHiddenByAnimation, 0u);
  move(40, 30);
  EXPECT_EQ(offset().x, around.x) << "the border follows the form";
  EXPECT_EQ(offset().y, around.y);
  manager_.SetExtendedBorders(false);
}

// A restore of the application whose main form its hide had captured: the
// captured picture leaves the frame, which is painted from the skin again
// (under composition the form is redrawn whole at once).
TEST_F(MinimizeTest, ARestoreOfAFormItsHideCapturedPaintsItsFrameAnew) {
  // The composition query is global, so it is saved here and restored after the loop.
  const auto savedComposition = DesktopCompositionQuery();
  struct Case {
    const char* what;
    bool extended, composition;
  };
  const Case cases[] = {{"composition on", false, true},
                        {"extended borders without a border window", true, false}};
  constexpr std::uint32_t kCaptured = 0xFF123456u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case decides composition through the query instead of asking the system.
    DesktopCompositionQuery() = [&c] { return c.composition; };
    manager_.SetExtendedBorders(c.extended);
    form_->Show();
    Application->ProcessMessages();
    // The border object is dropped, so the second case has extended borders on but no border
    // window; in the first case the setting is off anyway.
    provider_->ExtBorder.reset();
    // What the hide left: the form's picture in the frame cache.
    ASSERT_TRUE(provider_->SkinData->CacheBitmap);
    // A known fill colour: any pixel still equal to it after the restore shows that part of the
    // frame was not repainted.
    provider_->SkinData->CacheBitmap->Fill(kCaptured);
    provider_->SkinData->BackgroundChanged = false;
    provider_->FrameStateBits |= fsbHiddenByAnimation;

    SysCommand(Application->Handle(), SC_RESTORE);
    // The redraw includes the frame, so the non-client paint runs after the restore.
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Application->ProcessMessages();
    EXPECT_EQ(provider_->FrameStateBits & fsbHiddenByAnimation, 0u);
    ASSERT_TRUE(provider_->SkinData->CacheBitmap);
    const Bitmap32& cache = *provider_->SkinData->CacheBitmap;
    ASSERT_FALSE(cache.Empty());
    // Half the vertical client offset lies in the title bar, and half the horizontal offset lies
    // in the left border; both must have been repainted.
    const int y = ClientOffsetY(*provider_) / 2;  // in the title bar
    EXPECT_NE(cache.Pixel(cache.Width() / 2, y), kCaptured);
    EXPECT_NE(cache.Pixel(ClientOffsetX(*provider_) / 2, cache.Height() / 2), kCaptured);  // the left border
  }
  manager_.SetExtendedBorders(false);
  DesktopCompositionQuery() = savedComposition;
}

// A restore of the application that does not animate puts the main form's
// still picture (left from its hiding) behind the form and away.
TEST_F(MinimizeTest, ARestoreWithoutAnimationPutsTheMainFormsStillPictureAway) {
  manager_.AnimEffects().Minimizing.Active = true;
  manager_.AnimEffects().Minimizing.Time = 48;
  DwmStandIn dwm;  // composition off
  ShowWindow(Window(), SW_MINIMIZE);
  // The cover a hide would leave, created directly and owned by the provider.
  provider_->VanishCover.reset(CreateImageCover(*provider_));
  ASSERT_NE(provider_->VanishCover, nullptr);
  HWND cover = provider_->VanishCover->Handle();
  ASSERT_TRUE(IsWindowVisible(cover));

  // The form was minimized without the animation, so the restore does not animate; it destroys the
  // cover window and clears the provider's pointer.
  SysCommand(Application->Handle(), SC_RESTORE);
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindow(cover)) << "the picture no longer stands over the screen";
  EXPECT_EQ(provider_->VanishCover, nullptr);
  EXPECT_FALSE(IsIconic(Window()));
}

}  // namespace
