/*
 * Tests the control-tree helpers: broadcasting a message through controls and child windows, and
 * asking controls skin questions and reading their answers. Other helpers sum the sizes of aligned
 * children and turn an alignment into DrawText flags. The last ones paint graphic controls and
 * hidden or bordered controls into bitmaps. A fixture prepares the program's skin manager with the
 * internal skin and builds a form with a root panel. Small window hooks count the probe messages
 * and skin commands each control receives. A panel subclass answers the skin message with a value
 * each test chooses.
 */
#include "ControlTree.h"

#include "ComCtrls.h"
#include "DibCanvas.h"
#include "Forms.h"
#include "MainWnd.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "StdCtrls.h"
#include "WindowHooks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

using namespace lv;

// A private message number that none of the code under test uses, so each count comes only from
// the broadcast.
constexpr UINT kBroadcastProbe = WM_APP + 42;

// Counts the probes a control gets, wherever they come from.
class TProbeSpy : public TWindowHook {
public:
  explicit TProbeSpy(TControl* control) { Attach(control); }
  int Count = 0;

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == kBroadcastProbe) ++Count;
    // The message is passed on after counting, so the control still handles it as usual.
    CallPrevious(message);
  }
};

// Counts the skin commands of one code a control gets.
class TCommandSpy : public TWindowHook {
public:
  TCommandSpy(TControl* control, TSkinCommand command) : command_(command) { Attach(control); }
  int Count = 0;

protected:
  void HookProc(TMessage& message) override {
    // The skin command code is read from the high word of WPARAM. Other commands sent with the
    // same message are not counted.
    if (message.Msg == SkinMessage() && HIWORD(message.WParam) == command_) ++Count;
    CallPrevious(message);
  }

private:
  TSkinCommand command_;
};

// A control that answers the skin message with a fixed value.
class TAnsweringPanel : public TPanel {
public:
  explicit TAnsweringPanel(TComponent* owner) : TPanel(owner) {}
  LV_CLASS(TAnsweringPanel, TPanel)
  void WndProc(TMessage& message) override {
    if (message.Msg == SkinMessage()) {
      // Returns before TPanel::WndProc, so the chosen answer reaches the caller unchanged.
      message.Result = Answer;
      return;
    }
    TPanel::WndProc(message);
  }
  LRESULT Answer = 0;
};

class ControlTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinName(kInternalSkinName);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 400, 300);
    root_ = Panel(form_.get(), 0, 0, 300, 200);
  }
  void TearDown() override {
    // The handler is deleted before the form, while the window it was bound to still exists.
    delete handler_;
    form_.reset();
  }
  template <class T = TPanel>
  T* Panel(TWinControl* parent, int x, int y, int w, int h) {
    auto* panel = new T(form_.get());
    panel->SetParent(parent);
    panel->SetBounds(x, y, w, h);
    return panel;
  }
  TLabel* Label(TWinControl* parent) {
    auto* label = new TLabel(form_.get());
    label->SetParent(parent);
    label->SetBounds(2, 2, 20, 10);
    return label;
  }

  TsSkinManager manager_;
  std::unique_ptr<TForm> form_;
  TPanel* root_ = nullptr;
  TacMainWnd* handler_ = nullptr;
  std::unique_ptr<TsCommonData> skinned_;
};

// A skinned child hears the message once at its window and passes it on
// itself; a plain one is looked into, and controls without a window of
// their own (a label, a hidden panel) get it through Perform.
TEST_F(ControlTreeTest, BroadcastToControlsStopsAtSkinnedChildren) {
  TPanel* skinned = Panel(root_, 0, 0, 100, 100);
  TLabel* insideSkinned = Label(skinned);
  TPanel* plain = Panel(root_, 100, 0, 100, 100);
  TLabel* insidePlain = Label(plain);
  TPanel* hidden = Panel(root_, 200, 0, 50, 50);
  hidden->SetVisible(false);
  form_->HandleNeeded();
  // A hidden panel gets no window when the form does, which is the case the broadcast must reach
  // without one.
  ASSERT_FALSE(hidden->HandleAllocated());
  skinned_ = std::make_unique<TsCommonData>(skinned, true);
  handler_ = TacMainWnd::Create<TacMainWnd>(skinned->Handle(), skinned_.get(), &manager_, "PANEL", false);

  TProbeSpy atSkinned(skinned), atInsideSkinned(insideSkinned), atPlain(plain), atInsidePlain(insidePlain),
      atHidden(hidden);
  // The expected counts: skinned gets 1 at its window, and the label inside it gets 0. Plain is
  // only looked into (0), while the label inside it gets 1 through Perform. Hidden gets 1 and
  // still has no window afterwards.
  BroadcastToControls(*root_, {kBroadcastProbe, 0, 0, 0});
  EXPECT_EQ(atSkinned.Count, 1);
  EXPECT_EQ(atInsideSkinned.Count, 0);
  EXPECT_EQ(atPlain.Count, 0);
  EXPECT_EQ(atInsidePlain.Count, 1);
  EXPECT_EQ(atHidden.Count, 1);
  EXPECT_FALSE(hidden->HandleAllocated());
}

TEST_F(ControlTreeTest, BroadcastToChildWindowsReachesDirectChildrenOnly) {
  TPanel* first = Panel(root_, 0, 0, 100, 100);
  TPanel* second = Panel(root_, 100, 0, 100, 100);
  TPanel* grandChild = Panel(second, 0, 0, 50, 50);
  form_->HandleNeeded();
  TProbeSpy atFirst(first), atSecond(second), atGrandChild(grandChild), atRoot(root_);
  // Only first and second get the probe. Neither the root window itself nor the grandchild under
  // second receives it.
  BroadcastToChildWindows(root_->Handle(), {kBroadcastProbe, 0, 0, 0});
  EXPECT_EQ(atFirst.Count, 1);
  EXPECT_EQ(atSecond.Count, 1);
  EXPECT_EQ(atGrandChild.Count, 0);
  EXPECT_EQ(atRoot.Count, 0);
}

TEST_F(ControlTreeTest, QuestionsReadTheAnswerAsTheyShould) {
  auto* answering = Panel<TAnsweringPanel>(root_, 0, 0, 50, 50);
  form_->HandleNeeded();
  struct Case {
    LRESULT answer;
    bool byWindow;   // exactly 1
    bool byControl;  // the low byte
  };
  // The window query is true only for an answer of exactly 1. The control query looks at the low
  // byte alone: 2 and -1 (low byte 0xFF) count as yes, 0x100 (low byte 0) as no, and 0x101 (low
  // byte 1) as yes.
  for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}, Case{-1, false, true},
                       Case{0x100, false, false}, Case{0x101, false, true}}) {
    answering->Answer = c.answer;
    EXPECT_EQ(QueryWndSkinCommand(answering->Handle(), SkinCmdIsSkinned), c.byWindow) << c.answer;
    EXPECT_EQ(QueryControlSkinCommand(*answering, SkinCmdIsSkinned), c.byControl) << c.answer;
  }
}

TEST_F(ControlTreeTest, CommandsToAControlWithoutWindowMakeNone) {
  TPanel* noWindow = Panel(root_, 0, 0, 50, 50);
  // Sending a command to a control without a window returns 0 and does not create the window.
  EXPECT_EQ(SendSkinCommand(*noWindow, SkinCmdIsSkinned), 0);
  EXPECT_FALSE(noWindow->HandleAllocated());
  // A null control or window gives KeyColor.
  EXPECT_EQ(GetControlBgColor(nullptr), KeyColor);
  EXPECT_EQ(GetWndBgColor(nullptr), KeyColor);
  noWindow->SetColor(clBtnFace);
  // A system colour such as clBtnFace is turned into its actual value from GetSysColor.
  EXPECT_EQ(GetControlBgColor(noWindow), TColor(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(ControlTreeTest, AlignedSizesAndTextFlags) {
  Panel(root_, 0, 0, 10, 30)->SetAlign(TAlign::alTop);
  Panel(root_, 0, 0, 10, 20)->SetAlign(TAlign::alTop);
  TPanel* hiddenTop = Panel(root_, 0, 0, 10, 50);
  hiddenTop->SetAlign(TAlign::alTop);
  hiddenTop->SetVisible(false);
  Panel(root_, 0, 0, 40, 10)->SetAlign(TAlign::alLeft);
  Panel(root_, 0, 0, 10, 10)->SetAlign(TAlign::alClient);
  TLabel* bottomLabel = Label(root_);
  bottomLabel->SetAlign(TAlign::alBottom);
  const int labelHeight = bottomLabel->Height();
  struct Case {
    TAlign align;
    bool graphic;
    int sum;
  };
  // The flag chooses which kind of children count. alTop gives 30 + 20 = 50, because the hidden
  // 50-high panel is left out. alLeft gives 40. The bottom label counts only when the flag is on,
  // and with the flag on the alClient panel adds 0.
  for (const Case c : {Case{TAlign::alTop, false, 50}, Case{TAlign::alLeft, false, 40},
                       Case{TAlign::alClient, true, 0}, Case{TAlign::alBottom, false, 0},
                       Case{TAlign::alBottom, true, labelHeight}, Case{TAlign::alRight, true, 0}}) {
    EXPECT_EQ(SumAlignedChildSizes(*root_, c.align, c.graphic), c.sum) << int(c.align) << " " << c.graphic;
  }
  struct Flags {
    int alignment;
    UINT flags;
  };
  // The alignment 129 is expected to map to DT_RIGHT, just as 1 does. Every result also carries
  // DT_VCENTER and DT_EXPANDTABS.
  for (const Flags f : {Flags{0, DT_LEFT}, Flags{1, DT_RIGHT}, Flags{2, DT_CENTER}, Flags{129, DT_RIGHT}})
    EXPECT_EQ(AlignmentToDrawTextFlags(f.alignment), f.flags | DT_VCENTER | DT_EXPANDTABS) << f.alignment;
}

// A graphic control whose place the target does not show is not painted and
// hears that it is half visible; one in sight hears nothing.
TEST_F(ControlTreeTest, AGraphicControlOutOfSightIsToldItIsHalfVisible) {
  TLabel* shown = Label(root_);
  TLabel* hidden = Label(root_);
  hidden->SetBounds(150, 120, 20, 10);
  form_->Show();
  TCommandSpy atShown(shown, SkinCmdSetHalfVisible), atHidden(hidden, SkinCmdSetHalfVisible);
  Bitmap32 picture(root_->Width(), root_->Height());
  TDibCanvas canvas(picture);
  ASSERT_NE(canvas.DC(), nullptr);
  // The clip keeps only 0 to 60 by 0 to 40 in view. The shown label at 2,2 lies inside it, while
  // the one at 150,120 lies wholly outside.
  IntersectClipRect(canvas.DC(), 0, 0, 60, 40);
  PaintGraphicControls(canvas.DC(), *root_, POINT{0, 0}, false);
  EXPECT_EQ(atShown.Count, 0);
  EXPECT_EQ(atHidden.Count, 1);
}

// A hidden child is painted as the place it leaves: its parent's background.
TEST_F(ControlTreeTest, HiddenChildPaintsItsParentsBackground) {
  root_->SetColor(0x0000FF);
  TPanel* child = Panel(root_, 10, 10, 20, 12);
  child->SetColor(0xFF0000);
  child->SetVisible(false);
  form_->Show();
  Bitmap32 picture(20, 12);
  PaintControlToBitmap(picture, *child, 0, 0);
  // The parent's colour 0x0000FF reads as 0xFF0000 in the bitmap pixel, which is the same red. The
  // test checks two corners and the centre of the 20 by 12 bitmap.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 11}, std::pair{10, 6}})
    EXPECT_EQ(picture.Pixel(x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;  // red, as a pixel
}

// A tab sheet's border width: its controls lie that far in, in the picture
// as on the screen, and the margin shows the sheet's colour.
TEST_F(ControlTreeTest, TabSheetBorderWidthMovesItsControlsInThePicture) {
  auto* pages = new TPageControl(form_.get());
  pages->SetParent(form_.get());
  pages->SetBounds(0, 0, 200, 150);
  auto* sheet = new TTabSheet(form_.get());
  sheet->SetPageControl(pages);
  pages->SetActivePage(sheet);
  sheet->SetColor(0x00FF00);
  TPanel* inner = Panel(sheet, 0, 0, 20, 20);
  inner->SetColor(0x0000FF);
  form_->Show();
  // The border is set only after the form is shown, so the sheet moves its already-placed controls
  // in by 10 on both axes.
  sheet->SetBorderWidth(10);
  RECT sheetPlace{}, innerPlace{};
  GetWindowRect(sheet->Handle(), &sheetPlace);
  GetWindowRect(inner->Handle(), &innerPlace);
  EXPECT_EQ(innerPlace.left - sheetPlace.left, 10);
  EXPECT_EQ(innerPlace.top - sheetPlace.top, 10);

  Bitmap32 picture(sheet->Width(), sheet->Height());
  PaintControlToBitmap(picture, *sheet, 0, 0);
  const struct {
    int x, y;
    DWORD colour;  // as a pixel
  } cases[] = {{2, 2, 0x00FF00}, {5, 25, 0x00FF00}, {12, 12, 0xFF0000}, {28, 28, 0xFF0000}, {31, 31, 0x00FF00}};
  for (const auto& c : cases) EXPECT_EQ(picture.Pixel(c.x, c.y) & 0xFFFFFF, c.colour) << c.x << "," << c.y;
}

}  // namespace
