// The shell's message boxes on the desktop: the "Warning" question with Yes
// and No and the "Error" box, owned by the main window.
#pragma once

#include "ShellServices.h"

namespace lv {

class TMessageBoxService : public IUserMessages {
public:
  bool ConfirmBox(const std::string& text) override;
  void ErrorBox(const std::string& text) override;
};

}  // namespace lv
