#include "ComboHandlers.h"

#include "AdapterFactory.h"
#include "ComboGeometry.h"
#include "ControlAdapter.h"
#include "HandlerFactories.h"
#include "PngWriter.h"
#include "ChoiceCtrls.h"
#include "Forms.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "TextWin32.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace lv;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new engine_test::Environment);

// What the combo boxes' parent saw.
struct TParentLog {
  int DrawItems = 0;
};
TParentLog g_parent;

LRESULT CALLBACK ParentProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM) {
    ++g_parent.DrawItems;
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return TRUE;
  }
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
    return TRUE;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  for (int i = 0; i < 5; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

int Luma(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
  return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

// The mean brightness of a rectangle of the picture.
int MeanLuma(const RgbaImage& image, const RECT& r) {
  long sum = 0, count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++count) sum += Luma(image, x, y);
  return count != 0 ? int(sum / count) : -1;
}

bool SamePixels(const RgbaImage& a, const RgbaImage& b, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      for (int c = 0; c < 3; ++c)
        if (a.pixels[(size_t(y) * a.width + x) * 4 + c] != b.pixels[(size_t(y) * b.width + x) * 4 + c]) return false;
  return true;
}

class ComboHandlersTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    ASSERT_TRUE(manager_.Active());
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LvComboTestParent";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, L"LvComboTestParent", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 320, 240,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    g_parent = {};
  }
  void TearDown() override {
    TacMainWnd* handler = handler_;
    if (combo_ != nullptr) DetachMessageHook(combo_, true, false, handler);
    DestroyWindow(parent_);
  }

  HWND MakeCombo(DWORD style, DWORD exStyle = 0) {
    combo_ = CreateWindowExW(exStyle, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10, 160, 200,
                             parent_, reinterpret_cast<HMENU>(7), GetModuleHandleW(nullptr), nullptr);
    for (const wchar_t* item : {L"\x89c6\x9891\x8f6c\x6362", L"\x97f3\x9891", L"DVD"})
      SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(combo_, CB_SETCURSEL, 0, 0);
    return combo_;
  }
  void Skin() { handler_ = dynamic_cast<TacComboBoxWnd*>(MakeComboBoxWnd(combo_, nullptr, &manager_, "")); }
  HWND List() const {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(combo_, &info);
    return info.hwndList;
  }
  RgbaImage Shot() {
    RedrawWindow(combo_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    return CaptureScreenOver(combo_);
  }

  TsSkinManager manager_;
  HWND parent_ = nullptr;
  HWND combo_ = nullptr;
  TacComboBoxWnd* handler_ = nullptr;
};

TEST_F(ComboHandlersTest, DropDownShowsTheSkinsFrameAndButtonPressedWhileOpen) {
  MakeCombo(CBS_DROPDOWNLIST);
  const RgbaImage plain = Shot();
  Skin();
  ASSERT_NE(handler_, nullptr);
  const RgbaImage normal = Shot();
  ASSERT_GT(normal.width, 0);
  WritePng(normal, "combo-normal.png");
  const RECT button = handler_->GetButtonRect();
  EXPECT_EQ(button.right, normal.width - 2);
  EXPECT_EQ(button.right - button.left, GetSystemMetrics(SM_CXVSCROLL));
  // The dark skin's frame and button, where the system drew light ones.
  const RECT frame{0, 0, 2, normal.height};
  EXPECT_LT(MeanLuma(normal, frame), 90);
  EXPECT_GT(MeanLuma(plain, frame), 120);
  EXPECT_LT(MeanLuma(normal, button), 110);
  EXPECT_GT(MeanLuma(plain, button), 120);
  // The arrow glyph is drawn in the button: it is not one flat colour.
  bool varied = false;
  for (int y = button.top; y < button.bottom && !varied; ++y)
    for (int x = button.left; x < button.right && !varied; ++x)
      varied = std::abs(Luma(normal, x, y) - Luma(normal, button.left + 1, button.top + 1)) > 40;
  EXPECT_TRUE(varied);

  // Open: the list gets a handler of its own and the button its pressed look.
  SendMessageW(combo_, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  const HWND list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(handler_->ListWnd, list);
  EXPECT_NE(GetMessageHook(list), nullptr);
  const RgbaImage open = Shot();
  WritePng(open, "combo-open.png");
  EXPECT_FALSE(SamePixels(normal, open, button));
  const RgbaImage listShot = CaptureScreenOver(list);
  WritePng(listShot, "combo-list.png");
  // The list's own background is the skin's edit colour (the light items of
  // the system's list are gone).
  const TsGeneralData& edit = manager_.SectionTable()[size_t(manager_.FindSectionIndex("EDIT"))];
  const int editLuma = (int(GetRValue(edit.Color)) * 3 + int(GetGValue(edit.Color)) * 6 + int(GetBValue(edit.Color))) / 10;
  const RECT listInside{3, listShot.height - 4, listShot.width - 3, listShot.height - 3};
  EXPECT_NEAR(MeanLuma(listShot, listInside), editLuma, 24);
  SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
  Pump();

  // Taking the skin off lets go of the list too.
  SendMessageW(combo_, SkinMessage(), MAKEWPARAM(0, SkinCmdRemoveSkin), reinterpret_cast<LPARAM>(&manager_));
  EXPECT_EQ(handler_->ListWnd, nullptr);
  EXPECT_EQ(handler_->ListHandler, nullptr);
  EXPECT_EQ(GetMessageHook(list), nullptr);
}

TEST_F(ComboHandlersTest, ListColoursComeWithOneBrushFreedWithTheHandler) {
  MakeCombo(CBS_DROPDOWNLIST);
  Skin();
  ASSERT_NE(handler_, nullptr);
  const HWND list = List();
  HDC dc = CreateCompatibleDC(nullptr);
  const LRESULT first = SendMessageW(combo_, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
  ASSERT_NE(first, 0);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(first)), DWORD(OBJ_BRUSH));
  const TsGeneralData& edit = manager_.SectionTable()[size_t(manager_.FindSectionIndex("EDIT"))];
  EXPECT_EQ(GetBkColor(dc), COLORREF(ResolveColor(edit.Color)));
  EXPECT_EQ(GetTextColor(dc), COLORREF(ResolveColor(edit.FontColor[0])));
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(SendMessageW(combo_, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)),
              first)
        << "answer " << i;
  DeleteDC(dc);
  TacMainWnd* handler = handler_;
  handler_ = nullptr;
  DetachMessageHook(combo_, true, false, handler);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(first)), DWORD(0));
}

TEST_F(ComboHandlersTest, AnItemDrawnDoesNotRepaintTheWholeComboBox) {
  MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  Skin();
  ASSERT_NE(handler_, nullptr);
  Shot();
  ASSERT_FALSE(GetUpdateRect(combo_, nullptr, FALSE));
  g_parent.DrawItems = 0;
  // As the open list asks for one of its items.
  HDC dc = CreateCompatibleDC(nullptr);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = 7;
  item.itemID = 1;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = combo_;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 150, 16};
  SendMessageW(combo_, WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item));
  // That one item went to the parent, and nothing else: the combo box was
  // neither repainted on the spot nor left waiting for a repaint.
  EXPECT_EQ(g_parent.DrawItems, 1);
  EXPECT_FALSE(GetUpdateRect(combo_, nullptr, FALSE));
  DeleteDC(dc);
  // The skinned button is still there.
  const RgbaImage after = CaptureScreenOver(combo_);
  ASSERT_GT(after.width, 0);
  EXPECT_LT(MeanLuma(after, handler_->GetButtonRect()), 110);
}

TEST_F(ComboHandlersTest, SimpleComboHasNoButtonAndItsListIsSkinned) {
  MakeCombo(CBS_SIMPLE);
  Skin();
  ASSERT_NE(handler_, nullptr);
  const RECT button = handler_->GetButtonRect();
  EXPECT_EQ(button.right - button.left, 0);
  const RgbaImage shot = Shot();
  WritePng(shot, "combo-simple.png");
  const HWND list = List();
  ASSERT_NE(list, nullptr);
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  Pump();
  EXPECT_EQ(handler_->ListWnd, list);
  auto* listHandler = dynamic_cast<TacComboListWnd*>(GetMessageHook(list));
  ASSERT_NE(listHandler, nullptr);
  EXPECT_TRUE(listHandler->SimpleBox);
}

}  // namespace

namespace {

class TWWTestForm : public TForm {
public:
  explicit TWWTestForm(TComponent* owner) : TForm(owner) {}
  LV_CLASS(TWWTestForm, TForm)
};

TEST(WWComboBoxWnd, AListBoxMadeInsideTheComboBoxGetsTheSkinOnce) {
  TsSkinManager manager;
  engine_test::PrepareManager(manager, "Lumivarta Dark");
  auto form = std::make_unique<TWWTestForm>(nullptr);
  form->SetBounds(40, 40, 300, 200);
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 10, 160, 24);
  form->Show();
  TsCommonData data(combo, true);
  data.SetSkinManager(&manager);
  data.SetSkinSection("COMBOBOX");
  auto* handler = TacMainWnd::Create<TacWWComboBoxWnd>(combo->Handle(), &data, &manager, "COMBOBOX", false);
  // The dialog colours of the combo box's statics stay the procedure's own.
  HDC dc = CreateCompatibleDC(nullptr);
  const LRESULT own = CallWindowProcW(reinterpret_cast<WNDPROC>(DefWindowProcW), combo->Handle(), WM_CTLCOLORSTATIC,
                                      reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(SendMessageW(combo->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), own);
  DeleteDC(dc);

  auto* first = new TListBox(combo);
  first->SetParent(combo);
  first->HandleNeeded();
  EXPECT_EQ(handler->DropListBox, first);
  ASSERT_NE(handler->DropListSkinData, nullptr);
  EXPECT_EQ(handler->DropListSkinData->HostControl, first);
  EXPECT_EQ(handler->DropListSkinData->SkinSection(), "EDIT");
  // A second list made: its own skin state, the first one's gone.
  auto* second = new TListBox(combo);
  second->SetParent(combo);
  second->HandleNeeded();
  EXPECT_EQ(handler->DropListBox, second);
  EXPECT_EQ(handler->DropListSkinData->HostControl, second);

  TacMainWnd* base = handler;
  DetachMessageHook(combo->Handle(), true, false, base);
  form.reset();
}

}  // namespace

namespace {

bool ShowsKeyColour(const RgbaImage& image) {
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    if (image.pixels[i] == 255 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 255) return true;
  return false;
}

TEST_F(ComboHandlersTest, EverySkinPaintsTheButtonWithoutItsKeyColour) {
  MakeCombo(CBS_DROPDOWNLIST);
  const RgbaImage plain = Shot();
  for (const char* skin : {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal.asz"}) {
    SCOPED_TRACE(skin);
    TsSkinManager manager;
    engine_test::PrepareManager(manager, skin);
    ASSERT_TRUE(manager.Active());
    TacMainWnd* handler = MakeComboBoxWnd(combo_, nullptr, &manager, "");
    ASSERT_NE(handler, nullptr);
    const RgbaImage shot = Shot();
    WritePng(shot, std::string("combo-") + (skin == std::string(kInternalSkinName) ? "internal" : skin) + ".png");
    ASSERT_EQ(shot.width, plain.width);
    EXPECT_FALSE(ShowsKeyColour(shot));
    EXPECT_FALSE(SamePixels(plain, shot, dynamic_cast<TacComboBoxWnd*>(handler)->GetButtonRect()));
    DetachMessageHook(combo_, true, false, handler);
  }
}

}  // namespace

namespace {

TEST_F(ComboHandlersTest, PrintedComboBoxShowsItsTextAndTheSameButton) {
  MakeCombo(CBS_DROPDOWNLIST);
  Skin();
  ASSERT_NE(handler_, nullptr);
  const RgbaImage screen = Shot();
  RECT window{};
  GetWindowRect(combo_, &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  HDC screenDC = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screenDC);
  HBITMAP bitmap = CreateCompatibleBitmap(screenDC, w, h);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(combo_, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT);
  const Bitmap32 printed = CopyFromDC(dc, 0, 0, w, h);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screenDC);
  const RECT button = handler_->GetButtonRect();
  int differing = 0, light = 0;
  for (int y = button.top; y < button.bottom; ++y)
    for (int x = button.left; x < button.right; ++x) {
      const std::uint32_t p = printed.Pixel(x, y);
      const std::uint8_t* s = &screen.pixels[(size_t(y) * screen.width + x) * 4];
      if (s[0] != PixelR(p) || s[1] != PixelG(p) || s[2] != PixelB(p)) ++differing;
    }
  EXPECT_EQ(differing, 0);
  // The selected item's text in the edit section's light font colour, left of the button.
  const PixelRect text = ComboTextRect(0, w, h, PixelRect{button.left, button.top, button.right, button.bottom});
  for (int y = text.Top; y < text.Bottom; ++y)
    for (int x = text.Left; x < text.Right; ++x) {
      const std::uint32_t p = printed.Pixel(x, y);
      if (PixelR(p) > 200 && PixelG(p) > 200 && PixelB(p) > 200) ++light;
    }
  EXPECT_GT(light, 20);
}

}  // namespace

namespace {

// The mouse as the user moves it: to the window holding the capture, else to
// the window under the pointer.
void MouseInput(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(INPUT));
  Pump();
}

void MoveMouseTo(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  Pump();
}

// A press at `from` let go at `to` (a click where they are the same).
void DragFromTo(POINT from, POINT to) {
  MoveMouseTo(from);
  MouseInput(MOUSEEVENTF_LEFTDOWN);
  if (from.x != to.x || from.y != to.y) {
    MoveMouseTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
    MoveMouseTo(to);
  }
  MouseInput(MOUSEEVENTF_LEFTUP);
}

void ClickAt(POINT screen) { DragFromTo(screen, screen); }

// Opens the list of `combo`, scrolls it with its skinned bar (the down arrow
// clicked twice, then the thumb dragged to the end) and clicks at `outside`:
// the list stays open and keeps the mouse while it is scrolled, so that the
// click outside closes it.
void ScrollTheOpenListThenClickOutside(HWND combo, POINT outside, const std::string& shot) {
  SetForegroundWindow(GetAncestor(combo, GA_ROOT));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  const HWND list = info.hwndList;
  ASSERT_TRUE(IsWindowVisible(list));
  ASSERT_EQ(GetCapture(), list) << "the open list does not hold the mouse";
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(list));
  ASSERT_NE(handler, nullptr) << "the list has no skinned bars";
  TacScrollBar* bar = GetScrollBarOfWindow(list, SB_VERT);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Shown);
  RECT rect{};
  GetVScrollBarRect(*handler, list, rect);
  const int x = (rect.left + rect.right) / 2;
  auto stillOpen = [&](const char* after) {
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "closed by " << after;
    EXPECT_EQ(GetCapture(), list) << "the list lost the mouse after " << after;
  };
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  for (int i = 0; i < 2; ++i) ClickAt({x, rect.bottom - 4});
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top + 2);
  stillOpen("the arrow");

  bar->ReadInfo();
  int length = 0, start = 0;
  GetThumbGeometry(*bar, rect, length, start);
  ASSERT_GT(int(bar->Info.nPage), 0);
  DragFromTo({x, start + length / 2}, {x, rect.bottom - 1});
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), bar->Info.nMax - int(bar->Info.nPage) + 1);
  stillOpen("the thumb");
  WritePng(CaptureScreenOver(list), shot);

  ClickAt(outside);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "a click outside left the list open";
  EXPECT_FALSE(IsWindowVisible(list));
}

std::wstring ItemText(int i) { return L"\x9879\x76ee " + std::to_wstring(i); }  // "项目 n"

// A combo box of a dialog, and one of a skinned form that lists its class.
TEST_F(ComboHandlersTest, AnOpenListScrolledWithItsBarClosesOnAClickOutside) {
  MakeCombo(CBS_DROPDOWNLIST);
  for (int i = 0; i < 30; ++i) SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemText(i).c_str()));
  Skin();
  ASSERT_NE(handler_, nullptr);
  RECT parent{};
  GetWindowRect(parent_, &parent);
  {
    SCOPED_TRACE("dialog");
    ScrollTheOpenListThenClickOutside(combo_, {parent.right - 20, parent.top + 20}, "combo-list-scrolled-dialog.png");
  }

  // The form's skinning as the program sets it up, combo boxes listed.
  struct TListedComboBoxes {
    TsSkinManager& manager;
    const TControlAdapterFactory saved = ControlAdapterFactory();
    explicit TListedComboBoxes(TsSkinManager& m) : manager(m) {
      RegisterControlAdapter();
      manager.SetIsDefault(true);
      manager.SetThirdParty(TThirdPartyKind::ComboBoxes, "TComboBox");
    }
    ~TListedComboBoxes() {
      manager.UpdateThirdPartyLists(true);
      manager.SetIsDefault(false);
      ControlAdapterFactory() = saved;
    }
  } listed(manager_);
  {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(380, 60, 320, 240);
    auto* box = new TComboBox(form.get());
    box->SetParent(form.get());
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->SetBounds(10, 10, 160, 24);
    for (int i = 0; i < 30; ++i) box->Items().Add(WideToUtf8(ItemText(i)));
    box->SetItemIndex(0);
    form->HandleNeeded();
    auto* provider = new TsSkinProvider(form.get());
    provider->CreateAdapter();
    form->Show();
    Pump();
    ASSERT_NE(dynamic_cast<TacComboBoxWnd*>(GetMessageHook(box->Handle())), nullptr);
    RECT place{};
    GetWindowRect(form->Handle(), &place);
    SCOPED_TRACE("form");
    ScrollTheOpenListThenClickOutside(box->Handle(), {place.right - 20, place.bottom - 20}, "combo-list-scrolled-form.png");
  }
}

}  // namespace
