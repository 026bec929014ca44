/*
 * Puts up modal Windows message boxes for the shell's questions and errors, with the UTF-8 text
 * widened for MessageBoxW.
 */
#include "MessageBoxes.h"

#include <windows.h>

#include "Forms.h"
#include "TextWin32.h"

namespace lv {

namespace {

int Box(const std::string& text, const wchar_t* title, UINT flags) {
  HWND owner = nullptr;
  // The owner stays null until a main form with a created handle exists, so a box shown before
  // then has no owner.
  if (Application != nullptr && Application->MainForm() != nullptr && Application->MainForm()->HandleAllocated())
    owner = Application->MainForm()->Handle();
  return MessageBoxW(owner, Utf8ToWide(text).c_str(), title, flags);
}

}  // namespace

bool TMessageBoxService::ConfirmBox(const std::string& text) {
  return Box(text, L"Warning", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TMessageBoxService::ErrorBox(const std::string& text) { Box(text, L"Error", MB_OK | MB_ICONERROR); }

}  // namespace lv
