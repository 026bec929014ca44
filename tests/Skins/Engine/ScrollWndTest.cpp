// The skinned scroll bars driven by messages next to the system's own bars in
// the same run: the same presses, moves and releases must bring the window
// the same scroll requests.
#include "ScrollWnd.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DarkSkinCopy.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "StdCtrls.h"
#include "SkinEngineTestSupport.h"
#include "TestFolders.h"
#include "WindowCapture.h"

using engine_test::PumpFor;

namespace {

using namespace lv;

constexpr UINT kLoseCapture = WM_APP + 1;
constexpr UINT_PTR kOwnScrollTimer = 7;

struct TRequest {
  UINT Message;
  int Code;
  int Pos;
  friend bool operator==(const TRequest&, const TRequest&) = default;
};

std::string Describe(const std::vector<TRequest>& requests) {
  std::string text;
  for (const TRequest& r : requests)
    text += (r.Message == WM_HSCROLL ? "H" : "V") + std::to_string(r.Code) + ":" + std::to_string(r.Pos) + " ";
  return text;
}

// A window that scrolls as a plain control does: lines and pages move the
// position, the thumb's position is taken at the end of a drag.
LRESULT CALLBACK ScrollingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* log = reinterpret_cast<std::vector<TRequest>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const int code = LOWORD(wParam);
      const int pos = HIWORD(wParam);
      if (log != nullptr) log->push_back({msg, code, pos});
      const int bar = msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
      int now = GetScrollPos(window, bar);
      switch (code) {
        case SB_LINEUP: --now; break;
        case SB_LINEDOWN: ++now; break;
        case SB_PAGEUP: now -= 10; break;
        case SB_PAGEDOWN: now += 10; break;
        case SB_THUMBPOSITION: now = pos; break;
        default: return 0;
      }
      SetScrollPos(window, bar, now, TRUE);
      return 0;
    }
    case kLoseCapture: ReleaseCapture(); return 0;
    case WM_TIMER:
      // The window's own timer scrolls it a page a tick, as a list scrolls
      // a drag selection held beyond its edge; the system does not redraw
      // its bar (on Windows it would draw its own over the skinned one).
      if (wParam != kOwnScrollTimer) return DefWindowProcW(window, msg, wParam, lParam);
      SetScrollPos(window, SB_VERT, GetScrollPos(window, SB_VERT) + 10, FALSE);
      if (GetScrollPos(window, SB_VERT) >= 80) KillTimer(window, kOwnScrollTimer);
      return 0;
    default: return DefWindowProcW(window, msg, wParam, lParam);
  }
}

HWND MakeScrollingWindow(std::vector<TRequest>& log, int x) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ScrollingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"LvScrollTestWindow";
    return RegisterClassW(&wc);
  }();
  EXPECT_NE(atom, 0);
  HWND window = CreateWindowExW(0, L"LvScrollTestWindow", L"scroll", WS_POPUP | WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                                x, 40, 320, 240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 40;
    SetScrollInfo(window, bar, &info, FALSE);
  }
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  return window;
}

// Points of one bar in screen coordinates.
struct TBarPoints {
  POINT FirstArrow, SecondArrow, PageAfter, Thumb, TrackStart, TrackEnd;
};

TBarPoints PointsAlong(bool vertical, const RECT& bar, int arrow, int thumbStart, int thumbEnd) {
  const int across = vertical ? (bar.left + bar.right) / 2 : (bar.top + bar.bottom) / 2;
  const int start = vertical ? bar.top : bar.left;
  const int end = vertical ? bar.bottom : bar.right;
  auto at = [&](int along) { return vertical ? POINT{across, along} : POINT{along, across}; };
  return {at(start + arrow / 2),       at(end - arrow / 2 - 1), at((thumbEnd + end - arrow) / 2),
          at((thumbStart + thumbEnd) / 2), at(start + arrow),       at(end - arrow - 1)};
}

TBarPoints SystemPoints(HWND window, int kind) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetScrollBarInfo(window, kind == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &info));
  const int start = kind == SB_VERT ? info.rcScrollBar.top : info.rcScrollBar.left;
  return PointsAlong(kind == SB_VERT, info.rcScrollBar, info.dxyLineButton, start + info.xyThumbTop,
                     start + info.xyThumbBottom);
}

TBarPoints SkinnedPoints(TacScrollWnd& handler, int kind) {
  RECT bar{};
  GetScrollBarRect(handler, kind, handler.Wnd, bar);
  TacScrollBar* scrollBar = GetScrollBarOfWindow(handler.Wnd, kind);
  EXPECT_NE(scrollBar, nullptr);
  scrollBar->ReadInfo();
  int length = 0, start = 0;
  GetThumbGeometry(*scrollBar, bar, length, start);
  return PointsAlong(kind == SB_VERT, bar, GetBarMetric(*scrollBar, 0, false), start, start + length);
}

// One step of a gesture after the press.
struct TStep {
  enum Kind { Move, Release, LoseCapture, Wait } What;
  POINT Where{};
  DWORD Milliseconds = 0;
};

LPARAM ClientPoint(HWND window, POINT screen) {
  ScreenToClient(window, &screen);
  return MAKELPARAM(short(screen.x), short(screen.y));
}

// Presses at the point and runs the steps. The system's bar runs its own
// loop inside the press and takes the steps from the queue: they are posted
// before (waits become a thread timer that posts the rest later).
struct TGesture {
  POINT Press;
  std::vector<TStep> Steps;
  // Where the real pointer rests meanwhile (the system reports it moving
  // there); the press point when not given.
  std::optional<POINT> Rest;
};

std::vector<TStep>* g_pending = nullptr;
HWND g_target = nullptr;

void PostSteps(HWND window, std::vector<TStep>& steps);

void CALLBACK ResumeSteps(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_pending != nullptr) PostSteps(g_target, *g_pending);
}

void PostSteps(HWND window, std::vector<TStep>& steps) {
  while (!steps.empty()) {
    const TStep step = steps.front();
    steps.erase(steps.begin());
    switch (step.What) {
      case TStep::Move: PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(window, step.Where)); break;
      case TStep::Release: PostMessageW(window, WM_LBUTTONUP, 0, ClientPoint(window, step.Where)); break;
      case TStep::LoseCapture: PostMessageW(window, kLoseCapture, 0, 0); break;
      case TStep::Wait:
        g_target = window;
        SetTimer(nullptr, 0, step.Milliseconds, ResumeSteps);
        return;
    }
  }
}

void RunGesture(HWND window, int kind, const TGesture& gesture) {
  std::vector<TStep> steps = gesture.Steps;
  g_pending = &steps;
  g_target = window;
  const POINT rest = gesture.Rest.value_or(gesture.Press);
  SetCursorPos(rest.x, rest.y);
  PumpFor(20);
  PostSteps(window, steps);
  SendMessageW(window, WM_NCLBUTTONDOWN, kind == SB_VERT ? HTVSCROLL : HTHSCROLL,
               MAKELPARAM(short(gesture.Press.x), short(gesture.Press.y)));
  // Whatever the press left (the skinned bar returns at once).
  for (int i = 0; i < 200 && !steps.empty(); ++i) PumpFor(10);
  PumpFor(150);
  g_pending = nullptr;
}

class ScrollWndTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::PrepareManager(manager_);
    plain_ = MakeScrollingWindow(plainLog_, 20);
    skinnedWnd_ = MakeScrollingWindow(skinnedLog_, 400);
    skinned_ = TacMainWnd::Create<TacScrollWnd>(skinnedWnd_, nullptr, &manager_, "EDIT", true);
    PumpFor(30);
    plainLog_.clear();
    skinnedLog_.clear();
  }
  void TearDown() override {
    TacScrollWnd* handler = skinned_;
    DetachScrollHook(skinnedWnd_, true, false, handler);
    DestroyWindow(skinnedWnd_);
    DestroyWindow(plain_);
  }
  // What the skinned window shows of its vertical bar, read from its own
  // device context (a look at the screen would let the system paint
  // meanwhile).
  std::vector<std::uint32_t> ShownBar() {
    RECT bar{}, window{};
    GetVScrollBarRect(*skinned_, skinnedWnd_, bar);
    GetWindowRect(skinnedWnd_, &window);
    OffsetRect(&bar, -window.left, -window.top);
    HDC dc = GetWindowDC(skinnedWnd_);
    const Bitmap32 shown = CopyFromDC(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    ReleaseDC(skinnedWnd_, dc);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x) pixels.push_back(shown.Pixel(x, y) & 0xFFFFFF);
    return pixels;
  }
  void RedrawNow() {
    RedrawWindow(skinnedWnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    PumpFor(50);
  }
  // Both windows' bars count from base (base .. base + 99, page 10).
  void SetRangeBase(int base) {
    base_ = base;
    for (HWND window : {plain_, skinnedWnd_})
      for (int bar : {SB_HORZ, SB_VERT}) SetScrollRange(window, bar, base, base + 99, FALSE);
    Reset();
  }
  // Resets both windows' position between gestures.
  void Reset() {
    for (HWND window : {plain_, skinnedWnd_}) {
      SetScrollPos(window, SB_HORZ, base_ + 40, TRUE);
      SetScrollPos(window, SB_VERT, base_ + 40, TRUE);
    }
    skinned_->UpdateScrollInfo(true);
    plainLog_.clear();
    skinnedLog_.clear();
  }

  TsSkinManager manager_;
  std::vector<TRequest> plainLog_, skinnedLog_;
  HWND plain_ = nullptr;
  HWND skinnedWnd_ = nullptr;
  TacScrollWnd* skinned_ = nullptr;
  int base_ = 0;
};

TEST_F(ScrollWndTest, TheSkinTakesTheBarsOverFromTheSystem) {
  ASSERT_NE(GetScrollBarOfWindow(skinnedWnd_, SB_VERT), nullptr);
  EXPECT_TRUE(GetScrollBarOfWindow(skinnedWnd_, SB_VERT)->Shown);
  EXPECT_TRUE(GetScrollBarOfWindow(skinnedWnd_, SB_HORZ)->Shown);
  // Both windows keep the same client area.
  RECT plainClient{}, skinnedClient{};
  GetClientRect(plain_, &plainClient);
  GetClientRect(skinnedWnd_, &skinnedClient);
  EXPECT_EQ(plainClient.right, skinnedClient.right);
  EXPECT_EQ(plainClient.bottom, skinnedClient.bottom);
  // The frame answers the bars' hit codes where they lie.
  const TBarPoints v = SkinnedPoints(*skinned_, SB_VERT);
  const TBarPoints h = SkinnedPoints(*skinned_, SB_HORZ);
  EXPECT_EQ(SendMessageW(skinnedWnd_, WM_NCHITTEST, 0, MAKELPARAM(v.Thumb.x, v.Thumb.y)), HTVSCROLL);
  EXPECT_EQ(SendMessageW(skinnedWnd_, WM_NCHITTEST, 0, MAKELPARAM(h.FirstArrow.x, h.FirstArrow.y)), HTHSCROLL);
}

// The same requests for ranges from 0 and from elsewhere (below 0 too):
// positions reach the window as the system's bar sends them, counted as the
// range counts. Only the end of a drag differs: the skinned bar tells there
// where the thumb was left, where the system's bar sends 0.
TEST_F(ScrollWndTest, ClicksAndDragsSendTheSystemsRequests) {
  for (const auto& [base, kind] : {std::pair{0, SB_HORZ}, std::pair{0, SB_VERT}, std::pair{100, SB_VERT},
                                   std::pair{-70, SB_HORZ}}) {
    SetRangeBase(base);
    const TBarPoints sys = SystemPoints(plain_, kind);
    const TBarPoints skin = SkinnedPoints(*skinned_, kind);
    struct Case {
      const char* name;
      POINT TBarPoints::*press;
      std::vector<std::pair<TStep::Kind, POINT TBarPoints::*>> steps;
    } cases[] = {
        {"first arrow", &TBarPoints::FirstArrow, {{TStep::Release, &TBarPoints::FirstArrow}}},
        {"second arrow", &TBarPoints::SecondArrow, {{TStep::Release, &TBarPoints::SecondArrow}}},
        {"page after the thumb", &TBarPoints::PageAfter, {{TStep::Release, &TBarPoints::PageAfter}}},
        {"thumb dragged to the end and back to the start",
         &TBarPoints::Thumb,
         {{TStep::Move, &TBarPoints::TrackEnd}, {TStep::Move, &TBarPoints::TrackStart},
          {TStep::Release, &TBarPoints::TrackStart}}},
        {"thumb dragged to the end",
         &TBarPoints::Thumb,
         {{TStep::Move, &TBarPoints::TrackEnd}, {TStep::Release, &TBarPoints::TrackEnd}}},
    };
    for (const Case& c : cases) {
      for (bool skinned : {false, true}) {
        const TBarPoints& p = skinned ? skin : sys;
        TGesture gesture{p.*c.press, {}, std::nullopt};
        for (const auto& [what, where] : c.steps) gesture.Steps.push_back({what, p.*where});
        RunGesture(skinned ? skinnedWnd_ : plain_, kind, gesture);
      }
      std::vector<TRequest> expected = plainLog_;
      for (size_t k = 1; k < expected.size(); ++k)
        if (expected[k].Code == SB_ENDSCROLL && expected[k - 1].Code == SB_THUMBPOSITION)
          expected[k].Pos = expected[k - 1].Pos;
      EXPECT_EQ(Describe(skinnedLog_), Describe(expected))
          << c.name << (kind == SB_VERT ? " (vertical)" : " (horizontal)") << " from " << base;
      EXPECT_FALSE(plainLog_.empty()) << c.name;
      Reset();
    }
  }
}

// The window scrolls itself on a timer of its own while nothing else happens
// (a drag selection held still beyond its edge): after each tick the skinned
// thumb stands where a fresh paint of the frame puts it.
TEST_F(ScrollWndTest, TheBarsFollowWhatTheWindowScrollsOnItsOwnTimer) {
  RedrawNow();
  const std::vector<std::uint32_t> before = ShownBar();
  SetTimer(skinnedWnd_, kOwnScrollTimer, 30, nullptr);
  PumpFor(400);
  ASSERT_EQ(GetScrollPos(skinnedWnd_, SB_VERT), 80);
  const std::vector<std::uint32_t> followed = ShownBar();
  RedrawNow();
  const std::vector<std::uint32_t> fresh = ShownBar();
  EXPECT_TRUE(fresh != before) << "the thumb did not move at all";
  EXPECT_TRUE(followed == fresh) << "the skinned thumb stayed where the window's own scrolling began";
}

}  // namespace

namespace {

int CountCode(const std::vector<TRequest>& log, int code) {
  int n = 0;
  for (const TRequest& r : log) n += r.Code == code ? 1 : 0;
  return n;
}

// Holding an arrow repeats its request until the button comes up, as the
// system's bar does; none comes after the release.
TEST_F(ScrollWndTest, HoldingAnArrowRepeatsUntilTheRelease) {
  for (bool skinned : {false, true}) {
    const TBarPoints p = skinned ? SkinnedPoints(*skinned_, SB_VERT) : SystemPoints(plain_, SB_VERT);
    RunGesture(skinned ? skinnedWnd_ : plain_, SB_VERT,
               {p.SecondArrow, {{TStep::Wait, {}, 700}, {TStep::Release, p.SecondArrow}}, std::nullopt});
  }
  PumpFor(300);
  for (const std::vector<TRequest>* log : {&plainLog_, &skinnedLog_}) {
    const char* who = log == &plainLog_ ? "system" : "skinned";
    ASSERT_FALSE(log->empty()) << who;
    EXPECT_EQ(log->front().Code, SB_LINEDOWN) << who;
    EXPECT_GE(CountCode(*log, SB_LINEDOWN), 3) << who << ": " << Describe(*log);
    EXPECT_EQ(log->back().Code, SB_ENDSCROLL) << who << ": " << Describe(*log);
    EXPECT_EQ(CountCode(*log, SB_ENDSCROLL), 1) << who;
  }
  // No timer is left behind.
  const size_t count = skinnedLog_.size();
  PumpFor(400);
  EXPECT_EQ(skinnedLog_.size(), count) << Describe(skinnedLog_);
}

// A press whose capture is taken away (another window captures the mouse, a
// menu or dialog cancels the mode) stops repeating at once and ends the
// scroll; a later button-up changes nothing.
TEST_F(ScrollWndTest, ALostCaptureEndsThePress) {
  struct Case {
    const char* name;
    POINT TBarPoints::*press;
    UINT how;  // the message that takes the capture away
  } cases[] = {
      {"arrow held, capture released", &TBarPoints::SecondArrow, kLoseCapture},
      {"arrow held, mode cancelled", &TBarPoints::SecondArrow, WM_CANCELMODE},
      {"page held, capture released", &TBarPoints::PageAfter, kLoseCapture},
      {"thumb dragged, capture released", &TBarPoints::Thumb, kLoseCapture},
      {"thumb dragged, mode cancelled", &TBarPoints::Thumb, WM_CANCELMODE},
  };
  for (const Case& c : cases) {
    const TBarPoints p = SkinnedPoints(*skinned_, SB_VERT);
    std::vector<TStep> steps;
    if (c.press == &TBarPoints::Thumb) steps.push_back({TStep::Move, p.TrackEnd});
    steps.push_back({TStep::Wait, {}, 100});
    const bool thumb = c.press == &TBarPoints::Thumb;
    RunGesture(skinnedWnd_, SB_VERT, {p.*c.press, steps, thumb ? std::optional<POINT>(p.TrackEnd) : std::nullopt});
    ASSERT_EQ(GetCapture(), skinnedWnd_) << c.name;
    if (c.how == kLoseCapture)
      PostMessageW(skinnedWnd_, kLoseCapture, 0, 0);
    else
      SendMessageW(skinnedWnd_, WM_CANCELMODE, 0, 0);
    PumpFor(50);
    EXPECT_NE(GetCapture(), skinnedWnd_) << c.name;
    ASSERT_FALSE(skinnedLog_.empty()) << c.name;
    EXPECT_EQ(skinnedLog_.back().Code, SB_ENDSCROLL) << c.name << ": " << Describe(skinnedLog_);
    if (c.press == &TBarPoints::Thumb) {
      EXPECT_EQ(skinnedLog_[skinnedLog_.size() - 2], (TRequest{WM_VSCROLL, SB_THUMBPOSITION, 90})) << c.name << ": " << Describe(skinnedLog_);
    }
    const size_t count = skinnedLog_.size();
    PumpFor(500);
    PostMessageW(skinnedWnd_, WM_LBUTTONUP, 0, ClientPoint(skinnedWnd_, p.*c.press));
    PumpFor(50);
    EXPECT_EQ(skinnedLog_.size(), count) << c.name << ": " << Describe(skinnedLog_);
    Reset();
  }
}

}  // namespace

namespace {

struct TRgb {
  int R, G, B;
};

TRgb ColorAt(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool SameColor(TRgb a, TRgb b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// Each skin paints both bars: the key colour never shows, the thumb stands
// out from its track, and the bars are not the system's.
TEST(ScrollWndPaintTest, BarsArePaintedFromEachSkin) {
  for (const char* skin : {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal.asz"}) {
    TsSkinManager manager;
    engine_test::PrepareManager(manager, skin);
    std::vector<TRequest> plainLog, skinnedLog;
    HWND plain = MakeScrollingWindow(plainLog, 20);
    HWND window = MakeScrollingWindow(skinnedLog, 400);
    TacScrollWnd* handler = TacMainWnd::Create<TacScrollWnd>(window, nullptr, &manager, "EDIT", true);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    PumpFor(100);
    // First as shown, then after the window scrolled itself and had the
    // system set its position (with the system's redraw).
    for (const char* when : {"shown", "scrolled by the window"}) {
      if (when[0] == 's' && when[1] == 'c') {
        SendMessageW(window, WM_VSCROLL, SB_PAGEDOWN, 0);
        SendMessageW(plain, WM_VSCROLL, SB_PAGEDOWN, 0);
        PumpFor(100);
      }
      SCOPED_TRACE(std::string(skin) + ", " + when);
      const RgbaImage shot = CaptureWindow(window);
      const RgbaImage plainShot = CaptureWindow(plain);
      WritePng(shot, std::string("scroll-bars-") + skin + (when[1] == 'c' ? "-scrolled" : "") + ".png");
      ASSERT_GT(shot.width, 0);
      ASSERT_EQ(shot.width, plainShot.width);

      RECT window_{};
      GetWindowRect(window, &window_);
      RECT bar{};
      GetVScrollBarRect(*handler, window, bar);
      OffsetRect(&bar, -window_.left, -window_.top);
      int thumbLength = 0, thumbStart = 0;
      RECT screenBar{};
      GetVScrollBarRect(*handler, window, screenBar);
      TacScrollBar* vertical = GetScrollBarOfWindow(window, SB_VERT);
      vertical->ReadInfo();
      GetThumbGeometry(*vertical, screenBar, thumbLength, thumbStart);
      thumbStart -= window_.top;

      int keyPixels = 0, differing = 0, total = 0;
      for (int y = bar.top; y < bar.bottom; ++y) {
        for (int x = bar.left; x < bar.right; ++x) {
          const TRgb p = ColorAt(shot, x, y);
          keyPixels += p.R == 255 && p.G == 0 && p.B == 255 ? 1 : 0;
          differing += SameColor(p, ColorAt(plainShot, x, y)) ? 0 : 1;
          ++total;
        }
      }
      EXPECT_EQ(keyPixels, 0);
      EXPECT_GT(differing, total / 4) << "the bar looks like the system's";
      const int middle = (bar.left + bar.right) / 2;
      const TRgb thumb = ColorAt(shot, middle, thumbStart + thumbLength / 2);
      const TRgb track = ColorAt(shot, middle, (thumbStart + thumbLength + bar.bottom) / 2);
      EXPECT_FALSE(SameColor(thumb, track)) << "no thumb on the track";
    }

    DetachScrollHook(window, true, false, handler);
    DestroyWindow(window);
    DestroyWindow(plain);
  }
}

// A skin whose arrows keep their own size: the arrow is clicked where it is
// drawn, the whole of its painted length.
TEST(ScrollWndPaintTest, ArrowsAreHitWhereTheyArePainted) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "lv-scroll-arrows";
  fs::remove_all(folder);
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      folder, "Big Arrows", {{"[SCROLLBTNTOP]", "RESERVEDBOOLEAN=1\r\n"}, {"[SCROLLBTNLEFT]", "RESERVEDBOOLEAN=1\r\n"}}));

  TsSkinManager manager;
  PrepareProgramSkinManager(manager);
  manager.SetSkinDirectory(folder.string());
  manager.SetSkinName("Big Arrows");
  manager.SetActive(true);
  std::vector<TRequest> log;
  HWND window = MakeScrollingWindow(log, 400);
  TacScrollWnd* handler = TacMainWnd::Create<TacScrollWnd>(window, nullptr, &manager, "EDIT", true);
  PumpFor(30);
  for (int kind : {SB_HORZ, SB_VERT}) {
    TacScrollBar* bar = GetScrollBarOfWindow(window, kind);
    ASSERT_NE(bar, nullptr);
    const int painted = GetBarMetric(*bar, 0, true);
    EXPECT_GT(painted, GetSystemMetrics(SM_CXHSCROLL)) << "the skin's arrow is larger";
    EXPECT_EQ(GetBarMetric(*bar, 0, false), painted);
    RECT rect{};
    GetScrollBarRect(*handler, kind, window, rect);
    // Near the painted arrow's inner edge, beyond the system's arrow size.
    const int along = (kind == SB_VERT ? rect.top : rect.left) + painted - 2;
    const POINT press = kind == SB_VERT ? POINT{(rect.left + rect.right) / 2, along}
                                        : POINT{along, (rect.top + rect.bottom) / 2};
    log.clear();
    RunGesture(window, kind, {press, {{TStep::Release, press}}, std::nullopt});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().Code, SB_LINEUP) << (kind == SB_VERT ? "vertical" : "horizontal");
  }
  DetachScrollHook(window, true, false, handler);
  DestroyWindow(window);
  manager.SetActive(false);
  fs::remove_all(folder);
}

}  // namespace

namespace {

std::vector<std::pair<HWND, UINT>> g_commands;

LRESULT CALLBACK CommandLoggingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == SkinMessage()) {
    g_commands.push_back({window, HIWORD(wParam)});
    return 7;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

HWND MakeCommandWindow(HWND parent, int x, int y, int width, int height) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CommandLoggingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LvScrollServicesWindow";
    return RegisterClassW(&wc);
  }();
  EXPECT_NE(atom, 0);
  return CreateWindowExW(0, L"LvScrollServicesWindow", L"", parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP, x,
                         y, width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The small services every handler uses, on a window tree of three levels.
TEST(ScrollWndServicesTest, WindowTreeServices) {
  HWND top = MakeCommandWindow(nullptr, 100, 100, 300, 200);
  HWND middle = MakeCommandWindow(top, 10, 20, 200, 150);
  HWND leaf = MakeCommandWindow(middle, 5, 7, 40, 30);
  HWND sibling = MakeCommandWindow(middle, 60, 7, 40, 30);

  HWND parent = nullptr;
  RECT windowRect{}, parentRect{};
  POINT position{};
  SIZE size{};
  GetWindowGeometry(leaf, parent, windowRect, position, size, parentRect);
  EXPECT_EQ(parent, middle);
  EXPECT_EQ(position.x, 5);
  EXPECT_EQ(position.y, 7);
  EXPECT_EQ(size.cx, 40);
  EXPECT_EQ(size.cy, 30);
  RECT middleRect{};
  GetWindowRect(middle, &middleRect);
  EXPECT_TRUE(EqualRect(&parentRect, &middleRect));

  // The top-level ancestor is asked, and its answer comes back.
  g_commands.clear();
  EXPECT_EQ(AskFormToSkinChildren(leaf), 7);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], (std::pair<HWND, UINT>{top, SkinCmdSkinChildren}));

  // Without an owner control a message goes to the direct children only.
  g_commands.clear();
  const TMessage refresh{SkinMessage(), MAKEWPARAM(0, SkinCmdRefresh), 0, 0};
  PassToChildren(nullptr, middle, refresh);
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].second, UINT(SkinCmdRefresh));
  EXPECT_NE(g_commands[0].first, g_commands[1].first);
  for (const auto& [window, command] : g_commands) EXPECT_TRUE(window == leaf || window == sibling);

  DestroyWindow(top);
}

TEST(ScrollWndServicesTest, ColourPropertiesAndStateImages) {
  TPanel panel(nullptr);
  SetColorProperty(&panel, "Color", TColor(0x123456));
  EXPECT_EQ(GetColorProperty(&panel, "Color"), TColor(0x123456));
  // A property the control lacks is left alone and reads as 0.
  SetColorProperty(&panel, "NoSuchColour", TColor(0xFF));
  EXPECT_EQ(GetColorProperty(&panel, "NoSuchColour"), TColor(0));
  EXPECT_EQ(GetColorProperty(nullptr, "Color"), TColor(0));

  EXPECT_FALSE(HasStateImages(nullptr));
  TsSkinManager manager;
  engine_test::PrepareManager(manager);
  TsCommonData data(&panel, true);
  data.SetSkinManager(&manager);
  EXPECT_FALSE(HasStateImages(&data)) << "no section resolved yet";
  data.SetSkinSection("BUTTON");
  data.UpdateSkinIndexes();
  ASSERT_GE(data.SectionIndex, 0);
  ASSERT_GE(data.BorderMaskIndex, 0);
  EXPECT_TRUE(HasStateImages(&data));
}

}  // namespace

namespace {

// The pixels of a rectangle (window coordinates) of the window's picture.
std::vector<std::uint8_t> PartPixels(HWND window, const RECT& part) {
  const RgbaImage shot = CaptureWindow(window);
  std::vector<std::uint8_t> pixels;
  for (int y = part.top; y < part.bottom && y < shot.height; ++y)
    for (int x = part.left; x < part.right && x < shot.width; ++x) {
      const std::uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
      pixels.insert(pixels.end(), p, p + 3);
    }
  return pixels;
}

// An arrow shows hot while the mouse is over it, pressed while it is held
// down on it, and normal again once the mouse has left the bar.
TEST_F(ScrollWndTest, ArrowsShowHotAndPressedStates) {
  const TBarPoints p = SkinnedPoints(*skinned_, SB_VERT);
  RECT bar{}, windowRect{};
  GetVScrollBarRect(*skinned_, skinnedWnd_, bar);
  GetWindowRect(skinnedWnd_, &windowRect);
  const int arrow = GetBarMetric(*GetScrollBarOfWindow(skinnedWnd_, SB_VERT), 0, false);
  RECT part{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  OffsetRect(&part, -windowRect.left, -windowRect.top);

  SetCursorPos(10, 10);
  PumpFor(60);
  const auto normal = PartPixels(skinnedWnd_, part);
  SetCursorPos(p.SecondArrow.x, p.SecondArrow.y);
  SendMessageW(skinnedWnd_, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(p.SecondArrow.x, p.SecondArrow.y));
  PumpFor(100);
  const auto hot = PartPixels(skinnedWnd_, part);
  SendMessageW(skinnedWnd_, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(p.SecondArrow.x, p.SecondArrow.y));
  const auto pressed = PartPixels(skinnedWnd_, part);
  SendMessageW(skinnedWnd_, WM_LBUTTONUP, 0, ClientPoint(skinnedWnd_, p.SecondArrow));
  SetCursorPos(10, 10);
  PumpFor(100);
  const auto left = PartPixels(skinnedWnd_, part);

  ASSERT_FALSE(normal.empty());
  EXPECT_NE(hot, normal);
  EXPECT_NE(pressed, hot);
  EXPECT_EQ(left, normal);
}

}  // namespace

namespace {

// Taking the handler off a window in the middle of a press (a skin removed,
// the control freed) stops its repeat and lets the mouse go: nothing calls
// into the freed handler and the window does not keep the capture.
TEST_F(ScrollWndTest, AHandlerFreedDuringAPressLeavesNothingRunning) {
  const TBarPoints p = SkinnedPoints(*skinned_, SB_VERT);
  RunGesture(skinnedWnd_, SB_VERT, {p.SecondArrow, {{TStep::Wait, {}, 50}}, std::nullopt});
  ASSERT_EQ(GetCapture(), skinnedWnd_);
  TacScrollWnd* handler = skinned_;
  DetachScrollHook(skinnedWnd_, true, false, handler);
  skinned_ = TacMainWnd::Create<TacScrollWnd>(skinnedWnd_, nullptr, &manager_, "EDIT", true);  // for TearDown
  EXPECT_EQ(handler, nullptr);
  EXPECT_NE(GetCapture(), skinnedWnd_);
  const size_t count = skinnedLog_.size();
  PumpFor(500);
  EXPECT_EQ(skinnedLog_.size(), count) << Describe(skinnedLog_);
}

}  // namespace

namespace {

using ScrollWndOnAFormTest = engine_test::FormControlsTest;

// A control that owns its skin state gets a scrolling handler while it is
// skinned and loses it when it is not.
TEST_F(ScrollWndOnAFormTest, RefreshScrollHandlerFollowsTheSkin) {
  auto* panel = new TPanel(&form_);
  panel->SetParent(&form_);
  panel->SetBounds(0, 0, 120, 90);
  form_.HandleNeeded();
  TsCommonData data(panel, true);
  data.SetSkinManager(&manager_);
  data.SetSkinSection("PANEL");
  data.UpdateSkinIndexes();
  ASSERT_TRUE(data.Skinned());

  TacScrollWnd* handler = nullptr;
  RefreshScrollHandler(data, handler);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(GetMessageHook(panel->Handle()), handler);
  TacScrollWnd* same = handler;
  RefreshScrollHandler(data, handler);
  EXPECT_EQ(handler, same) << "a bound handler is kept";

  data.SetSkinSection("NO SUCH SECTION");
  data.UpdateSkinIndexes();
  ASSERT_FALSE(data.Skinned());
  RefreshScrollHandler(data, handler);
  EXPECT_EQ(handler, nullptr);
  EXPECT_EQ(GetMessageHook(panel->Handle()), nullptr);
  // The control still answers its messages once the handler is gone.
  EXPECT_EQ(SendMessageW(panel->Handle(), WM_NCHITTEST, 0, 0), LRESULT(HTNOWHERE));
}

}  // namespace
