/*
 * Drives the skin engine's combo box handlers against real Win32 combo boxes and framework
 * controls, and judges the results by screen captures, printed pictures, GDI state and message
 * counts. The fixture makes a popup parent whose procedure counts owner-draw requests and can
 * answer the skin's background query with a test picture. Each test calls MakeCombo first, then
 * Skin to attach the handler, and then inspects the result. TearDown detaches the handler before
 * destroying the parent, and tests that detach or destroy the combo box themselves null the
 * members so that TearDown skips it. Later tests inject real mouse input with SendInput, so the
 * windows must stay on screen and unobscured.
 */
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

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

// What the combo boxes' parent saw.
struct TParentLog {
  // Counts WM_DRAWITEM messages that reach the parent. It is cleared in SetUp and again right
  // before the owner-draw check.
  int DrawItems = 0;
};
// Global because ParentProc is a plain window procedure with no per-window state.
TParentLog g_parent;
// When set, the parent's background is this picture (of its client area), as
// a skinned form with an image background answers.
const Bitmap32* g_parentBackdrop = nullptr;

// Only when a backdrop is set does this answer the skin's background query. Otherwise the query,
// like every other unhandled message, falls through to DefWindowProcW.
LRESULT CALLBACK ParentProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The skin command travels in the high word of wParam. The message is consumed with 0 even when
  // LiveBackgroundQuery yields no query.
  if (g_parentBackdrop != nullptr && msg == SkinMessage() && HIWORD(wParam) == SkinCmdGetBackground) {
    if (TBackgroundQuery* query = LiveBackgroundQuery(lParam)) {
      // Kind 2 with a bitmap is the image answer described above. X and Y of zero put the
      // picture's origin at the client area's top-left, which is why the simple-box test reads the
      // backdrop at the combo box's position in client coordinates.
      query->Kind = 2;
      query->Bitmap = g_parentBackdrop;
      query->X = query->Y = 0;
    }
    return 0;
  }
  if (msg == WM_DRAWITEM) {
    ++g_parent.DrawItems;
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // Fills owner-drawn items white and returns TRUE so that the parent counts as having drawn
    // them.
    FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return TRUE;
  }
  if (msg == WM_MEASUREITEM) {
    // A fixed item height for CBS_OWNERDRAWFIXED boxes.
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
    return TRUE;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

using engine_test::DispatchRounds;

// Weighs red, green and blue 3:6:1 out of 10, so white gives 2550/10 = 255 and pure red gives
// 765/10 = 76. The edit colour's luma below uses the same formula.
int Luma(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
  return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

using engine_test::MeanLuma;

// Compares only the three colour bytes of each pixel and ignores alpha. Both images must cover r,
// and an empty r counts as equal.
bool SamePixels(const RgbaImage& a, const RgbaImage& b, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      for (int c = 0; c < 3; ++c)
        if (a.pixels[(size_t(y) * a.width + x) * 4 + c] != b.pixels[(size_t(y) * b.width + x) * 4 + c]) return false;
  return true;
}

class ComboHandlersTest : public ::testing::Test {
protected:
  // An ASSERT failing here ends the test before any window is made.
  void SetUp() override {
    engine_test::PrepareManager(manager_, "Lumivarta Dark");
    ASSERT_TRUE(manager_.Active());
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LvComboTestParent";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    // From the second test on, registering fails because the class already exists, but the earlier
    // registration stays in force, so CreateWindowExW still finds the class.
    RegisterClassW(&wc);
    // WS_CLIPCHILDREN keeps the parent's own painting off the combo box's pixels in the captures.
    parent_ = CreateWindowExW(0, L"LvComboTestParent", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 320, 240,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    g_parent = {};
  }
  void TearDown() override {
    // Copied into a TacMainWnd* variable, the type that DetachMessageHook takes.
    TacMainWnd* handler = handler_;
    if (combo_ != nullptr) DetachMessageHook(combo_, true, false, handler);
    DestroyWindow(parent_);
    // Cleared so that the next test's parent falls back to the default background answer.
    g_parentBackdrop = nullptr;
  }

  HWND MakeCombo(DWORD style, DWORD exStyle = 0) {
    // Control ID 7 is the CtlID that the owner-draw test puts in its DRAWITEMSTRUCT. WS_VSCROLL
    // gives the list a bar for the scrolling tests.
    combo_ = CreateWindowExW(exStyle, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10, 160, 200,
                             parent_, reinterpret_cast<HMENU>(7), GetModuleHandleW(nullptr), nullptr);
    for (const wchar_t* item : {L"\x89c6\x9891\x8f6c\x6362", L"\x97f3\x9891", L"DVD"})
      SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Selecting the first item gives the edit part text, which the printing test counts.
    SendMessageW(combo_, CB_SETCURSEL, 0, 0);
    return combo_;
  }
  // The dynamic_cast leaves handler_ null if the factory returns another handler type, which each
  // test then asserts against.
  void Skin() { handler_ = dynamic_cast<TacComboBoxWnd*>(MakeComboBoxWnd(combo_, nullptr, &manager_, "")); }
  HWND List() const {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(combo_, &info);
    // The structure is zero-filled, so a failed GetComboBoxInfo yields a null list.
    return info.hwndList;
  }
  RgbaImage Shot() {
    // Invalidates the frame and client area, erases and paints at once. The rounds then drain any
    // posted follow-up messages before the screen is read over the combo box.
    RedrawWindow(combo_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    DispatchRounds(5);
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
  // The button ends 2 pixels inside the right edge and is as wide as a vertical scroll bar, the
  // width that ComboButtonRect receives (16 in the geometry tests).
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
  // The glyph shows as any button pixel whose luma differs by more than 40 from the one just
  // inside the button's top-left corner.
  for (int y = button.top; y < button.bottom && !varied; ++y)
    for (int x = button.left; x < button.right && !varied; ++x)
      varied = std::abs(Luma(normal, x, y) - Luma(normal, button.left + 1, button.top + 1)) > 40;
  EXPECT_TRUE(varied);

  // Open: the list gets a handler of its own and the button its pressed look.
  SendMessageW(combo_, CB_SHOWDROPDOWN, TRUE, 0);
  DispatchRounds(5);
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
  // A single row 3 pixels in from each side and 4 up from the bottom: below the three items, so it
  // shows the list's background.
  const RECT listInside{3, listShot.height - 4, listShot.width - 3, listShot.height - 3};
  EXPECT_NEAR(MeanLuma(listShot, listInside), editLuma, 24);
  SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
  DispatchRounds(5);

  // Taking the skin off lets go of the list too.
  SendMessageW(combo_, SkinMessage(), MAKEWPARAM(0, SkinCmdRemoveSkin), reinterpret_cast<LPARAM>(&manager_));
  EXPECT_EQ(handler_->ListWnd, nullptr);
  EXPECT_EQ(handler_->ListHandler, nullptr);
  EXPECT_EQ(GetMessageHook(list), nullptr);
}

// A disabled combo box shows the skin's disabled look: its frame faded
// toward what lies behind it (a white parent), for drop-down and simple boxes
// alike; enabled again, it looks as before.
TEST_F(ComboHandlersTest, ADisabledComboBoxLooksDisabled) {
  // A white image backdrop, so fading the frame toward what lies behind it raises its luma.
  Bitmap32 white(320, 240);
  white.Fill(0xFFFFFFFFu);
  g_parentBackdrop = &white;
  // SCOPED_TRACE prints the style's numeric value, which also names the saved picture.
  for (const DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN), DWORD(CBS_SIMPLE)}) {
    SCOPED_TRACE(style);
    MakeCombo(style);
    Skin();
    ASSERT_NE(handler_, nullptr);
    const RgbaImage enabled = Shot();
    EnableWindow(combo_, FALSE);
    const RgbaImage disabled = Shot();
    EnableWindow(combo_, TRUE);
    const RgbaImage again = Shot();
    WritePng(disabled, "combo-disabled-" + std::to_string(style) + ".png");
    ASSERT_GT(enabled.width, 0);
    // The left strip skips the top 4 rows, and the top strip skips the corners and the last 24
    // columns where the button lies.
    const RECT left{0, 4, 2, 18}, top{4, 0, enabled.width - 24, 2};
    for (const RECT& edge : {left, top}) {
      // The disabled frame must be at least 20 luma brighter than the enabled one.
      EXPECT_GT(MeanLuma(disabled, edge), MeanLuma(enabled, edge) + 20) << "the frame keeps its enabled look";
      EXPECT_TRUE(SamePixels(again, enabled, edge)) << "enabled again, the frame stays faded";
    }
    // The combo box is detached and destroyed on every pass, and the members are nulled so that
    // the next MakeCombo and TearDown start clean.
    TacMainWnd* handler = handler_;
    DetachMessageHook(combo_, true, false, handler);
    handler_ = nullptr;
    DestroyWindow(combo_);
    combo_ = nullptr;
  }
}

using ComboOnFormTest = engine_test::FormControlsTest;

// The mouse coming over a framework combo box lights its whole frame, not the
// button alone, and leaving puts the frame back.
TEST_F(ComboOnFormTest, HoverLightsTheWholeFrame) {
  form_.SetBounds(0, 0, 300, 120);
  // The form owns the framework combo box, and the fixture's skinned_ attaches the handler through
  // MakeComboBoxWnd.
  auto* combo = new TComboBox(&form_);
  combo->SetParent(&form_);
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  combo->SetBounds(10, 10, 180, 24);
  form_.Show();
  ASSERT_NE(skinned_.Skin(*combo, MakeComboBoxWnd), nullptr);
  RedrawWindow(combo->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  DispatchRounds(5);
  // The frame's left edge, as the combo box shows it.
  auto leftEdge = [&] {
    HDC dc = GetWindowDC(combo->Handle());
    const Bitmap32 edge = CopyFromDC(dc, 0, 4, 2, 16);
    ReleaseDC(combo->Handle(), dc);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < edge.Height(); ++y)
      for (int x = 0; x < edge.Width(); ++x) pixels.push_back(edge.Pixel(x, y) & 0xFFFFFF);
    return pixels;
  };
  const std::vector<std::uint32_t> cold = leftEdge();
  // Hover is sent as the framework's mouse-enter and mouse-leave notifications through Perform,
  // not as real pointer moves.
  combo->Perform(CM_MOUSEENTER, 0, 0);
  const std::vector<std::uint32_t> hot = leftEdge();
  combo->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(hot != cold) << "the frame did not light";
  EXPECT_TRUE(leftEdge() == cold) << "the frame stayed lit";
}

TEST_F(ComboHandlersTest, ListColoursComeWithOneBrushFreedWithTheHandler) {
  MakeCombo(CBS_DROPDOWNLIST);
  Skin();
  ASSERT_NE(handler_, nullptr);
  const HWND list = List();
  HDC dc = CreateCompatibleDC(nullptr);
  // The list box colour message goes to the combo box, which owns the list. A non-zero answer is
  // the brush.
  const LRESULT first = SendMessageW(combo_, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
  ASSERT_NE(first, 0);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(first)), DWORD(OBJ_BRUSH));
  const TsGeneralData& edit = manager_.SectionTable()[size_t(manager_.FindSectionIndex("EDIT"))];
  // Besides returning the brush, the answer sets the DC's background and text colours to the EDIT
  // section's colour and first font colour.
  EXPECT_EQ(GetBkColor(dc), COLORREF(ResolveColor(edit.Color)));
  EXPECT_EQ(GetTextColor(dc), COLORREF(ResolveColor(edit.FontColor[0])));
  // Two hundred further answers return the very same handle, so one brush is reused rather than
  // one being made per message.
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(SendMessageW(combo_, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)),
              first)
        << "answer " << i;
  DeleteDC(dc);
  TacMainWnd* handler = handler_;
  // Nulled before detaching so that TearDown does not detach this handler again.
  handler_ = nullptr;
  DetachMessageHook(combo_, true, false, handler);
  // GetObjectType returns 0 once the handle no longer names a GDI object, so the brush went with
  // the handler.
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(first)), DWORD(0));
}

TEST_F(ComboHandlersTest, AnItemDrawnDoesNotRepaintTheWholeComboBox) {
  MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  Skin();
  ASSERT_NE(handler_, nullptr);
  // Paints and drains first so that the update-region check starts from no pending repaint.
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
  // A simple box gets a zero-width button, as in the geometry table.
  EXPECT_EQ(button.right - button.left, 0);
  const RgbaImage shot = Shot();
  WritePng(shot, "combo-simple.png");
  const HWND list = List();
  ASSERT_NE(list, nullptr);
  // The list is painted and the messages drained before its handler is checked.
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  DispatchRounds(5);
  EXPECT_EQ(handler_->ListWnd, list);
  auto* listHandler = dynamic_cast<TacComboListWnd*>(GetMessageHook(list));
  ASSERT_NE(listHandler, nullptr);
  // SimpleBox marks that the list belongs to a box whose list is always shown.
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
  // Skin data for the framework combo box with the COMBOBOX section, from which the handler is
  // made directly rather than through a factory.
  TsCommonData data(combo, true);
  data.SetSkinManager(&manager);
  data.SetSkinSection("COMBOBOX");
  auto* handler = TacMainWnd::Create<TacWWComboBoxWnd>(combo->Handle(), &data, &manager, "COMBOBOX", false);
  // The dialog colours of the combo box's statics stay the procedure's own.
  HDC dc = CreateCompatibleDC(nullptr);
  // The default procedure's answer for this DC. The handler must pass the same answer through
  // rather than substitute its own colours.
  const LRESULT own = CallWindowProcW(reinterpret_cast<WNDPROC>(DefWindowProcW), combo->Handle(), WM_CTLCOLORSTATIC,
                                      reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(SendMessageW(combo->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), own);
  DeleteDC(dc);

  // Creating a list box window inside the combo box makes the handler adopt it, with skin data of
  // its own in the EDIT section.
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
  // Detached before the form, which owns the combo box and both list boxes, is destroyed.
  DetachMessageHook(combo->Handle(), true, false, base);
  form.reset();
}

}  // namespace

namespace {

// True when any pixel is exactly red 255, green 0, blue 255, the key colour. The bound i + 3 <
// size keeps a partial last pixel out of reach.
bool ShowsKeyColour(const RgbaImage& image) {
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    if (image.pixels[i] == 255 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 255) return true;
  return false;
}

TEST_F(ComboHandlersTest, EverySkinPaintsTheButtonWithoutItsKeyColour) {
  MakeCombo(CBS_DROPDOWNLIST);
  // One unskinned picture serves as the baseline for every skin.
  const RgbaImage plain = Shot();
  for (const char* skin : {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal.asz"}) {
    SCOPED_TRACE(skin);
    // Each skin gets its own manager on this iteration's stack, so the handler is detached at the
    // end of the iteration, before that manager goes.
    TsSkinManager manager;
    engine_test::PrepareManager(manager, skin);
    ASSERT_TRUE(manager.Active());
    TacMainWnd* handler = MakeComboBoxWnd(combo_, nullptr, &manager, "");
    ASSERT_NE(handler, nullptr);
    const RgbaImage shot = Shot();
    WritePng(shot, std::string("combo-") + (skin == std::string(kInternalSkinName) ? "internal" : skin) + ".png");
    // Equal widths let the button rect index both pictures alike.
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
  // Prints both the frame and the client area into a memory bitmap the size of the window, so
  // window coordinates index both pictures.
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
      // Every button pixel printed must match the screen exactly, colour by colour.
      if (s[0] != PixelR(p) || s[1] != PixelG(p) || s[2] != PixelB(p)) ++differing;
    }
  EXPECT_EQ(differing, 0);
  // The selected item's text in the edit section's light font colour, left of the button.
  const PixelRect text = ComboTextRect(0, w, h, PixelRect{button.left, button.top, button.right, button.bottom});
  for (int y = text.Top; y < text.Bottom; ++y)
    for (int x = text.Left; x < text.Right; ++x) {
      const std::uint32_t p = printed.Pixel(x, y);
      // Pixels whose channels all exceed 200 count as the light font, and more than 20 of them
      // must appear.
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
  // An injected event goes through the system's normal routing, so capture and hit-testing decide
  // which window receives it.
  SendInput(1, &input, sizeof(INPUT));
  DispatchRounds(5);
}

void SetCursorTo(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  DispatchRounds(5);
}

// A press at `from` let go at `to` (a click where they are the same).
void DragFromTo(POINT from, POINT to) {
  SetCursorTo(from);
  MouseInput(MOUSEEVENTF_LEFTDOWN);
  if (from.x != to.x || from.y != to.y) {
    // The press moves through the midpoint before reaching its end, so the drag arrives as more
    // than one move.
    SetCursorTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
    SetCursorTo(to);
  }
  MouseInput(MOUSEEVENTF_LEFTUP);
}

void ClickAt(POINT screen) { DragFromTo(screen, screen); }

// Opens the list of `combo`, scrolls it with its skinned bar (the down arrow
// clicked twice, then the thumb dragged to the end) and clicks at `outside`:
// the list stays open and keeps the mouse while it is scrolled, so that the
// click outside closes it.
void ScrollTheOpenListThenClickOutside(HWND combo, POINT outside, const std::string& shot) {
  // The box's top-level window is brought to the front before the list opens.
  SetForegroundWindow(GetAncestor(combo, GA_ROOT));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  DispatchRounds(5);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  // An ASSERT failing in this helper returns from the helper only. The calling test then carries
  // on, and the failure is recorded under its trace.
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  const HWND list = info.hwndList;
  ASSERT_TRUE(IsWindowVisible(list));
  ASSERT_EQ(GetCapture(), list) << "the open list does not hold the mouse";
  // The list's hook must be a scrolling handler, whose bar geometry the clicks below aim at.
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
  // Each click lands 4 pixels above the bar's bottom, on the down arrow, and scrolls one item, so
  // two clicks move the top index by 2.
  for (int i = 0; i < 2; ++i) ClickAt({x, rect.bottom - 4});
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top + 2);
  stillOpen("the arrow");

  // Refreshes the bar's scroll info before the thumb's length and start are computed from it.
  bar->ReadInfo();
  int length = 0, start = 0;
  GetThumbGeometry(*bar, rect, length, start);
  ASSERT_GT(int(bar->Info.nPage), 0);
  DragFromTo({x, start + length / 2}, {x, rect.bottom - 1});
  // Dragging the thumb to the bar's last pixel yields the largest top index, nMax - nPage + 1. For
  // example, 33 items (nMax 32) with a page of 10 give 23.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), bar->Info.nMax - int(bar->Info.nPage) + 1);
  stillOpen("the thumb");
  WritePng(CaptureScreenOver(list), shot);

  // The outside point lies in the top-level window but away from the combo box and its list.
  ClickAt(outside);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "a click outside left the list open";
  EXPECT_FALSE(IsWindowVisible(list));
}

std::wstring ItemText(int i) { return L"\x9879\x76ee " + std::to_wstring(i); }  // "项目 n"

// A combo box of a dialog, and one of a skinned form that lists its class.
TEST_F(ComboHandlersTest, AnOpenListScrolledWithItsBarClosesOnAClickOutside) {
  MakeCombo(CBS_DROPDOWNLIST);
  // Thirty more items on top of the three make the list long enough to need its bar.
  for (int i = 0; i < 30; ++i) SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ItemText(i).c_str()));
  Skin();
  ASSERT_NE(handler_, nullptr);
  RECT parent{};
  GetWindowRect(parent_, &parent);
  {
    SCOPED_TRACE("dialog");
    // 20 pixels in from the parent's top-right corner lies right of the 160-pixel combo box and
    // its list.
    ScrollTheOpenListThenClickOutside(combo_, {parent.right - 20, parent.top + 20}, "combo-list-scrolled-dialog.png");
  }

  // The form's skinning as the program sets it up, combo boxes listed.
  struct TListedComboBoxes {
    TsSkinManager& manager;
    // A member initializer runs before the constructor's body, so the factory is saved before
    // RegisterControlAdapter replaces it. The destructor restores it last.
    const TControlAdapterFactory saved = ControlAdapterFactory();
    explicit TListedComboBoxes(TsSkinManager& m) : manager(m) {
      RegisterControlAdapter();
      manager.SetIsDefault(true);
      // Listing TComboBox as a third-party combo class makes the form's provider skin such boxes
      // itself.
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
    // Placed right of the parent window so that neither covers the other's clicks.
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
    DispatchRounds(5);
    // The handler here comes from the provider's skinning of the form, not from the fixture's
    // Skin.
    ASSERT_NE(dynamic_cast<TacComboBoxWnd*>(GetMessageHook(box->Handle())), nullptr);
    RECT place{};
    GetWindowRect(form->Handle(), &place);
    SCOPED_TRACE("form");
    ScrollTheOpenListThenClickOutside(box->Handle(), {place.right - 20, place.bottom - 20}, "combo-list-scrolled-form.png");
  }
}

}  // namespace

namespace {

// Builds a COLORREF from the first three bytes of the pixel, ignoring alpha.
COLORREF PixelOf(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
  return RGB(p[0], p[1], p[2]);
}

// What reaches the list box's own procedure under the skin's handler.
struct TListLog {
  WNDPROC Original = nullptr;
  int NcButtonDowns = 0;
};
TListLog g_list;

// Installed before Skin, so the skin's handler is attached over it, and only what the handler
// passes on gets counted.
LRESULT CALLBACK LoggingListProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK) ++g_list.NcButtonDowns;
  return CallWindowProcW(g_list.Original, window, msg, wParam, lParam);
}

// A click on the list's frame is judged by the skinned bar wherever the list
// box thought it was: on the skinned arrow it scrolls, elsewhere it does
// nothing; the list box's own frame handling never runs, and the button's
// release lets the simple box's list go of the mouse.
TEST_F(ComboHandlersTest, FrameClicksOnTheListFollowTheSkinnedBar) {
  MakeCombo(CBS_SIMPLE);
  for (int i = 0; i < 30; ++i) {
    const std::wstring item = L"\x9879\x76ee " + std::to_wstring(i);  // "项目 n"
    SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  const HWND list = List();
  ASSERT_NE(list, nullptr);
  g_list = {};
  g_list.Original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LoggingListProc)));
  Skin();
  ASSERT_NE(handler_, nullptr);
  // RDW_ALLCHILDREN paints the list too, so its skinned bar is set up and shown before it is
  // measured.
  RedrawWindow(combo_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  DispatchRounds(5);
  ASSERT_NE(handler_->ListHandler, nullptr);
  TacScrollBar* bar = GetScrollBarOfWindow(list, SB_VERT);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Shown);
  RECT barRect{}, listRect{};
  GetVScrollBarRect(*handler_->ListHandler, list, barRect);
  GetWindowRect(list, &listRect);
  // Screen coordinates, as the non-client mouse messages carry them in lParam: 4 pixels above the
  // bar's bottom for the arrow, and the list's left edge at mid-height for the frame.
  const POINT downArrow{(barRect.left + barRect.right) / 2, barRect.bottom - 4};
  const POINT leftFrame{listRect.left, (listRect.top + listRect.bottom) / 2};

  struct Case {
    const char* name;
    UINT msg;
    WPARAM given;  // the code the list box computed
    POINT at;
    int scrolled;
  };
  const Case cases[] = {
      {"press on the arrow the list box missed", WM_NCLBUTTONDOWN, HTNOWHERE, downArrow, 1},
      {"double click on the arrow", WM_NCLBUTTONDBLCLK, HTCLIENT, downArrow, 1},
      {"press on the frame beside the bar", WM_NCLBUTTONDOWN, HTVSCROLL, leftFrame, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts scrolled to the top, so the top index afterward equals the number of steps
    // scrolled.
    SendMessageW(list, LB_SETTOPINDEX, 0, 0);
    g_list.NcButtonDowns = 0;
    const LRESULT answer = SendMessageW(list, c.msg, c.given, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.scrolled);
    EXPECT_EQ(g_list.NcButtonDowns, 0) << "the list box handled the frame click itself";
    POINT up = c.at;
    ScreenToClient(list, &up);
    // The release is sent in client coordinates, as a WM_LBUTTONUP carries them.
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    EXPECT_NE(GetCapture(), list) << "the simple box's list kept the mouse";
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.scrolled) << "the release scrolled again";
  }
  TacMainWnd* handler = handler_;
  DetachMessageHook(combo_, true, false, handler);
  handler_ = nullptr;
  // The logging procedure is unhooked only after the skin's handler is gone.
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_list.Original));
}

// A press of the open list's bar released over the items is no choice: the
// list stays open with the mouse and the choice as it was; a click on an item
// chooses it and closes the list.
TEST_F(ComboHandlersTest, ABarPressReleasedOverTheItemsChoosesNothing) {
  MakeCombo(CBS_DROPDOWNLIST);
  for (int i = 0; i < 30; ++i) {
    const std::wstring item = L"\x9879\x76ee " + std::to_wstring(i);
    SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  Skin();
  ASSERT_NE(handler_, nullptr);
  SetForegroundWindow(parent_);
  SendMessageW(combo_, CB_SHOWDROPDOWN, TRUE, 0);
  DispatchRounds(5);
  const HWND list = List();
  ASSERT_TRUE(IsWindowVisible(list));
  ASSERT_NE(handler_->ListHandler, nullptr);
  RECT barRect{}, itemRect{};
  GetVScrollBarRect(*handler_->ListHandler, list, barRect);
  // Item 3's centre, taken in client coordinates and turned into screen ones for the pointer.
  SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&itemRect));
  POINT item{(itemRect.left + itemRect.right) / 2, (itemRect.top + itemRect.bottom) / 2};
  ClientToScreen(list, &item);
  const LRESULT chosen = SendMessageW(combo_, CB_GETCURSEL, 0, 0);

  INPUT input{};
  input.type = INPUT_MOUSE;
  // The press goes onto the down arrow, 4 pixels above the bar's bottom, and is released over item
  // 3.
  SetCursorPos((barRect.left + barRect.right) / 2, barRect.bottom - 4);
  DispatchRounds(5);
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof(INPUT));
  DispatchRounds(5);
  SetCursorPos(item.x, item.y);
  DispatchRounds(5);
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof(INPUT));
  DispatchRounds(5);
  EXPECT_TRUE(SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), chosen);
  EXPECT_EQ(GetCapture(), list);

  // The items moved up by the press: the one now under the mouse is chosen.
  POINT client = item;
  ScreenToClient(list, &client);
  // The press scrolled the items, so the item now under the point is found again. Its low word is
  // the index.
  const LRESULT target = LOWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y)));
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof(INPUT));
  DispatchRounds(5);
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof(INPUT));
  DispatchRounds(5);
  // This time the click closes the list, chooses that item and releases the mouse.
  EXPECT_FALSE(SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), target);
  EXPECT_NE(GetCapture(), list);
}

// The open list's frame: the corners the skin's edit mask leaves out show
// what lies behind the list, not the list's own frame.
TEST_F(ComboHandlersTest, TheOpenListsCornersShowWhatLiesBehindIt) {
  MakeCombo(CBS_DROPDOWNLIST);
  Skin();
  ASSERT_NE(handler_, nullptr);
  SetForegroundWindow(parent_);
  SendMessageW(combo_, CB_SHOWDROPDOWN, TRUE, 0);
  DispatchRounds(5);
  const HWND list = List();
  ASSERT_TRUE(IsWindowVisible(list));
  // The frame is repainted and drained before capture so that the mask's corners are drawn.
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  DispatchRounds(5);
  const RgbaImage shot = CaptureScreenOver(list);
  WritePng(shot, "combo-list-corners.png");
  ASSERT_GT(shot.width, 4);
  // The dark skin's edit mask leaves its top-left pixel out.
  const TsGeneralData& edit = manager_.SectionTable()[size_t(manager_.FindSectionIndex("EDIT"))];
  // The edit section must have a valid borders mask, since the corner checks rest on the mask's
  // cut-out pixels.
  ASSERT_TRUE(manager_.IsValidMaskIndex(edit.BordersMaskIndex));
  TBackgroundQuery behind;
  QueryWindowBackground(behind, GetParent(list), false);
  // The answer must be of kind 1, whose Color field the four corners are compared with.
  ASSERT_EQ(behind.Kind, 1);
  const COLORREF expected = ColorToRGB(behind.Color);
  const int w = shot.width, h = shot.height;
  for (const POINT corner : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}}) {
    SCOPED_TRACE(std::to_string(corner.x) + "," + std::to_string(corner.y));
    EXPECT_EQ(PixelOf(shot, corner.x, corner.y), expected);
  }
  EXPECT_EQ(PixelOf(shot, 1, 0), RGB(0, 0, 0)) << "the frame itself is the list's";
  SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
  DispatchRounds(5);
}

// The first opened list takes the skin a pixel wider than the combo box drops
// it; printed (as a fade shows it), its items lie inside a frame three pixels
// deep, the chosen item's highlight too.
TEST_F(ComboHandlersTest, TheOpenListIsAPixelWiderAndPrintsItsItemsInsideItsFrame) {
  MakeCombo(CBS_DROPDOWNLIST);
  Skin();
  ASSERT_NE(handler_, nullptr);
  RECT dropped{};
  SendMessageW(combo_, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  SetForegroundWindow(parent_);
  SendMessageW(combo_, CB_SHOWDROPDOWN, TRUE, 0);
  DispatchRounds(5);
  const HWND list = List();
  ASSERT_TRUE(IsWindowVisible(list));
  ASSERT_NE(GetMessageHook(list), nullptr);
  RECT listRect{};
  GetWindowRect(list, &listRect);
  // The width the list takes once skinned is one more than the dropped rect reported before
  // opening.
  EXPECT_EQ(listRect.right - listRect.left, dropped.right - dropped.left + 1);

  SendMessageW(list, LB_SETCURSEL, 0, 0);
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  const int w = listRect.right - listRect.left, h = listRect.bottom - listRect.top;
  const Bitmap32 printed = engine_test::PrintedPicture(list, w, h);
  POINT row{0, (item.top + item.bottom) / 2};
  // The first item's centre row, mapped to the screen and then made relative to the list's window
  // top.
  MapWindowPoints(list, nullptr, &row, 1);
  const int y = row.y - listRect.top;
  const TsGeneralData& edit = manager_.SectionTable()[size_t(manager_.FindSectionIndex("EDIT"))];
  // Column 2 lies in the 3-pixel frame and must show the edit colour, and column 4 lies inside it
  // and must show the highlight.
  EXPECT_EQ(printed.Pixel(2, y) & 0xFFFFFF, ColorToPixel(ResolveColor(edit.Color)) & 0xFFFFFF)
      << "the highlight reaches into the frame";
  EXPECT_NE(printed.Pixel(4, y) & 0xFFFFFF, ColorToPixel(ResolveColor(edit.Color)) & 0xFFFFFF)
      << "the chosen item is not highlighted";
  SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
  DispatchRounds(5);
}

// The drop-down list closed prints nothing: the picture it is given stays as
// it was.
TEST_F(ComboHandlersTest, TheClosedListPrintsNothing) {
  MakeCombo(CBS_DROPDOWNLIST);
  Skin();
  ASSERT_NE(handler_, nullptr);
  SetForegroundWindow(parent_);
  SendMessageW(combo_, CB_SHOWDROPDOWN, TRUE, 0);
  DispatchRounds(5);
  SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
  DispatchRounds(5);
  const HWND list = List();
  ASSERT_NE(GetMessageHook(list), nullptr);
  ASSERT_FALSE(IsWindowVisible(list));
  RECT r{};
  GetWindowRect(list, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  // The screen DC is needed only to make a compatible bitmap, so it is released at once.
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, w, h};
  HBRUSH marker = CreateSolidBrush(RGB(0, 0xFF, 0));
  // Filled with a green marker, so any pixel the list prints shows as a change.
  FillRect(dc, &all, marker);
  DeleteObject(marker);
  for (UINT msg : {UINT(WM_PRINT), UINT(WM_PRINTCLIENT)})
    EXPECT_EQ(SendMessageW(list, msg, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND), 0);
  const Bitmap32 picture = CopyFromDC(dc, 0, 0, w, h);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  int touched = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) touched += (picture.Pixel(x, y) & 0xFFFFFF) != 0x00FF00u ? 1 : 0;
  EXPECT_EQ(touched, 0);
}

// A simple combo box taller than its edit and whole items: the strip below
// its list shows the parent's background, its image at the same place or its
// colour.
TEST_F(ComboHandlersTest, BelowASimpleBoxsListLiesTheParentsBackground) {
  RECT client{};
  GetClientRect(parent_, &client);
  Bitmap32 backdrop(client.right, client.bottom);
  for (int y = 0; y < backdrop.Height(); ++y)
    for (int x = 0; x < backdrop.Width(); ++x)
      backdrop.SetPixel(x, y, (x / 4 + y / 4) % 2 == 0 ? 0xFF20A040u : 0xFF4060E0u);
  for (const Bitmap32* image : {static_cast<const Bitmap32*>(&backdrop), static_cast<const Bitmap32*>(nullptr)}) {
    SCOPED_TRACE(image != nullptr ? "image" : "colour");
    g_parentBackdrop = image;
    TBackgroundQuery parentColour;
    // Queried before the combo box exists. In the colour pass the backdrop is null, so this is the
    // parent's default answer.
    QueryWindowBackground(parentColour, parent_, false);
    MakeCombo(CBS_SIMPLE);
    Skin();
    ASSERT_NE(handler_, nullptr);
    const HWND list = List();
    RECT box{}, listRect{};
    // Grows the box one pixel at a time, at most 40 times, until at least 3 pixels lie between the
    // list's bottom and the box's.
    for (int grow = 0; grow < 40; ++grow) {
      GetWindowRect(combo_, &box);
      GetWindowRect(list, &listRect);
      if (box.bottom - listRect.bottom >= 3) break;
      SetWindowPos(combo_, nullptr, 0, 0, box.right - box.left, box.bottom - box.top + 1, SWP_NOMOVE | SWP_NOZORDER);
    }
    ASSERT_GE(box.bottom - listRect.bottom, 3) << "the list fills the combo box";
    const RgbaImage shot = Shot();
    WritePng(shot, image != nullptr ? "combo-simple-below-list-image.png" : "combo-simple-below-list-colour.png");
    // The capture must cover the whole window, so its rows map straight onto window rows.
    ASSERT_EQ(shot.height, box.bottom - box.top);
    POINT origin{box.left, box.top};
    ScreenToClient(parent_, &origin);
    for (int y = listRect.bottom - box.top; y < shot.height; ++y)
      for (int x = 4; x < shot.width - 4; ++x) {
        const std::uint32_t want = image != nullptr ? image->Pixel(origin.x + x, origin.y + y) : 0;
        // The backdrop pixel is packed with red in bits 16 to 23, green in bits 8 to 15 and blue
        // in the low byte. The ASSERT stops at the first mismatching pixel.
        const COLORREF expected = image != nullptr ? RGB((want >> 16) & 0xFF, (want >> 8) & 0xFF, want & 0xFF)
                                                   : ColorToRGB(parentColour.Color);
        ASSERT_EQ(PixelOf(shot, x, y), expected) << "at " << x << "," << y;
      }
    TacMainWnd* handler = handler_;
    DetachMessageHook(combo_, true, false, handler);
    handler_ = nullptr;
    DestroyWindow(combo_);
    combo_ = nullptr;
  }
}

}  // namespace
