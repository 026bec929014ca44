// What the tests of the program's dialogs share: the application object,
// message pumping, operating windows that a modal loop shows, and choosing
// entries of drop-down lists the way the keyboard does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace lv {
class TComboBox;
class TWinControl;
}  // namespace lv

namespace lv::test {

// Handles messages for about ms milliseconds.
void Pump(DWORD ms = 50);

// The text of a window, UTF-8.
std::string WindowTextOf(HWND window);

// Chooses entry index of a drop-down list as the arrow keys do (the events of
// a user's choice run).
void Choose(TComboBox* box, int index);

// Runs action on the first visible top-level window of this thread whose
// class is className, once it has shown for a moment, from a timer: so it
// runs inside the modal loop that shows the window. A window still shown
// five seconds later is closed.
class TWindowOperator {
public:
  TWindowOperator(std::wstring className, std::function<void(HWND window)> action);
  ~TWindowOperator();
  TWindowOperator(const TWindowOperator&) = delete;
  TWindowOperator& operator=(const TWindowOperator&) = delete;
  // The action ran.
  bool Done() const { return done_; }

private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD);
  std::wstring className_;
  std::function<void(HWND)> action_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool done_ = false;
};

// Clicks control's button (the browse button of a file edit), fills name
// into the dialog that opens and confirms it. False when no dialog showed.
bool ChooseInDialog(HWND browseButton, const std::string& name);

}  // namespace lv::test
