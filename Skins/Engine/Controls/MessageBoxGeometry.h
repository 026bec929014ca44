// The decisions of the engine's message box, free of any window: which icon a
// kind of message shows, which caption it gets when the caller gives none, and
// which of the system's button styles a set of wanted buttons comes down to.
// SkinMessageBox.cpp hands the answers to the system's message box.
#pragma once

#include <cstdint>
#include <string>

namespace lv {

// The kind of message (its icon and default caption).
enum class TMsgDlgType : std::uint8_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// The buttons a caller asks for, a bit each; other bits are ignored.
using TMsgDlgButtons = std::uint16_t;
inline constexpr TMsgDlgButtons mbYes = 1u << 0;
inline constexpr TMsgDlgButtons mbNo = 1u << 1;
inline constexpr TMsgDlgButtons mbOK = 1u << 2;
inline constexpr TMsgDlgButtons mbCancel = 1u << 3;
inline constexpr TMsgDlgButtons mbAbort = 1u << 4;
inline constexpr TMsgDlgButtons mbRetry = 1u << 5;
inline constexpr TMsgDlgButtons mbIgnore = 1u << 6;
inline constexpr TMsgDlgButtons mbHelp = 1u << 10;

// The system's style bits, by their values (the system's headers are not
// included here).
inline constexpr std::uint32_t BoxStyleOk = 0x0;                // MB_OK
inline constexpr std::uint32_t BoxStyleOkCancel = 0x1;          // MB_OKCANCEL
inline constexpr std::uint32_t BoxStyleAbortRetryIgnore = 0x2;  // MB_ABORTRETRYIGNORE
inline constexpr std::uint32_t BoxStyleYesNoCancel = 0x3;       // MB_YESNOCANCEL
inline constexpr std::uint32_t BoxStyleYesNo = 0x4;             // MB_YESNO
inline constexpr std::uint32_t BoxStyleRetryCancel = 0x5;       // MB_RETRYCANCEL
inline constexpr std::uint32_t BoxStyleHelp = 0x4000;           // MB_HELP
inline constexpr std::uint32_t BoxIconError = 0x10;             // MB_ICONERROR
inline constexpr std::uint32_t BoxIconQuestion = 0x20;          // MB_ICONQUESTION
inline constexpr std::uint32_t BoxIconWarning = 0x30;           // MB_ICONWARNING
inline constexpr std::uint32_t BoxIconInformation = 0x40;       // MB_ICONINFORMATION

// The icon of a kind: warning, error, information, question; none for a
// custom message or a value out of range.
std::uint32_t MessageBoxIcon(int dlgType);

// The button style of a set, the first rule that matches: OK (with Cancel:
// OK and Cancel); Abort or Ignore (abort, retry, ignore); Yes or No (with
// Cancel: yes, no, cancel); Retry (retry, cancel); else OK alone. Help in the
// set adds the help button.
std::uint32_t MessageBoxButtonStyle(TMsgDlgButtons buttons);

// The caption of a kind when the caller gives none: "Warning", "Error",
// "Information", "Confirm", and empty for a custom message (and for a value
// out of range).
const char* MessageBoxCaption(int dlgType);

// The whole style word: icon, buttons and help together.
inline std::uint32_t MessageBoxStyle(int dlgType, TMsgDlgButtons buttons) {
  return MessageBoxIcon(dlgType) | MessageBoxButtonStyle(buttons);
}

}  // namespace lv
