// The edit, combo edit, choice and list controls under Windows, driven through their
// windows' messages (typing, clicks, keys) and the framework's calls.
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChoiceCtrls.h"
#include "ComboEdit.h"
#include "EditCtrls.h"
#include "FileCtrls.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "StdCtrls.h"
#include "TextWin32.h"

namespace {

using namespace lv;
using framework_test::Pump;

// The const pointer is kept only so that the environment is registered during static
// initialisation, before any test runs; gtest takes ownership of the environment object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment);

// A shown form to put controls on; freed at the end of the test.
struct FormFixture {
  std::unique_ptr<TForm> form{new TForm(nullptr)};
  FormFixture() { form->SetBounds(100, 100, 480, 360); }
  template <class Control>
  Control* Add(int left, int top, int width, int height, TWinControl* parent = nullptr) {
    auto* control = new Control(form.get());
    control->SetParent(parent != nullptr ? parent : form.get());
    control->SetBounds(left, top, width, height);
    return control;
  }
  // Show is followed by Pump before any test reads window state.
  void Show() {
    form->Show();
    Pump();
  }
};

// Sends one WM_CHAR per UTF-16 unit with a repeat count of 1, so a character outside the basic
// plane would go as two surrogate halves; SendMessage is synchronous, so the control holds the
// text when this returns, and an L'\r' acts as Enter.
void Type(HWND window, const std::wstring& text) {
  for (wchar_t c : text) SendMessageW(window, WM_CHAR, c, 1);
}

// The button flag goes only with the press, because the button is up at release; keys lets a
// modifier such as MK_CONTROL be held for both messages of the click.
void ClickAt(HWND window, POINT at, WPARAM keys = 0) {
  SendMessageW(window, WM_LBUTTONDOWN, keys | MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageW(window, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
}

std::wstring WindowText(HWND window) {
  // The buffer has one extra unit for the terminator that GetWindowTextW writes; the resize then
  // keeps only the units actually copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The text is set before any window exists, then read back through the framework (UTF-8) and the
// window (UTF-16), set again, and carried across a rebuilt window.
TEST(EditControls, ChineseTextIsKeptBeforeAndAfterTheWindowIsMade) {
  FormFixture f;
  const std::string text = "输出文件夹 C:\\转换\\视频";
  std::vector<TWinControl*> controls = {
      f.Add<TMemo>(8, 8, 200, 60),          f.Add<TComboBox>(8, 80, 200, 23),
      f.Add<TFileNameEdit>(8, 110, 200, 23), f.Add<TDirectoryEdit>(8, 140, 200, 23),
      f.Add<TRadioButton>(8, 170, 200, 20), f.Add<TLinkLabel>(8, 200, 200, 20),
  };
  for (TWinControl* control : controls) control->SetText(text);
  f.Show();
  for (TWinControl* control : controls) {
    // Adds the class name to any failure reported in this iteration, so a failing control can be
    // told apart from the others.
    SCOPED_TRACE(control->ClassName());
    EXPECT_EQ(control->GetText(), text);
    EXPECT_EQ(WindowText(control->Handle()), Utf8ToWide(text));
    control->SetText("第二 " + text);
    EXPECT_EQ(control->GetText(), "第二 " + text);
    // RecreateWnd destroys and rebuilds the window, so the second text must be carried from the
    // old window into the new one.
    control->RecreateWnd();
    EXPECT_EQ(control->GetText(), "第二 " + text);
  }
}

TEST(EditControls, MemoLinesAreTheTextCutAtLineBreaks) {
  FormFixture f;
  auto* memo = f.Add<TMemo>(8, 8, 120, 80);
  // Set before Show, so the style is part of the window when it is made; the WS_VSCROLL check
  // below reads it from the window.
  memo->SetScrollBars(TScrollStyle::ssVertical);
  f.Show();
  // The lines are given with a bare "\n", yet Text below joins them with "\r\n", so the break is
  // converted on the way in.
  memo->Lines().SetText("第一行\n第二行");
  ASSERT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines().Strings(1), "第二行");
  memo->Lines().Add("一条很长很长的第三行，比备注框宽得多，所以在屏幕上会折行显示");
  EXPECT_EQ(memo->Lines().Count(), 3);  // wrapped on screen, one line still
  // EM_GETLINECOUNT counts lines as wrapped on screen, so a count above 3 shows that the long line
  // wrapped while Lines still counts it as one.
  EXPECT_GT(SendMessageW(memo->Handle(), EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(memo->Text(), "第一行\r\n第二行\r\n一条很长很长的第三行，比备注框宽得多，所以在屏幕上会折行显示");
  // Lines().Text ends every line with CRLF, the last one included, while Text has no break after
  // the last line.
  EXPECT_EQ(memo->Lines().Text(), memo->Text() + "\r\n");
  EXPECT_NE(GetWindowLongW(memo->Handle(), GWL_STYLE) & WS_VSCROLL, 0);

  int changes = 0;
  // The handler is set after the earlier lines were filled, so only the Clear and the typing below
  // can count.
  memo->OnChange = [&](TObject*) { ++changes; };
  memo->Lines().Clear();
  // Five characters are typed, one of them the '\r' that starts the second line; at least one
  // change per character is expected, and Clear may add another, so the check is a lower bound.
  Type(memo->Handle(), L"文字\r水印");
  EXPECT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines().Strings(0), "文字");
  EXPECT_GE(changes, 5);

  // Read-only, the edit drops the typed 'x', so the text is still the two typed lines joined by
  // CRLF.
  memo->SetReadOnly(true);
  Type(memo->Handle(), L"x");
  EXPECT_EQ(memo->Text(), "文字\r\n水印");
}

TEST(EditControls, SpinEditStepsAndKeepsItsValueWithinTheLimits) {
  FormFixture f;
  auto* spin = f.Add<TSpinEdit>(8, 8, 80, 23);
  auto* other = f.Add<TEdit>(8, 40, 80, 23);
  // Limits 1..72 with a step of 16, starting at 16: four up steps give 32, 48 and 64, then 80,
  // which is held at 72.
  spin->SetMinValue(1);
  spin->SetMaxValue(72);
  spin->SetIncrement(16);
  spin->SetValue(16);
  std::vector<std::string> seen;
  // Records the text at each change, so the sequence of stepped values can be compared, the
  // clamped last step included.
  spin->OnChange = [&](TObject*) { seen.push_back(spin->Text()); };
  f.Show();

  // The upper half of the up-down control, clicked; then the arrow keys.
  HWND updown = spin->Button()->Handle();
  RECT box;
  // The client rectangle of the up-down control: a quarter of its height hits the upper arrow,
  // three quarters the lower one.
  GetClientRect(updown, &box);
  for (int i = 0; i < 4; ++i) ClickAt(updown, {box.right / 2, box.bottom / 4});
  EXPECT_EQ(spin->Value(), 72);
  EXPECT_EQ(seen, (std::vector<std::string>{"32", "48", "64", "72"}));
  // The down arrow key steps once from 72 to 56, and the click on the lower arrow then steps to
  // 40.
  SendMessageW(spin->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(spin->Text(), "56");
  ClickAt(updown, {box.right / 2, box.bottom * 3 / 4});
  EXPECT_EQ(spin->Value(), 40);

  // Typed out of range: Value is limited at once, the text when focus goes.
  spin->SetFocus();
  // Selecting everything first makes the typed characters replace the text.
  SendMessageW(spin->Handle(), EM_SETSEL, 0, -1);
  // The 'x' is refused, leaving "99"; Value is already held to 72, while the text keeps "99" until
  // the focus moves.
  Type(spin->Handle(), L"9x9");
  EXPECT_EQ(spin->Text(), "99");
  EXPECT_EQ(spin->Value(), 72);
  other->SetFocus();
  EXPECT_EQ(spin->Text(), "72");
  // Out-of-range values from the program are held to the limits as well: -5 becomes the minimum,
  // 1.
  spin->SetValue(-5);
  EXPECT_EQ(spin->Value(), 1);

  // No limits when both are 0.
  spin->SetMinValue(0);
  spin->SetMaxValue(0);
  spin->SetIncrement(1);
  spin->SetValue(-5);
  SendMessageW(spin->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(spin->Value(), -6);
}

TEST(EditControls, ValidateEditRefusesWhatIsNotANumberInRange) {
  struct Case {
    TValidateKind kind;
    bool hasMin;
    double min;
    bool hasMax;
    double max;
    std::wstring typed;
    std::string text;   // after typing
    std::string final;  // after the focus left
  };
  // Each row types into an empty field: "-5" loses its minus with a minimum of 0; "-4.5" keeps it
  // with no minimum but loses the point in integer mode; "7" passes while typing and is raised to
  // the minimum 10 on leaving; a second point in "2.5.1" is refused; "-.5" is written out as
  // "-0.5" when the focus leaves.
  const Case cases[] = {
      {TValidateKind::vkInteger, true, 0, false, 0, L"12a3", "123", "123"},
      {TValidateKind::vkInteger, true, 0, false, 0, L"-5", "5", "5"},
      {TValidateKind::vkInteger, false, 0, false, 0, L"-4.5", "-45", "-45"},
      {TValidateKind::vkInteger, true, 0, true, 100, L"1000", "100", "100"},
      {TValidateKind::vkInteger, true, 10, true, 100, L"7", "7", "10"},
      {TValidateKind::vkFloat, true, 0, true, 10, L"2.5.1", "2.51", "2.51"},
      {TValidateKind::vkFloat, true, -1, true, 1, L"-.5", "-.5", "-0.5"},
      {TValidateKind::vkFloat, true, 0, false, 0, L"早12", "12", "12"},
  };
  FormFixture f;
  auto* edit = f.Add<TValidateEdit>(8, 8, 100, 23);
  auto* other = f.Add<TEdit>(8, 40, 100, 23);
  f.Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    edit->SetKind(c.kind);
    // Both limits are cleared before each row so the previous row's limits do not carry over; a
    // row without a limit then has none.
    edit->ClearMinValue();
    edit->ClearMaxValue();
    if (c.hasMin) edit->SetMinValue(c.min);
    if (c.hasMax) edit->SetMaxValue(c.max);
    // Emptied before focusing so the typed characters are the whole text.
    edit->SetText("");
    edit->SetFocus();
    Type(edit->Handle(), c.typed);
    EXPECT_EQ(edit->Text(), c.text);
    other->SetFocus();
    EXPECT_EQ(edit->Text(), c.final);
  }

  // The program's text and pastes are held to the same rule.
  edit->SetKind(TValidateKind::vkInteger);
  edit->SetMinValue(0);
  edit->SetMaxValue(100);
  edit->SetText("42");
  // "abc" is refused and "42" stays; "250" is above the maximum and becomes 100, which is the text
  // the first paste below leaves unchanged.
  edit->SetText("abc");
  EXPECT_EQ(edit->Text(), "42");
  edit->SetText("250");
  EXPECT_EQ(edit->AsInteger(), 100);
  // "x7" is refused as a whole and the text stays "100"; "7" replaces the selected text.
  for (const auto& [clip, expected] : {std::pair{L"x7", "100"}, std::pair{L"7", "7"}}) {
    // The clipboard must be open and emptied before SetClipboardData; once set, the memory handle
    // belongs to the system, so it is not freed here.
    ASSERT_TRUE(OpenClipboard(edit->Handle()));
    EmptyClipboard();
    size_t bytes = (wcslen(clip) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), clip, bytes);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SendMessageW(edit->Handle(), EM_SETSEL, 0, -1);
    SendMessageW(edit->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), expected);
  }
}

TEST(ChoiceControls, RadioButtonsOfOneParentCheckOneAtATime) {
  FormFixture f;
  // a and b share the form as parent while inPanel sits in the panel, so they form two groups.
  auto* panel = f.Add<TPanel>(200, 8, 150, 100);
  auto* a = f.Add<TRadioButton>(8, 8, 100, 20);
  auto* b = f.Add<TRadioButton>(8, 30, 100, 20);
  auto* inPanel = f.Add<TRadioButton>(8, 8, 100, 20, panel);
  a->SetChecked(true);
  inPanel->SetChecked(true);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  f.Show();
  // BM_CLICK on b must uncheck a both in the framework and in the window, leave the panel's group
  // alone, and run b's OnClick once.
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(SendMessageW(a->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(inPanel->Checked());  // another group
  EXPECT_EQ(clicks, 1);
  // A click on a button that is already checked runs no OnClick, so the count stays 1.
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);  // already checked
}

TEST(ChoiceControls, ComboBoxSelectionTextAndEventsFromTheKeyboard) {
  FormFixture f;
  auto* list = f.Add<TComboBox>(8, 8, 150, 23);
  // A drop-down list style whose index is set before the window exists; after Show its text must
  // be the entry at that index.
  list->SetStyle(TComboBoxStyle::csDropDownList);
  list->Items().Assign({"AAC", "MP3", "音频"});
  list->SetItemIndex(1);  // before the window exists
  auto* typed = f.Add<TComboBox>(8, 40, 150, 23);
  typed->Items().Assign({"UTF-8", "GBK"});
  std::vector<std::string> events;
  list->OnSelect = [&](TObject*) { events.push_back("select " + list->Text()); };
  list->OnChange = [&](TObject*) { events.push_back("change " + list->Text()); };
  typed->OnChange = [&](TObject*) { events.push_back("typed " + typed->Text()); };
  f.Show();

  EXPECT_EQ(list->Text(), "MP3");
  // The down arrow moves from index 1 to 2 and runs OnSelect before OnChange.
  SendMessageW(list->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"select 音频", "change 音频"}));
  // SetText picks the entry with that text; text that matches no entry leaves nothing selected.
  list->SetText("AAC");  // selects the entry with that text
  EXPECT_EQ(list->ItemIndex(), 0);
  list->SetText("none");
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  // Renaming the selected entry changes the shown text with it.
  list->Items().SetStrings(2, "音频编码");
  EXPECT_EQ(list->Text(), "音频编码");
  // Changing the style makes a new window, which must keep the three entries and the selection.
  list->SetStyle(TComboBoxStyle::csDropDown);  // a new window
  EXPECT_EQ(list->Items().Count(), 3);
  EXPECT_EQ(list->ItemIndex(), 2);
  // None of the program's calls above ran an event, so only the two from the key remain.
  EXPECT_EQ(events.size(), 2u);  // the program's changes run no events

  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // GetComboBoxInfo gives the inner edit window of a typed combo, which receives the characters.
  ASSERT_TRUE(GetComboBoxInfo(typed->Handle(), &info));
  Type(info.hwndItem, L"CP936");
  EXPECT_EQ(typed->Text(), "CP936");
  EXPECT_EQ(events.back(), "typed CP936");
  // Text that matches no entry leaves no selection; the down key then selects the first entry and
  // reports it through OnChange.
  EXPECT_EQ(typed->ItemIndex(), -1);
  SendMessageW(typed->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(typed->Text(), "UTF-8");
  EXPECT_EQ(events.back(), "typed UTF-8");

  // The list drops down below the field, as tall as its entries need.
  list->SetDroppedDown(true);
  EXPECT_TRUE(list->DroppedDown());
  ASSERT_TRUE(GetComboBoxInfo(list->Handle(), &info));
  RECT dropped, field;
  GetWindowRect(info.hwndList, &dropped);
  GetWindowRect(list->Handle(), &field);
  // One pixel of overlap with the field is allowed; the list is at least three entries tall for
  // the three entries.
  EXPECT_GE(dropped.top, field.bottom - 1);
  EXPECT_GE(dropped.bottom - dropped.top, 3 * list->ItemHeight());
  list->SetDroppedDown(false);
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
}

TEST(ChoiceControls, ListBoxMultiSelectFromClicksSurvivesANewWindow) {
  FormFixture f;
  auto* box = f.Add<TListBox>(8, 8, 150, 120);
  box->Items().Assign({"第一", "第二", "第三", "第四"});
  box->SetMultiSelect(true);
  // Selected before the window exists, and expected to be carried into it.
  box->SetSelected(3, true);  // before the window exists
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  f.Show();
  EXPECT_TRUE(box->Selected(3));

  auto middle = [&](int index) {
    RECT rect = box->ItemRect(index);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  };
  // A plain click replaces the selection (index 3 is dropped); a click with Ctrl adds index 2,
  // which becomes ItemIndex; each click runs OnClick once.
  ClickAt(box->Handle(), middle(0));
  ClickAt(box->Handle(), middle(2), MK_CONTROL);
  EXPECT_EQ(box->SelCount(), 2);
  EXPECT_TRUE(box->Selected(0));
  EXPECT_FALSE(box->Selected(1));
  EXPECT_TRUE(box->Selected(2));
  EXPECT_FALSE(box->Selected(3));
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(box->ItemAtPos(middle(1)), 1);

  // The new window keeps the selection; deleting entry 0 removes one selected entry and moves the
  // other from 2 to 1.
  box->SetStyle(TListBoxStyle::lbOwnerDrawFixed);  // a new window
  EXPECT_EQ(box->SelCount(), 2);
  EXPECT_TRUE(box->Selected(2));
  box->Items().Delete(0);
  EXPECT_EQ(box->SelCount(), 1);
  EXPECT_EQ(box->ItemIndex(), 1);
  box->SetItemIndex(0);
  EXPECT_EQ(box->SelCount(), 1);
  // Only three entries remain, so index 7 is refused with an exception.
  EXPECT_THROW(box->SetItemIndex(7), EComponentError);
  // An entry renamed while selected (a list following a typed name) stays selected.
  box->Items().SetStrings(0, "改名");
  EXPECT_TRUE(box->Selected(0));
  // Sixteen units are enough for the short name; LB_GETTEXT is given no buffer length.
  wchar_t shown[16] = {};
  SendMessageW(box->Handle(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(shown));
  EXPECT_EQ(std::wstring(shown), L"改名");
}

TEST(ChoiceControls, OwnerDrawnEntriesAreMeasuredAndDrawnByTheirControl) {
  FormFixture f;
  // A second child of the form, so the owner-draw messages reaching the parent are not all from
  // the list box.
  f.Add<TButton>(300, 8, 75, 25);  // another child window of the same parent
  auto* box = f.Add<TListBox>(8, 8, 150, 200);
  box->SetStyle(TListBoxStyle::lbOwnerDrawVariable);
  // Heights grow with the index: 14, 20 and 26 for the three entries, which LB_GETITEMHEIGHT must
  // report.
  box->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 14 + 6 * index; };
  std::vector<int> drawn;
  box->OnDrawItem = [&](TWinControl* control, int index, RECT rect, TOwnerDrawState) {
    drawn.push_back(index);
    static_cast<TListBox*>(control)->Canvas().FillRect(rect);
  };
  box->Items().Assign({"a", "b", "c"});
  f.Show();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(box->Handle(), LB_GETITEMHEIGHT, i, 0), 14 + 6 * i);
  // Cleared after Show so only the forced repaint counts; RDW_UPDATENOW paints before RedrawWindow
  // returns.
  drawn.clear();
  RedrawWindow(box->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));

  // An image list box draws each entry's picture before its text.
  struct Images : TItemImages {
    int ImageWidth() const override { return 16; }
    int ImageHeight() const override { return 24; }
    void DrawImage(HDC dc, int index, int x, int y, bool) override {
      painted.push_back(index);
      RECT image{x, y, x + 16, y + 24};
      HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
      FillRect(dc, &image, magenta);
      DeleteObject(magenta);
    }
    std::vector<int> painted;
  } images;
  auto* withImages = f.Add<TImageListBox>(200, 40, 150, 120);
  withImages->SetImages(&images);
  TComponent filter(nullptr);
  // The second argument is the picture index, which is why 3 and 5 are painted; the component is
  // kept as the entry's object.
  withImages->AddItem("标准滤镜", 3, &filter);
  withImages->AddItem("字幕", 5);
  Pump();
  images.painted.clear();
  RedrawWindow(withImages->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(images.painted, (std::vector<int>{3, 5}));
  RECT first = withImages->ItemRect(0);
  HDC dc = GetDC(withImages->Handle());
  // A point inside the picture area must still be magenta, so the entry's text was drawn beside
  // the picture, not over it.
  EXPECT_EQ(GetPixel(dc, first.left + 8, (first.top + first.bottom) / 2), RGB(255, 0, 255));  // not painted over
  ReleaseDC(withImages->Handle(), dc);
  // The entry must be at least 28 pixels high, taller than the 24-pixel picture.
  EXPECT_GE(SendMessageW(withImages->Handle(), LB_GETITEMHEIGHT, 0, 0), 28);
  EXPECT_EQ(withImages->Items().Objects(0), &filter);
  EXPECT_EQ(withImages->Items().IndexOfObject(&filter), 0);
}

TEST(ChoiceControls, ColorBoxSelectsByColourAndShowsTheSwatch) {
  FormFixture f;
  auto* box = f.Add<TColorBox>(8, 8, 150, 23);
  // Sixteen named entries, with index 9 named "Red" and black selected before anything is set.
  ASSERT_EQ(box->Items().Count(), 16);
  EXPECT_EQ(box->ColorNames(9), "Red");
  EXPECT_EQ(box->Selected(), clBlack);
  // The selection is set before the window exists and shown as that colour's name once it does.
  box->SetSelected(clRed);
  f.Show();
  EXPECT_EQ(box->Text(), "Red");
  box->SetSelected(clYellow);
  EXPECT_EQ(box->Text(), "Yellow");
  // The down key moves from Yellow to the next entry, Blue.
  SendMessageW(box->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(box->Selected(), static_cast<TColor>(0xFF0000));  // Blue follows Yellow
  EXPECT_EQ(box->Text(), "Blue");

  // The field shows the swatch: blue pixels near its left end.
  RedrawWindow(box->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(box->Handle());
  RECT client;
  GetClientRect(box->Handle(), &client);
  COLORREF swatch = GetPixel(dc, 12, client.bottom / 2);
  ReleaseDC(box->Handle(), dc);
  EXPECT_EQ(swatch, RGB(0, 0, 255));

  // A colour without an entry selects none and is kept.
  box->SetSelected(0x123456);
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(box->Selected(), 0x123456);
}

TEST(FileControls, DriveComboListsTheDrivesWithTheirLetters) {
  FormFixture f;
  auto* drives = f.Add<TDriveCombo>(8, 8, 200, 23);
  f.Show();
  ASSERT_GT(drives->Items().Count(), 0);
  // Letters come back lower case by default; after tcUpperCase both Drive and the text use upper
  // case.
  drives->SetDrive('C');
  EXPECT_EQ(drives->Drive(), 'c');
  EXPECT_EQ(drives->Text().substr(0, 2), "c:");
  drives->SetTextCase(TTextCase::tcUpperCase);
  EXPECT_EQ(drives->Drive(), 'C');
  EXPECT_EQ(drives->Text().substr(0, 2), "C:");
  // A letter without a drive has no label, and no error box stops us.
  DWORD present = GetLogicalDrives();
  // Scans from Z down to D for the first letter whose bit is clear in the drive mask and checks
  // its empty label; if every such letter has a drive, nothing is checked.
  for (char letter = 'Z'; letter > 'C'; --letter) {
    if ((present & (1u << (letter - 'A'))) == 0) {
      EXPECT_EQ(TDriveCombo::VolumeLabel(letter), "");
      break;
    }
  }
}

// Operates the next dialog box of this thread: fills in name (when given)
// and confirms; gives up with Cancel after a while.
struct DialogDriver {
  // The text to put into the dialog's file name field; empty means confirm as shown.
  std::wstring name;
  // Timer calls counted while a dialog is visible.
  int ticks = 0;
  // Set once the dialog has been handled; the caller expects it.
  bool seen = false;
  bool newer = false;  // the system's newer dialog, which holds an explorer browser
};
// The timer callback takes no user data, so the driver is reached through this pointer, set only
// while a dialog is being operated.
DialogDriver* g_driver = nullptr;

// A thread timer with no window is dispatched by whichever message loop runs on this thread, here
// the modal dialog's, so this runs while the button click has not yet returned.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        // "#32770" is the system dialog class; hidden or other windows let the search go on, and
        // the first match stops it.
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) return;
  if (++g_driver->ticks > 40) {
    KillTimer(nullptr, timer);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // Acts on the third call, about 300 ms after the dialog is first seen at the 150 ms interval.
  if (g_driver->ticks < 3) return;  // let it settle
  // The timer is killed before acting so no later call reaches the dialog while it closes.
  KillTimer(nullptr, timer);
  g_driver->seen = true;
  // EnumChildWindows also visits descendants, so the explorer browser control is found wherever it
  // sits in the dialog.
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (std::wstring(name) == L"ExplorerBrowserControl") g_driver->newer = true;
        return TRUE;
      },
      0);
  if (!g_driver->name.empty()) {
    // cmb13 is the file name combo box of the common file dialogs, with edt1 as the other file
    // name field.
    HWND field = GetDlgItem(dialog, cmb13);
    if (field == nullptr) field = GetDlgItem(dialog, edt1);
    SetWindowTextW(field, g_driver->name.c_str());
  }
  // Posted rather than sent, so the callback returns before the dialog handles the OK.
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// Returns whether the dialog was the system's newer one.
bool ClickOperatingTheDialog(TButtonEdit* edit, const std::wstring& name) {
  DialogDriver driver{name};
  g_driver = &driver;
  // The timer must exist before the click, since BM_CLICK runs the modal dialog and returns only
  // once it has closed.
  UINT_PTR timer = SetTimer(nullptr, 0, 150, DriveDialog);
  SendMessageW(edit->Button()->Handle(), BM_CLICK, 0, 0);
  KillTimer(nullptr, timer);
  g_driver = nullptr;
  EXPECT_TRUE(driver.seen);
  return driver.newer;
}

class TempFolder {
public:
  // The folder name includes the process id, so concurrent runs do not share it.
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ = std::filesystem::path(base) / (L"编辑控件 " + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error code keeps the destructor from throwing if the folder cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

TEST(FileControls, FileNameEditTakesTheChineseNameChosenInTheOpenDialog) {
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / L"视频 文件.mp4";
  // Creates an empty file and closes the handle at once, so the dialog has a real file to pick.
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  FormFixture f;
  auto* edit = f.Add<TFileNameEdit>(8, 8, 300, 23);
  edit->SetFilter("Video Files(*.mp4;*.avi)|*.mp4;*.avi|All Files(*.*)|*.*");
  edit->SetInitialDir(WideToUtf8(folder.Path().wstring()));
  std::vector<std::string> changes, offered;
  edit->OnChange = [&](TObject*) { changes.push_back(edit->FileName()); };
  bool accept = false;
  // Sees the chosen name and decides through ok whether the edit takes it.
  edit->OnAfterDialog = [&](TObject*, std::string& name, bool& ok) {
    offered.push_back(name);
    ok = accept;
  };
  f.Show();

  ClickOperatingTheDialog(edit, file.wstring());
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], WideToUtf8(file.wstring()));
  // With ok false, the name is offered but the edit keeps its empty name and runs no OnChange.
  EXPECT_EQ(edit->FileName(), "");  // the choice was dropped
  EXPECT_TRUE(changes.empty());

  accept = true;
  ClickOperatingTheDialog(edit, file.wstring());
  EXPECT_EQ(edit->FileName(), WideToUtf8(file.wstring()));
  EXPECT_EQ(changes, std::vector<std::string>{WideToUtf8(file.wstring())});
  // The file matches the first filter, and the index counts from 1.
  EXPECT_EQ(edit->FilterIndex(), 1);

  // The folder edit's browser starts at the folder in the edit.
  auto* folderEdit = f.Add<TDirectoryEdit>(8, 40, 300, 23);
  folderEdit->SetDirectory(WideToUtf8(folder.Path().wstring()));
  std::string browsed;
  folderEdit->OnAfterDialog = [&](TObject*, std::string& name, bool&) { browsed = name; };
  Pump();
  ClickOperatingTheDialog(folderEdit, L"");
  // Compared without case, since the browser may return the path with different case.
  EXPECT_EQ(_wcsicmp(Utf8ToWide(browsed).c_str(), folder.Path().c_str()), 0) << browsed;
}

// The open dialog follows the framework's switch, which the skin sets: the
// system's newer dialog while it is on, the older one otherwise. Each gives
// the chosen name and starts in the folder of the edit's name.
TEST(FileControls, OpenDialogIsTheNewerOneWhileTheSwitchIsOn) {
  TempFolder folder;
  const std::filesystem::path first = folder.Path() / L"第一.mp4", second = folder.Path() / L"第二.mp4";
  for (const auto& file : {first, second})
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  FormFixture f;
  auto* edit = f.Add<TFileNameEdit>(8, 8, 300, 23);
  edit->SetFilter("Video Files(*.mp4)|*.mp4|All Files(*.*)|*.*");
  edit->SetFilterIndex(2);
  f.Show();
  // The switch must be on at the start; it is set back on at the end for the tests that follow.
  ASSERT_TRUE(UseLatestCommonDialogs());  // on at start
  for (const bool latest : {true, false}) {
    SCOPED_TRACE(latest ? "newer" : "older");
    SetUseLatestCommonDialogs(latest);
    edit->SetText(WideToUtf8(first.wstring()));
    // Only the bare file name is typed, so the returned full path shows the dialog started in the
    // folder of the edit's first file; the second filter index is kept.
    EXPECT_EQ(ClickOperatingTheDialog(edit, second.filename().wstring()), latest);
    EXPECT_EQ(edit->FileName(), WideToUtf8(second.wstring()));
    EXPECT_EQ(edit->FilterIndex(), 2);
  }
  SetUseLatestCommonDialogs(true);
}

TEST(FileControls, LinkLabelShowsTheHandAndOpensItsUrlWhenClicked) {
  struct Link : TLinkLabel {
    explicit Link(TComponent* owner) : TLinkLabel(owner) {}
    std::vector<std::string> opened;
    // Records the URL instead of opening it.
    void OpenUrl() override { opened.push_back(Url()); }
  };
  FormFixture f;
  auto* link = new Link(f.form.get());
  link->SetParent(f.form.get());
  link->SetBounds(8, 8, 10, 10);
  link->SetCaption("访问主页");
  link->SetUrl("https://example.com/主页");
  f.Show();
  // Given 10 pixels of width, the label must grow to fit its caption.
  EXPECT_GT(link->Width(), 20);  // sized to its text

  // HTCLIENT with a mouse move is what the system sends while the pointer is over the label; the
  // label must answer with the hand cursor.
  SendMessageW(link->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
  ClickAt(link->Handle(), {3, 3});
  EXPECT_EQ(link->opened, std::vector<std::string>{"https://example.com/主页"});
  // Released outside: no click.
  SendMessageW(link->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(link->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 3));
  EXPECT_EQ(link->opened.size(), 1u);
  bool clicked = false;
  // With an OnClick handler, a click runs the handler and no longer opens the URL.
  link->OnClick = [&](TObject*) { clicked = true; };
  ClickAt(link->Handle(), {3, 3});
  EXPECT_TRUE(clicked);
  EXPECT_EQ(link->opened.size(), 1u);
}

// A combo edit whose popup offers one value.
class TOneValueComboEdit : public TCustomComboEdit {
public:
  // The popup is owned by this edit and is 140 by 90 pixels.
  explicit TOneValueComboEdit(TComponent* owner) : TCustomComboEdit(owner) {
    auto* popup = new TPopupWindow(this);
    popup->SetBounds(0, 0, 140, 90);
    SetPopup(popup);
  }
  std::string offered = "一个值";
  int dropDowns = 0;

protected:
  // Counts each drop-down so the test can tell how many happened.
  void PopupDropDown() override { ++dropDowns; }
  // Accepting sets the text to the offered value, which the test can change between drop-downs.
  void AcceptValue() override { SetText(offered); }
};

TEST(ComboEdit, DropsDownItsPopupAndTakesItsValueOnlyWhenAccepted) {
  FormFixture f;
  auto* edit = f.Add<TOneValueComboEdit>(10, 10, 160, 23);
  std::vector<TObject*> senders;
  edit->OnChange = [&](TObject* sender) { senders.push_back(sender); };
  f.Show();
  TPopupWindow* popup = edit->Popup();
  // The popup counts as down only while its window exists and is visible.
  auto dropped = [&] { return popup->HandleAllocated() && IsWindowVisible(popup->Handle()) != 0; };

  // F4 drops it down below the edit, active, owned by the form.
  SetFocus(edit->Handle());
  // F4 drops the popup down: below the edit, left-aligned with it, active and owned by the form.
  SendMessageW(edit->Handle(), WM_KEYDOWN, VK_F4, 0);
  Pump();
  ASSERT_TRUE(dropped());
  EXPECT_EQ(edit->dropDowns, 1);
  EXPECT_EQ(GetActiveWindow(), popup->Handle());
  EXPECT_EQ(GetWindow(popup->Handle(), GW_OWNER), f.form->Handle());
  RECT editRect{}, popupRect{};
  GetWindowRect(edit->Handle(), &editRect);
  GetWindowRect(popup->Handle(), &popupRect);
  EXPECT_EQ(popupRect.top, editRect.bottom);
  EXPECT_EQ(popupRect.left, editRect.left);

  // Accepted: the value is taken and told once, from the popup; the focus
  // is back in the edit.
  popup->CloseUp(true);
  Pump();
  EXPECT_FALSE(dropped());
  EXPECT_EQ(edit->Text(), "一个值");
  EXPECT_EQ(senders, std::vector<TObject*>{popup});
  EXPECT_EQ(GetFocus(), edit->Handle());

  // A click elsewhere in the form (the form taking the activation) closes
  // it without a value.
  edit->offered = "不要";
  SendMessageW(edit->Button()->Handle(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_TRUE(dropped());
  // The form taking the activation closes the popup with no value, so the text and the change
  // count stay as they were.
  SetActiveWindow(f.form->Handle());
  Pump();
  EXPECT_FALSE(dropped());
  EXPECT_EQ(edit->Text(), "一个值");
  EXPECT_EQ(senders.size(), 1u);

  // A click on the button while it is down closes it, and does not drop it
  // down again.
  SendMessageW(edit->Button()->Handle(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_TRUE(dropped());
  RECT button{};
  GetWindowRect(edit->Button()->Handle(), &button);
  // The pointer is placed over the button before the form is activated, as a real press on it
  // would leave it.
  SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  SetActiveWindow(f.form->Handle());  // what the press on the button does first
  SendMessageW(edit->Button()->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(dropped());
  // Three drops so far (F4 and two button clicks); the last click only closed the popup.
  EXPECT_EQ(edit->dropDowns, 3);
  EXPECT_EQ(edit->Text(), "一个值");

  // Alt+F4 while the popup has the keys closes the drop-down only: it drops
  // down again.
  edit->DropDown();
  Pump();
  ASSERT_TRUE(dropped());
  // WM_CLOSE to the popup closes the drop-down without destroying the popup, so it can drop down
  // again.
  SendMessageW(popup->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(dropped());
  edit->DropDown();
  EXPECT_TRUE(dropped());
  edit->CloseUp(false);
  EXPECT_EQ(edit->Text(), "一个值");
}

TEST(ComboEdit, DropsUpWhereTheScreenEndsBelowIt) {
  FormFixture f;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The form ends 10 pixels above the work area's bottom, leaving too little room below the edit
  // for the 90-pixel popup.
  f.form->SetBounds(100, work.bottom - 120, 300, 110);
  auto* edit = f.Add<TOneValueComboEdit>(10, 40, 160, 23);
  f.Show();
  edit->DropDown();
  Pump();
  ASSERT_TRUE(edit->PopupVisible());
  RECT editRect{}, popupRect{};
  GetWindowRect(edit->Handle(), &editRect);
  GetWindowRect(edit->Popup()->Handle(), &popupRect);
  // With no room below, the popup's bottom meets the edit's top.
  EXPECT_EQ(popupRect.bottom, editRect.top);
  edit->CloseUp(false);
  EXPECT_FALSE(edit->PopupVisible());
}

}  // namespace
