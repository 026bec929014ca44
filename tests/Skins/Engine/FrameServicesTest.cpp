// The frame services of a skinned form: the skinned scroll bars of a form
// with AutoScroll (made with the skin, following the form's children, gone
// with the skin) and the corner between them.
#include "FrameServices.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ControlTree.h"
#include "FormRouter.h"
#include "FramePaint.h"
#include "ScrollWnd.h"
#include "SkinnedFormFixture.h"
#include "TestFolders.h"

namespace {

using namespace lv;
using skinned_form_test::SkinnedFormTest;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new skinned_form_test::Environment);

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

}  // namespace
