/*
 * Attaches the engine's skin handlers for small controls (check and radio buttons, group boxes,
 * statics, spin, track and status bars, size grips, speed buttons) to real windows, then checks
 * what they paint and how they answer. Most tests create Win32 children of a bare popup host
 * through the fixture and wrap each one with a Make* factory. They render it with WM_PRINT into a
 * picture first filled with a marker colour, so any pixel still holding the marker was painted by
 * nobody. Handlers go through Keep so TearDown can detach their message hooks before the host and
 * its children are destroyed. Tests built on framework forms detach or free their handlers
 * themselves before those forms go.
 */
#include "SkinEngineTestSupport.h"

#include "BarHandlers.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "ControlAdapter.h"
#include "DarkSkinCopy.h"
#include "Forms.h"
#include "HandlerFactories.h"
#include "MainWnd.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinProvider.h"
#include "SmallHandlers.h"
#include "StdCtrls.h"
#include "WindowCapture.h"
#include "WindowHooks.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace lv;

constexpr std::uint32_t kMarker = 0x00123456;  // what the picture holds where nothing was painted

// The window painted through WM_PRINT into a picture of its size that first
// holds the marker colour.
Bitmap32 PrintedPicture(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // The size comes from the window rectangle, not the client one, because PRF_NONCLIENT asks for
  // the frame as well; picture coordinates therefore start at the window's outer top-left corner.
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen rather than with the memory DC, whose default bitmap is
  // monochrome, so the picture keeps full colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  // The previous bitmap is kept so it can be selected back before the picture's bitmap is deleted;
  // GDI does not delete a bitmap still selected into a DC.
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH marker = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  RECT all{0, 0, w, h};
  // Filled before printing so that whatever the control and its handler leave untouched reads back
  // as kMarker, the brush colour written as 0xRRGGBB.
  FillRect(dc, &all, marker);
  DeleteObject(marker);
  // PRF_ERASEBKGND also asks for WM_ERASEBKGND, so a marker pixel means neither the erase nor the
  // paint covered it; PRF_CHILDREN is not passed, so child windows are not drawn.
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  // Copied out while the bitmap is still selected; the GDI objects are then released in reverse
  // order of creation.
  Bitmap32 picture = CopyFromDC(dc, 0, 0, w, h);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return picture;
}

using engine_test::Rgb;

// Distinct colours inside a rectangle of the picture.
std::set<std::uint32_t> ColoursIn(const Bitmap32& picture, const PixelRect& rect) {
  // The rectangle is half-open: Right and Bottom are excluded, so {0, 0, 18, 24} covers x 0 to 17
  // and y 0 to 23. The result is a set, so two regions compare equal when they hold the same
  // colours, whatever their places or counts.
  std::set<std::uint32_t> colours;
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) colours.insert(Rgb(picture.Pixel(x, y)));
  return colours;
}

// Scans the whole picture, so it answers whether the colour appears on any pixel.
bool Holds(const Bitmap32& picture, std::uint32_t rgb) { return ColoursIn(picture, picture.Bounds()).count(rgb) > 0; }

using engine_test::HostProc;

// A bare top-level window holding the controls under test, and a skin
// manager with the internal skin as the default one.
class SmallHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::PrepareManager(manager_);
    manager_.SetIsDefault(true);
    // The class is registered once per process by this static initializer; registering it again in
    // a later test would fail because the name is already taken, while the stored atom stays
    // non-zero.
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = HostProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      // COLOR_BTNFACE + 1 is the Win32 way to give a system colour as a class brush.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = L"LvSmallHandlersHost";
      return RegisterClassW(&wc);
    }();
    ASSERT_NE(atom, 0);
    // A captionless, borderless popup of 420 by 300; it must be visible so its children paint for
    // UpdateWindow and screen captures.
    host_ = CreateWindowExW(0, L"LvSmallHandlersHost", L"host", WS_POPUP | WS_VISIBLE, 10, 10, 420, 300, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host_, nullptr);
    // Registers the bar classes (track bar, status bar) and the up-down class before any test
    // creates them.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
  }
  void TearDown() override {
    // Each kept handler is unhooked from its window first; entries left null by a failed factory
    // are skipped.
    for (TacMainWnd*& handler : handlers_) {
      if (handler != nullptr) DetachMessageHook(handler->Wnd, true, false, handler);
    }
    // Destroying the host also destroys every child made by Child; IsWindow guards the case where
    // SetUp stopped before host_ was created.
    if (IsWindow(host_)) DestroyWindow(host_);
    // Clears the default flag set in SetUp so no other test starts with this manager as the
    // default one.
    manager_.SetIsDefault(false);
  }

  // Every child gets WS_CHILD and WS_VISIBLE on top of the given style, plus the stock GUI font,
  // so captions are drawn with the same font in every test.
  HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, DWORD exStyle = 0) {
    HWND window = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return window;
  }
  // EXPECT_NE does not stop the test, so a null handler is still stored; TearDown skips it.
  TacMainWnd* Keep(TacMainWnd* handler) {
    EXPECT_NE(handler, nullptr);
    handlers_.push_back(handler);
    return handler;
  }

  // Prepared by engine_test::PrepareManager and made default in SetUp; each handler receives its
  // address.
  TsSkinManager manager_;
  HWND host_ = nullptr;
  // Handlers in the order they were kept; TearDown detaches each one that is not null.
  std::vector<TacMainWnd*> handlers_;
};

TEST_F(SmallHandlersTest, CheckBoxPaintsTheGlyphOfItsStateAndItsCaption) {
  // BS_AUTO3STATE lets BM_SETCHECK take BST_INDETERMINATE, giving three states to compare.
  HWND box = Child(L"BUTTON", L"Check me", BS_AUTO3STATE, 10, 10, 140, 24);
  Keep(MakeCheckBoxWnd(box, nullptr, &manager_, ""));
  const Bitmap32 unchecked = PrintedPicture(box);
  // Each state change is followed straight away by a fresh print, so the three pictures differ
  // only in the check state.
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  const Bitmap32 checked = PrintedPicture(box);
  SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  const Bitmap32 greyed = PrintedPicture(box);

  for (const Bitmap32* picture : {&unchecked, &checked, &greyed}) {
    EXPECT_FALSE(Holds(*picture, kMarker)) << "every pixel is painted by the skin";
    EXPECT_FALSE(Holds(*picture, KeyColor)) << "the key colour never shows";
  }
  // The glyph at the left edge changes with the check state; the caption
  // beside it does not.
  const PixelRect glyph{0, 0, 18, 24}, caption{22, 0, 140, 24};
  // The glyph strip covers x 0 to 17 and the caption strip x 22 to 139; the columns between belong
  // to neither, so the glyph's edge cannot blur the caption comparison.
  EXPECT_NE(ColoursIn(unchecked, glyph), ColoursIn(checked, glyph));
  EXPECT_NE(ColoursIn(checked, glyph), ColoursIn(greyed, glyph));
  EXPECT_EQ(ColoursIn(unchecked, caption), ColoursIn(checked, caption));
  // At least a background colour and a text colour must appear in the caption strip.
  EXPECT_GE(ColoursIn(unchecked, caption).size(), 2u) << "the caption is written";
}

// A picture too large for any cache: the skin's failure on a dialog's
// control stays with the skin; nothing reaches the program's error report,
// and the control keeps its handler.
TEST_F(SmallHandlersTest, APictureThatCannotBeMadeIsReportedToNobody) {
  // Both factories share one signature, so the loop tries each control kind the same way.
  const struct {
    const char* name;
    DWORD style;
    TacMainWnd* (*make)(HWND, TsCommonData*, TsSkinManager*, const std::string&);
  } cases[] = {
      {"check box", BS_AUTOCHECKBOX, MakeCheckBoxWnd},
      {"group box", BS_GROUPBOX, MakeGroupBoxWnd},
  };
  std::vector<std::string> errors;
  // The program's exception hook is swapped for one that only collects messages, and it is
  // restored after the loop.
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 32000 by 2200 is 70.4 million pixels, about 282 MB at four bytes each, for a single picture
    // of the control.
    HWND huge = Child(L"BUTTON", L"huge", c.style, 0, 0, 32000, 2200);
    TacMainWnd* handler = Keep(c.make(huge, nullptr, &manager_, ""));
    // Invalidate followed by UpdateWindow sends WM_PAINT straight to the hooked window procedure
    // before the next line runs.
    InvalidateRect(huge, nullptr, FALSE);
    UpdateWindow(huge);
    // The handler must still be the window's message hook after its failed paint.
    EXPECT_EQ(GetMessageHook(huge), handler);
  }
  Application->OnException = saved;
  // The streamed message is built only when the expectation fails, so front() is read only when
  // errors holds an entry.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SmallHandlersTest, CheckBoxStatesPaintApart) {
  HWND box = Child(L"BUTTON", L"\x590D\x9009\x6846", BS_AUTOCHECKBOX, 10, 10, 140, 24);
  // The second check box exists only to take the focus away in the focused case.
  HWND other = Child(L"BUTTON", L"", BS_AUTOCHECKBOX, 10, 40, 140, 24);
  Keep(MakeCheckBoxWnd(box, nullptr, &manager_, ""));
  const Bitmap32 normal = PrintedPicture(box);
  struct Case {
    const char* name;
    std::function<void()> enter, leave;
  };
  // Each case pairs the step that enters a state with the step that leaves it; hot is driven
  // through the manager's hovered control rather than by mouse messages.
  const Case cases[] = {
      {"hot", [&] { manager_.SetHoveredControl(box); }, [&] { manager_.SetHoveredControl(nullptr); }},
      {"focused", [&] { SetFocus(box); }, [&] { SetFocus(other); }},
      {"pressed", [&] { SendMessageW(box, BM_SETSTATE, TRUE, 0); }, [&] { SendMessageW(box, BM_SETSTATE, FALSE, 0); }},
      {"disabled", [&] { EnableWindow(box, FALSE); }, [&] { EnableWindow(box, TRUE); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter();
    const Bitmap32 picture = PrintedPicture(box);
    c.leave();
    EXPECT_FALSE(Holds(picture, kMarker));
    EXPECT_FALSE(Holds(picture, KeyColor));
    // Every state must change at least one colour compared with the normal picture.
    EXPECT_NE(ColoursIn(picture, picture.Bounds()), ColoursIn(normal, normal.Bounds()));
    // Printed after leaving the state, so a state that lingered would be caught here instead of
    // spoiling the next case.
    const Bitmap32 back = PrintedPicture(box);
    EXPECT_EQ(ColoursIn(back, back.Bounds()), ColoursIn(normal, normal.Bounds())) << "back to normal";
  }
}

TEST_F(SmallHandlersTest, SpeedButtonFreedBeforeItsHandler) {
  auto form = std::make_unique<TForm>(nullptr);
  // Owned by the form, so resetting the form later frees the button while the handler still lives.
  auto* button = new TSpeedButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 10, 80, 26);
  form->HandleNeeded();
  auto data = std::make_unique<TsCommonData>(button, true);
  // The handler is made with the common data and the manager, but it is owned here, apart from the
  // button.
  std::unique_ptr<TObject> handler(MakeSpeedButtonHandler(*button, data.get(), &manager_, ""));
  ASSERT_NE(handler, nullptr);
  // The button goes first, while both the handler and its data are alive.
  form.reset();
  // The handler knows its button is gone and lets its owner free it.
  EXPECT_TRUE(SpeedButtonHandlerDetached(*handler));
  // The handler is released before the common data it was given.
  handler.reset();
  data.reset();
}

TEST_F(SmallHandlersTest, PictureStaticsShowTheirIconInsideTheSkin) {
  // A shared system icon; icons loaded this way need no DestroyIcon.
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  HWND plain = Child(L"STATIC", L"", SS_ICON, 10, 10, 40, 40);
  HWND edged = Child(L"STATIC", L"", SS_ICON | SS_CENTERIMAGE, 60, 10, 48, 48, WS_EX_STATICEDGE);
  // This static never receives STM_SETICON, so it has no icon to show.
  HWND empty = Child(L"STATIC", L"", SS_ICON, 120, 10, 40, 40);
  SendMessageW(plain, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  SendMessageW(edged, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  // MakeIconWnd and MakeEdgeWnd take a skin section name, here CHECKBOX and EDIT.
  Keep(MakeIconWnd(plain, nullptr, &manager_, "CHECKBOX"));
  Keep(MakeIconWnd(empty, nullptr, &manager_, "CHECKBOX"));
  Keep(MakeEdgeWnd(edged, nullptr, &manager_, "EDIT"));
  const Bitmap32 withIcon = PrintedPicture(plain);
  EXPECT_FALSE(Holds(withIcon, kMarker));
  // The top-left 32 by 32 pixels must hold at least three colours, which a plain background would
  // not give.
  EXPECT_GE(ColoursIn(withIcon, {0, 0, 32, 32}).size(), 3u) << "the icon is drawn";
  // Without an icon the handler leaves the window alone.
  EXPECT_TRUE(Holds(PrintedPicture(empty), kMarker));
  // The edge: the skin's frame around the system's picture.
  const Bitmap32 framed = PrintedPicture(edged);
  EXPECT_FALSE(Holds(framed, KeyColor));
  // The edged static is 48 wide and centres its image, so a 32-pixel icon starts at (48 - 32) / 2
  // = 8 and ends at 40.
  EXPECT_GE(ColoursIn(framed, {8, 8, 40, 40}).size(), 3u) << "the picture inside stays";
}

TEST_F(SmallHandlersTest, LeftTextPutsTheGlyphAtTheRightEdge) {
  // There is no caption, so only the glyph can change with the check state; BS_LEFTTEXT puts the
  // text side on the left.
  HWND box = Child(L"BUTTON", L"", BS_AUTOCHECKBOX | BS_LEFTTEXT, 10, 10, 140, 24);
  Keep(MakeCheckBoxWnd(box, nullptr, &manager_, ""));
  const Bitmap32 unchecked = PrintedPicture(box);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  const Bitmap32 checked = PrintedPicture(box);
  // The left 100 columns are the same checked and unchecked, so no glyph is painted there.
  EXPECT_EQ(ColoursIn(unchecked, {0, 0, 100, 24}), ColoursIn(checked, {0, 0, 100, 24}));
  // The last 22 columns, x 118 to 139, change with the check, which places the glyph at the right
  // edge.
  EXPECT_NE(ColoursIn(unchecked, {118, 0, 140, 24}), ColoursIn(checked, {118, 0, 140, 24}));
}

TEST_F(SmallHandlersTest, GroupBoxFramesBelowItsCaptionAndReportsTheCaptionHeight) {
  HWND box = Child(L"BUTTON", L"Options", BS_GROUPBOX, 10, 40, 200, 120);
  Keep(MakeGroupBoxWnd(box, nullptr, &manager_, ""));
  // The answer to SkinCmdGetSkinManager is read here as the height of the caption band; the checks
  // below require 6 to 39 pixels.
  const LRESULT captionHeight = SendSkinCommand(box, SkinCmdGetSkinManager);
  EXPECT_GE(captionHeight, 6);
  EXPECT_LT(captionHeight, 40);
  const Bitmap32 picture = PrintedPicture(box);
  EXPECT_FALSE(Holds(picture, KeyColor));
  EXPECT_FALSE(Holds(picture, kMarker));
  // The caption's letters and the frame's bottom edge differ from the middle.
  EXPECT_GE(ColoursIn(picture, {6, 0, 60, int(captionHeight)}).size(), 2u);
  // (100, 60) lies in the middle of the 200 by 120 box; row 119 is its last row, which must differ
  // from the middle.
  const std::uint32_t middle = Rgb(picture.Pixel(100, 60));
  EXPECT_NE(Rgb(picture.Pixel(100, 119)), middle);
}

// Counts the backgrounds a control is asked to erase.
class TEraseSpy : public TWindowHook {
public:
  // Hooks the control's window messages from construction on; the hook must be detached before the
  // control is freed.
  explicit TEraseSpy(TControl* control) { Attach(control); }
  int Erases = 0;

protected:
  // Counts WM_ERASEBKGND and still passes every message on, so the control erases and paints as it
  // would without the spy.
  void HookProc(TMessage& message) override {
    if (message.Msg == WM_ERASEBKGND) ++Erases;
    CallPrevious(message);
  }
};

// Once the skin is taken off, a group box on a form is the framework's again:
// repainting it erases its background first, as before it was skinned.
TEST(GroupBoxSkinRemovalTest, AGroupBoxErasesItsBackgroundAgainOnceTheSkinIsOff) {
  // The adapter factory is global: it is saved here, replaced by RegisterControlAdapter, and
  // restored at the end so other tests keep theirs.
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  RegisterControlAdapter();
  TWindowSkinNotices notices;
  TsSkinManager manager(&notices);
  engine_test::PrepareManager(manager);
  manager.SetIsDefault(true);
  // Makes the manager treat TGroupBox controls as group boxes, so the provider gives this one a
  // TacGroupBoxWnd.
  manager.SetThirdParty(TThirdPartyKind::GroupBoxes, "TGroupBox");
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(80, 80, 300, 200);
  auto* box = new TGroupBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(20, 20, 200, 120);
  box->SetCaption("输出");
  form->HandleNeeded();
  // Created with the form as owner, so it is freed with the form; CreateAdapter attaches the skin
  // to the form's controls.
  auto* provider = new TsSkinProvider(form.get());
  provider->CreateAdapter();
  form->Show();
  // Message rounds let the adapter finish hooking the controls before the hook is checked.
  engine_test::PumpRounds(2);
  ASSERT_NE(dynamic_cast<TacGroupBoxWnd*>(GetMessageHook(box->Handle())), nullptr);

  // Turning the manager off removes the skin; two more rounds let that reach the box, whose hook
  // is then gone.
  manager.SetActive(false);
  engine_test::PumpRounds(2);
  ASSERT_EQ(GetMessageHook(box->Handle()), nullptr);
  // The spy is attached only after the skin is off, so it counts erases of the unskinned box
  // alone.
  TEraseSpy spy(box);
  box->Invalidate();
  UpdateWindow(box->Handle());
  // One repaint after Invalidate must lead to exactly one erase.
  EXPECT_EQ(spy.Erases, 1);

  // Detached before the form frees the box it hooks.
  spy.Detach();
  form.reset();
  manager.SetIsDefault(false);
  ControlAdapterFactory() = savedFactory;
}

TEST_F(SmallHandlersTest, GroupBoxInADialogPaintsOnlyFrameAndCaption) {
  HWND box = Child(L"BUTTON", L"\x9009\x9879", BS_GROUPBOX, 10, 40, 200, 120);
  // The global flag is true only while this handler is made, so only this handler records
  // InDialog.
  InitializingDialogControls = true;
  TacMainWnd* handler = Keep(MakeGroupBoxWnd(box, nullptr, &manager_, ""));
  InitializingDialogControls = false;
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->InDialog);
  // Painted as the dialog repaints it: the inside is the dialog's.
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  const Bitmap32 picture = PrintedPicture(box);
  // In a dialog the handler leaves the inside untouched, so the marker still shows in the middle.
  EXPECT_EQ(Rgb(picture.Pixel(100, 60)), kMarker) << "the inside is left to the dialog";
  EXPECT_NE(Rgb(picture.Pixel(100, 119)), kMarker) << "the frame is the skin's";
  // Column 0 at row 60 is the left edge of the frame.
  EXPECT_NE(Rgb(picture.Pixel(0, 60)), kMarker);
  // The caption band checked here is x 6 to 59 over the top 14 rows.
  EXPECT_GE(ColoursIn(picture, {6, 0, 60, 14}).size(), 2u) << "the caption is written";
  EXPECT_FALSE(Holds(picture, KeyColor));
}

TEST_F(SmallHandlersTest, StaticWritesItsTextOverTheSkinnedBackground) {
  HWND label = Child(L"STATIC", L"\x8F6C\x6362\x5B8C\x6210", SS_LEFT, 10, 170, 120, 20);
  // An empty static gives a baseline: the same skinned background without text.
  HWND blank = Child(L"STATIC", L"", SS_LEFT, 140, 170, 120, 20);
  Keep(MakeStaticWnd(label, nullptr, &manager_, "CHECKBOX"));
  Keep(MakeStaticWnd(blank, nullptr, &manager_, "CHECKBOX"));
  const Bitmap32 written = PrintedPicture(label);
  const Bitmap32 empty = PrintedPicture(blank);
  EXPECT_FALSE(Holds(written, kMarker));
  EXPECT_FALSE(Holds(empty, kMarker));
  // Text adds colours, so the written label must hold more distinct colours than the blank one.
  EXPECT_GT(ColoursIn(written, written.Bounds()).size(), ColoursIn(empty, empty.Bounds()).size());
}

TEST_F(SmallHandlersTest, SpinPaintsTwoButtonsWithArrows) {
  HWND spin = Child(UPDOWN_CLASSW, L"", 0, 300, 10, 17, 31);
  Keep(MakeSpinWnd(spin, nullptr, &manager_, ""));
  // The spin is 17 by 31; its halves are checked as rows 0 to 14 and 16 to 30, leaving out row 15,
  // where the two buttons meet.
  const Bitmap32 picture = PrintedPicture(spin);
  EXPECT_FALSE(Holds(picture, kMarker));
  EXPECT_FALSE(Holds(picture, KeyColor));
  // Each half holds its arrow: more than the button's plain face.
  EXPECT_GE(ColoursIn(picture, {0, 0, 17, 15}).size(), 2u);
  EXPECT_GE(ColoursIn(picture, {0, 16, 17, 31}).size(), 2u);
}

TEST_F(SmallHandlersTest, SizeGripAnswersBottomRightEverywhere) {
  HWND grip = Child(L"SCROLLBAR", L"", SBS_SIZEGRIP, 380, 260, 20, 20);
  Keep(MakeSizerWnd(grip, nullptr, &manager_, "CHECKBOX"));
  // The grip spans host client x 380 to 399 and y 260 to 279; the points are just inside its
  // top-left corner, its last pixel and its middle.
  for (POINT p : {POINT{381, 261}, POINT{399, 279}, POINT{390, 270}}) {
    POINT screen = p;
    // WM_NCHITTEST takes screen coordinates, so each point is mapped from the host's client area.
    ClientToScreen(host_, &screen);
    EXPECT_EQ(SendMessageW(grip, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTBOTTOMRIGHT);
  }
}

TEST_F(SmallHandlersTest, TrackBarsPaintWithAnyRange) {
  struct Case {
    const char* name;
    DWORD style;
    int low, high;
  };
  const Case cases[] = {
      {"horizontal with ticks", TBS_AUTOTICKS | TBS_BOTTOM, 0, 10},
      {"empty range", TBS_AUTOTICKS, 0, 0},
      {"vertical, ticks on both sides", TBS_AUTOTICKS | TBS_VERT | TBS_BOTH, 0, 5},
      {"ticks on top", TBS_AUTOTICKS | TBS_TOP, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool vertical = (c.style & TBS_VERT) != 0;
    // Vertical bars are 40 by 100, horizontal ones 200 by 40.
    HWND track = Child(TRACKBAR_CLASSW, L"", c.style, 10, 190, vertical ? 40 : 200, vertical ? 100 : 40);
    // TRUE asks the track bar to redraw with the new range before the handler is attached.
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(c.low, c.high));
    Keep(MakeTrackWnd(track, nullptr, &manager_, "TRACKBAR"));
    const Bitmap32 picture = PrintedPicture(track);
    EXPECT_FALSE(Holds(picture, kMarker));
    EXPECT_FALSE(Holds(picture, KeyColor));
    // The thumb stands out from the bar.
    RECT thumb{};
    // TBM_GETTHUMBRECT gives the thumb in the bar's client coordinates, which are used as the
    // picture region directly.
    SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    EXPECT_GE(ColoursIn(picture, {thumb.left, thumb.top, thumb.right, thumb.bottom}).size(), 2u);
    // Each case's window is destroyed so the next one, made at the same place, is painted alone.
    DestroyWindow(track);
  }
}

// The track bar's commands the host window heard (wParam, lParam).
std::vector<std::pair<WPARAM, LPARAM>> g_hostCommands;
// The host's previous window procedure; NoteHostCommands forwards every message to it.
WNDPROC g_hostProc = nullptr;
LRESULT CALLBACK NoteHostCommands(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the skin message whose high word of wParam is SkinCmdTrackBarPainting is noted; every
  // message is then handled as before.
  if (msg == SkinMessage() && HIWORD(wParam) == SkinCmdTrackBarPainting) g_hostCommands.emplace_back(wParam, lParam);
  return CallWindowProcW(g_hostProc, window, msg, wParam, lParam);
}

// Command 5 (lParam 0) goes to the parent each time the track bar is about
// to paint; a paint held back while the skin data updates sends nothing.
TEST_F(SmallHandlersTest, ATrackBarTellsItsParentBeforeItPaints) {
  HWND track = Child(TRACKBAR_CLASSW, L"", TBS_AUTOTICKS, 10, 190, 200, 40);
  TacMainWnd* handler = Keep(MakeTrackWnd(track, nullptr, &manager_, "TRACKBAR"));
  // The host is subclassed after the handler exists, so the commands sent while painting are
  // heard; the old procedure is put back before the last check.
  g_hostProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoteHostCommands)));
  // The command sits in the high word of wParam with a low word of 0, and lParam is 0; each paint
  // must send exactly one such pair.
  const std::pair<WPARAM, LPARAM> painting{WPARAM(SkinCmdTrackBarPainting) << 16, 0};
  g_hostCommands.clear();
  // RDW_UPDATENOW paints before returning, so the command is already recorded.
  RedrawWindow(track, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(g_hostCommands, (std::vector<std::pair<WPARAM, LPARAM>>{painting}));

  // While the skin data is updating, the track bar's paint sends nothing to the parent.
  handler->SkinData->BeginUpdate();
  g_hostCommands.clear();
  RedrawWindow(track, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(g_hostCommands.empty()) << "nothing painted while updating";
  // Once the update ends, a repaint sends the command again, once.
  handler->SkinData->EndUpdate(false);
  g_hostCommands.clear();
  RedrawWindow(track, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SetWindowLongPtrW(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
  EXPECT_EQ(g_hostCommands, (std::vector<std::pair<WPARAM, LPARAM>>{painting}));
}

TEST_F(SmallHandlersTest, AStatusBarsBorderIsPaintedFromItsCache) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 400, 200);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  // Two panels: the first 150 wide, the second with text.
  bar->Panels().Add()->SetWidth(150);
  bar->Panels().Add()->SetText("就绪");
  // A border width of 4 narrows the client area by 4 pixels on every side.
  bar->SetBorderWidth(4);
  form.Show();
  TsCommonData data(bar, true);
  data.SetSkinManager(&manager_);
  TacMainWnd* handler = Keep(MakeStatusBarWnd(bar->Handle(), &data, &manager_, ""));
  RECT window{}, client{};
  GetWindowRect(bar->Handle(), &window);
  GetClientRect(bar->Handle(), &client);
  const int w = window.right - window.left, h = window.bottom - window.top;
  // The window width minus 2 × 4; for example, a bar 392 wide has a client 384 wide.
  EXPECT_EQ(client.right, w - 8) << "the border keeps 4 pixels on each side";
  // Frame, erase and paint run together, so the border is drawn before the screen is captured.
  RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  // Captured from the screen, which is why the form had to be shown above.
  const RgbaImage shot = CaptureScreenOver(bar->Handle());
  WritePng(shot, "StatusBarBorder.png");
  ASSERT_EQ(shot.width, w);
  // The handler keeps its last painted picture; the border on screen is compared with it pixel by
  // pixel.
  ASSERT_TRUE(handler->SkinData->CacheBitmap);
  const Bitmap32& cache = *handler->SkinData->CacheBitmap;
  int ring = 0, differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Skips the inside; what remains is the ring of pixels within 4 of any edge, so (3, 10) is
      // in the ring and (4, 4) is not.
      if (x >= 4 && y >= 4 && x < w - 4 && y < h - 4) continue;
      // The capture stores four bytes per pixel, row after row, with red first.
      const std::uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * w + x) * 4];
      const std::uint32_t c = cache.Pixel(x, y);
      ++ring;
      // A pixel counts as differing when its red, green and blue distances add up to more than 6.
      differing += std::abs(int(PixelR(c)) - p[0]) + std::abs(int(PixelG(c)) - p[1]) + std::abs(int(PixelB(c)) - p[2]) > 6;
    }
  EXPECT_GT(ring, 0);
  EXPECT_EQ(differing, 0);
  // The form and common data are locals destroyed when the test returns, before TearDown, so the
  // bar's handler is detached here while its window still exists.
  for (TacMainWnd*& kept : handlers_)
    if (kept != nullptr && kept->Wnd == bar->Handle()) DetachMessageHook(kept->Wnd, true, false, kept);
}

TEST_F(SmallHandlersTest, StatusBarLetsEveryOwnerDrawnPanelDrawItself) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 200);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  for (int i = 0; i < 3; ++i) {
    TStatusPanel* panel = bar->Panels().Add();
    panel->SetWidth(100);
    // Owner-drawn panels leave their drawing to OnDrawPanel.
    panel->SetStyle(TStatusPanelStyle::psOwnerDraw);
  }
  std::vector<int> drawn;
  // Records each panel's index in the order it is drawn.
  bar->OnDrawPanel = [&drawn](TStatusBar*, TStatusPanel* panel, const RECT&) { drawn.push_back(panel->Index()); };
  form.HandleNeeded();
  TsCommonData data(bar, true);
  data.SetSkinManager(&manager_);
  Keep(MakeStatusBarWnd(bar->Handle(), &data, &manager_, ""));
  // Cleared after the handle is made, so only the draws done for the print count.
  drawn.clear();
  const Bitmap32 picture = PrintedPicture(bar->Handle());
  // Every panel must be drawn exactly once, in index order.
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(Holds(picture, kMarker));
  // Detached here because the form and the common data are locals, freed before TearDown runs.
  for (TacMainWnd*& handler : handlers_) {
    if (handler != nullptr && handler->Wnd == bar->Handle()) DetachMessageHook(handler->Wnd, true, false, handler);
  }
}

TEST_F(SmallHandlersTest, SpeedButtonPaintsItsStatesAndLetsGoWhenTheSkinGoes) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 200, 100);
  auto* button = new TSpeedButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 10, 80, 26);
  button->SetCaption("\xE5\xBC\x80\xE5\xA7\x8B");  // a Chinese caption
  form->HandleNeeded();
  auto data = std::make_unique<TsCommonData>(button, true);
  data->SetSkinManager(&manager_);
  std::unique_ptr<TObject> handler(MakeSpeedButtonHandler(*button, data.get(), &manager_, ""));
  ASSERT_NE(handler, nullptr);
  // With an empty section argument, the handler's data ends up with SPEEDBUTTON as its section.
  EXPECT_EQ(data->SkinSection(), "SPEEDBUTTON");
  // The button answers the SkinCmdIsSkinned command with 1 while skinned and with 0 once the skin
  // is removed.
  EXPECT_EQ(button->Perform(SkinMessage(), MAKEWPARAM(0, SkinCmdIsSkinned), 0), 1);

  // The form's window is printed and the button's 80 by 26 area at (10, 10), the bounds set above,
  // is cut out of it.
  const auto paint = [&] {
    Bitmap32 picture = PrintedPicture(form->Handle());
    Bitmap32 part;
    part.SetSize(80, 26);
    BlitRect(part, 0, 0, picture, RectOfSize(10, 10, 80, 26));
    return part;
  };
  const Bitmap32 up = paint();
  // A group index is set before SetDown, and AllowAllUp lets the group be all up; the assertion
  // confirms the button did go down.
  button->SetGroupIndex(1);
  button->SetAllowAllUp(true);
  button->SetDown(true);
  ASSERT_TRUE(button->Down());
  const Bitmap32 down = paint();
  EXPECT_FALSE(Holds(up, kMarker));
  EXPECT_FALSE(Holds(up, KeyColor));
  EXPECT_GE(ColoursIn(up, up.Bounds()).size(), 2u) << "face and caption";
  EXPECT_NE(ColoursIn(up, up.Bounds()), ColoursIn(down, down.Bounds())) << "pressed paints the pressed state";

  EXPECT_FALSE(SpeedButtonHandlerDetached(*handler));
  // The remove-skin command carries the manager in lParam; afterwards the handler reports itself
  // detached.
  button->Perform(SkinMessage(), MAKEWPARAM(0, SkinCmdRemoveSkin), reinterpret_cast<LPARAM>(&manager_));
  EXPECT_TRUE(SpeedButtonHandlerDetached(*handler));
  EXPECT_EQ(button->Perform(SkinMessage(), MAKEWPARAM(0, SkinCmdIsSkinned), 0), 0);
  // The handler goes first, then its common data, then the form with the button.
  handler.reset();
  data.reset();
  form.reset();
}

// Every control of this family with each shipped skin, written to a picture
// to be looked at; the key colour never shows.
TEST_F(SmallHandlersTest, ControlsLookedAtWithEachSkin) {
  HWND check = Child(L"BUTTON", L"\x590D\x9009\x6846", BS_AUTOCHECKBOX, 10, 10, 140, 24);
  HWND radio = Child(L"BUTTON", L"\x5355\x9009\x6309\x94AE", BS_AUTORADIOBUTTON, 160, 10, 140, 24);
  HWND group = Child(L"BUTTON", L"\x9009\x9879", BS_GROUPBOX, 10, 40, 200, 120);
  HWND label = Child(L"STATIC", L"\x6807\x7B7E", SS_LEFT, 220, 50, 100, 20);
  HWND spin = Child(UPDOWN_CLASSW, L"", 0, 330, 50, 17, 31);
  HWND track = Child(TRACKBAR_CLASSW, L"", TBS_AUTOTICKS, 10, 190, 300, 40);
  HWND vtrack = Child(TRACKBAR_CLASSW, L"", TBS_AUTOTICKS | TBS_VERT | TBS_BOTH, 340, 100, 50, 150);
  SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendMessageW(vtrack, TBM_SETRANGE, TRUE, MAKELPARAM(0, 5));
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  Keep(MakeCheckBoxWnd(check, nullptr, &manager_, ""));
  Keep(MakeCheckBoxWnd(radio, nullptr, &manager_, ""));
  Keep(MakeGroupBoxWnd(group, nullptr, &manager_, ""));
  Keep(MakeStaticWnd(label, nullptr, &manager_, "CHECKBOX"));
  Keep(MakeSpinWnd(spin, nullptr, &manager_, ""));
  Keep(MakeTrackWnd(track, nullptr, &manager_, "TRACKBAR"));
  Keep(MakeTrackWnd(vtrack, nullptr, &manager_, "TRACKBAR"));
  // The internal skin and two named skins are applied in turn to the same set of handlers.
  for (const std::string& skin : {std::string(kInternalSkinName), std::string("Lumivarta Dark"),
                                  std::string("Lumivarta Teal")}) {
    SCOPED_TRACE(skin);
    manager_.SetSkinName(skin);
    // Asserted so that a skin that failed to load stops the loop, instead of letting it compare
    // pictures of the previous skin.
    ASSERT_EQ(manager_.SkinName(), skin);
    for (HWND w : {check, radio, group, label, spin, track, vtrack}) {
      // Each window is told to refresh with the new skin before it is printed.
      SendSkinCommand(w, SkinCmdRefresh, reinterpret_cast<LPARAM>(&manager_));
      const Bitmap32 picture = PrintedPicture(w);
      EXPECT_FALSE(Holds(picture, KeyColor));
      EXPECT_FALSE(Holds(picture, kMarker));
    }
    // The host and every child are redrawn for the capture below.
    RedrawWindow(host_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Cuts at the first space at index 10 or later: in "Lumivarta Dark" the only space is at index
    // 9, so the whole name stays and becomes "Lumivarta-Dark" below.
    std::string name = skin.substr(0, skin.find(' ', 10));
    // Spaces, brackets and dots become dashes so the name fits in a file name.
    for (char& ch : name)
      if (ch == ' ' || ch == '(' || ch == ')' || ch == '.') ch = '-';
    EXPECT_TRUE(CaptureWindowToPng(host_, "SmallHandlers-" + name + ".png"));
  }
}

// Pixels of the rectangle within 48 of the colour (0xRRGGBB) in every channel.
int PixelsNear(const Bitmap32& picture, const PixelRect& rect, std::uint32_t rgb) {
  // The rectangle is half-open, as in ColoursIn, and the limit of 48 is inclusive on each channel.
  int count = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      bool within = true;
      // Each of the three low bytes must be within 48: a byte of 0xD0 against 0xFF differs by 47
      // and passes, 0xCF by 48 also passes, 0xCE by 49 fails.
      for (int shift : {0, 8, 16}) within = within && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 48;
      count += within ? 1 : 0;
    }
  return count;
}

// On a skinned form the check boxes, radio buttons, group boxes and speed
// buttons that take their parent's font write their captions, whose own
// sections are see-through, in the font colours of the opaque parent they
// lie on (here a frame, whose section has colours of its own); a check box
// with a font of its own keeps its section's colour.
TEST(ParentTextColours, SeeThroughControlsWriteInTheOpaqueParentsColour) {
  // kOwn is the caption colour a control's own section would give; kFrameRed is the frame's
  // colour, which the lending controls must take instead.
  constexpr std::uint32_t kOwn = 0xF2F2F2, kFrameRed = 0xFF0000;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-parent-text-colours";
  // A copy of the dark skin named Lending, with the lines shown added to its [GROUPBOX] section,
  // is written to a temporary directory that is removed at the end.
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Lending", {{"[GROUPBOX]", "TRANSPARENCY=0\r\nGIVEOWNFONT=1\r\nFONTCOLOR=$0000FF\r\n"}}));
  // The global adapter factory is saved and restored at the end, as in the group box removal test.
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  RegisterControlAdapter();
  TsSkinManager manager;
  PrepareProgramSkinManager(manager);
  manager.SetSkinDirectory(dir.string());
  manager.SetSkinName("Lending");
  ASSERT_EQ(manager.SkinName(), "Lending");
  manager.SetIsDefault(true);
  // Class names are separated by newlines.
  manager.SetThirdParty(TThirdPartyKind::CheckBoxes, "TCheckBox\nTRadioButton");
  manager.SetThirdParty(TThirdPartyKind::GroupBoxes, "TGroupBox");
  manager.SetThirdParty(TThirdPartyKind::SpeedButton, "TSpeedButton");
  {
    // The form lives in this block, so it and its controls are gone before the manager stops being
    // the default.
    TForm form(nullptr);
    form.SetBounds(60, 60, 420, 300);
    auto* frame = new TFrame(&form);
    frame->SetParent(&form);
    frame->SetBounds(10, 10, 390, 240);
    // Places a control on the frame at the given top, 200 by 30, with the same caption for every
    // control.
    const auto place = [&](TControl* control, int top) {
      control->SetParent(frame);
      control->SetBounds(10, top, 200, 30);
      control->SetCaption("HIIIH HHIHH");
      return control;
    };
    // Index 2 is the group box, which the OnSkinItem handler below gives another section.
    TControl* lending[] = {place(new TCheckBox(&form), 10), place(new TRadioButton(&form), 50),
                           place(new TGroupBox(&form), 90), place(new TSpeedButton(&form), 130)};
    TControl* own = place(new TCheckBox(&form), 170);
    // A font colour of its own makes the control stop using its parent's font, as the assertion
    // checks.
    own->Font().SetColor(0x123456);  // a font of its own
    ASSERT_FALSE(own->ParentFont());
    form.HandleNeeded();
    auto* provider = new TsSkinProvider(&form);  // owned by the form
    // The group box in a see-through section of its own.
    provider->OnSkinItem = [&](TComponent* item, bool&, std::string& section) {
      // The group box is skinned with the CHECKBOX section instead of its own.
      if (item == lending[2]) section = "CHECKBOX";
    };
    form.Show();
    // Pumping lets the form and its controls paint before the screen is read.
    engine_test::PumpFor(100);
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    HDC screen = GetDC(nullptr);
    // Read from the screen, so the rectangle is the form's window rectangle and picture
    // coordinates start at its outer corner.
    const Bitmap32 shown = CopyFromDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    // Maps a control's bounds, relative to the frame's client area, into the picture: with the
    // frame's client origin at screen (75, 101) and the form at (60, 60), a control at Left 10,
    // Top 50 starts at (25, 91).
    const auto area = [&](TControl* control) {
      POINT origin{0, 0};
      ClientToScreen(frame->Handle(), &origin);
      return RectOfSize(origin.x - r.left + control->Left(), origin.y - r.top + control->Top(), control->Width(),
                        control->Height());
    };
    for (TControl* control : lending) {
      SCOPED_TRACE(control->ClassName());
      // At least 8 pixels near the frame's colour show that the caption took it.
      EXPECT_GE(PixelsNear(shown, area(control), kFrameRed), 8) << "the caption in the frame's colour";
      EXPECT_EQ(PixelsNear(shown, area(control), kOwn), 0) << "nothing in the control's own colour";
    }
    EXPECT_GE(PixelsNear(shown, area(own), kOwn), 8);
    EXPECT_EQ(PixelsNear(shown, area(own), kFrameRed), 0);
    // Written only when a check failed, for inspection.
    if (::testing::Test::HasFailure()) engine_test::SaveOpaquePng(shown, "/tmp/svc-parent-text.png");
  }
  manager.SetIsDefault(false);
  ControlAdapterFactory() = savedFactory;
  // The error_code form of remove_all reports a failure there instead of throwing.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
