/*
 * Tests SkinMessageBox and SkinMessageBoxEx by inspecting the real dialog while it is open. A
 * BoxReader starts a thread timer; the timer's ticks are dispatched from inside the box's modal
 * loop. Each tick finds the thread's visible dialog-class window. On the first tick it records the
 * box's owner, caption, static texts, visible button ids, icon, the requested position and the
 * application's modal level. Then it posts a button click, or a close, on every tick until the box
 * returns. The tests check button sets against returned answers, captions and icons per message
 * type, modal begin and end events, position reset, help routed to Application->OnHelp, and skin
 * errors shown through the box.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "CreationHook.h"
#include "Forms.h"
#include "SkinEngineTestSupport.h"
#include "SkinMessageBox.h"
#include "SkinWindows.h"

namespace {

using namespace lv;

// What the box showed, read from inside its modal loop.
struct ShownBox {
  bool Seen = false;
  HWND Owner = nullptr;
  std::wstring Caption;
  std::vector<std::wstring> Texts;  // the statics' texts
  std::set<int> Buttons;            // the ids of the visible buttons
  bool HasIcon = false;
  TMessageBoxPos Place;             // the requested place while it was open
  int ModalLevel = 0;               // the application's, while it was open
};

// Reads the first message box of this thread from a timer (so from inside
// the box's modal loop), then presses the button press (0: none) or closes it.
class BoxReader {
public:
  // The timer has no window, so its callback runs wherever the thread dispatches messages,
  // including inside the box's modal loop. current_ lets the static callback reach this reader, so
  // only one reader may exist at a time. The interval is 60 ms.
  explicit BoxReader(int press) : press_(press) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 60, Tick);
  }
  // A tick queued after this point finds current_ null and kills its own timer.
  ~BoxReader() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  ShownBox Box;

private:
  // "#32770" is the system dialog class. Returning FALSE stops the enumeration at the first
  // visible one, whose handle is written through the LPARAM pointer.
  static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static std::wstring TextOf(HWND window) {
    // One extra character leaves room for the terminator; the resize then trims to the count
    // actually copied.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    BoxReader* self = current_;
    HWND box = nullptr;
    if (self == nullptr) {
      KillTimer(nullptr, timer);
      return;
    }
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return;
    ShownBox& shown = self->Box;
    // Details are recorded once. Later ticks only repeat the press or close until the box has
    // gone.
    if (!shown.Seen) {
      shown.Seen = true;
      shown.Owner = GetWindow(box, GW_OWNER);
      shown.Caption = TextOf(box);
      // Read while the box is open; the tests compare it with the value after the box returns.
      shown.Place = MessageBoxPos();
      shown.ModalLevel = Application->ModalLevel();
      for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        const bool visible = IsWindowVisible(child) != 0;
        // Only visible buttons count, so the set matches what a user sees.
        if (std::wstring(name) == L"Button" && visible) shown.Buttons.insert(GetDlgCtrlID(child));
        if (std::wstring(name) == L"Static") {
          // A non-zero STM_GETICON means this static holds an icon; its visibility is not checked.
          if (SendMessageW(child, STM_GETICON, 0, 0) != 0) shown.HasIcon = true;
          if (visible && GetWindowTextLengthW(child) > 0) shown.Texts.push_back(TextOf(child));
        }
      }
    }
    // The click carries the button id, which the box must return as its answer. A press of 0 posts
    // WM_CLOSE instead.
    if (self->press_ != 0)
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(self->press_, BN_CLICKED), 0);
    else
      PostMessageW(box, WM_CLOSE, 0, 0);
  }

  static inline BoxReader* current_ = nullptr;
  int press_;
  UINT_PTR timer_ = 0;
};

bool ShowsText(const ShownBox& box, const std::wstring& text) {
  for (const std::wstring& shown : box.Texts)
    if (shown == text) return true;
  return false;
}

TEST(SkinMessageBox, EachButtonSetShowsItsButtonsAndAnswersThePressedOne) {
  const std::wstring text = L"转换已完成。是否打开输出文件夹？";
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    std::set<int> shown;
    int press;
  };
  // mbIgnore alone must show all of Abort, Retry and Ignore. OK combined with Yes and No shows
  // only OK, and Help adds IDHELP. Each pressed id is one of the shown buttons and must come back
  // as the answer.
  const Case cases[] = {
      {"OK", mbOK, {IDOK}, IDOK},
      {"OK and Cancel", mbOK | mbCancel, {IDOK, IDCANCEL}, IDCANCEL},
      {"Abort, Retry, Ignore", mbIgnore, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
      {"Yes, No, Cancel", mbYes | mbNo | mbCancel, {IDYES, IDNO, IDCANCEL}, IDNO},
      {"Yes and No", mbYes | mbNo, {IDYES, IDNO}, IDYES},
      {"Retry and Cancel", mbRetry | mbCancel, {IDRETRY, IDCANCEL}, IDRETRY},
      {"OK wins over Yes and No", mbYes | mbNo | mbOK, {IDOK}, IDOK},
      {"OK and Help", mbOK | mbHelp, {IDOK, IDHELP}, IDOK},
  };
  for (const Case& c : cases) {
    BoxReader reader(c.press);
    // Help context 0 means no help is asked for.
    const int answer = SkinMessageBox(text, TMsgDlgType::mtConfirmation, c.buttons, 0);
    ASSERT_TRUE(reader.Box.Seen) << c.name;
    EXPECT_EQ(answer, c.press) << c.name;
    EXPECT_EQ(reader.Box.Buttons, c.shown) << c.name;
    EXPECT_TRUE(ShowsText(reader.Box, text)) << c.name;
    EXPECT_EQ(reader.Box.Caption, L"Confirm") << c.name;
    EXPECT_EQ(reader.Box.Owner, Application->Handle()) << c.name;
  }
}

TEST(SkinMessageBox, CaptionIconAndPlaceByKind) {
  struct Case {
    const char* name;
    std::wstring caption;
    TMsgDlgType type;
    std::wstring shownCaption;
    bool icon;
  };
  const Case cases[] = {
      {"error without caption", L"", TMsgDlgType::mtError, L"Error", true},
      {"warning without caption", L"", TMsgDlgType::mtWarning, L"Warning", true},
      {"information with a Chinese caption", L"提示", TMsgDlgType::mtInformation, L"提示", true},
      {"custom without caption: no icon, no caption", L"", TMsgDlgType::mtCustom, L"", false},
  };
  // Four cases must raise four begins and four ends.
  int begun = 0, ended = 0;
  Application->OnModalBegin = [&](TObject*) { ++begun; };
  Application->OnModalEnd = [&](TObject*) { ++ended; };
  for (const Case& c : cases) {
    BoxReader reader(0);
    // The box is asked to appear at (120, 90). BoxReader(0) closes it, so the answer is not
    // checked.
    SkinMessageBoxEx(c.caption, L"无法读取文件“视频 1.mp4”。", c.type, mbOK, 0, 120, 90);
    ASSERT_TRUE(reader.Box.Seen) << c.name;
    // The application hears the box begin and end.
    EXPECT_EQ(reader.Box.ModalLevel, 1) << c.name;
    EXPECT_EQ(Application->ModalLevel(), 0) << c.name;
    EXPECT_EQ(reader.Box.Caption, c.shownCaption) << c.name;
    EXPECT_EQ(reader.Box.HasIcon, c.icon) << c.name;
    EXPECT_TRUE(ShowsText(reader.Box, L"无法读取文件“视频 1.mp4”。")) << c.name;
    // The requested place holds while the box is open, and only then.
    EXPECT_EQ(reader.Box.Place.X, 120) << c.name;
    EXPECT_EQ(reader.Box.Place.Y, 90) << c.name;
    // After the box returns, the requested position is reset to (-1, -1).
    EXPECT_EQ(MessageBoxPos().X, -1) << c.name;
    EXPECT_EQ(MessageBoxPos().Y, -1) << c.name;
  }
  EXPECT_EQ(begun, 4);
  EXPECT_EQ(ended, 4);
  Application->OnModalBegin = nullptr;
  Application->OnModalEnd = nullptr;
}

TEST(SkinMessageBox, HelpAsksTheApplicationForTheContextsHelp) {
  std::vector<int> asked;
  Application->OnHelp = [&asked](int context) {
    asked.push_back(context);
    return true;
  };
  // Clears OnHelp when the test leaves, including through a failed ASSERT, so the lambda's
  // reference to asked does not outlive it.
  struct TForgetHelp {
    ~TForgetHelp() { Application->OnHelp = nullptr; }
  } forgetHelp;
  // The box asks for help with WM_HELP (its Help button, or F1), then closes.
  struct Asker {
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
      // Found by class and the "Confirm" caption that mtConfirmation gets when no caption is
      // given. WM_HELP is sent synchronously, so OnHelp has run before the OK click is posted.
      HWND box = FindWindowW(L"#32770", L"Confirm");
      if (box == nullptr) return;
      HELPINFO info{};
      info.cbSize = sizeof info;
      info.iContextType = HELPINFO_WINDOW;
      info.hItemHandle = box;
      SendMessageW(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  };
  const UINT_PTR asker = SetTimer(nullptr, 0, 100, Asker::Tick);
  // 4711 is the help context that must reach OnHelp.
  const int answer = SkinMessageBox(L"需要帮助吗？", TMsgDlgType::mtConfirmation, mbOK | mbHelp, 4711);
  KillTimer(nullptr, asker);
  EXPECT_EQ(answer, IDOK);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), 4711);

  // No context: the application is not asked.
  asked.clear();
  HELPINFO info{};
  info.cbSize = sizeof info;
  // Called directly: a HELPINFO with no context, and a null pointer, must both leave OnHelp
  // unasked.
  MessageBoxHelpCallback(&info);
  MessageBoxHelpCallback(nullptr);
  EXPECT_TRUE(asked.empty());
}

TEST(SkinMessageBox, SkinErrorsShowInTheErrorBox) {
  // The error box is restored at 376, before the assertions, so a failed ASSERT cannot leave the
  // skin message box installed for later tests.
  const auto saved = SkinErrorBox();
  RegisterSkinMessageBox();
  TWindowSkinNotices notices;
  // Another window of the program is the active one: the box belongs to the
  // application all the same.
  TForm form(nullptr);
  form.SetCaption("主窗口");
  form.Show();
  // Another program window is active, but the box must still be owned by the application's window.
  SetActiveWindow(form.Handle());
  ASSERT_EQ(GetActiveWindow(), form.Handle());
  BoxReader reader(IDOK);
  notices.ShowSkinError("皮肤文件已损坏：Lumivarta Teal.asz");
  SkinErrorBox() = saved;
  ASSERT_TRUE(reader.Box.Seen);
  EXPECT_EQ(reader.Box.Owner, Application->Handle());
  EXPECT_EQ(reader.Box.Caption, L"Error");
  EXPECT_EQ(reader.Box.Buttons, std::set<int>{IDOK});
  EXPECT_TRUE(reader.Box.HasIcon);
  EXPECT_TRUE(ShowsText(reader.Box, L"皮肤文件已损坏：Lumivarta Teal.asz"));
}

}  // namespace
