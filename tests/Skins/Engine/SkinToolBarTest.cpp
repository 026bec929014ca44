#include "SkinToolBar.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ControlTree.h"
#include "DarkSkinCopy.h"
#include "FrameworkTestSupport.h"
#include "Graphics.h"
#include "ImgList.h"
#include "Menus.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinWindows.h"
#include "SkinableMenus.h"
#include "WindowHooks.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

using engine_test::kBlue;
using engine_test::kRed;

// The main window's tool bar as the program builds it: 67 x 52 buttons with
// captions below 32 x 32 images, four commands, a separator, one more.
class SkinToolBarTest : public ::testing::Test {
protected:
  struct Entry {
    const char* caption;
    const char* hint;
    int image;
  };
  static constexpr Entry kEntries[] = {
      {"添加任务", "开始转换文件的第一步", 0}, {"转换", "开始转换", 1}, {"暂停", "暂停", 0},
      {"停止", "停止", 1},                     {"", "", -1},            {"岚栎官网", "访问岚栎官网", 0},
  };

  void SetUp() override {
    engine_test::PrepareManager(manager_, skin_);
    manager_.SetIsDefault(true);
    ASSERT_TRUE(manager_.Active());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(40, 40, 560, 160);
    form_->SetCaption("工具栏");
    images_ = new TImageList(form_.get());
    images_->SetSize(32, 32);
    for (TColor color : {kRed, kBlue}) {
      TBitmap image(32, 32);
      image.Canvas().Brush().SetColor(color);
      image.Canvas().FillRect({0, 0, 32, 32});
      images_->Add(image);
    }
    bar_ = new TsToolBar(form_.get());
    bar_->SetParent(form_.get());
    bar_->SetHeight(72);
    bar_->SetImages(images_);
    bar_->SetShowCaptions(true);
    bar_->SetButtonWidth(67);
    bar_->SetButtonHeight(52);
    bar_->SetShowHint(true);
    for (const Entry& entry : kEntries) {
      auto* button = new TToolButton(form_.get());
      if (entry.image < 0) {
        button->SetStyle(TToolButtonStyle::tbsSeparator);
      } else {
        button->SetCaption(entry.caption);
        button->SetHint(entry.hint);
        button->SetShowHint(true);
        button->SetImageIndex(entry.image);
      }
      button->SetParent(bar_);
      buttons_.push_back(button);
    }
    form_->Show();
    framework_test::Pump();
  }
  void TearDown() override {
    form_.reset();
    manager_.SetIsDefault(false);
  }

  // The bar as WM_PRINT draws it, frame included.
  Bitmap32 Print() {
    return engine_test::PrintedPicture(bar_->Handle(), bar_->Width(), bar_->Height());
  }
  // A button's place in a picture of the whole bar.
  RECT InPicture(int index) {
    RECT r = bar_->ButtonRect(index);
    const RECT client = GetClientRectInWindow(bar_->Handle());
    OffsetRect(&r, client.left, client.top);
    return r;
  }
  static void Save(const Bitmap32& picture, const std::string& name) {
    engine_test::SaveOpaquePng(picture, "SkinToolBar-" + name + ".png");
  }

  std::string skin_ = kInternalSkinName;
  TWindowSkinNotices notices_;
  TsSkinManager manager_{&notices_};
  std::unique_ptr<TForm> form_;
  TImageList* images_ = nullptr;
  TsToolBar* bar_ = nullptr;
  std::vector<TToolButton*> buttons_;
};

// Pixels of the rectangle within 40 of the colour (RGB 0xRRGGBB) per channel.
int CountNearRgb(const Bitmap32& picture, const RECT& r, std::uint32_t rgb) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      bool alike = true;
      for (int shift : {0, 8, 16}) {
        const int a = int((p >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
        alike = alike && (a > b ? a - b : b - a) <= 40;
      }
      count += alike ? 1 : 0;
    }
  return count;
}

TEST_F(SkinToolBarTest, IsSkinnedAndPaintsItsButtons) {
  ASSERT_TRUE(bar_->SkinData()->Skinned());
  EXPECT_EQ(bar_->SkinData()->SkinSection(), "TOOLBAR");
  EXPECT_TRUE(QueryWndSkinCommand(bar_->Handle(), SkinCmdIsSkinned));
  Bitmap32 picture = Print();
  Save(picture, "normal");
  // The first button: its red image in the upper part, centred.
  const RECT first = InPicture(0);
  ASSERT_EQ(first.right - first.left, 67);
  const int cx = (first.left + first.right) / 2;
  EXPECT_GT(CountNearRgb(picture, RECT{cx - 8, first.top + 4, cx + 8, first.top + 30}, 0xFF0000), 200);
  // The second shows the blue one.
  const RECT second = InPicture(1);
  const int cx2 = (second.left + second.right) / 2;
  EXPECT_GT(CountNearRgb(picture, RECT{cx2 - 8, second.top + 4, cx2 + 8, second.top + 30}, 0x0000FF), 200);

  // On the screen the bar's section lies under all of it, beyond the buttons
  // too.
  const RgbaImage screen = CaptureWindow(form_->Handle());
  ASSERT_GT(screen.width, 0);
  RECT formRect{}, barRect{};
  GetWindowRect(form_->Handle(), &formRect);
  GetWindowRect(bar_->Handle(), &barRect);
  const Bitmap32& cache = *bar_->SkinData()->CacheBitmap;
  for (POINT at : {POINT{bar_->Width() - 10, bar_->Height() - 6}, POINT{bar_->Width() / 2 + 150, 10}}) {
    const int x = barRect.left - formRect.left + at.x, y = barRect.top - formRect.top + at.y;
    const std::uint8_t* p = &screen.pixels[(size_t(y) * size_t(screen.width) + size_t(x)) * 4];
    const std::uint32_t shown = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    EXPECT_EQ(shown, cache.Pixel(at.x, at.y) & 0xFFFFFF) << at.x << ", " << at.y;
  }
}

// The average colour (0xRRGGBB) of a rectangle of the picture.
std::uint32_t Average(const Bitmap32& picture, const RECT& r) { return engine_test::AverageColour(picture, r); }

bool Alike(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
    if ((x > y ? x - y : y - x) > tolerance) return false;
  }
  return true;
}

// Each state of a button shows the tool button section's look of that state
// (beside its image, under its caption), the disabled one blended with the
// bar; the picture is kept for a person to look at.
TEST_F(SkinToolBarTest, ButtonsPaintTheSectionOfTheirState) {
  const int section = manager_.FindSectionIndex("TOOLBUTTON");
  ASSERT_GE(section, 0);
  ASSERT_GE(manager_.SectionTable()[size_t(section)].States, 3) << "normal, hot and pressed looks";
  const int borderMask = manager_.FindMaskIndex(section, "TOOLBUTTON", "BORDERSMASK");
  // The look the section gives a 67 x 52 button in a state, over the bar.
  const auto reference = [&](int index, int state) {
    const Bitmap32& cache = *bar_->SkinData()->CacheBitmap;
    const RECT r = InPicture(index);
    Bitmap32 face(r.right - r.left, r.bottom - r.top);
    BlitRect(face, 0, 0, cache, PixelRect{r.left, r.top, r.right, r.bottom});
    const TParentCacheRef under{&cache, r.left, r.top, KeyColor, true};
    PaintSectionBackground(section, "TOOLBUTTON", TParentCacheRef{&cache, 0, 0, KeyColor, true}, KeyColor, -1, -1,
                           &manager_, face, TPaintPoint{r.left, r.top}, face.Bounds(), state);
    if (manager_.IsValidMaskIndex(borderMask))
      PaintMaskNineSlice(face, face.Bounds(), true, state, manager_.MaskTable()[size_t(borderMask)], under);
    return face;
  };
  // Left of the image, above the caption: the section's face alone.
  const RECT side{6, 8, 14, 30};
  const auto faceOf = [&](const Bitmap32& picture, int index) {
    RECT r = side;
    const RECT at = InPicture(index);
    OffsetRect(&r, at.left, at.top);
    return Average(picture, r);
  };

  // Pressed: a checked button; hot: the lit button of a bar that is not flat.
  buttons_[2]->SetStyle(TToolButtonStyle::tbsCheck);
  buttons_[2]->SetDown(true);
  buttons_[3]->SetEnabled(false);
  bar_->SetFlat(false);
  framework_test::Pump();
  const RECT hot = bar_->ButtonRect(1);
  SendMessageW(bar_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(hot.left + 5, hot.top + 5));
  EXPECT_EQ(bar_->HotButtonIndex(), 1);
  const Bitmap32 picture = Print();
  Save(picture, "states");
  const RgbaImage screen = CaptureWindow(form_->Handle());
  WritePng(screen, "SkinToolBar-screen.png");

  const struct {
    int button, state;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    const Bitmap32 expected = reference(c.button, c.state);
    EXPECT_TRUE(Alike(faceOf(picture, c.button), Average(expected, side), 6))
        << "button " << c.button << " in state " << c.state << ": " << std::hex << faceOf(picture, c.button)
        << " against " << Average(expected, side);
  }
  EXPECT_FALSE(Alike(faceOf(picture, 0), faceOf(picture, 1), 2)) << "hot looks like normal";
  EXPECT_FALSE(Alike(faceOf(picture, 0), faceOf(picture, 2), 2)) << "pressed looks like normal";
  // The pressed button's image moved one pixel right and down.
  const auto firstRed = [&](int index) {
    const RECT r = InPicture(index);
    POINT first{-1, -1};
    for (int x = r.left; x < r.right && first.x < 0; ++x)
      if ((picture.Pixel(x, r.top + 20) & 0xFFFFFF) == 0xFF0000) first.x = x - r.left;
    for (int y = r.top; y < r.bottom && first.y < 0; ++y)
      if ((picture.Pixel((r.left + r.right) / 2, y) & 0xFFFFFF) == 0xFF0000) first.y = y - r.top;
    return first;
  };
  const POINT normal = firstRed(0), pressed = firstRed(2);
  ASSERT_GE(normal.x, 0);
  EXPECT_EQ(pressed.x, normal.x + 1);
  EXPECT_EQ(pressed.y, normal.y + 1);
  // The disabled button's blue image is blended with the bar: no pure blue.
  const RECT disabled = InPicture(3);
  const int cx = (disabled.left + disabled.right) / 2;
  EXPECT_EQ(CountNearRgb(picture, RECT{cx - 8, disabled.top + 4, cx + 8, disabled.top + 30}, 0x0000FF), 0);
  const std::uint32_t blended = Average(picture, RECT{cx - 8, disabled.top + 10, cx + 8, disabled.top + 26});
  EXPECT_GT(blended & 0xFF, (blended >> 16) & 0xFF) << "still bluish";
  // Greyed as well as blended: no colour left in the image.
  bar_->SetBtnDisabledKind(dkBlended | dkGrayed);
  const Bitmap32 greyed = Print();
  const std::uint32_t grey = Average(greyed, RECT{cx - 8, disabled.top + 10, cx + 8, disabled.top + 26});
  EXPECT_TRUE(Alike(grey, (grey & 0xFF) * 0x010101u, 3)) << std::hex << grey;
  // Moving onto the disabled button leaves the hot one lit; leaving the bar
  // puts it out.
  const RECT off = bar_->ButtonRect(3);
  SendMessageW(bar_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(off.left + 5, off.top + 5));
  EXPECT_EQ(bar_->HotButtonIndex(), 1);
  bar_->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(bar_->HotButtonIndex(), -1);
}

// An image with soft edges keeps them on the skinned bar: a half-transparent
// edge pixel shows half the image and half of what lies behind it (the button
// without its image), enabled and disabled, never the list's key colour.
TEST_F(SkinToolBarTest, ImagesKeepTheirSoftEdges) {
  // A red square with a ring of half-transparent red around it.
  TBitmap soft(32, 32);
  soft.SetPixelFormat(TBitmap::TPixelFormat::pf32bit);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool core = x >= 9 && x < 23 && y >= 9 && y < 23;
      const bool ring = !core && x >= 8 && x < 24 && y >= 8 && y < 24;
      soft.ScanLine(y)[x] = core ? 0xFFFF0000u : ring ? 0x80FF0000u : 0u;
    }
  const int image = images_->Add(soft);
  TToolButton* button = buttons_[5];
  const RECT r = InPicture(button->Index());
  const auto printWith = [&](int index) {
    button->SetImageIndex(index);
    framework_test::Pump();
    return Print();
  };
  // The core: where the enabled bar shows pure red.
  RECT core{r.right, r.bottom, r.left, r.top};
  const Bitmap32 plain = printWith(image);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if ((plain.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
        core.left = std::min<LONG>(core.left, x), core.top = std::min<LONG>(core.top, y);
        core.right = std::max<LONG>(core.right, x + 1), core.bottom = std::max<LONG>(core.bottom, y + 1);
      }
  ASSERT_EQ(core.right - core.left, 14) << "the opaque core shows whole";
  ASSERT_EQ(core.bottom - core.top, 14);
  for (bool enabled : {true, false}) {
    button->SetEnabled(enabled);
    const Bitmap32 shown = printWith(image), behind = printWith(-1);
    Save(shown, enabled ? "soft-edges" : "soft-edges-disabled");
    // Each ring pixel: half its core neighbour, half what lies behind.
    int checked = 0;
    for (int y = core.top - 1; y <= core.bottom; ++y)
      for (int x = core.left - 1; x <= core.right; ++x) {
        if (x >= core.left && x < core.right && y >= core.top && y < core.bottom) continue;
        const int nx = std::clamp<int>(x, core.left, core.right - 1);
        const int ny = std::clamp<int>(y, core.top, core.bottom - 1);
        const std::uint32_t inner = shown.Pixel(nx, ny), under = behind.Pixel(x, y), edge = shown.Pixel(x, y);
        std::uint32_t expected = 0;
        for (int shift : {0, 8, 16})
          expected |= ((((inner >> shift) & 0xFF) + ((under >> shift) & 0xFF) + 1) / 2) << shift;
        EXPECT_TRUE(Alike(edge & 0xFFFFFF, expected, 4))
            << (enabled ? "enabled" : "disabled") << " edge at " << x - r.left << ", " << y - r.top << ": "
            << std::hex << (edge & 0xFFFFFF) << " where " << expected << " was due";
        ++checked;
      }
    EXPECT_EQ(checked, 60);
  }
}

// With each shipped skin, and across a change of skin while the bar shows,
// the bar lies in the skin's tool bar section with its buttons' images and
// captions on it.
TEST_F(SkinToolBarTest, FollowsEachSkinAndTheChangeOfSkin) {
  const std::string skins[] = {"Lumivarta Teal.asz", "Lumivarta Dark", kInternalSkinName};
  std::uint32_t previous = 0;
  for (const std::string& skin : skins) {
    manager_.SetSkinName(skin);
    ASSERT_TRUE(manager_.Active()) << skin;
    framework_test::Pump();
    ASSERT_TRUE(bar_->SkinData()->Skinned()) << skin;
    EXPECT_FALSE(bar_->RecreatePending()) << skin;
    const Bitmap32 picture = Print();
    std::string name = skin.substr(0, skin.find('.'));
    for (char& c : name) c = c == ' ' ? '-' : c;
    Save(picture, "skin-" + name);
    // The free part of the bar shows the skin's tool bar section.
    const Bitmap32 section = [&] {
      Bitmap32 alone(bar_->Width(), bar_->Height());
      PaintControlItem(*bar_->SkinData(), bar_->SkinData()->GetParentCacheInfo(), 0, alone, bar_->Left(),
                       bar_->Top(), alone.Bounds(), true);
      return alone;
    }();
    const POINT free{bar_->Width() - 20, bar_->Height() / 2};
    EXPECT_EQ(picture.Pixel(free.x, free.y) & 0xFFFFFF, section.Pixel(free.x, free.y) & 0xFFFFFF) << skin;
    EXPECT_NE(picture.Pixel(free.x, free.y) & 0xFFFFFF, previous) << skin << " looks like the skin before";
    previous = picture.Pixel(free.x, free.y) & 0xFFFFFF;
    // Images and captions on every button.
    for (int i : {0, 1, 5}) {
      const RECT r = InPicture(i);
      const int cx = (r.left + r.right) / 2;
      EXPECT_GT(CountNearRgb(picture, RECT{cx - 8, r.top + 4, cx + 8, r.top + 30}, i == 1 ? 0x0000FF : 0xFF0000), 200)
          << skin << " button " << i;
      const std::uint32_t face = picture.Pixel(r.left + 3, r.bottom - 4) & 0xFFFFFF;
      int text = 0;
      for (int y = r.top + 36; y < r.bottom; ++y)
        for (int x = r.left + 4; x < r.right - 4; ++x) text += (picture.Pixel(x, y) & 0xFFFFFF) != face ? 1 : 0;
      EXPECT_GT(text, 20) << skin << " caption of button " << i;
    }
  }
  // Without a skin the bar is the system's again; with it, the skin's.
  const std::uint32_t skinned = Print().Pixel(bar_->Width() - 20, bar_->Height() / 2) & 0xFFFFFF;
  manager_.SetActive(false);
  framework_test::Pump();
  EXPECT_FALSE(bar_->SkinData()->Skinned());
  EXPECT_FALSE(bool(bar_->OnAdvancedCustomDrawButton));
  // (the system's bar prints only its buttons: its face is read from the
  // screen)
  const RgbaImage screen = CaptureWindow(form_->Handle());
  ASSERT_GT(screen.width, 0);
  RECT formRect{}, barRect{};
  GetWindowRect(form_->Handle(), &formRect);
  GetWindowRect(bar_->Handle(), &barRect);
  const int x = barRect.left - formRect.left + bar_->Width() - 20, y = barRect.top - formRect.top + bar_->Height() / 2;
  const std::uint8_t* p = &screen.pixels[(size_t(y) * size_t(screen.width) + size_t(x)) * 4];
  EXPECT_EQ(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2], ResolveColor(clBtnFace) & 0xFFFFFF);
  const Bitmap32 plain = Print();
  Save(plain, "unskinned");
  const RECT first = InPicture(0);
  const int cx = (first.left + first.right) / 2;
  EXPECT_GT(CountNearRgb(plain, RECT{cx - 8, first.top + 4, cx + 8, first.top + 30}, 0xFF0000), 200);
  manager_.SetActive(true);
  framework_test::Pump();
  EXPECT_TRUE(bar_->SkinData()->Skinned());
  EXPECT_EQ(Print().Pixel(bar_->Width() - 20, bar_->Height() / 2) & 0xFFFFFF, skinned);
}

// A drop-down button is the dropped one while its menu is open, its arrow
// part then pressed; once the menu has closed it is let go and painted as
// before. A drop-down button without a menu never becomes the dropped one.
TEST_F(SkinToolBarTest, DropDownButtonIsDroppedOnlyWhileItsMenuIsOpen) {
  manager_.SetSkinName("Lumivarta Dark");
  framework_test::Pump();
  auto* menu = new TPopupMenu(form_.get());
  auto* item = new TMenuItem(form_.get());
  item->SetCaption("项目");
  menu->Items().Add(item);
  TToolButton* drop = buttons_[5];
  drop->SetStyle(TToolButtonStyle::tbsDropDown);
  framework_test::Pump();
  const int index = drop->Index();
  const RECT r = bar_->ButtonRect(index);
  ASSERT_GT(r.right - r.left, 67) << "the arrow part widens the button";
  const Bitmap32 before = Print();

  NMTOOLBARW notify{};
  notify.hdr.hwndFrom = bar_->Handle();
  notify.hdr.idFrom = 0;
  notify.hdr.code = TBN_DROPDOWN;
  TBBUTTON native{};
  SendMessageW(bar_->Handle(), TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&native));
  notify.iItem = native.idCommand;
  // Without a menu: not dropped.
  bar_->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(bar_->DroppedButton(), nullptr);

  drop->SetDropdownMenu(menu);
  TToolButton* whileOpen = reinterpret_cast<TToolButton*>(1);
  Bitmap32 open;
  menu->OnPopup = [&](TObject*) {
    whileOpen = bar_->DroppedButton();
    open = Print();
    // The menu closes as soon as its loop runs.
    SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      EndMenu();
    });
  };
  bar_->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(whileOpen, drop);
  EXPECT_EQ(bar_->DroppedButton(), nullptr);
  Save(open, "dropped");
  // The arrow part is pressed while the menu is open, and painted as before
  // afterwards.
  const RECT part = InPicture(index);
  const RECT arrow{part.right - 10, part.top + 4, part.right - 2, part.top + 12};
  EXPECT_NE(Average(open, arrow), Average(before, arrow));
  const Bitmap32 after = Print();
  EXPECT_EQ(Average(after, arrow), Average(before, arrow));
  // A button that leaves the bar is dropped no more.
  delete drop;
  buttons_.pop_back();
  EXPECT_EQ(bar_->DroppedButton(), nullptr);
}

// A popup menu made on the skinned bar, or on the form that holds it, is
// handed to the skin's menu painter as it comes: its items are drawn by
// their owner and it opens without the system's slide. One that leaves the
// bar is given back to the system.
TEST_F(SkinToolBarTest, PopupMenusMadeOnOrBesideTheBarAreHandedToTheSkin) {
  RegisterSkinnedMenus();
  for (TComponent* owner : {static_cast<TComponent*>(bar_), static_cast<TComponent*>(form_.get())}) {
    SCOPED_TRACE(owner->ClassName());
    auto* menu = new TPopupMenu(owner);
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_EQ(menu->MenuAnimation(), TMenuAnimation(maNone));
  }
  auto* leaving = new TPopupMenu(bar_);
  ASSERT_TRUE(leaving->OwnerDraw());
  bar_->RemoveComponent(leaving);
  EXPECT_FALSE(leaving->OwnerDraw());
  EXPECT_EQ(leaving->MenuAnimation(), TMenuAnimation(0));
  delete leaving;
}

// A hint window that keeps the texts it was asked to show.
class RecordingHintWindow : public THintWindow {
public:
  explicit RecordingHintWindow(TComponent* owner, std::vector<std::string>& shown)
      : THintWindow(owner), shown_(shown) {}
  LV_CLASS(RecordingHintWindow, THintWindow)
  void ActivateHint(RECT, const std::string& text) override { shown_.push_back(text); }

private:
  std::vector<std::string>& shown_;
};

TEST_F(SkinToolBarTest, EachButtonShowsItsOwnHint) {
  std::vector<std::string> shown;
  Application->HintWindowClass = [&shown](TComponent* owner) { return new RecordingHintWindow(owner, shown); };
  const bool showHint = Application->ShowHint();
  Application->SetShowHint(true);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    shown.clear();
    const RECT r = bar_->ButtonRect(int(i));
    POINT centre = bar_->ClientToScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Application->ActivateHint(centre);
    if (kEntries[i].image < 0) {
      EXPECT_TRUE(shown.empty()) << "the separator has no hint";
    } else {
      ASSERT_EQ(shown.size(), 1u) << "button " << i;
      EXPECT_EQ(shown[0], kEntries[i].hint) << "button " << i;
    }
    Application->CancelHint();
  }
  Application->SetShowHint(showHint);
  Application->HintWindowClass = [](TComponent* owner) { return new THintWindow(owner); };
}

// A new skin makes the bar's window anew, but only once the skin command has
// returned: the window the command was sent to lives to its end.
TEST_F(SkinToolBarTest, NewSkinRecreatesTheWindowAfterTheCommand) {
  HWND before = bar_->Handle();
  SendSkinCommand(before, SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_TRUE(IsWindow(before));
  EXPECT_EQ(bar_->Handle(), before);
  EXPECT_TRUE(bar_->RecreatePending());
  // Another command before the message arrives asks for nothing more.
  SendSkinCommand(before, SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(&manager_));
  framework_test::Pump();
  EXPECT_FALSE(bar_->RecreatePending());
  EXPECT_NE(bar_->Handle(), before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(SendMessageW(bar_->Handle(), TB_BUTTONCOUNT, 0, 0), LRESULT(std::size(kEntries)));
  EXPECT_TRUE(QueryWndSkinCommand(bar_->Handle(), SkinCmdIsSkinned));
  // A command of another manager is not the bar's.
  TsSkinManager other;
  SendSkinCommand(bar_->Handle(), SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(&other));
  EXPECT_FALSE(bar_->RecreatePending());
}

// When the system has a button at another width than the framework, the
// painting draws it where the system has it and the bar is laid out again
// after the painting, not inside it.
// A button's click handler that fails reaches the program's error report
// once; a bar too large for any picture of the skin fails on the skin's side
// and nobody hears of it.
TEST_F(SkinToolBarTest, TheProgramsFailuresReachItAndTheSkinsReachNobody) {
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  buttons_[0]->OnClick = [](TObject*) { throw std::runtime_error("the click failed"); };
  TBBUTTON first{};
  ASSERT_NE(SendMessageW(bar_->Handle(), TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&first)), 0);
  SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(first.idCommand, BN_CLICKED),
               reinterpret_cast<LPARAM>(bar_->Handle()));
  EXPECT_EQ(errors, std::vector<std::string>{"the click failed"});
  errors.clear();
  bar_->SetAlign(TAlign::alNone);
  bar_->SetBounds(0, 0, 32000, 2200);
  ASSERT_GT(std::int64_t{bar_->Width()} * bar_->Height(), Bitmap32::MaxPixels);
  RedrawWindow(bar_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 80);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(bar_->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_NONCLIENT);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  Application->OnException = saved;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Writes down the messages of interest a control gets.
class MessageLog : public TWindowHook {
public:
  MessageLog(TControl* control, std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {
    Attach(control);
  }

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == WM_SETREDRAW) log_.push_back(name_ + (message.WParam != 0 ? " redraw on" : " redraw off"));
    if (message.Msg == WM_PAINT) log_.push_back(name_ + " paint");
    CallPrevious(message);
  }

private:
  std::string name_;
  std::vector<std::string>& log_;
};

// The bar's picture is painted while its form draws nothing; a hidden form
// stays hidden.
TEST_F(SkinToolBarTest, PrintingHoldsTheFormsDrawingAndLeavesAHiddenFormHidden) {
  std::vector<std::string> log;
  {
    MessageLog formLog(form_.get(), "form", log), barLog(bar_, "bar", log);
    Print();
  }
  const std::vector<std::string> held{"form redraw off", "bar paint", "form redraw on"};
  EXPECT_EQ(log, held);
  form_->Hide();
  framework_test::Pump();
  log.clear();
  {
    MessageLog formLog(form_.get(), "form", log);
    Print();
  }
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FALSE(IsWindowVisible(form_->Handle()));
}

// A button painted again on its own (the hot button of a bar that is not
// flat) gives the bar's context back also when the skin fails to paint it.
TEST_F(SkinToolBarTest, AButtonPaintThatFailsGivesTheContextBack) {
  bar_->SetFlat(false);
  bar_->SetAlign(TAlign::alNone);
  bar_->SetBounds(0, 0, 32000, 2200);
  ASSERT_GT(std::int64_t{bar_->Width()} * bar_->Height(), Bitmap32::MaxPixels);
  HDC first = GetDC(bar_->Handle());
  ReleaseDC(bar_->Handle(), first);
  for (int i : {0, 1, 0}) {
    const RECT r = bar_->ButtonRect(i);
    SendMessageW(bar_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5));
    ASSERT_EQ(bar_->HotButtonIndex(), i);
  }
  HDC again = GetDC(bar_->Handle());
  ReleaseDC(bar_->Handle(), again);
  EXPECT_EQ(again, first) << "the context the failed paints took is still out";
}

// With a skin whose "DIVIDER" section has a border, a separator of a flat
// bar and a divider of any bar show the section in their middle; a separator
// of a bar that is not flat shows the bar alone, on the screen as in print.
TEST_F(SkinToolBarTest, SeparatorsShowTheSkinsDivider) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-toolbar-divider";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Divided", {{"[DIVIDER]", "BORDERSMASK=^0270^0000^0282^0024^0001^0001^0001^0001^1^1^4^0\r\n"}}));
  manager_.SetSkinDirectory(dir.string());
  manager_.SetSkinName("Divided");
  ASSERT_TRUE(manager_.Active());
  framework_test::Pump();
  TToolButton* separator = buttons_[4];
  // The pixels of the separator's middle 4 columns that differ from the bar
  // behind them.
  const auto dividerAt = [&](const Bitmap32& picture, const RECT& r) {
    const Bitmap32& bar = *bar_->SkinData()->CacheBitmap;
    const int middle = r.left + (r.right - r.left) / 2;
    int count = 0;
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
      for (int x = middle - 2; x < middle + 2; ++x) count += Alike(picture.Pixel(x, y), bar.Pixel(x, y), 4) ? 0 : 1;
    return count;
  };
  const auto screenPicture = [&] {
    const RgbaImage screen = CaptureWindow(form_->Handle());
    RECT formRect{}, barRect{};
    GetWindowRect(form_->Handle(), &formRect);
    GetWindowRect(bar_->Handle(), &barRect);
    Bitmap32 picture(bar_->Width(), bar_->Height());
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const size_t at = (size_t(barRect.top - formRect.top + y) * size_t(screen.width) +
                           size_t(barRect.left - formRect.left + x)) * 4;
        picture.SetPixel(x, y, 0xFF000000u | std::uint32_t(screen.pixels[at]) << 16 |
                                   std::uint32_t(screen.pixels[at + 1]) << 8 | screen.pixels[at + 2]);
      }
    return picture;
  };
  const struct {
    bool flat;
    TToolButtonStyle style;
    bool shows;
  } cases[] = {{true, TToolButtonStyle::tbsSeparator, true},
               {false, TToolButtonStyle::tbsSeparator, false},
               {false, TToolButtonStyle::tbsDivider, true}};
  for (const auto& c : cases) {
    bar_->SetFlat(c.flat);
    separator->SetStyle(c.style);
    framework_test::Pump();
    RedrawWindow(bar_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const RECT r = InPicture(separator->Index());
    const int height = r.bottom - r.top - 8;
    ASSERT_GT(height, 20);
    const Bitmap32 printed = Print(), shown = screenPicture();
    Save(printed, std::string("divider-") + (c.flat ? "flat" : "raised") + std::to_string(int(c.style)));
    EXPECT_EQ(dividerAt(printed, r), c.shows ? 4 * height : 0) << "printed, flat " << c.flat;
    EXPECT_EQ(dividerAt(shown, r), c.shows ? 4 * height : 0) << "on the screen, flat " << c.flat;
    // The picture an animation of the form shows, taken while the bar's own
    // painting is held back.
    Bitmap32 animated(bar_->Width(), bar_->Height());
    SetSkinAnimationInProgress(true);
    PaintControlToBitmap(animated, *bar_, 0, 0);
    SetSkinAnimationInProgress(false);
    EXPECT_EQ(dividerAt(animated, r), c.shows ? 4 * height : 0) << "in an animation, flat " << c.flat;
    // Beside it, the bar.
    EXPECT_EQ(printed.Pixel(r.left, (r.top + r.bottom) / 2) & 0xFFFFFF,
              bar_->SkinData()->CacheBitmap->Pixel(r.left, (r.top + r.bottom) / 2) & 0xFFFFFF);
  }
}

TEST_F(SkinToolBarTest, LayoutChangesAfterThePaintingNotInsideIt) {
  HWND window = bar_->Handle();
  TBBUTTONINFOW info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_SIZE | TBIF_BYINDEX;
  info.cx = 90;
  SendMessageW(window, TB_SETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_EQ(bar_->ButtonRect(0).right - bar_->ButtonRect(0).left, 90);
  ASSERT_EQ(buttons_[0]->Width(), 67);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(buttons_[0]->Width(), 67) << "laid out while the system painted the buttons";
  EXPECT_TRUE(bar_->RelayoutPending());
  framework_test::Pump();
  EXPECT_FALSE(bar_->RelayoutPending());
  EXPECT_EQ(buttons_[0]->Width(), 90);
  EXPECT_EQ(buttons_[1]->Left(), bar_->ButtonRect(1).left);
}

}  // namespace
