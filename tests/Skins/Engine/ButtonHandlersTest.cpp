/*
 * Drives real Win32 buttons, and some check boxes, edits, panels, track bars and up-down controls,
 * through the skin engine's window handlers on a skinned form, checking what each handler paints.
 * The fixture starts skinning on a TsSkinManager and builds a form in SetUp; tests add controls,
 * then call Show, which creates the form's handle and a TsSkinProvider whose adapter attaches the
 * handlers that GetMessageHook later returns. Paint forces a handler to rebuild its cache bitmap,
 * PaintWithoutCaption does the same with the window text blanked, and DifferenceBounds between the
 * two finds the caption, while SectionInState paints the bare skin section as the reference.
 * Pixels are compared by RGB alone, and many pictures are saved as PNG files for inspection.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ButtonHandlers.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "ControlAdapter.h"
#include "ControlTree.h"
#include "EditCtrls.h"
#include "HandlerFactories.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinForms.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "StdCtrls.h"
#include "TestDialog.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

// Copies the picture row by row into an RGBA buffer, so the byte at (y * width + x) * 4 is the red
// of pixel (x, y); alpha is always written as 255, so the saved file is opaque whatever the
// pixel's own alpha.
void SaveBitmap(const Bitmap32& bitmap, const std::string& path) {
  RgbaImage image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint32_t p = bitmap.Pixel(x, y);
      image.pixels.insert(image.pixels.end(),
                          {std::uint8_t(PixelR(p)), std::uint8_t(PixelG(p)), std::uint8_t(PixelB(p)), 255});
    }
  WritePng(image, path);
}

// Masks both values to their low 24 bits, so only the colour counts: 0xFFFF0000 and 0x00FF0000
// compare equal.
bool Same(std::uint32_t a, std::uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

// Where two pictures of one size differ (empty when nowhere).
PixelRect DifferenceBounds(const Bitmap32& a, const Bitmap32& b) {
  // Starts inverted (Left at the width, Right at -1) so the first differing pixel sets all four
  // sides; only a's size is walked and b is read at the same points, so b must be at least as
  // large.
  PixelRect r{a.Width(), a.Height(), -1, -1};
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!Same(a.Pixel(x, y), b.Pixel(x, y))) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  // Right is still -1 only when no pixel differed; the default PixelRect is then returned, which
  // callers test with IsEmpty.
  return r.Right < 0 ? PixelRect{} : r;
}

using engine_test::THandlerMaker;
using engine_test::TSkinnedControls;

// Buttons on a skinned, shown form with the program's class lists.
class ButtonHandlersTest : public ::testing::Test {
protected:
  // The ASSERT ends the test before its body runs if the manager did not become active, since no
  // handler could be attached otherwise.
  void SetUp() override {
    skinning_.Start(manager_);
    ASSERT_TRUE(manager_.Active());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(100, 100, 420, 300);
    form_->SetCaption("按钮");
  }
  // The hovered control is cleared before the form and its windows are destroyed, so the manager
  // holds none of them; skinning ends last, after every control is gone.
  void TearDown() override {
    manager_.SetHoveredControl(nullptr);
    form_.reset();
    skinning_.End();
  }
  // The form is passed as the owner, so the button is freed with the form when form_ is reset;
  // left and top are in the form's client coordinates.
  TButton* Add(const std::string& caption, int left, int top, int width, int height) {
    auto* button = new TButton(form_.get());
    button->SetParent(form_.get());
    button->SetBounds(left, top, width, height);
    button->SetCaption(caption);
    return button;
  }
  // A listed bit button at (40, 40) whose 16 x 16 glyph is a square of
  // colour square (2 pixels in from each side) on around.
  TBitBtn* AddBitBtn(const std::string& caption, int width, int height, std::uint32_t square, std::uint32_t around) {
    // Registers TBitBtn as a bit-button class so the skin gives it the bit-button handler that the
    // tests cast to TacBitBtnWnd; the square covers x and y from 2 to 13, so it is 12 x 12 pixels,
    // the 144 that a later test counts.
    manager_.SetThirdParty(TThirdPartyKind::BitBtns, "TBitBtn");
    auto* button = new TBitBtn(form_.get());
    button->SetParent(form_.get());
    button->SetBounds(40, 40, width, height);
    button->SetCaption(caption);
    button->Glyph().SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        button->Glyph().ScanLine(y)[x] = x >= 2 && x < 14 && y >= 2 && y < 14 ? square : around;
    return button;
  }
  void Show() {
    // The handle is made before the provider is built, and CreateAdapter runs only after the form
    // is shown; after it, GetMessageHook returns each skinned control's handler.
    form_->HandleNeeded();
    provider_ = new TsSkinProvider(form_.get());
    form_->Show();
    provider_->CreateAdapter();
  }
  static TacBtnWnd& Handler(TButton& button) {
    // Throws instead of using ASSERT because gtest's fatal assertions can only be used in
    // functions returning void, and this one returns a reference.
    auto* handler = dynamic_cast<TacBtnWnd*>(GetMessageHook(button.Handle()));
    if (handler == nullptr) throw std::runtime_error("the button has no button handler");
    return *handler;
  }
  // The button's picture as its handler paints it now.
  static Bitmap32 Paint(TButton& button) {
    TacBtnWnd& handler = Handler(button);
    // Marking the background changed makes PaintButton redraw instead of keeping an older cache;
    // the returned value is a copy of the cache bitmap, so later paints do not change it.
    handler.SkinData->BackgroundChanged = true;
    handler.PaintButton();
    return *handler.SkinData->CacheBitmap;
  }
  // The same without its caption.
  static Bitmap32 PaintWithoutCaption(TButton& button) {
    // The buffer has room for the terminating null; the text is put back after the bare paint, so
    // the button's caption is unchanged when this returns.
    const int length = GetWindowTextLengthW(button.Handle());
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(button.Handle(), text.data(), length + 1);
    SetWindowTextW(button.Handle(), L"");
    Bitmap32 bare = Paint(button);
    SetWindowTextW(button.Handle(), text.c_str());
    return bare;
  }
  // The section alone in a state, as the button's skin state paints it.
  static Bitmap32 SectionInState(TButton& button, int state) {
    TacBtnWnd& handler = Handler(button);
    Bitmap32 reference(button.Width(), button.Height());
    // Paints only the skin item in the given state, at the handler's place in its parent so the
    // parent's background behind the section matches the real paint.
    PaintControlItem(*handler.SkinData, GetWindowParentCacheInfo(button.Handle()), state, reference,
                     handler.PosInParent.x, handler.PosInParent.y, reference.Bounds(), true);
    return reference;
  }

  TWindowSkinNotices notices_;
  TsSkinManager manager_{&notices_};
  engine_test::TProgramControlSkinning skinning_;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
};

TEST_F(ButtonHandlersTest, EachStateDrawsItsSectionStateWithTheCaptionCentred) {
  TButton* button = Add("确定 &OK", 40, 40, 120, 30);
  Add("other", 40, 100, 120, 30);
  Show();
  HWND window = button->Handle();
  // The button must get the plain button handler; its section's state count then bounds the state
  // indexes used below.
  ASSERT_EQ(Handler(*button).ClassName(), "TacButtonWnd");
  const int states = manager_.SectionTable()[size_t(Handler(*button).SkinData->SectionIndex)].States;
  ASSERT_GE(states, 3) << "the internal skin's button has normal, hot and pressed looks";

  struct Case {
    const char* name;
    std::function<void()> set, reset;
    int state;
  };
  // Hot, default and focused all expect state 1 and pressed state 2, as ButtonStateIndex maps
  // them; each set has a reset that undoes it.
  const Case cases[] = {
      {"normal", [] {}, [] {}, 0},
      {"hot", [&] { manager_.SetHoveredControl(window); }, [&] { manager_.SetHoveredControl(nullptr); }, 1},
      {"pressed", [&] { SendMessageW(window, BM_SETSTATE, TRUE, 0); }, [&] { SendMessageW(window, BM_SETSTATE, FALSE, 0); },
       2},
      {"default", [&] { button->SetDefault(true); }, [&] { button->SetDefault(false); }, 1},
      {"focused", [&] { SetFocus(window); }, [&] { SetFocus(nullptr); }, 1},
  };
  // Each case is set, painted three ways and reset before the checks, so one case's state never
  // carries into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    const Bitmap32 picture = Paint(*button);
    SaveBitmap(picture, std::string("ButtonState-") + c.name + ".png");
    const Bitmap32 section = SectionInState(*button, c.state);
    const Bitmap32 bare = PaintWithoutCaption(*button);
    c.reset();
    // Away from the caption the picture is the section in that state.
    ASSERT_EQ(picture.Width(), 120);
    ASSERT_EQ(picture.Height(), 30);
    // Column 6 lies left of any caption, so the painted picture is compared there; row 15 runs
    // through the caption, so it is checked on the bare picture, every 7 pixels from 2 to 114.
    for (int y = 2; y < 28; y += 5) EXPECT_TRUE(Same(picture.Pixel(6, y), section.Pixel(6, y))) << "row " << y;
    for (int x = 2; x < 118; x += 7) EXPECT_TRUE(Same(bare.Pixel(x, 15), section.Pixel(x, 15))) << "column " << x;
    // The caption lies whole inside the button, centred.
    const PixelRect text = DifferenceBounds(picture, bare);
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_GE(text.Left, 2);
    EXPECT_LE(text.Right, 118);
    EXPECT_GE(text.Top, 2);
    EXPECT_LE(text.Bottom, 28);
    // A pressed caption is drawn 1 pixel right and down, as ButtonCaptionRect shows (21 to 22), so
    // the shift is taken off the left margin and added to the right one. Pressed, Left 44 and
    // Right 79 give |43 - 42| = 1, within 3.
    const int shift = c.state == 2 ? 1 : 0;
    EXPECT_LE(std::abs((text.Left - shift) - (120 - text.Right + shift)), 3) << text.Left << ".." << text.Right;
  }
  // The states look different from one another.
  const Bitmap32 normal = SectionInState(*button, 0), hot = SectionInState(*button, 1),
                 pressed = SectionInState(*button, 2);
  // The skin's sections alone must differ between states, or the state checks above could pass
  // with one look for all.
  EXPECT_FALSE(DifferenceBounds(normal, hot).IsEmpty());
  EXPECT_FALSE(DifferenceBounds(normal, pressed).IsEmpty());

  // Disabled: the normal look faded toward the form behind it.
  EnableWindow(window, FALSE);
  const Bitmap32 disabled = Paint(*button);
  SaveBitmap(disabled, "ButtonState-disabled.png");
  EnableWindow(window, TRUE);
  // Compares the normal section with the disabled paint at (6, 15), away from the caption; only
  // that they differ is checked, not which way the colour moved.
  const std::uint32_t n = normal.Pixel(6, 15), d = disabled.Pixel(6, 15);
  EXPECT_FALSE(Same(n, d));
  // The whole form is saved as a picture of all the buttons as the user sees them.
  CaptureWindowToPng(form_->Handle(), "ButtonStates-form.png");
}

// A caption wider than its button breaks at words, on a single-line button as
// on a multi-line one, and stays inside the button.
TEST_F(ButtonHandlersTest, LongCaptionsBreakAtWordsAndPrefixesAreMeasuredAsDrawn) {
  const std::string longCaption = "一个很长的按钮标题 with several words";
  // All three buttons are 110 wide, narrower than this caption drawn on one line; single keeps its
  // style, the other two get BS_MULTILINE below.
  TButton* single = Add(longCaption, 20, 20, 110, 50);
  TButton* multi = Add(longCaption, 20, 90, 110, 50);
  TButton* prefixed = Add("&&OK &&OK &&OK &&OK", 20, 160, 110, 50);
  for (TButton* b : {multi, prefixed}) {
    b->HandleNeeded();
    // The style is changed through the window after its handle exists, ORing BS_MULTILINE into the
    // current bits.
    SetWindowLongW(b->Handle(), GWL_STYLE, GetWindowLongW(b->Handle(), GWL_STYLE) | BS_MULTILINE);
  }
  Show();

  // "&&OK" shows as "&OK": the caption is placed by the size it is drawn
  // in (one line here), so it sits in the middle of the height.
  const Bitmap32 shown = Paint(*prefixed);
  SaveBitmap(shown, "ButtonCaption-prefixed.png");
  // With the prefix processed the caption is one line, so its top and bottom margins in the
  // 50-pixel height must match within 3.
  const PixelRect line = DifferenceBounds(shown, PaintWithoutCaption(*prefixed));
  ASSERT_FALSE(line.IsEmpty());
  EXPECT_LE(std::abs(line.Top - (50 - line.Bottom)), 3) << line.Top << ".." << line.Bottom;

  // The single-line button is measured the same way; per ButtonCaptionFormat it also breaks at
  // words.
  const PixelRect one = DifferenceBounds(Paint(*single), PaintWithoutCaption(*single));
  const PixelRect two = DifferenceBounds(Paint(*multi), PaintWithoutCaption(*multi));
  SaveBitmap(Paint(*single), "ButtonCaption-singleline.png");
  SaveBitmap(Paint(*multi), "ButtonCaption-multiline.png");
  for (const PixelRect& caption : {one, two}) {
    ASSERT_FALSE(caption.IsEmpty());
    // The one-line height from the prefixed button is the reference: more than one and a half of
    // it means at least two lines.
    EXPECT_GT(caption.Height(), line.Height() * 3 / 2) << "broken at words";
    EXPECT_LE(caption.Right, 110);
    EXPECT_GE(caption.Left, 0);
  }
}

TEST_F(ButtonHandlersTest, ABitmapButtonShowsItsGlyphLeftOfTheCaption) {
  // A red square on the key colour (the bottom-left pixel).
  auto* button = AddBitBtn("打开", 140, 32, 0xFFFF0000u, 0xFFFF00FFu);
  button->HandleNeeded();
  // The glyph's pixels were written through ScanLine, so the button is told of the change once its
  // handle exists and before the handler is attached.
  button->GlyphChanged();
  Show();
  auto* handler = dynamic_cast<TacBitBtnWnd*>(GetMessageHook(button->Handle()));
  ASSERT_NE(handler, nullptr);
  // The handler reads the glyph's size as 16 pixels wide, the whole 16 x 16 picture.
  EXPECT_EQ(handler->GetGlyphSize().cx, 16);
  handler->SkinData->BackgroundChanged = true;
  handler->PaintButton();
  const Bitmap32 picture = *handler->SkinData->CacheBitmap;
  SaveBitmap(picture, "ButtonBitmap.png");
  const RECT glyph = handler->GetGlyphRect();
  const RECT caption = handler->GetCaptionRect();
  EXPECT_LE(glyph.right, caption.left);
  int red = 0, magenta = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      // Counts exact red and magenta pixels over the whole button, caption included.
      red += Same(picture.Pixel(x, y), 0xFF0000u) ? 1 : 0;
      magenta += Same(picture.Pixel(x, y), 0xFF00FFu) ? 1 : 0;
    }
  // Exactly 144 red pixels means the whole square and nothing else red; no magenta means every
  // key-coloured pixel was left transparent.
  EXPECT_EQ(red, 12 * 12) << "the glyph is drawn whole";
  EXPECT_EQ(magenta, 0) << "without its key colour";
  EXPECT_TRUE(Same(picture.Pixel(glyph.left + 8, glyph.top + 8), 0xFF0000u));
}

// The program's own handler of a control fails: its failure reaches the
// program's error report once, with the skin as without it, whichever
// handler the skin gives the control.
TEST_F(ButtonHandlersTest, AFailingClickHandlerReachesTheProgramWithAndWithoutTheSkin) {
  // Every control's handler throws the same error, so each case expects exactly this one message.
  const auto fail = [](TObject*) { throw std::runtime_error("the handler failed"); };
  const struct {
    const char* name;
    std::function<TWinControl*()> make;
    std::function<void(HWND)> act;
  } cases[] = {
      {"button",
       [&] {
  // Each make builds one control on the form and hooks fail to the event that its act triggers:
  // BM_CLICK for the two buttons, a text change for the edit.
  TButton* button = Add("出错", 20, 20, 120, 32);
         button->OnClick = fail;
         return button;
       },
       [](HWND window) { SendMessageW(window, BM_CLICK, 0, 0); }},
      {"check box",
       [&] {
         auto* box = new TCheckBox(form_.get());
         box->SetParent(form_.get());
         box->SetBounds(20, 60, 120, 24);
         box->SetCaption("出错");
         box->OnClick = fail;
         return box;
       },
       [](HWND window) { SendMessageW(window, BM_CLICK, 0, 0); }},
      {"edit",
       [&] {
         auto* edit = new TEdit(form_.get());
         edit->SetParent(form_.get());
         edit->SetBounds(20, 180, 120, 24);
         edit->OnChange = fail;
         return edit;
       },
       [](HWND window) { SetWindowTextW(window, L"改"); }},
  };
  std::vector<TWinControl*> controls;
  for (const auto& c : cases) controls.push_back(c.make());
  std::vector<std::string> errors;
  // The program's handler is kept and restored at the end; meanwhile every reported message is
  // collected.
  const TExceptionEvent saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  // Shown without Show(), so no provider exists and the controls run with no skin handler.
  form_->Show();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
  // Cleared before each action, so a failure reported twice, or not at all, breaks the comparison.
  errors.clear();
    cases[i].act(controls[i]->Handle());
    EXPECT_EQ(errors, std::vector<std::string>{"the handler failed"}) << "without the skin";
  }
  form_->Hide();
  manager_.SetThirdParty(TThirdPartyKind::CheckBoxes, "TCheckBox");
  manager_.SetThirdParty(TThirdPartyKind::Edits, "TEdit");
  Show();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_NE(GetMessageHook(controls[i]->Handle()), nullptr);
    errors.clear();
    cases[i].act(controls[i]->Handle());
    EXPECT_EQ(errors, std::vector<std::string>{"the handler failed"}) << "with the skin";
  }
  Application->OnException = saved;
}

// A skin change with its fade holds the painting of a button and of an
// edit's frame back until it ends, as the form and dialog animations do.
TEST_F(ButtonHandlersTest, APaintDuringASkinChangeWaitsForItsEnd) {
  TButton* button = Add("等待", 20, 20, 120, 32);
  Show();
  auto* edit = new TEdit(form_.get());
  edit->SetParent(form_.get());
  edit->SetBounds(20, 70, 160, 24);
  // TSkinnedControls attaches a handler to a control through a maker function; Skin can return
  // null, which the loop asserts against.
  TSkinnedControls skinned(manager_);
  struct Case {
    const char* name;
    TacMainWnd* handler;
    UINT paint;
  };
  // The button is painted through WM_PAINT, the edit's skinned frame through WM_NCPAINT.
  const Case cases[] = {
      {"button", &Handler(*button), WM_PAINT},
      {"edit's frame", skinned.Skin(*edit, MakeEditWnd), WM_NCPAINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.handler, nullptr);
    // With the fade turned on, PrepareSkinChange starts the skin change; clearing the cache makes
    // a null cache after the paint prove that nothing was painted.
    manager_.AnimEffects().SkinChanging.Active = true;
    PrepareSkinChange(manager_);
    c.handler->SkinData->CacheBitmap.reset();
    c.handler->SkinData->BackgroundChanged = true;
    // For WM_NCPAINT a wParam of 1 stands for the whole window's frame; WM_PAINT takes 0.
    SendMessageW(c.handler->Wnd, c.paint, c.paint == WM_NCPAINT ? 1 : 0, 0);
    EXPECT_EQ(c.handler->SkinData->CacheBitmap, nullptr) << "painted while the skin changes";
    // After the change ends the same paint message must build the cache again.
    FinishSkinChange(manager_, false);
    SendMessageW(c.handler->Wnd, c.paint, c.paint == WM_NCPAINT ? 1 : 0, 0);
    EXPECT_NE(c.handler->SkinData->CacheBitmap, nullptr) << "the change is over";
  }
}

// A control whose parent is updating holds its paint back and notes it; the
// end of the update (SkinCmdRepaintAfterUpdate) then repaints it, so that the
// screen shows what changed meanwhile.
TEST_F(ButtonHandlersTest, APaintHeldBackWhileTheParentUpdatesIsMadeAtItsEnd) {
  // The panel covers the form so all the controls below lie on it and its handler can lock their
  // painting.
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(0, 0, 400, 260);
  auto* spinEdit = new TSpinEdit(form_.get());
  spinEdit->SetParent(panel);
  spinEdit->SetBounds(200, 10, 120, 40);
  form_->Show();
  TSkinnedControls skinned(manager_);
  TacMainWnd* panelHandler = skinned.Skin(*panel, MakePanelWnd);
  // The up-down control's parent is its edit.
  TacMainWnd* spinEditHandler = skinned.Skin(*spinEdit, MakeEditWnd);
  ASSERT_NE(panelHandler, nullptr);
  ASSERT_NE(spinEditHandler, nullptr);
  // Moves a control onto the panel, one per 50 pixels down, with the same size and caption.
  auto place = [&](TWinControl* control, int top) {
    control->SetParent(panel);
    control->SetBounds(10, top, 160, 40);
    control->SetCaption("更新");
    return control;
  };
  struct Case {
    const char* name;
    TWinControl* control;
    THandlerMaker make;
    TacMainWnd* parent;
    std::function<void(TWinControl&)> change;
    const char* section = nullptr;  // where the handler has no section of its own
  };
  const auto newCaption = [](TWinControl& control) { control.SetCaption("新的标题"); };
  // Each case names the maker of the control's handler and a change that should alter its picture.
  const Case cases[] = {
      {"button", place(new TButton(form_.get()), 10), MakeBtnWnd, panelHandler, newCaption},
      {"group box", place(new TGroupBox(form_.get()), 60), MakeGroupBoxWnd, panelHandler, newCaption},
      {"check box", place(new TCheckBox(form_.get()), 110), MakeCheckBoxWnd, panelHandler,
       [](TWinControl& control) { static_cast<TCheckBox&>(control).SetChecked(true); }},
      {"track bar", place(new TTrackBar(form_.get()), 160), MakeTrackWnd, panelHandler,
       [](TWinControl& control) {
         // Moving the thumb to the maximum changes where it is drawn.
         auto& track = static_cast<TTrackBar&>(control);
         track.SetPosition(track.Max());
       },
       "TRACKBAR"},
      // The mouse comes over its upper button.
      {"up-down control", spinEdit->Button(), MakeSpinWnd, spinEditHandler,
       [](TWinControl& control) {
         // Puts the cursor 3 pixels below the top of the up-down control, over its upper button,
         // then invalidates it so that it is painted.
         RECT r{};
         GetWindowRect(control.Handle(), &r);
         SetCursorPos((r.left + r.right) / 2, r.top + 3);
         InvalidateRect(control.Handle(), nullptr, FALSE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_test::ParkCursor();
    // The handler is attached per case; the track bar has no section of its own, so it is given
    // TRACKBAR before Skinned is checked.
    TacMainWnd* handler = skinned.Skin(*c.control, c.make);
    ASSERT_NE(handler, nullptr);
    if (c.section != nullptr) handler->SkinData->SetSkinSection(c.section);
    ASSERT_TRUE(handler->SkinData->Skinned());
    // Taken before any change, to show later that the change reached the screen.
    const RgbaImage before = CaptureWindow(c.control->Handle());
    ASSERT_GT(before.width, 0);
    // Locking the parent's handler, with the cache cleared, lets the checks below tell a held-back
    // paint from a made one.
    c.parent->SkinData->PaintLocked = true;
    handler->SkinData->CacheBitmap.reset();
    c.change(*c.control);
    // RDW_UPDATENOW sends the paint before RedrawWindow returns, so the flags are checked after
    // the paint was attempted.
    RedrawWindow(c.control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(handler->SkinData->PaintLocked) << "the paint held back is noted";
    EXPECT_TRUE(handler->SkinData->CacheBitmap == nullptr || handler->SkinData->CacheBitmap->Empty());
    c.parent->SkinData->PaintLocked = false;
    // The lock is lifted first, then the repaint command is sent, and the control must both clear
    // its own mark and fill its cache.
    SendSkinCommandToWnd(c.control->Handle(), SkinCmdRepaintAfterUpdate, 0);
    EXPECT_FALSE(handler->SkinData->PaintLocked);
    ASSERT_NE(handler->SkinData->CacheBitmap, nullptr) << "repainted at the end of the update";
    EXPECT_FALSE(handler->SkinData->CacheBitmap->Empty());
    // What the screen shows now, and the same window painted afresh.
    const RgbaImage after = CaptureScreenOver(c.control->Handle());
    const RgbaImage fresh = CaptureWindow(c.control->Handle());
    WritePng(after, std::string("updated-") + c.name + ".png");
    EXPECT_NE(after.pixels, before.pixels) << "the change does not show";
    EXPECT_EQ(after.pixels, fresh.pixels) << "the screen keeps the picture of before the update";
  }
  engine_test::ParkCursor();
}

// The mouse moved over a control makes it the hovered one and hot; moved on
// to the panel around it, the panel becomes the hovered window and the
// control looks as before.
TEST_F(ButtonHandlersTest, TheHotLookComesAndGoesAsTheMouseMoves) {
  // The panel under the controls gives the mouse a place to go that is not one of them.
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(0, 0, 400, 260);
  auto* check = new TCheckBox(form_.get());
  auto* radio = new TRadioButton(form_.get());
  auto* button = new TButton(form_.get());
  int top = 10;
  // The three controls are stacked 50 pixels apart at x 10, each 160 x 30.
  for (TWinControl* control : std::initializer_list<TWinControl*>{check, radio, button}) {
    control->SetParent(panel);
    control->SetBounds(10, top, 160, 30);
    control->SetCaption("悬停");
    top += 50;
  }
  form_->Show();
  TSkinnedControls skinned(manager_);
  ASSERT_NE(skinned.Skin(*panel, MakePanelWnd), nullptr);
  ASSERT_NE(skinned.Skin(*check, MakeCheckBoxWnd), nullptr);
  ASSERT_NE(skinned.Skin(*radio, MakeCheckBoxWnd), nullptr);
  ASSERT_NE(skinned.Skin(*button, MakeBtnWnd), nullptr);
  // Moves the real cursor to the point, given in the control's client coordinates, and sends the
  // same point in WM_MOUSEMOVE, so the handler's message and the cursor position agree.
  auto move = [](TWinControl& control, int x, int y) {
    POINT at{x, y};
    ClientToScreen(control.Handle(), &at);
    SetCursorPos(at.x, at.y);
    SendMessageW(control.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  };
  for (TWinControl* control : std::initializer_list<TWinControl*>{check, radio, button}) {
    SCOPED_TRACE(control->ClassName());
    // Printed before the mouse comes over the control, as the look to come back to.
    const Bitmap32 cold = engine_test::PrintedPicture(control->Handle(), control->Width(), control->Height());
    move(*control, 20, 15);
    EXPECT_EQ(manager_.HoveredWnd(), control->Handle());
    const Bitmap32 hot = engine_test::PrintedPicture(control->Handle(), control->Width(), control->Height());
    // Only the button must look different when hot; for the check box and radio button just the
    // hovered window is checked.
    if (control == button) {
      EXPECT_FALSE(DifferenceBounds(cold, hot).IsEmpty()) << "the button looks hot";
    }
    // At (300, 200) in the 400 x 260 panel the cursor is right of every control, which end at x
    // 170.
    move(*panel, 300, 200);
    EXPECT_EQ(manager_.HoveredWnd(), panel->Handle()) << "the mouse is over the panel";
    const Bitmap32 after = engine_test::PrintedPicture(control->Handle(), control->Width(), control->Height());
    EXPECT_TRUE(DifferenceBounds(cold, after).IsEmpty()) << "the hot look is gone";
  }
}

// Counts the visual-style changes a window is told of.
LRESULT CALLBACK CountThemeChanges(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // data points at an int counter; every message still reaches DefSubclassProc, so the button
  // behaves as before.
  if (msg == WM_THEMECHANGED) ++*reinterpret_cast<int*>(data);
  return DefSubclassProc(window, msg, wParam, lParam);
}

// The skin taken off: the button gets its visual style back.
TEST_F(ButtonHandlersTest, TheSkinTakenOffGivesTheButtonItsVisualStyleBack) {
  TButton* button = Add("样式", 20, 20, 120, 32);
  Show();
  ASSERT_NE(GetMessageHook(button->Handle()), nullptr);
  int changes = 0;
  // Subclass id 1 ties the counter to this button; it is removed at the end because the counter is
  // a local.
  ASSERT_TRUE(SetWindowSubclass(button->Handle(), CountThemeChanges, 1, reinterpret_cast<DWORD_PTR>(&changes)));
  // Turning the manager off must take the hook away and send the button at least one
  // WM_THEMECHANGED.
  manager_.SetActive(false);
  EXPECT_EQ(GetMessageHook(button->Handle()), nullptr);
  EXPECT_GE(changes, 1) << "SetWindowTheme(window, nullptr, nullptr)";
  RemoveWindowSubclass(button->Handle(), CountThemeChanges, 1);
}

// Where the pixels of one colour lie (empty when nowhere).
PixelRect ColourBounds(const Bitmap32& picture, std::uint32_t rgb) {
  // Walks the picture like DifferenceBounds, but keeps the pixels of one RGB colour.
  PixelRect r{picture.Width(), picture.Height(), -1, -1};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (Same(picture.Pixel(x, y), rgb)) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r.Right < 0 ? PixelRect{} : r;
}

// The caption in a button's picture: what differs from the section alone,
// away from the edges and the glyph (empty: Right below 0).
PixelRect CaptionBounds(const Bitmap32& picture, const Bitmap32& section, const PixelRect& glyph) {
  // Skips a 2-pixel border and the glyph's rectangle; unlike the other two helpers it returns the
  // inverted rectangle when nothing differs, so callers check Right above 0.
  PixelRect text{picture.Width(), picture.Height(), -1, -1};
  for (int y = 2; y < picture.Height() - 2; ++y)
    for (int x = 2; x < picture.Width() - 2; ++x)
      if (!Same(picture.Pixel(x, y), section.Pixel(x, y)) && !glyph.Contains(x, y)) {
        text.Left = std::min(text.Left, x);
        text.Top = std::min(text.Top, y);
        text.Right = std::max(text.Right, x + 1);
        text.Bottom = std::max(text.Bottom, y + 1);
      }
  return text;
}

TEST_F(ButtonHandlersTest, ABitmapButtonPlacesItsGlyphStripByItsLayout) {
  // Registered before the button is made, so that Show gives it the bit-button handler.
  manager_.SetThirdParty(TThirdPartyKind::BitBtns, "TBitBtn");
  auto* button = new TBitBtn(form_.get());
  button->SetParent(form_.get());
  button->SetBounds(40, 40, 150, 70);
  button->SetCaption("打开文件");
  // Two images side by side: a red square (normal) and a blue one
  // (disabled), each on the key colour.
  button->Glyph().SetSize(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      // x % 16 repeats the square at 2 to 13 within each 16-pixel image; x below 16 is the first
      // image, red, the second blue.
      const bool inside = x % 16 >= 2 && x % 16 < 14 && y >= 2 && y < 14;
      button->Glyph().ScanLine(y)[x] = !inside ? 0xFFFF00FFu : x < 16 ? 0xFFFF0000u : 0xFF0000FFu;
    }
  // Two glyphs split the 32-pixel strip into two 16-pixel images, which is why the glyph width
  // checked next is 16.
  button->SetNumGlyphs(2);
  button->HandleNeeded();
  button->GlyphChanged();
  Show();
  // Focus goes to the form so the button's state comes only from its enabled, unpressed look; the
  // section is then painted in the state the handler reports.
  SetFocus(form_->Handle());
  auto* handler = dynamic_cast<TacBitBtnWnd*>(GetMessageHook(button->Handle()));
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetGlyphSize().cx, 16) << "one image of the strip";

  struct Case {
    const char* name;
    TBitBtnLayout layout;
  };
  const Case cases[] = {{"left", TBitBtnLayout::blGlyphLeft},
                        {"right", TBitBtnLayout::blGlyphRight},
                        {"top", TBitBtnLayout::blGlyphTop},
                        {"bottom", TBitBtnLayout::blGlyphBottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->SetLayout(c.layout);
    const Bitmap32 picture = Paint(*button);
    SaveBitmap(picture, std::string("ButtonBitmapLayout-") + c.name + ".png");
    // The reference section is taken in the handler's current state, so the caption search
    // compares like with like.
    const Bitmap32 section = SectionInState(*button, handler->GetState());
    const PixelRect glyph = ColourBounds(picture, 0xFF0000u);
    ASSERT_EQ(glyph.Width(), 12);
    ASSERT_EQ(glyph.Height(), 12);
    // An enabled, unpressed button with two images shows image 0, as BitBtnGlyphImage gives for
    // {2, true, false}.
    EXPECT_TRUE(ColourBounds(picture, 0x0000FFu).IsEmpty()) << "only the normal image shows";
    const PixelRect text = CaptionBounds(picture, section, glyph);
    ASSERT_GT(text.Right, 0);
    // Middles of the red square and of the caption, for the alignment checks below.
    const int glyphX = (glyph.Left + glyph.Right) / 2, glyphY = (glyph.Top + glyph.Bottom) / 2;
    const int textX = (text.Left + text.Right) / 2, textY = (text.Top + text.Bottom) / 2;
    switch (c.layout) {
      case TBitBtnLayout::blGlyphLeft: EXPECT_LE(glyph.Right, text.Left); break;
      case TBitBtnLayout::blGlyphRight: EXPECT_GE(glyph.Left, text.Right); break;
      case TBitBtnLayout::blGlyphTop: EXPECT_LE(glyph.Bottom, text.Top); break;
      case TBitBtnLayout::blGlyphBottom: EXPECT_GE(glyph.Top, text.Bottom); break;
    }
    const bool horizontal = c.layout == TBitBtnLayout::blGlyphLeft || c.layout == TBitBtnLayout::blGlyphRight;
    // Side by side they share the middle line; one above the other, the
    // middle column; the group stays in the middle of the button.
    // (The red square lies 2 pixels inside the glyph on every side.)
    const PixelRect group{std::min(glyph.Left - 2, text.Left), std::min(glyph.Top - 2, text.Top),
                          std::max(glyph.Right + 2, text.Right), std::max(glyph.Bottom + 2, text.Bottom)};
    if (horizontal) {
      EXPECT_LE(std::abs(glyphY - textY), 2);
      // The button is 150 x 70, so the group's middle must lie within 6 of x 75 or y 35.
      EXPECT_LE(std::abs((group.Left + group.Right) / 2 - 75), 6) << group.Left << ".." << group.Right;
    } else {
      EXPECT_LE(std::abs(glyphX - textX), 3);
      EXPECT_LE(std::abs((group.Top + group.Bottom) / 2 - 35), 6) << group.Top << ".." << group.Bottom;
    }
  }
}

// Spacing parts the glyph from the caption: the glyph moves away by half
// of it while the caption stays in the middle. A given Margin leaves a
// one-line group centred and narrows the room a multi-line caption breaks in.
TEST_F(ButtonHandlersTest, ABitmapButtonSpacesItsGlyphAndKeepsItsMargins) {
  // The glyph is a 12 x 12 red square that ColourBounds finds; the other pixels are magenta.
  auto* button = AddBitBtn("打开文件", 150, 70, 0xFFFF0000u, 0xFFFF00FFu);
  button->HandleNeeded();
  button->GlyphChanged();
  Show();
  SetFocus(form_->Handle());
  auto* handler = dynamic_cast<TacBitBtnWnd*>(GetMessageHook(button->Handle()));
  ASSERT_NE(handler, nullptr);
  // The glyph and the caption as painted with the given look.
  auto place = [&](TBitBtnLayout layout, int margin, int spacing, PixelRect& glyph, PixelRect& text) {
    button->SetLayout(layout);
    button->SetMargin(margin);
    button->SetSpacing(spacing);
    const Bitmap32 picture = Paint(*button);
    glyph = ColourBounds(picture, 0xFF0000u);
    text = CaptionBounds(picture, SectionInState(*button, handler->GetState()), glyph);
  };
  struct Case {
    const char* name;
    TBitBtnLayout layout;
    int margin, spacing;
    int glyphDx, glyphDy;  // from the glyph with Margin -1 and Spacing 0
  };
  // With spacing 12 the glyph moves 6 pixels, half of it, away from the caption; a margin of 10 on
  // a one-line group moves nothing, since the group stays centred.
  const Case cases[] = {
      {"left, spacing 12", TBitBtnLayout::blGlyphLeft, -1, 12, -6, 0},
      {"right, spacing 12", TBitBtnLayout::blGlyphRight, -1, 12, 6, 0},
      {"top, spacing 12", TBitBtnLayout::blGlyphTop, -1, 12, 0, -6},
      {"bottom, spacing 12", TBitBtnLayout::blGlyphBottom, -1, 12, 0, 6},
      {"left, margin 10", TBitBtnLayout::blGlyphLeft, 10, 0, 0, 0},
      {"top, margin 10", TBitBtnLayout::blGlyphTop, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelRect glyph0, text0, glyph, text;
    // Margin -1 and spacing 0 paint the reference each case's offsets are measured from.
    place(c.layout, -1, 0, glyph0, text0);
    place(c.layout, c.margin, c.spacing, glyph, text);
    ASSERT_EQ(glyph.Width(), 12);
    ASSERT_GT(text.Right, 0);
    EXPECT_EQ(glyph.Left - glyph0.Left, c.glyphDx);
    EXPECT_EQ(glyph.Top - glyph0.Top, c.glyphDy);
    // The caption must be in exactly the same place in both paints.
    EXPECT_EQ(text, text0) << "the caption stays";
  }

  // A multi-line caption breaks within the width the margins leave.
  SetWindowLongW(button->Handle(), GWL_STYLE, GetWindowLongW(button->Handle(), GWL_STYLE) | BS_MULTILINE);
  button->SetCaption("一个很长的按钮标题 with words");
  PixelRect glyph, wide, narrow;
  place(TBitBtnLayout::blGlyphTop, -1, 4, glyph, wide);
  // A margin of 40 on a 150-wide button leaves at most 70 pixels, so the caption breaks into more
  // lines than with margin -1.
  place(TBitBtnLayout::blGlyphTop, 40, 4, glyph, narrow);
  ASSERT_GT(wide.Right, 0);
  ASSERT_GT(narrow.Right, 0);
  EXPECT_LE(narrow.Width(), 150 - 2 * 40);
  EXPECT_GT(narrow.Height(), wide.Height()) << "more lines";
  SetWindowLongW(button->Handle(), GWL_STYLE, GetWindowLongW(button->Handle(), GWL_STYLE) & ~BS_MULTILINE);
}

// A button with an image list shows the image of its state where its
// alignment and margins put it, the caption in the room beside it.
TEST_F(ButtonHandlersTest, AButtonShowsTheImageOfItsStateBesideItsCaption) {
  // Pure colours with no alpha, matched by ColourBounds through Same.
  constexpr std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  auto* images = new TImageList(form_.get());
  images->SetSize(16, 16);
  for (const std::uint32_t colour : {red, green, blue}) {
    // Three solid 16 x 16 images, red, green and blue at indexes 0, 1 and 2.
    TBitmap image;
    image.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) image.ScanLine(y)[x] = 0xFF000000u | colour;
    images->Add(image);
  }
  TButton* button = Add("打开", 40, 40, 140, 40);
  button->SetImages(images);
  button->SetImageIndex(0);
  button->SetPressedImageIndex(1);
  // Index 5 is outside the three images, so the hot look falls back to the normal image, as
  // ButtonImageIndex does.
  button->SetHotImageIndex(5);  // outside the list
  button->SetImageMargins({4, 2, 0, 0});
  Show();
  ASSERT_EQ(Handler(*button).ClassName(), "TacButtonWnd");

  struct Case {
    const char* name;
    TImageAlignment alignment;
    bool pressed, isDefault;
    std::uint32_t shown;
    PixelRect image;
  };
  // The expected numbers fit a 3-pixel inset plus the margins {4, 2, 0, 0}: left 3 + 4 = 7, top 3
  // + 2 = 5, right 140 - 3 - 16 = 121, bottom 40 - 3 - 16 = 21; 62 and 12 centre 16 pixels in 140
  // and 40, and pressed moves the image 1 pixel.
  const Case cases[] = {
      {"left", TImageAlignment::iaLeft, false, false, red, {7, 12, 23, 28}},
      {"left, pressed", TImageAlignment::iaLeft, true, false, green, {8, 13, 24, 29}},
      {"left, default: its hot image is none of the list's", TImageAlignment::iaLeft, false, true, red,
       {7, 12, 23, 28}},
      {"right", TImageAlignment::iaRight, false, false, red, {121, 12, 137, 28}},
      {"top", TImageAlignment::iaTop, false, false, red, {62, 5, 78, 21}},
      {"bottom", TImageAlignment::iaBottom, false, false, red, {62, 21, 78, 37}},
      {"centre", TImageAlignment::iaCenter, false, false, red, {62, 12, 78, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->SetImageAlignment(c.alignment);
    button->SetDefault(c.isDefault);
    // The pressed state is set only for the two paints and cleared before the checks.
    SendMessageW(button->Handle(), BM_SETSTATE, c.pressed, 0);
    const Bitmap32 picture = Paint(*button);
    const PixelRect caption = DifferenceBounds(picture, PaintWithoutCaption(*button));
    SendMessageW(button->Handle(), BM_SETSTATE, FALSE, 0);
    SaveBitmap(picture, std::string("ButtonImage-") + std::to_string(int(c.alignment)) + ".png");
    // Only the state's colour must appear, in exactly the expected rectangle.
    EXPECT_EQ(ColourBounds(picture, c.shown), c.image);
    for (const std::uint32_t other : {red, green, blue}) {
      if (other != c.shown) {
        EXPECT_TRUE(ColourBounds(picture, other).IsEmpty());
      }
    }
    ASSERT_FALSE(caption.IsEmpty());
    // The caption keeps clear of the image, centred in the room it leaves.
    switch (c.alignment) {
      case TImageAlignment::iaLeft:
        EXPECT_GE(caption.Left, c.image.Right);
        // Left: the room right of the image is split evenly around the caption, within 6 pixels.
        EXPECT_LE(std::abs((caption.Left - c.image.Right) - (140 - caption.Right)), 6);
        break;
      case TImageAlignment::iaRight:
        EXPECT_LE(caption.Right, c.image.Left);
        EXPECT_LE(std::abs(caption.Left - (c.image.Left - caption.Right)), 6);
        break;
      case TImageAlignment::iaTop: EXPECT_GE(caption.Top, c.image.Bottom); break;
      case TImageAlignment::iaBottom: EXPECT_LE(caption.Bottom, c.image.Top); break;
      case TImageAlignment::iaCenter: EXPECT_LE(std::abs(caption.Left - (140 - caption.Right)), 3); break;
    }
  }
}

// A strip of NumGlyphs images holds, in order, the normal, the disabled and
// the pressed look; a look the strip lacks falls back to the first image.
TEST_F(ButtonHandlersTest, ABitmapButtonShowsTheStripsImageForItsState) {
  // Registered before the button is made, so that Show gives it the bit-button handler.
  manager_.SetThirdParty(TThirdPartyKind::BitBtns, "TBitBtn");
  auto* button = new TBitBtn(form_.get());
  button->SetParent(form_.get());
  button->SetBounds(40, 40, 140, 32);
  button->SetCaption("保存");
  button->HandleNeeded();
  Show();
  SetFocus(form_->Handle());
  auto* handler = dynamic_cast<TacBitBtnWnd*>(GetMessageHook(button->Handle()));
  ASSERT_NE(handler, nullptr);
  // The enum's order is the order of the strip's images and of colours[], so look n is the n-th
  // image.
  enum TLook { red, blue, green };
  const std::uint32_t colours[] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
  struct Case {
    const char* name;
    int numGlyphs;
    bool enabled, pressed;
    TLook shown;
  };
  const Case cases[] = {
      {"normal", 3, true, false, red},
      {"disabled", 3, false, false, blue},
      {"pressed", 3, true, true, green},
      {"disabled, two images", 2, false, false, blue},
      {"pressed, no pressed image", 2, true, true, red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The images side by side, each a square on the key colour.
    button->Glyph().SetSize(16 * c.numGlyphs, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16 * c.numGlyphs; ++x) {
        const bool inside = x % 16 >= 2 && x % 16 < 14 && y >= 2 && y < 14;
        button->Glyph().ScanLine(y)[x] = inside ? colours[x / 16] : 0xFFFF00FFu;
      }
    button->SetNumGlyphs(c.numGlyphs);
    button->GlyphChanged();
    button->SetEnabled(c.enabled);
    // Only the state is set here; it is cleared after the paint so the next case starts unpressed.
    SendMessageW(button->Handle(), BM_SETSTATE, c.pressed ? TRUE : FALSE, 0);
    const Bitmap32 picture = Paint(*button);
    SendMessageW(button->Handle(), BM_SETSTATE, FALSE, 0);
    const RECT at = handler->GetGlyphRect();
    // The middle of the glyph lies inside the 12 x 12 square, 8 pixels in from the glyph's corner.
    const std::uint32_t middle = picture.Pixel(at.left + 8, at.top + 8);
    // A disabled button is faded toward its parent: the image's own colour
    // still leads.
    const int channel[] = {int(PixelR(middle)), int(PixelB(middle)), int(PixelG(middle))};
    const int others = std::max(channel[(c.shown + 1) % 3], channel[(c.shown + 2) % 3]);
    EXPECT_GT(channel[c.shown], others + 40) << std::hex << middle;
  }
  button->SetEnabled(true);
}

TEST_F(ButtonHandlersTest, ABitmapButtonKeepsA32BitGlyphsAlpha) {
  // A red square at half strength on a clear picture.
  auto* button = AddBitBtn("", 140, 32, 0x80FF0000u, 0x00000000u);
  button->HandleNeeded();
  Show();
  SetFocus(form_->Handle());
  auto* handler = dynamic_cast<TacBitBtnWnd*>(GetMessageHook(button->Handle()));
  ASSERT_NE(handler, nullptr);
  const RECT at = handler->GetGlyphRect();
  // The section under the glyph gives the face colour to blend against.
  const Bitmap32 section = SectionInState(*button, handler->GetState());
  struct Case {
    const char* name;
    TBitmap::TPixelFormat format;
    bool blended;
  };
  const Case cases[] = {{"32-bit: its own alpha", TBitmap::TPixelFormat::pf32bit, true},
                        {"device: opaque colours", TBitmap::TPixelFormat::pfDevice, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->Glyph().SetPixelFormat(c.format);
    const Bitmap32 picture = Paint(*button);
    SaveBitmap(picture, std::string("ButtonBitmapAlpha-") + (c.blended ? "32bit" : "device") + ".png");
    const std::uint32_t middle = picture.Pixel(at.left + 8, at.top + 8), under = section.Pixel(at.left + 8, at.top + 8);
    if (c.blended) {
      // Half red, half the button's face; the clear border shows the face.
      EXPECT_NEAR(int(PixelR(middle)), (255 + int(PixelR(under))) / 2, 3);
      EXPECT_NEAR(int(PixelG(middle)), int(PixelG(under)) / 2, 3);
      EXPECT_TRUE(Same(picture.Pixel(at.left, at.top), section.Pixel(at.left, at.top)));
    } else {
      // As a device bitmap the alpha is not used and the square is drawn pure red.
      EXPECT_TRUE(Same(middle, 0xFF0000u));
    }
  }
}

TEST_F(ButtonHandlersTest, APictureThatCannotBeMadeStaysInsideTheButton) {
  // Too many pixels for any cache bitmap.
  TButton* huge = Add("huge", 0, 0, 32000, 2200);
  Show();
  ASSERT_EQ(Handler(*huge).ClassName(), "TacButtonWnd");
  int reported = 0;
  TExceptionEvent saved = Application->OnException;
  // Any exception the failed paint, or the repaint after the text change, reports to the program
  // is counted here; none is expected.
  Application->OnException = [&](TObject*, const std::string&) { ++reported; };
  InvalidateRect(huge->Handle(), nullptr, FALSE);
  UpdateWindow(huge->Handle());
  SendMessageW(huge->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"still huge"));
  Application->OnException = saved;
  EXPECT_EQ(reported, 0);
  RECT update{};
  // The update region must be validated even though nothing was painted, and the handler must stay
  // attached.
  EXPECT_FALSE(GetUpdateRect(huge->Handle(), &update, FALSE)) << "the failed paint is not asked for again";
  EXPECT_EQ(GetMessageHook(huge->Handle()), &Handler(*huge));
}

// A dialog's default split button and default command link have the default
// look, as its default push button has.
TEST_F(ButtonHandlersTest, ABareDefaultButtonOfEveryKindIsDrawnActive) {
  // The cursor is put far from the popup at (300, 300) so that no button is hot.
  SetCursorPos(0, 0);
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, 200, 120, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  const std::pair<DWORD, int> cases[] = {{BS_PUSHBUTTON, 0}, {BS_DEFPUSHBUTTON, 1}, {BS_DEFSPLITBUTTON, 1},
                                         {BS_DEFCOMMANDLINK, 1}};
  for (const auto& [style, state] : cases) {
    // A plain BUTTON window with no framework control behind it; the handler is made directly with
    // a null control and no section name.
    HWND window = CreateWindowExW(0, L"BUTTON", L"确定", WS_CHILD | WS_VISIBLE | style, 20, 20, 100, 30, parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    auto* handler = dynamic_cast<TacBtnWnd*>(MakeBtnWnd(window, nullptr, &manager_, ""));
    ASSERT_NE(handler, nullptr);
    // The window is not focused, so state 1 can only come from a default style, as ButtonIsDefault
    // gives for a bare button.
    ASSERT_NE(GetFocus(), window);
    EXPECT_EQ(handler->GetState(), state) << std::hex << style;
    // Each handler is deleted before its window is destroyed.
    delete handler;
    DestroyWindow(window);
  }
  DestroyWindow(parent);
}

TEST_F(ButtonHandlersTest, ABareButtonIsHotOnlyWhileTheMouseIsOverIt) {
  // A dialog's push button: a bare window with no framework control.
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, 200, 120, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  // A bare BS_PUSHBUTTON at (20, 20) in the popup at (300, 300).
  HWND window = CreateWindowExW(0, L"BUTTON", L"取消", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  TacMainWnd* handler = MakeBtnWnd(window, nullptr, &manager_, "");
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->SkinData->SkinSection(), "BUTTON");
  // Dispatches queued messages 20 times with 10 ms pauses, about 200 ms, so the system's
  // mouse-tracking messages arrive.
  auto pump = [] {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(10);
    }
  };
  // (370, 335) on screen is the popup's (300, 300) plus the button's (20, 20) plus (50, 15), the
  // same point as the WM_MOUSEMOVE sent next.
  SetCursorPos(370, 335);
  pump();
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 15));
  pump();
  EXPECT_EQ(manager_.HoveredWnd(), window);
  EXPECT_TRUE(handler->SkinData->Hovered);
  SetCursorPos(20, 20);
  // The system tells of the mouse leaving from its own timer: give it time
  // on a busy machine.
  for (int i = 0; i < 15 && manager_.HoveredWnd() != nullptr; ++i) pump();
  EXPECT_EQ(manager_.HoveredWnd(), nullptr) << "the mouse left the button";
  EXPECT_FALSE(handler->SkinData->Hovered);
  DestroyWindow(parent);
  delete handler;
}

}  // namespace
