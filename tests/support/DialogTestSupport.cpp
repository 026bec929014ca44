/*
 * Helpers for driving dialogs from tests: message pumping, reading window text, choosing drop-down
 * entries by arrow key, and operating a window that a modal loop shows. TWindowOperator publishes
 * itself through one file-level pointer, so only one can be active at a time. Its thread timer
 * fires inside whatever modal loop runs, finds the window by class and runs the action once.
 * ChooseInDialog builds such an operator, then clicks a browse button whose file dialog the
 * operator fills and confirms.
 */
#include "DialogTestSupport.h"

#include <dlgs.h>

#include "ChoiceCtrls.h"
#include "Forms.h"
#include "TextWin32.h"

namespace lv::test {

namespace {

// The operator that the timer callback reaches, since a thread timer carries no pointer of its
// own.
TWindowOperator* g_operator = nullptr;

HWND FindShownWindow(const std::wstring& className) {
  struct Search {
    const std::wstring* name;
    HWND found;
  } search{&className, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        // Skips windows of another class and hidden ones; returning FALSE on the first match stops
        // the enumeration.
        if (*s->name != name || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    Application->ProcessMessages();
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

std::string WindowTextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return WideToUtf8(text);
}

void Choose(TComboBox* box, int index) {
  HWND window = box->Handle();
  // Preselects the target's neighbour and then presses an arrow key, so the change arrives as a
  // keystroke: index 3 sets 2 and moves down to 3, while index 0 sets 1 and moves up to 0.
  SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(index > 0 ? index - 1 : 1), 0);
  SendMessageW(window, WM_KEYDOWN, index > 0 ? VK_DOWN : VK_UP, 0);
}

TWindowOperator::TWindowOperator(std::wstring className, std::function<void(HWND)> action)
    : className_(std::move(className)), action_(std::move(action)) {
  g_operator = this;
  timer_ = SetTimer(nullptr, 0, 100, Tick);
}

TWindowOperator::~TWindowOperator() {
  if (timer_ != 0) KillTimer(nullptr, timer_);
  g_operator = nullptr;
}

void CALLBACK TWindowOperator::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  TWindowOperator* self = g_operator;
  if (self == nullptr) {
    KillTimer(nullptr, timer);
    return;
  }
  HWND window = FindShownWindow(self->className_);
  if (window == nullptr) return;
  // A window still there long after (the action did not close it, or never
  // ran) is closed, so that a failing test does not hang in its modal loop.
  if (++self->ticks_ > 50) {
    KillTimer(nullptr, timer);
    self->timer_ = 0;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return;
  }
  // Ticks count only while the window is shown, so with a 100 ms timer the action runs on the
  // third tick, about 300 ms after the window appears.
  if (self->done_ || self->ticks_ < 3) return;  // let it settle first
  self->done_ = true;
  self->action_(window);
}

bool ChooseInDialog(HWND browseButton, const std::string& name) {
  TWindowOperator dialog(L"#32770", [&name](HWND window) {
    HWND field = GetDlgItem(window, cmb13);
    if (field == nullptr) field = GetDlgItem(window, edt1);
    SetWindowTextW(field, Utf8ToWide(name).c_str());
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  });
  // The click returns only when the dialog's modal loop ends, and the timer ran the action inside
  // that loop.
  SendMessageW(browseButton, BM_CLICK, 0, 0);
  return dialog.Done();
}

}  // namespace lv::test
