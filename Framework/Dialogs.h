// The framework's message form: a small dialog of the program's own that
// shows a text and an OK button. It is a form like any other (class
// "TMessageForm"), so whatever treats the program's forms (the skin) treats it
// too; the system's own message boxes stay as the system draws them.
//
//   ShowMessage("文件已保存");   // waits until the user closes it
#pragma once

#include <string>

#include "Forms.h"
#include "StdCtrls.h"

namespace lv {

class TMessageForm : public TForm {
public:
  explicit TMessageForm(TComponent* owner);
  LV_CLASS(TMessageForm, TForm)
  // Lays the form out around text: the text wraps at kMaxTextWidth pixels,
  // the OK button sits centred below it, the form is wide enough for its
  // caption (set the caption first).
  void SetMessage(const std::string& text);
  TLabel* Message() const { return message_; }
  TButton* OkButton() const { return ok_; }

  static constexpr int kMaxTextWidth = 480;

private:
  TLabel* message_;
  TButton* ok_;
};

// Shows text in a TMessageForm with the application's title, centred on the
// screen, and returns when it is closed.
void ShowMessage(const std::string& text);

}  // namespace lv
