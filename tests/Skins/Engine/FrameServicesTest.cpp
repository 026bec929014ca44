// The frame services of a skinned form: the skinned scroll bars of a form
// with AutoScroll (made with the skin, following the form's children, gone
// with the skin) and the corner between them.
#include "FrameServices.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "AdapterFactory.h"
#include "BorderForm.h"
#include "ControlAdapter.h"
#include "ControlTree.h"
#include "DarkSkinCopy.h"
#include "FormMenuLine.h"
#include "FormRouter.h"
#include "FramePaint.h"
#include "Menus.h"
#include "ScrollWnd.h"
#include "SkinGdi.h"
#include "SkinProvider.h"
#include "SkinCommonData.h"
#include "SkinnedFormFixture.h"
#include "StdCtrls.h"
#include "TestFolders.h"

namespace {

using namespace lv;
using skinned_form_test::SkinnedFormTest;

class ScrollingFormTest : public SkinnedFormTest {
protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    RegisterFormScrollBars();
    manager_.AnimEffects().FormShow.Time = 0;
    manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
    manager_.SetSkinName("Lumivarta Dark");
    ASSERT_EQ(manager_.SkinName(), "Lumivarta Dark");
    router_.reset();  // the provider's own routing, as in the program
    far_ = new TButton(form_.get());
    far_->SetParent(form_.get());
    far_->SetBounds(600, 500, 80, 25);  // beyond the client area both ways
    form_->SetAutoScroll(true);
    form_->Show();
    engine_test::PumpUntil([] { return false; }, 50);
  }
  TButton* far_ = nullptr;
};

TEST_F(ScrollingFormTest, AnAutoScrollFormGetsSkinnedBarsThatFollowItsChildren) {
  TsSkinProvider& p = *provider_;
  ASSERT_NE(p.ScrollHandler, nullptr);
  const SIZE shown = ShownSkinnedScrollBars(p);
  EXPECT_GT(shown.cx, 0);
  EXPECT_GT(shown.cy, 0);
  // The frame is laid out around the bars: the client area lies where the
  // system has it.
  const RECT client = GetClientRectInWindow(Window());
  EXPECT_EQ(ClientOffsetX(p), client.left);
  EXPECT_EQ(ClientOffsetY(p), client.top);

  // A child made later reaches further down: the skinned bar reads its new range.
  auto* further = new TButton(form_.get());
  further->SetParent(form_.get());
  further->SetBounds(10, 900, 80, 25);
  further->HandleNeeded();
  engine_test::PumpUntil([] { return false; }, 30);
  SCROLLINFO range{};
  range.cbSize = sizeof(range);
  range.fMask = SIF_RANGE;
  GetScrollInfo(Window(), SB_VERT, &range);
  EXPECT_EQ(range.nMax, 924);
  EXPECT_NE(p.ScrollHandler, nullptr);

  // Without the skin the handler goes and the system's bars come back.
  manager_.SetActive(false);
  EXPECT_EQ(p.ScrollHandler, nullptr);
  EXPECT_NE(GetWindowLongW(Window(), GWL_STYLE) & WS_VSCROLL, 0);
  manager_.SetActive(true);
  engine_test::PumpUntil([] { return false; }, 30);
  EXPECT_NE(p.ScrollHandler, nullptr) << "the skin brings them again";
}

// The skinned bars' own record of the form's ranges follows the children: one
// made further out (the form hears of it through WM_PARENTNOTIFY), one moved
// further out, and a range set without a repaint that the next child's
// notice brings to the bars.
TEST_F(ScrollingFormTest, TheSkinnedBarsFollowChildrenAddedOrMovedBeyondTheClient) {
  TsSkinProvider& p = *provider_;
  ASSERT_NE(p.ScrollHandler, nullptr);
  const TacScrollWnd& handler = *p.ScrollHandler;
  ASSERT_TRUE(handler.VBar && handler.HBar);
  EXPECT_EQ(handler.VBar->Info.nMax, 524);
  EXPECT_EQ(handler.HBar->Info.nMax, 679);

  auto* further = new TButton(form_.get());
  further->SetParent(form_.get());
  further->SetBounds(10, 900, 80, 25);
  further->HandleNeeded();
  engine_test::PumpUntil([] { return false; }, 30);
  EXPECT_EQ(handler.VBar->Info.nMax, 924) << "a child made further down";

  far_->SetBounds(1000, 500, 80, 25);
  engine_test::PumpUntil([] { return false; }, 30);
  EXPECT_EQ(handler.HBar->Info.nMax, 1079) << "a child moved further right";

  SCROLLINFO range{};
  range.cbSize = sizeof(range);
  range.fMask = SIF_RANGE;
  range.nMax = 1500;
  SetScrollInfo(Window(), SB_VERT, &range, FALSE);
  ASSERT_EQ(handler.VBar->Info.nMax, 924);
  SendMessageW(Window(), WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(further->Handle()));
  EXPECT_EQ(handler.VBar->Info.nMax, 1500) << "the notice of a child made re-reads the ranges";
  range.nMax = 1600;
  SetScrollInfo(Window(), SB_VERT, &range, FALSE);
  SendMessageW(Window(), WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 0), MAKELPARAM(5, 5));
  EXPECT_EQ(handler.VBar->Info.nMax, 1500) << "a click's notice leaves them";
}

// A form hidden and shown again keeps skinned bars that read what changed
// while it was hidden; a form that starts to scroll while hidden gets them
// when it shows.
TEST_F(ScrollingFormTest, AFormShownAgainHasSkinnedBarsForItsChildrenThen) {
  TsSkinProvider& p = *provider_;
  form_->Hide();
  far_->SetBounds(20, 700, 80, 25);  // no longer beyond the right edge
  form_->Show();
  engine_test::PumpUntil([] { return false; }, 30);
  ASSERT_NE(p.ScrollHandler, nullptr);
  EXPECT_EQ(p.ScrollHandler->VBar->Info.nMax, 724);
  SIZE shown = ShownSkinnedScrollBars(p);
  EXPECT_GT(shown.cx, 0) << "the vertical bar";
  EXPECT_EQ(shown.cy, 0) << "no horizontal bar";

  form_->Hide();
  form_->SetAutoScroll(false);
  FreeScrollHandler(p, false);
  form_->Show();
  engine_test::PumpUntil([] { return false; }, 30);
  EXPECT_EQ(p.ScrollHandler, nullptr) << "no bars without AutoScroll";
  form_->Hide();
  form_->SetAutoScroll(true);
  form_->Show();
  engine_test::PumpUntil([] { return false; }, 30);
  ASSERT_NE(p.ScrollHandler, nullptr);
  shown = ShownSkinnedScrollBars(p);
  EXPECT_GT(shown.cx, 0);
  EXPECT_EQ(p.ScrollHandler->VBar->Info.nMax, 724);
}

// The skinned horizontal bar below the client area is no row of the menu line.
TEST_F(ScrollingFormTest, AMenuLineOverSkinnedBarsKeepsItsOneRow) {
  auto* menu = new TMainMenu(form_.get());
  auto* item = new TMenuItem(form_.get());
  item->SetCaption("File");
  menu->Items().Add(item);
  form_->SetMenu(menu);
  engine_test::PumpUntil([] { return false; }, 30);
  TsSkinProvider& p = *provider_;
  ASSERT_GT(ShownSkinnedScrollBars(p).cy, 0);
  p.MenuLineCount = -1;
  EXPECT_EQ(GetMenuLineCount(p), 1);
}

// The corner box between both skinned bars sizes the form like a grip.
TEST_F(ScrollingFormTest, TheCornerBetweenTheBarsSizesTheForm) {
  RECT horizontal{}, vertical{};
  ASSERT_TRUE(SkinnedScrollBarRects(*provider_, horizontal, vertical));
  const POINT corner{(horizontal.right + vertical.right) / 2, (horizontal.top + horizontal.bottom) / 2};
  // The window answers, and so does the form's own hit test behind the bars.
  EXPECT_EQ(SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
  TMessage hit{WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y), 0};
  EXPECT_EQ(NcHitTest(*provider_, hit), HTBOTTOMRIGHT);
  const POINT inside{(horizontal.left + horizontal.right) / 2, horizontal.top - 10};
  hit.LParam = MAKELPARAM(inside.x, inside.y);
  EXPECT_EQ(NcHitTest(*provider_, hit), HTCLIENT);
}

// A new skin reaches the form behind its skinned bars, and through the form
// its controls: an edit takes the new skin's colours.
TEST_F(ScrollingFormTest, ANewSkinReachesTheFormBehindItsSkinnedBarsAndItsControls) {
  ASSERT_NE(provider_->ScrollHandler, nullptr);
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  RegisterControlAdapter();
  manager_.SetThirdParty(TThirdPartyKind::Edits, "TEdit");
  provider_->CreateAdapter();
  auto* edit = new TEdit(form_.get());
  edit->SetParent(form_.get());
  edit->SetBounds(10, 10, 120, 24);
  SendSkinCommand(Window(), SkinCmdSkinChildren, 0);
  ASSERT_EQ(SendSkinCommand(edit->Handle(), SkinCmdIsSkinned), 1);
  engine_test::PumpUntil([] { return false; }, 30);
  const TColor dark = edit->Color();
  manager_.SetSkinName(kInternalSkinName);
  engine_test::PumpUntil([] { return false; }, 50);
  const int section = manager_.FindSectionIndex("EDIT");
  ASSERT_TRUE(manager_.IsValidSectionIndex(section));
  const TColor light = manager_.SectionTable()[size_t(section)].Color;
  ASSERT_NE(light, dark);
  EXPECT_EQ(edit->Color(), light) << "the edit kept the colour of the skin before";
  ControlAdapterFactory() = savedFactory;
}

// Over a form of a gradient the box between the form's skinned bars shows the
// form's picture where the box lies, with and without the extended border
// (whose window shows the whole picture around the form).
TEST_F(ScrollingFormTest, TheCornerBetweenTheBarsShowsTheFormBehindIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-form-gradient";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Gradient Form", {{"[FORM]", "GRADIENTDATA=0;16777215;100;0;0\r\nGRADIENTPERCENT=100\r\n"
                           "HOTGRADIENTDATA=0;16777215;100;0;0\r\nHOTGRADIENTPERCENT=100\r\n"}}));
  manager_.SetSkinDirectory(dir.string());
  manager_.SetSkinName("Gradient Form");
  ASSERT_EQ(manager_.SkinName(), "Gradient Form");
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended border" : "no extended border");
    manager_.SetExtendedBorders(extended);
    SetExtBorderEnabled(*provider_, extended);
    ASSERT_EQ(provider_->ExtBorder != nullptr, extended);
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    engine_test::PumpUntil([] { return false; }, 50);
    RECT horizontal{}, vertical{}, window{};
    ASSERT_TRUE(SkinnedScrollBarRects(*provider_, horizontal, vertical));
    GetWindowRect(Window(), &window);
    // Where the picture's top-left lies on the screen.
    RECT picture = window;
    if (extended) GetWindowRect(provider_->ExtBorder->Window(), &picture);
    const Bitmap32* cache = provider_->SkinData->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    HDC dc = GetWindowDC(Window());
    const Bitmap32 box = CopyFromDC(dc, vertical.left - window.left, horizontal.top - window.top, 4, 4);
    ReleaseDC(Window(), dc);
    int differ = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        differ += (box.Pixel(x, y) & 0xFFFFFF) !=
                          (cache->Pixel(vertical.left - picture.left + x, horizontal.top - picture.top + y) & 0xFFFFFF)
                      ? 1
                      : 0;
    EXPECT_EQ(differ, 0) << std::hex << box.Pixel(0, 0) << " where the form's picture shows "
                         << cache->Pixel(vertical.left - picture.left, horizontal.top - picture.top);
  }
  SetExtBorderEnabled(*provider_, false);
}

// So it does when the form's frame is its extended border: the border's hit
// test answers for the corner box too.
TEST_F(ScrollingFormTest, TheCornerBetweenTheBarsSizesAFormWithAnExtendedBorder) {
  manager_.SetExtendedBorders(true);
  SetExtBorderEnabled(*provider_, true);
  engine_test::PumpUntil([] { return false; }, 30);
  ASSERT_NE(provider_->ExtBorder, nullptr);
  RECT horizontal{}, vertical{};
  ASSERT_TRUE(SkinnedScrollBarRects(*provider_, horizontal, vertical));
  const auto hit = [&](int x, int y) {
    TMessage message{WM_NCHITTEST, 0, MAKELPARAM(x, y), 0};
    provider_->ExtBorder->HitTest(message);
    return message.Result;
  };
  EXPECT_EQ(hit(vertical.right - 2, horizontal.bottom - 2), HTBOTTOMRIGHT);
  EXPECT_EQ(hit((horizontal.left + horizontal.right) / 2, horizontal.top - 10), -1) << "the client area";
  SetExtBorderEnabled(*provider_, false);
  manager_.SetExtendedBorders(false);
}

}  // namespace
