// The common controls and image lists under Windows, driven through their
// messages the way a user's mouse and keys drive them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ActnList.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "ImgList.h"
#include "Menus.h"
#include "TextWin32.h"

namespace {

using namespace lv;
using framework_test::Pump;

// Errors the application environment reports are collected here; the environment holds its
// address, so the vector lives at namespace scope and outlasts every test.
std::vector<std::string> g_errors;

// Registering the environment during static initialisation lets gtest set the application up
// before the first test and tear it down after the last; the pointer is kept only so that the call
// runs.
const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment(&g_errors));

// A borderless form placed at 0,0 with size 400 by 300, so the splitter cases can count on a 400
// by 300 client area.
class TFormTest : public TForm {
public:
  explicit TFormTest(TComponent* owner) : TForm(owner) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBounds(0, 0, 400, 300);
  }
  LV_CLASS(TFormTest, TForm)
};

using Form = std::unique_ptr<TFormTest>;

// Integer midpoint packed the way mouse messages carry a point; a tab rect {10, 2, 70, 22} gives x
// 40, y 12.
LPARAM Center(const RECT& rect) { return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

// A click of the left button at a point of a window's client area.
void ClickAt(HWND window, LPARAM at) {
  // The move comes before the press so that controls which track the hovered item see the pointer
  // first; all three are sent, not posted, so their effects are done when this returns.
  SendMessageW(window, WM_MOUSEMOVE, 0, at);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(window, WM_LBUTTONUP, 0, at);
}

// Blending rounds differently from one path to another, so each channel may be up to 2 off; 50%
// red over white may come out as 127 or 128 in green and blue.
bool Near(COLORREF actual, int r, int g, int b) {
  return std::abs(GetRValue(actual) - r) <= 2 && std::abs(GetGValue(actual) - g) <= 2 &&
         std::abs(GetBValue(actual) - b) <= 2;
}

// A 4 x 4 image: red rows of alpha 255, 128 and 0, and a green row without alpha information of its own.
void FillSample(TBitmap& image) {
  // The size has to be set before ScanLine rows are written; each pixel is 0xAARRGGBB, so
  // 0x80FF0000 is full red at alpha 128.
  image.SetSize(4, 4);
  for (int x = 0; x < 4; ++x) {
    image.ScanLine(0)[x] = 0xFFFF0000u;
    image.ScanLine(1)[x] = 0x80FF0000u;
    image.ScanLine(2)[x] = 0x00FF0000u;
    image.ScanLine(3)[x] = 0xFF00FF00u;
  }
}

// ---- Image lists

TEST(ImageList, DrawsItsImagesBlendedWithTheirAlpha) {
  TImageList list(nullptr);
  // The size is set before anything is added, because the 4 x 4 sample has to match the list's
  // image size.
  list.SetSize(4, 4);
  int changes = 0;
  TChangeLink link;
  // The link counts change notifications: the Add below is expected to raise one and the Delete
  // one more.
  link.OnChange = [&changes](TObject*) { ++changes; };
  list.RegisterChanges(&link);
  TBitmap image;
  FillSample(image);
  // Add returns the index of the new image, which is 0 for the first image.
  EXPECT_EQ(list.Add(image), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(changes, 1);

  // An 8 x 4 white target: columns 0 to 3 get the normal drawing and columns 4 to 7 the disabled
  // one.
  TBitmap target(8, 4);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect({0, 0, 8, 4});
  list.Draw(target.Canvas(), 0, 0, 0);
  // The trailing false draws image 0 as disabled at x 4.
  list.Draw(target.Canvas(), 4, 0, 0, false);
  // Column 1 samples one sample row each: alpha 255 keeps pure red, alpha 128 over white gives
  // 255, 127, 127, alpha 0 leaves white, and the green row is drawn opaque.
  EXPECT_TRUE(Near(target.Canvas().Pixel(1, 0), 255, 0, 0));
  EXPECT_TRUE(Near(target.Canvas().Pixel(1, 1), 255, 127, 127));  // half over white
  EXPECT_TRUE(Near(target.Canvas().Pixel(1, 2), 255, 255, 255));  // transparent
  EXPECT_TRUE(Near(target.Canvas().Pixel(1, 3), 0, 255, 0));
  // Disabled: grey and half transparent.
  COLORREF grey = target.Canvas().Pixel(5, 0);
  // Equal red and green show the disabled image is grey; above 128 because at half transparency
  // white shows through.
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
  EXPECT_GT(GetRValue(grey), 128);

  // What goes in comes back out, alpha and all.
  TBitmap back;
  // GetBitmap copies image 0 out, and the top byte of each pixel shows that its alpha survived the
  // round trip.
  ASSERT_TRUE(list.GetBitmap(0, back));
  EXPECT_EQ(back.ScanLine(0)[0], 0xFFFF0000u);
  EXPECT_EQ(back.ScanLine(1)[0] >> 24, 0x80u);
  EXPECT_EQ(back.ScanLine(2)[0] >> 24, 0u);

  // Deleting raises the second change; a second Delete on the now empty list has to throw.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(list.Delete(0), std::out_of_range);
}

TEST(ImageList, MaskColourAndIconsMakeTransparentPixels) {
  TImageList list(nullptr);
  list.SetSize(4, 4);
  TBitmap keyed(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) keyed.ScanLine(y)[x] = x < 2 ? 0x00FF00FFu : 0x000000FFu;  // fuchsia | blue
  // A TColor orders its bytes as blue, green, red, so 0xFF00FF is again fuchsia; pixels of that
  // colour become transparent.
  EXPECT_EQ(list.AddMasked(keyed, static_cast<TColor>(0xFF00FF)), 0);
  TBitmap image;
  FillSample(image);
  TIcon icon;
  // The icon is built from the alpha sample and appended after the masked image, at index 1.
  icon.FromBitmap(image);
  EXPECT_EQ(icon.Width(), 4);
  EXPECT_EQ(list.AddIcon(icon), 1);

  TBitmap target(8, 4);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect({0, 0, 8, 4});
  list.Draw(target.Canvas(), 0, 0, 0);
  list.Draw(target.Canvas(), 4, 0, 1);
  // Pixel (0,0) was fuchsia, so the white shows; (3,0) is opaque blue; at x 4 the icon's opaque
  // red row keeps its colour and its alpha-0 row leaves white.
  EXPECT_TRUE(Near(target.Canvas().Pixel(0, 0), 255, 255, 255));
  EXPECT_TRUE(Near(target.Canvas().Pixel(3, 0), 0, 0, 255));
  EXPECT_TRUE(Near(target.Canvas().Pixel(4, 0), 255, 0, 0));
  EXPECT_TRUE(Near(target.Canvas().Pixel(4, 2), 255, 255, 255));

  TIcon out;
  // GetIcon turns image 1 back into an icon of the list's 4 x 4 size.
  ASSERT_TRUE(list.GetIcon(1, out));
  EXPECT_EQ(out.Height(), 4);
  // A new size empties the list.
  list.SetSize(8, 8);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, MenuItemsShowThePicturesOfTheirMenusList) {
  TImageList list(nullptr);
  list.SetSize(4, 4);
  TBitmap image;
  FillSample(image);
  list.Add(image);
  TPopupMenu menu(nullptr);
  auto* item = new TMenuItem(&menu);
  // A non-ASCII caption, which has to cross from UTF-8 into the wide menu API intact.
  item->SetCaption("岚栎官网");
  item->SetImageIndex(0);
  menu.Items().Add(item);
  // The list is set after the item is in the menu, so setting Images has to update items that are
  // already there.
  menu.SetImages(&list);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_BITMAP;
  // Item 0 is looked up by position (TRUE), and MIIM_BITMAP asks only for hbmpItem.
  ASSERT_NE(GetMenuItemInfoW(menu.Handle(), 0, TRUE, &info), 0);
  ASSERT_NE(info.hbmpItem, nullptr);
  // Menus take premultiplied alpha: half-transparent red is half as bright.
  DIBSECTION section{};
  // Only a DIB section fills dsBm.bmBits, so this also shows the item bitmap is one; with a
  // 4-pixel-wide top-down layout, indices 0, 4 and 8 are the first pixels of rows 0, 1 and 2.
  ASSERT_NE(GetObjectW(info.hbmpItem, sizeof(section), &section), 0);
  const auto* pixels = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  // Alpha 0x80 with red premultiplied: 0xFF times 128 / 255 rounds to 0x80.
  EXPECT_EQ(pixels[4], 0x80800000u);
  // Alpha 0 premultiplies every channel to 0.
  EXPECT_EQ(pixels[8], 0u);
  // The list gone, the item has no picture.
  menu.SetImages(nullptr);
  // hbmpItem is cleared first, so a stale value cannot pass the check if the call leaves the field
  // alone.
  info.hbmpItem = nullptr;
  GetMenuItemInfoW(menu.Handle(), 0, TRUE, &info);
  EXPECT_EQ(info.hbmpItem, nullptr);
}

// ---- Status bar

TEST(StatusBar, PanelsShowTheirTextsAndOwnerDrawnPanelsArePaintedByTheEvent) {
  // Every control made with the form as owner is freed along with the form.
  Form form(new TFormTest(nullptr));
  auto* bar = new TStatusBar(form.get());
  bar->SetParent(form.get());
  bar->Panels().Add()->SetText("就绪");
  bar->Panels().Add()->SetText("before");
  TStatusPanel* drawn = bar->Panels().Add();
  // The third panel is owner drawn; its text stays empty and only the event paints it.
  drawn->SetStyle(TStatusPanelStyle::psOwnerDraw);
  std::vector<TStatusPanel*> painted;
  // The handler records which panel it was asked to paint and fills that panel's rect red on the
  // bar's canvas.
  bar->OnDrawPanel = [&painted](TStatusBar* sender, TStatusPanel* panel, const RECT& rect) {
    painted.push_back(panel);
    sender->Canvas().Brush().SetColor(clRed);
    sender->Canvas().FillRect(rect);
  };
  // Show creates the windows, so the later SetText has to reach a native part that already exists.
  form->Show();
  bar->Panels()[1]->SetText("12%");
  HWND window = bar->Handle();
  // The bar's bottom edge is the form's client bottom, which shows it is aligned to the bottom.
  EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());  // aligned to the bottom
  // With wParam and lParam 0, SB_GETPARTS returns just the number of parts.
  EXPECT_EQ(SendMessageW(window, SB_GETPARTS, 0, 0), 3);
  wchar_t text[64] = {};
  // SB_GETTEXTW copies part 0's text into the 64-character buffer; it is turned back into UTF-8
  // for the comparison.
  SendMessageW(window, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(WideToUtf8(text), "就绪");
  SendMessageW(window, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(WideToUtf8(text), "12%");
  // RDW_UPDATENOW paints before returning, so the owner-draw event has already run when the check
  // follows.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(painted.back(), drawn);

  // In simple mode the bar shows one part holding SimpleText, and the panels are kept but not
  // shown.
  bar->SetSimplePanel(true);
  bar->SetSimpleText("simple");
  EXPECT_NE(SendMessageW(window, SB_ISSIMPLE, 0, 0), 0);
  SendMessageW(window, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));  // the one part of a simple bar
  EXPECT_EQ(WideToUtf8(text), "simple");
}

// ---- Tool bar

struct ToolBarFixture {
  // Members are set up in declaration order, so the form exists before the others name it as their
  // owner; all of them are freed with the form.
  Form form{new TFormTest(nullptr)};
  TImageList* images = new TImageList(form.get());
  TActionList* actions = new TActionList(form.get());
  TAction* start = new TAction(form.get());
  TToolBar* bar = new TToolBar(form.get());
  std::vector<TToolButton*> buttons;
  int started = 0;

  ToolBarFixture() {
    // One blue 16 x 16 image at index 0, which the action's ImageIndex refers to.
    images->SetSize(16, 16);
    TBitmap image(16, 16);
    image.Canvas().Brush().SetColor(clBlue);
    image.Canvas().FillRect({0, 0, 16, 16});
    images->Add(image);
    // Caption, hint and image index are set on the action; buttons linked to it are expected to
    // take them over.
    start->SetActionList(actions);
    start->SetCaption("转换");
    start->SetHint("开始转换");
    start->SetImageIndex(0);
    // The execute handler counts how many times the action ran.
    start->OnExecute = [this](TObject*) { ++started; };
    bar->SetParent(form.get());
    bar->SetHeight(60);
    bar->SetImages(images);
    bar->SetShowCaptions(true);
    // The buttons are 67 wide, and the test below expects exactly that width and at least 52 in
    // height.
    bar->SetButtonWidth(67);
    bar->SetButtonHeight(52);
  }
  // The style is set before SetParent, so the native button is added with that style; the vector
  // keeps the buttons in the order they were added.
  TToolButton* Add(TToolButtonStyle style) {
    auto* button = new TToolButton(form.get());
    button->SetStyle(style);
    button->SetParent(bar);
    buttons.push_back(button);
    return button;
  }
};

TEST(ToolBar, ButtonClickRunsItsActionAndFollowsTheActionsState) {
  ToolBarFixture f;
  // Run, separator, check: their native indices are 0, 1 and 2, so ButtonRect(2) below is the
  // check button's.
  TToolButton* run = f.Add(TToolButtonStyle::tbsButton);
  run->SetAction(f.start);
  f.Add(TToolButtonStyle::tbsSeparator);
  TToolButton* check = f.Add(TToolButtonStyle::tbsCheck);
  check->SetCaption("列表");
  f.form->Show();
  HWND window = f.bar->Handle();

  // None of these three was set on the button; they come from the linked action.
  EXPECT_EQ(run->Caption(), "转换");
  EXPECT_EQ(run->ImageIndex(), 0);
  EXPECT_EQ(run->Hint(), "开始转换");
  // The buttons stand where the native buttons are.
  EXPECT_EQ(run->Width(), 67);
  EXPECT_GE(run->Height(), 52);
  // The separator between them pushes the check button past the end of run.
  EXPECT_GT(check->Left(), run->Left() + run->Width());
  RECT native = f.bar->ButtonRect(2);
  EXPECT_EQ(check->Left(), native.left);
  // ControlAtPos takes a point in the bar's client coordinates and finds the check button there.
  EXPECT_EQ(f.bar->ControlAtPos({check->Left() + 2, check->Top() + 2}), check);

  ClickAt(window, MAKELPARAM(run->Left() + 10, run->Top() + 10));
  // The action's run is checked only after Pump, so any queued messages from the click are handled
  // first.
  Pump();
  EXPECT_EQ(f.started, 1);
  // A check button flips its Down state on each click.
  ClickAt(window, MAKELPARAM(check->Left() + 10, check->Top() + 10));
  EXPECT_TRUE(check->Down());
  ClickAt(window, MAKELPARAM(check->Left() + 10, check->Top() + 10));
  EXPECT_FALSE(check->Down());

  // A disabled action disables the native button, which then ignores clicks.
  f.start->SetEnabled(false);
  EXPECT_FALSE(run->Enabled());
  TBBUTTON info{};
  SendMessageW(window, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.fsState & TBSTATE_ENABLED, 0);
  // The native button's dwData holds the TToolButton pointer, so a native index leads back to its
  // object.
  EXPECT_EQ(reinterpret_cast<TToolButton*>(info.dwData), run);
  // A disabled native button ignores the click, so the count stays 1.
  ClickAt(window, MAKELPARAM(run->Left() + 10, run->Top() + 10));
  Pump();
  EXPECT_EQ(f.started, 1);

  // A freed button leaves the bar.
  delete check;
  EXPECT_EQ(f.bar->ButtonCount(), 2);
  EXPECT_EQ(SendMessageW(window, TB_BUTTONCOUNT, 0, 0), 2);
}

TEST(ToolBar, ControlsOnTheBarStandInTheRowOfButtonsAndKeepTheirWidth) {
  ToolBarFixture f;
  f.bar->SetShowCaptions(false);
  f.bar->SetButtonWidth(23);
  f.bar->SetButtonHeight(22);
  // Play, label, setEnd: the label takes native slot 1, so there are 3 native buttons, Buttons(1)
  // is null because the label is not a tool button, and setEnd has index 2.
  TToolButton* play = f.Add(TToolButtonStyle::tbsButton);
  auto* start = new TLabel(f.form.get());
  start->SetCaption("起点[00:00:00]");
  start->SetParent(f.bar);
  TToolButton* setEnd = f.Add(TToolButtonStyle::tbsButton);
  f.form->Show();
  EXPECT_EQ(f.bar->ButtonCount(), 3);
  EXPECT_EQ(f.bar->Buttons(1), nullptr);
  EXPECT_EQ(setEnd->Index(), 2);
  EXPECT_EQ(SendMessageW(f.bar->Handle(), TB_BUTTONCOUNT, 0, 0), 3);
  // Buttons and label stand edge to edge in the order they were added.
  EXPECT_EQ(start->Left(), play->Left() + play->Width());
  EXPECT_EQ(setEnd->Left(), start->Left() + start->Width());
  // A longer caption widens the label and moves the buttons after it.
  int before = setEnd->Left();
  // A longer caption widens the label and pushes setEnd to the right by the same amount.
  start->SetCaption("起点[00:00:00] - 终点[01:02:03]");
  EXPECT_GT(setEnd->Left(), before);
  EXPECT_EQ(setEnd->Left(), start->Left() + start->Width());
  // A hidden label gives up its slot, so setEnd moves back next to play.
  start->Hide();
  EXPECT_EQ(setEnd->Left(), play->Left() + play->Width());
}

// Ends whatever menu is open, from a timer that the menu's own loop serves.
void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // A thread timer without a window gets an id chosen by the system, so it is killed here to make
  // it fire only once; the menu's modal loop dispatches it, and EndMenu then closes the menu so
  // the test is not blocked.
  KillTimer(nullptr, id);
  EndMenu();
}

TEST(ToolBar, DropDownArrowOpensTheButtonsMenuAndTellsTheBarWhenItCloses) {
  ToolBarFixture f;
  // Only a drop-down style button has the separate arrow part that opens DropdownMenu.
  TToolButton* drop = f.Add(TToolButtonStyle::tbsDropDown);
  drop->SetCaption("New Filter");
  auto* menu = new TPopupMenu(f.form.get());
  auto* item = new TMenuItem(f.form.get());
  item->SetCaption("New Logo Filter");
  menu->Items().Add(item);
  drop->SetDropdownMenu(menu);
  TComponent* popupFor = nullptr;
  // OnPopup records which component opened the menu and arms the timer that closes it again.
  menu->OnPopup = [&](TObject*) {
    popupFor = menu->PopupComponent();
    SetTimer(nullptr, 0, 50, EndMenuTimer);
  };
  bool closed = false;
  // The bar's procedure is kept, both so the spy can pass messages on and so it can be put back
  // before the spy goes out of scope.
  TWndMethod previous = f.bar->WindowProc;
  struct Spy : TObject {
    TWndMethod* previous;
    bool* closed;
    // Only CN_DROPDOWNCLOSED is noted; every message still goes on to the bar's procedure, so the
    // bar behaves as usual.
    void Handle(TMessage& message) {
      if (message.Msg == CN_DROPDOWNCLOSED) *closed = true;
      (*previous)(message);
    }
  } spy;
  spy.previous = &previous;
  spy.closed = &closed;
  // The spy lives on the stack, and the bar's WindowProc has to be set back before the test
  // returns.
  f.bar->WindowProc = TWndMethod::Of(&spy, &Spy::Handle);
  f.form->Show();
  HWND window = f.bar->Handle();
  // The arrow is the right part of the button.
  ClickAt(window, MAKELPARAM(drop->Left() + drop->Width() - 4, drop->Top() + 10));
  Pump();
  f.bar->WindowProc = previous;
  EXPECT_EQ(popupFor, drop);
  EXPECT_TRUE(closed);
}

TEST(ToolBar, CustomDrawEventsPaintTheBarAndItsButtons) {
  ToolBarFixture f;
  TToolButton* run = f.Add(TToolButtonStyle::tbsButton);
  run->SetAction(f.start);
  std::vector<TCustomDrawStage> barStages;
  std::vector<TToolButton*> drawnButtons;
  // defaultDraw true lets the bar still paint itself; only the stage is recorded.
  f.bar->OnAdvancedCustomDraw = [&](TToolBar*, const RECT&, TCustomDrawStage stage, bool& defaultDraw) {
    barStages.push_back(stage);
    defaultDraw = true;
  };
  f.bar->OnAdvancedCustomDrawButton = [&](TToolBar* sender, TToolButton* button, TCustomDrawState state,
                                          TCustomDrawStage stage, TTBCustomDrawFlags&, bool& defaultDraw) {
    // Only the pre-paint stage paints; the button's bounds are filled red, and defaultDraw false
    // keeps the native drawing from covering the red.
    if (stage != TCustomDrawStage::cdPrePaint) return;
    // The action is enabled, so the state must not carry cdsDisabled.
    EXPECT_EQ(state & cdsDisabled, 0u);
    drawnButtons.push_back(button);
    sender->Canvas().Brush().SetColor(clRed);
    sender->Canvas().FillRect(button->BoundsRect());
    defaultDraw = false;
  };
  f.form->Show();
  // RDW_ERASE and RDW_UPDATENOW run the whole custom-draw cycle before the call returns.
  RedrawWindow(f.bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ASSERT_FALSE(barStages.empty());
  EXPECT_EQ(barStages.front(), TCustomDrawStage::cdPrePaint);
  ASSERT_FALSE(drawnButtons.empty());
  EXPECT_EQ(drawnButtons.back(), run);
  HDC dc = GetDC(f.bar->Handle());
  // The button's centre pixel is read from the bar's DC; it is red only if the native drawing was
  // skipped.
  COLORREF middle = GetPixel(dc, run->Left() + run->Width() / 2, run->Top() + run->Height() / 2);
  ReleaseDC(f.bar->Handle(), dc);
  EXPECT_EQ(middle, RGB(255, 0, 0));
}

// ---- Page control

TEST(PageControl, ClickingATabChangesThePageAndOnChangingCanRefuse) {
  Form form(new TFormTest(nullptr));
  auto* pages = new TPageControl(form.get());
  pages->SetParent(form.get());
  pages->SetAlign(TAlign::alClient);
  std::vector<TTabSheet*> sheets;
  // Three sheets, added in order; each SetPageControl appends its sheet to the control.
  for (const char* caption : {"Task Info", "Logs", "DVD"}) {
    auto* sheet = new TTabSheet(form.get());
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
    sheets.push_back(sheet);
  }
  // A hidden tab keeps its page but has no native tab, so tab indices skip it: Logs is 0, DVD is 1
  // and Task Info is -1.
  sheets[0]->SetTabVisible(false);
  int changes = 0;
  bool allow = true;
  pages->OnChange = [&changes](TObject*) { ++changes; };
  // The refusal is decided by the allow flag, which the test flips later.
  pages->OnChanging = [&allow](TObject*, bool& allowChange) { allowChange = allow; };
  form->Show();
  HWND window = pages->Handle();

  // The first page is active, though its tab is hidden.
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  EXPECT_EQ(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(sheets[1]->TabIndex(), 0);
  EXPECT_EQ(sheets[0]->TabIndex(), -1);
  // The page fills the display area under the tabs.
  RECT display = pages->DisplayRect();
  EXPECT_EQ(sheets[0]->Top(), display.top);
  EXPECT_GT(display.top, 10);

  RECT tab{};
  // Native tab 1 is DVD, sheets[2], because the first sheet has no tab.
  SendMessageW(window, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  ClickAt(window, Center(tab));
  Pump();
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(sheets[2]->Showing());
  EXPECT_FALSE(sheets[0]->Showing());
  EXPECT_TRUE(IsWindowVisible(sheets[2]->Handle()));

  // With allow false, clicking tab 0 (Logs) leaves DVD active and raises no OnChange.
  allow = false;
  SendMessageW(window, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  ClickAt(window, Center(tab));
  Pump();
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  EXPECT_EQ(changes, 1);

  // Setting the page in code changes the tab but is no user's change.
  pages->SetActivePage(sheets[1]);
  // Code selects native tab 0, the Logs tab, yet OnChange stays at 1.
  EXPECT_EQ(SendMessageW(window, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(changes, 1);
  // Freeing the active page activates its neighbour.
  delete sheets[1];
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0), 1);
}

// ---- Track bar

TEST(TrackBar, PositionStaysInTheRangeAndTheSelectionReachesTheWindow) {
  Form form(new TFormTest(nullptr));
  auto* track = new TTrackBar(form.get());
  track->SetParent(form.get());
  track->SetPositionToolTip(TPositionToolTip::ptTop);
  int changes = 0;
  track->OnChange = [&changes](TObject*) { ++changes; };
  form->Show();
  HWND window = track->Handle();

  struct Case {
    int min, max, position, expected;
  };
  // 2 lies inside 0..5; 9 is clamped to 5; 3 is raised to 10; in the reversed range 20..10 the
  // bounds come out as 10..20, so 15 is kept.
  for (const Case& c : {Case{0, 5, 2, 2}, Case{0, 5, 9, 5}, Case{10, 20, 3, 10}, Case{20, 10, 15, 15}}) {
    track->SetRange(c.min, c.max);
    track->SetPosition(c.position);
    EXPECT_EQ(track->Position(), c.expected) << c.min << ".." << c.max << " at " << c.position;
    EXPECT_EQ(SendMessageW(window, TBM_GETPOS, 0, 0), c.expected);
  }
  EXPECT_EQ(track->Min(), 10);
  EXPECT_EQ(track->Max(), 20);
  // A Max of 5 falls below Min 10, so Min follows down to 5 and position 15 is clamped to 5.
  track->SetMax(5);  // the range shrinks below the position
  EXPECT_EQ(track->Min(), 5);
  EXPECT_EQ(track->Position(), 5);
  EXPECT_EQ(changes, 0);  // set in code: no change event

  track->SetRange(0, 100);
  // Setting a selection has to switch on TBS_ENABLESELRANGE, or the window would not show it.
  track->SetSelStart(10);
  track->SetSelEnd(70);
  EXPECT_EQ(SendMessageW(window, TBM_GETSELSTART, 0, 0), 10);
  EXPECT_EQ(SendMessageW(window, TBM_GETSELEND, 0, 0), 70);
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & TBS_ENABLESELRANGE, 0);

  // The value tip window is there for the dragging.
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & TBS_TOOLTIPS, 0);
  EXPECT_NE(SendMessageW(window, TBM_GETTOOLTIPS, 0, 0), 0);

  // The user moves the thumb with a key.
  track->SetPosition(40);
  // One right-arrow step moves 40 to 41; moves made by the user's keys are the only ones that
  // raise OnChange.
  SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(window, WM_KEYUP, VK_RIGHT, 0);
  EXPECT_EQ(track->Position(), 41);
  EXPECT_EQ(changes, 1);
}

// ---- Splitter

TEST(Splitter, DraggingResizesTheAlignedNeighbourWithinTheLimits) {
  // A positive drag grows the neighbour. For alLeft, 100 + 50 = 150, 100 - 90 = 10 is raised to
  // MinSize 30, and 100 + 400 is capped at 400 - 3 - 30 = 367, which still leaves the rest 30;
  // alBottom gives the same figures on 300.
  struct Case {
    TAlign align;
    int drag;      // towards the middle of the form
    int expected;  // the neighbour's new size
  };
  // 400 x 300 client area, neighbour 100, splitter 3, MinSize 30.
  const Case cases[] = {
      {TAlign::alLeft, 50, 150},  {TAlign::alLeft, -90, 30},  {TAlign::alLeft, 400, 400 - 3 - 30},
      {TAlign::alBottom, 40, 140}, {TAlign::alBottom, -200, 30}, {TAlign::alBottom, 400, 300 - 3 - 30},
  };
  for (const Case& c : cases) {
    // A new form for each case, so no layout carries over from the one before.
    Form form(new TFormTest(nullptr));
    const bool vertical = c.align == TAlign::alBottom;
    auto* side = new TPanel(form.get());
    side->SetParent(form.get());
    side->SetAlign(c.align);
    if (vertical) side->SetHeight(100);
    else side->SetWidth(100);
    auto* splitter = new TSplitter(form.get());
    splitter->SetAlign(c.align);
    if (vertical) splitter->SetHeight(3);
    // Put it on the inner side of the neighbour.
    if (vertical) splitter->SetTop(0);
    else splitter->SetLeft(200);
    splitter->SetParent(form.get());
    auto* rest = new TPanel(form.get());
    rest->SetParent(form.get());
    rest->SetAlign(TAlign::alClient);
    int moved = 0;
    splitter->OnMoved = [&moved](TObject*) { ++moved; };
    form->Show();
    // FindControl is the control the splitter resizes: the neighbour on its aligned side.
    ASSERT_EQ(splitter->FindControl(), side);

    HWND window = form->Handle();
    // The press is 1 pixel inside the splitter, in the form's client coordinates; all the mouse
    // messages are sent to the form's window.
    POINT from{splitter->Left() + 1, splitter->Top() + 1};
    // For alBottom the drag goes up, so y falls by drag; for alLeft it goes right.
    POINT to = vertical ? POINT{from.x, from.y - c.drag} : POINT{from.x + c.drag, from.y};
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    EXPECT_EQ(vertical ? side->Height() : side->Width(), c.expected) << "drag " << c.drag;
    EXPECT_EQ(moved, 1);
    // The splitter stays beside its neighbour, the rest fills what is left.
    if (vertical) {
      EXPECT_EQ(splitter->Top() + splitter->Height(), side->Top());
      // The rest fills what the neighbour and the 3-pixel splitter leave: 300 - 3 - expected.
      EXPECT_EQ(rest->Height(), 300 - 3 - c.expected);
    } else {
      EXPECT_EQ(splitter->Left(), side->Left() + side->Width());
      EXPECT_EQ(rest->Width(), 400 - 3 - c.expected);
    }
  }
}

}  // namespace
