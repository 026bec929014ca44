#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ControlAdapter.h"
#include "FrameAdapter.h"
#include "MainWnd.h"
#include "Menus.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "SkinableMenus.h"
#include "StdCtrls.h"
#include "WindowCapture.h"
#include "WindowHooks.h"

namespace {

using namespace lv;

constexpr TColor MakeColor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
constexpr TColor kFrameColor = MakeColor(0, 200, 0);

// Answers the skin's colour and background questions for an unskinned parent.
class ParentAnswers : public TWindowHook {
public:
  explicit ParentAnswers(TControl& parent) { Attach(&parent); }
  TColor Color = MakeColor(200, 0, 0);
  LRESULT Complex = 0;
  LRESULT State = 0;  // the container state bits

protected:
  void HookProc(TMessage& m) override {
    if (m.Msg == SkinMessage() && HIWORD(m.WParam) == SkinCmdGetColor) {
      m.Result = LRESULT(std::uint32_t(Color));
      return;
    }
    if (m.Msg == SkinMessage() && HIWORD(m.WParam) == SkinCmdGetComplexBackground) {
      m.Result = Complex;
      return;
    }
    if (m.Msg == SkinMessage() && HIWORD(m.WParam) == SkinCmdGetContainerState) {
      m.Result = State;
      return;
    }
    CallPrevious(m);
  }
};

// A memory picture to hand to a window's erase or print messages.
class MemoryPicture {
public:
  MemoryPicture(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    Fill(MakeColor(1, 2, 3));
  }
  ~MemoryPicture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Fill(TColor color) {
    HBRUSH brush = CreateSolidBrush(COLORREF(color));
    RECT all{0, 0, 4000, 4000};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  HDC DC() const { return dc_; }
  TColor At(int x, int y) const { return TColor(GetPixel(dc_, x, y)); }

private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A skinned form holding a panel that keeps the system's look and, on it, a
// frame with a button inside; the control adapter registered as the program
// registers it, "TButton" the only class listed.
class FrameAdapterTest : public ::testing::Test {
protected:
  void SetUp() override {
    skinning_.Start(manager_);
    ASSERT_TRUE(manager_.Active());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(80, 80, 460, 320);
    panel_ = new TPanel(form_.get());
    panel_->SetParent(form_.get());
    panel_->SetBounds(10, 10, 420, 260);
    frame_ = new TFrame(form_.get());
    frame_->SetParent(panel_);
    frame_->SetParentColor(false);
    frame_->SetColor(kFrameColor);
    frame_->SetBounds(20, 20, 300, 180);
    button_ = new TButton(form_.get());
    button_->SetParent(frame_);
    button_->SetBounds(200, 140, 90, 26);
    button_->SetCaption("确定");
    form_->Show();
    button_->HandleNeeded();
  }
  void TearDown() override {
    SetSkinAnimationInProgress(false);
    form_.reset();
    skinning_.End();
  }
  TacCtrlAdapter& Skin() {
    provider_ = new TsSkinProvider(form_.get());
    provider_->CreateAdapter();
    auto* adapter = dynamic_cast<TacCtrlAdapter*>(provider_->ControlAdapter.get());
    if (adapter == nullptr) throw std::runtime_error("no control adapter");
    adapter->AddAllItems(nullptr);
    return *adapter;
  }
  static int AdapterCount(TComponent& owner) {
    int count = 0;
    for (int i = 0; i < owner.ComponentCount(); ++i)
      if (dynamic_cast<TsFrameAdapter*>(owner.Components(i)) != nullptr) ++count;
    return count;
  }
  TsFrameAdapter* Adapter() const {
    for (int i = 0; i < frame_->ComponentCount(); ++i)
      if (auto* adapter = dynamic_cast<TsFrameAdapter*>(frame_->Components(i))) return adapter;
    return nullptr;
  }
  // The section of the frame, changed in the loaded skin for the test.
  TsGeneralData& FrameSection() {
    const int index = manager_.FindSectionIndex("GROUPBOX");
    return const_cast<TsGeneralData&>(manager_.SectionTable().at(size_t(index)));
  }
  // The frame's section made a plain colour seen through at transparency
  // per cent (the normal state's values too).
  TsGeneralData& PlainSection(TColor color, int transparency) {
    TsGeneralData& section = FrameSection();
    section.Color = section.Props[0].Color = color;
    section.Transparency = section.Props[0].Transparency = transparency;
    section.GradientPercent = section.Props[0].GradientPercent = 0;
    section.ImagePercent = section.Props[0].ImagePercent = 0;
    return section;
  }
  LRESULT Erase(MemoryPicture& picture) {
    return SendMessageW(frame_->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(picture.DC()), 0);
  }
  LRESULT FrameCommand(TSkinCommand command) {
    return SendSkinCommand(frame_->Handle(), command, reinterpret_cast<LPARAM>(&manager_));
  }

  TWindowSkinNotices notices_;
  TsSkinManager manager_{&notices_};
  engine_test::TProgramControlSkinning skinning_;
  std::unique_ptr<TForm> form_;
  TPanel* panel_ = nullptr;
  TFrame* frame_ = nullptr;
  TButton* button_ = nullptr;
  TsSkinProvider* provider_ = nullptr;
};

TEST_F(FrameAdapterTest, OnlyAFrameCanHaveOne) {
  for (TComponent* owner : {static_cast<TComponent*>(form_.get()), static_cast<TComponent*>(panel_)}) {
    const int components = owner->ComponentCount();
    try {
      TsFrameAdapter adapter(owner);
      ADD_FAILURE() << "no exception for a " << owner->ClassName();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "TsFrameAdapter adapter must be placed on the handled frame");
    }
    EXPECT_EQ(owner->ComponentCount(), components) << "the failed adapter left its owner";
  }
}

TEST_F(FrameAdapterTest, TheControlAdapterGivesEachFrameOneAdapterWithTheGroupBoxSection) {
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdIsSkinned), 0);
  std::string offered;
  TacCtrlAdapter& adapter = Skin();
  provider_->OnSkinItem = [&offered](TComponent*, bool&, std::string& section) {
    offered = section;
    section = "PANEL";
  };
  adapter.AddAllItems(nullptr);
  adapter.AddItemWithSection(frame_, "PANEL");

  EXPECT_EQ(AdapterCount(*frame_), 1);
  TsFrameAdapter* frameAdapter = Adapter();
  ASSERT_NE(frameAdapter, nullptr);
  const TsCommonData& data = *frameAdapter->SkinData;
  EXPECT_EQ(data.SkinSection(), "GROUPBOX");
  EXPECT_EQ(data.ControlKind, kFrameControlKind);
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdIsSkinned), 1);
  // The button inside the frame got its handler too.
  TacMainWnd* handler = GetMessageHook(button_->Handle());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ClassName(), "TacButtonWnd");

  // The frame going takes its adapter along.
  delete frame_;
  frame_ = nullptr;
  EXPECT_EQ(AdapterCount(*form_), 0);
}

TEST_F(FrameAdapterTest, AdapterGoneGivesTheFrameItsOwnBehaviourBack) {
  auto* adapter = new TsFrameAdapter(frame_);
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdIsSkinned), 1);
  delete adapter;
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdIsSkinned), 0);
  MemoryPicture picture(40, 40);
  Erase(picture);
  EXPECT_EQ(picture.At(5, 5), kFrameColor);
}

TEST_F(FrameAdapterTest, ColourIsTheSectionsOrThePlainParentsItShowsThrough) {
  ParentAnswers parent(*panel_);
  parent.State = sbPlainContainer;
  panel_->SetColor(0x8000000F);  // a system colour: handed on unconverted
  new TsFrameAdapter(frame_);
  struct Case {
    const char* name;
    int transparency;
    TColor parentAnswer;
    TColor expected;
  };
  const Case cases[] = {
      {"opaque: the section colour whatever the parent says", 0, MakeColor(200, 0, 0), MakeColor(100, 50, 0)},
      {"half through: no plain colour, the asker must look at the picture", 50, MakeColor(200, 0, 0), KeyColor},
      {"wholly through a plain parent: the parent's answer", 100, MakeColor(10, 20, 30), MakeColor(10, 20, 30)},
      {"wholly through a parent without a plain colour: its colour value", 100, KeyColor, TColor(0x8000000F)},
  };
  for (const Case& c : cases) {
    PlainSection(MakeColor(100, 50, 0), c.transparency);
    parent.Color = c.parentAnswer;
    FrameCommand(SkinCmdSetNewSkin);
    EXPECT_EQ(TColor(SendSkinCommand(frame_->Handle(), SkinCmdGetColor)), c.expected) << c.name;
  }
}

TEST_F(FrameAdapterTest, EraseSkipsWhileAnAnimationRunsAndPassesOnWhenNotShowing) {
  PlainSection(MakeColor(100, 50, 0), 0);
  auto* adapter = new TsFrameAdapter(frame_);
  FrameCommand(SkinCmdSetNewSkin);
  ASSERT_FALSE(adapter->SkinData->NeedsBackgroundCheck()) << "a plain section";
  MemoryPicture picture(300, 180);

  // The frame's background in the section's colour (away from the border and
  // the button).
  EXPECT_EQ(Erase(picture), 1);
  EXPECT_EQ(picture.At(100, 90), adapter->SkinData->GetBackgroundColor(0));
  EXPECT_EQ(picture.At(100, 90), MakeColor(100, 50, 0));

  picture.Fill(MakeColor(1, 2, 3));
  SetSkinAnimationInProgress(true);
  EXPECT_EQ(Erase(picture), 0);
  EXPECT_EQ(picture.At(100, 90), MakeColor(1, 2, 3));
  SetSkinAnimationInProgress(false);

  frame_->SetVisible(false);
  EXPECT_EQ(Erase(picture), 1);
  EXPECT_EQ(picture.At(100, 90), kFrameColor) << "a hidden frame erases as it always does";
}

TEST_F(FrameAdapterTest, SkinRemovedAndSetAgain) {
  PlainSection(MakeColor(100, 50, 0), 0);
  new TsFrameAdapter(frame_);
  MemoryPicture picture(300, 180);

  FrameCommand(SkinCmdRemoveSkin);
  Erase(picture);
  EXPECT_EQ(picture.At(100, 90), kFrameColor);
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdIsSkinned), 1) << "still the adapter's frame";

  FrameCommand(SkinCmdSetNewSkin);
  Erase(picture);
  EXPECT_EQ(picture.At(100, 90), MakeColor(100, 50, 0));
}

// The frame's popup menus are drawn by the skin (the program's set-up of
// the skinned menus): handed to the menu painter when the frame has loaded
// and again on every refresh of the skin.
TEST_F(FrameAdapterTest, ItsPopupMenusAreSkinnedOnLoadAndRefresh) {
  RegisterSkinnedMenus();
  auto* frame = new TFrame(form_.get());
  frame->SetParent(panel_);
  frame->SetBounds(20, 210, 300, 40);
  frame->HandleNeeded();
  frame->BeginLoading();
  auto* menu = new TPopupMenu(frame);
  auto* item = new TMenuItem(frame);
  item->SetCaption("清除LOG记录");
  menu->Items().Add(item);
  new TsFrameAdapter(frame);
  ASSERT_FALSE(HasSkinnedMenuEvents(*item));
  frame->EndLoading();
  EXPECT_TRUE(HasSkinnedMenuEvents(*item));
  EXPECT_TRUE(menu->OwnerDraw());

  TsSkinableMenus* menus = DefaultMenuPainter();
  ASSERT_NE(menus, nullptr);
  menus->HookMenu(*menu, false);
  ASSERT_FALSE(HasSkinnedMenuEvents(*item));
  SendSkinCommand(frame->Handle(), SkinCmdRefresh, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_TRUE(HasSkinnedMenuEvents(*item));
  EXPECT_TRUE(menu->OwnerDraw());
}

// Asks the frame to repaint after an update each time the control it sits
// on is resized.
class RepaintOnResize : public TWindowHook {
public:
  RepaintOnResize(TControl& control, TFrame& frame) : frame_(frame) { Attach(&control); }
  int Asked = 0;

protected:
  void HookProc(TMessage& m) override {
    if (m.Msg == WM_SIZE && frame_.HandleAllocated()) {
      ++Asked;
      SendSkinCommand(frame_.Handle(), SkinCmdRepaintAfterUpdate);
    }
    CallPrevious(m);
  }

private:
  TFrame& frame_;
};

// A frame whose painting waits for an update is not painted in the middle of
// laying out its children; asked afterwards, it is.
TEST_F(FrameAdapterTest, NoRepaintAfterAnUpdateWhileItLaysOutItsChildren) {
  new TsFrameAdapter(frame_);
  auto* inner = new TPanel(form_.get());
  inner->SetParent(frame_);
  inner->SetBounds(4, 4, 60, 30);
  inner->HandleNeeded();
  RepaintOnResize probe(*inner, *frame_);
  SendSkinCommand(frame_->Handle(), SkinCmdSetUpdating, 0, 1);
  ASSERT_EQ(FrameCommand(SkinCmdGetUpdating), 1);
  inner->SetAlign(TAlign::alClient);
  ASSERT_GT(probe.Asked, 0);
  EXPECT_EQ(FrameCommand(SkinCmdGetUpdating), 1);
  FrameCommand(SkinCmdRepaintAfterUpdate);
  EXPECT_EQ(FrameCommand(SkinCmdGetUpdating), 0);
}

TEST_F(FrameAdapterTest, AFrameReachingOutOfItsParentIsHalfVisible) {
  ParentAnswers parent(*panel_);
  parent.Complex = 1;  // the frame's background depends on the parent's
  PlainSection(MakeColor(100, 50, 0), 50);
  auto* adapter = new TsFrameAdapter(frame_);
  FrameCommand(SkinCmdSetNewSkin);
  ASSERT_TRUE(adapter->SkinData->NeedsParentRefresh());
  ASSERT_TRUE(adapter->SkinData->NeedsBackgroundCheck());
  MemoryPicture picture(500, 300);
  struct Case {
    const char* name;
    int left, top;
    bool half;
  };
  const Case cases[] = {
      {"inside", 20, 20, false},
      {"past the right edge", 200, 20, true},
      {"past the bottom edge", 20, 100, true},
      {"inside again", 30, 30, false},
  };
  for (const Case& c : cases) {
    frame_->SetBounds(c.left, c.top, 300, 180);
    SendMessageW(frame_->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(picture.DC()), PRF_CLIENT);
    EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdGetHalfVisible), c.half ? 1 : 0) << c.name;
    EXPECT_FALSE(adapter->SkinData->BackgroundChanged) << c.name << ": the cache was painted again";
  }
}

// The frame as a user sees it on the form, with each of the program's skins:
// its background is the skin's (not the frame's own green), as the adapter
// says it is.
TEST_F(FrameAdapterTest, PaintedWithEachSkin) {
  Skin();
  TsFrameAdapter* adapter = Adapter();
  ASSERT_NE(adapter, nullptr);
  for (const std::string& skin : {std::string(kInternalSkinName), std::string("Lumivarta Dark"),
                                 std::string("Lumivarta Teal.asz")}) {
    manager_.SetSkinName(skin);
    ASSERT_TRUE(manager_.Active()) << skin;
    RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    for (int i = 0; i < 20; ++i) Application->ProcessMessages();
    const RgbaImage picture = CaptureWindow(form_->Handle());
    RECT bounds{}, frame{};
    ASSERT_TRUE(CapturedBounds(form_->Handle(), bounds));
    ASSERT_GT(picture.width, 0) << skin;
    GetWindowRect(frame_->Handle(), &frame);
    CreateDirectoryW(L"shots", nullptr);
    WritePng(picture, "shots/FrameAdapter-" + skin.substr(0, skin.find('.')) + ".png");
    // A point inside the frame, away from its border and its button.
    const int x = frame.left + 60 - bounds.left, y = frame.top + 60 - bounds.top;
    const std::uint8_t* p = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    const TColor shown = MakeColor(p[0], p[1], p[2]);
    EXPECT_NE(shown, kFrameColor) << skin;
    if (!adapter->SkinData->NeedsBackgroundCheck()) {
      EXPECT_EQ(shown, adapter->SkinData->GetBackgroundColor(0)) << skin;
    }
  }
}

}  // namespace

namespace {

// Tells the frame that its update ended while the frame lays the control out.
class RepaintWhileLaidOut : public TWindowHook {
public:
  RepaintWhileLaidOut(TControl& control, HWND frame) : frame_(frame) { Attach(&control); }
  int Sent = 0;

protected:
  void HookProc(TMessage& m) override {
    CallPrevious(m);
    if (m.Msg == WM_WINDOWPOSCHANGED) {
      ++Sent;
      SendSkinCommand(frame_, SkinCmdRepaintAfterUpdate);
    }
  }

private:
  HWND frame_;
};

// A frame told its update ended while it lays out its aligned controls keeps
// updating until the layout is done; told again afterwards, it stops.
TEST_F(FrameAdapterTest, AFrameLayingOutItsControlsKeepsUpdating) {
  Skin();
  TsFrameAdapter* adapter = Adapter();
  ASSERT_NE(adapter, nullptr);
  FrameCommand(SkinCmdSetNewSkin);  // the frame's skinned scroll bars come with the skin
  ASSERT_NE(adapter->ScrollHandler, nullptr);
  auto* bar = new TPanel(form_.get());
  bar->SetParent(frame_);
  bar->SetAlign(TAlign::alTop);
  bar->SetHeight(30);
  bar->HandleNeeded();
  RepaintWhileLaidOut hook(*bar, frame_->Handle());
  SendSkinCommand(frame_->Handle(), SkinCmdSetUpdating, 0, 1);
  ASSERT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdGetUpdating), 1);
  frame_->SetBounds(20, 20, 320, 190);  // the frame lays its controls out again
  ASSERT_GT(hook.Sent, 0);
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdGetUpdating), 1)
      << "the update ended in the middle of the layout";
  SendSkinCommand(frame_->Handle(), SkinCmdRepaintAfterUpdate);
  EXPECT_EQ(SendSkinCommand(frame_->Handle(), SkinCmdGetUpdating), 0);
}

}  // namespace
