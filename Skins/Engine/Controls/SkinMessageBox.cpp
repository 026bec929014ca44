#include "SkinMessageBox.h"

#include <array>

#include "CreationHook.h"
#include "Forms.h"
#include "SkinWindows.h"
#include "TextWin32.h"

namespace lv {

namespace {

// Puts the requested place in force for the time of the box and clears it
// again however the box ends.
class TMessageBoxPlace {
public:
  TMessageBoxPlace(int x, int y) { MessageBoxPos() = {x, y}; }
  ~TMessageBoxPlace() { MessageBoxPos() = {}; }
  TMessageBoxPlace(const TMessageBoxPlace&) = delete;
  TMessageBoxPlace& operator=(const TMessageBoxPlace&) = delete;
};

// The application hears that a modal box begins and, however it ends, that
// it has ended.
class TModalScope {
public:
  TModalScope() {
    if (Application != nullptr) Application->ModalStarted();
  }
  ~TModalScope() {
    if (Application == nullptr) return;
    try {
      Application->ModalFinished();
    } catch (...) {  // the box's answer stands
    }
  }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
};

}  // namespace

const std::wstring& MessageBoxCaptions(TMsgDlgType type) {
  static const std::array<std::wstring, 5> captions = [] {
    std::array<std::wstring, 5> result;
    for (size_t i = 0; i < result.size(); ++i) result[i] = Utf8ToWide(MessageBoxCaption(static_cast<int>(i)));
    return result;
  }();
  static const std::wstring none;
  const auto index = static_cast<size_t>(type);
  return index < captions.size() ? captions[index] : none;
}

int SkinMessageBox(const std::wstring& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return SkinMessageBoxEx(std::wstring(), text, type, buttons, helpContext, -1, -1);
}

int SkinMessageBoxEx(const std::wstring& caption, const std::wstring& text, TMsgDlgType type,
                     TMsgDlgButtons buttons, int helpContext, int x, int y, int unused) {
  (void)unused;
  const std::wstring& shownCaption = caption.empty() ? MessageBoxCaptions(type) : caption;
  TMessageBoxPlace place(x, y);
  TModalScope modal;
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.hwndOwner = Application != nullptr ? Application->Handle() : nullptr;
  params.lpszText = text.c_str();
  params.lpszCaption = shownCaption.c_str();
  params.dwStyle = MessageBoxStyle(static_cast<int>(type), buttons);
  params.dwContextHelpId = static_cast<DWORD_PTR>(static_cast<DWORD>(helpContext));
  params.lpfnMsgBoxCallback = MessageBoxHelpCallback;
  return MessageBoxIndirectW(&params);
}

void CALLBACK MessageBoxHelpCallback(LPHELPINFO helpInfo) {
  // Called from inside the system's dialog procedure: nothing may escape.
  try {
    if (helpInfo == nullptr || helpInfo->dwContextId == 0 || Application == nullptr) return;
    Application->HelpContext(static_cast<int>(helpInfo->dwContextId));
  } catch (...) {
  }
}

void RegisterSkinMessageBox() {
  SkinErrorBox() = [](const std::string& text) { SkinMessageBox(Utf8ToWide(text), TMsgDlgType::mtError, mbOK, 0); };
}

}  // namespace lv
