/*
 * Three edit controls built on TCustomEdit: a multi-line memo with a view of its lines, a
 * whole-number spin edit with an up-down child, and a number-only edit that checks each keystroke
 * and paste. The memo's line view stores nothing itself. Each call re-reads the memo's text and
 * splits it at "\r\n", and each change is written back through the memo's SetText, which first
 * normalizes line breaks. The spin button turns each arrow click into one Step of its edit. Both
 * number edits let out-of-range text stay while the user types, limit it when it is read through
 * Value, and rewrite the text when the focus leaves. Style setters recreate the window because
 * CreateParams applies the styles only when the window is created.
 */
#include "EditCtrls.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "TextWin32.h"

namespace lv {

namespace {

// "\n" and "\r" alone become "\r\n".
std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      // A "\r\n" pair is taken as one break, so "a\r\nb" stays as it is and "a\rb" also becomes
      // "a\r\nb", instead of one pair turning into two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

// ---- TMemoLines

std::vector<std::string> TMemoLines::Split() const {
  std::vector<std::string> lines;
  std::string text = memo_.Text();
  size_t start = 0;
  // An empty text gives no lines. A trailing "\r\n" gives no empty last line, because the loop
  // ends when start reaches the end: "a\r\nb\r\n" gives {"a","b"}. Empty lines in the middle are
  // kept: "a\r\n\r\nb" gives {"a","","b"}.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The whole text is split again on every call. An index outside 0..Count()-1 throws
// EComponentError, with the index in the message.
std::string TMemoLines::Strings(int index) const {
  std::vector<std::string> lines = Split();
  if (index < 0 || index >= static_cast<int>(lines.size()))
    throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
  return lines[static_cast<size_t>(index)];
}

// Rejoins the lines with "\r\n" between them and no trailing break. Because Split drops a trailing
// break, adding "x" to "a\r\n" gives "a\r\nx", not "a\r\n\r\nx".
void TMemoLines::Add(const std::string& line) {
  std::vector<std::string> lines = Split();
  lines.push_back(line);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  memo_.SetText(text);
}

void TMemoLines::Clear() { memo_.SetText(""); }

// Unlike the memo's own text, the result ends with a break: memo text "a\r\nb" gives "a\r\nb\r\n".
// An empty memo gives an empty string.
std::string TMemoLines::Text() const {
  std::string text;
  for (const std::string& line : Split()) text += line + "\r\n";
  return text;
}

// Goes through TMemo::SetText, so lone "\n" or "\r" breaks in the given text are normalized before
// they are stored.
void TMemoLines::SetText(const std::string& text) { memo_.SetText(text); }

// ---- TMemo

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(*this) { SetBounds(0, 0, 185, 89); }

void TMemo::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (wantReturns_) params.Style |= ES_WANTRETURN;
  // Clearing ES_AUTOHSCROLL from a multi-line edit makes it wrap lines at its width instead of
  // scrolling sideways.
  if (wordWrap_) params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_VSCROLL;
  // A horizontal scroll bar has nothing to scroll while lines wrap.
  if (!wordWrap_ && (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth))
    params.Style |= WS_HSCROLL;
}

void TMemo::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  // These styles take effect only when the window is created, so the window is recreated. The
  // early return above avoids a recreation when the value does not change.
  RecreateWnd();
}

void TMemo::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  RecreateWnd();
}

void TMemo::SetWantReturns(bool value) {
  if (value == wantReturns_) return;
  wantReturns_ = value;
  RecreateWnd();
}

// Breaks are normalized before the base edit stores the text, so the text uses only "\r\n", which
// is what TMemoLines::Split cuts at.
void TMemo::SetText(const std::string& text) { TCustomEdit::SetText(WithCrLf(text)); }

// ---- TSpinButton

TSpinButton::TSpinButton(TSpinEdit* edit) : TWinControl(edit), edit_(*edit) {
  SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), 21);
  // The button sits at the right edge inside the edit. The edit reserves its width as a right
  // margin in CreateChildWindows.
  SetAlign(TAlign::alRight);
  SetParent(edit);
}

void TSpinButton::CreateParams(TCreateParams& params) {
  // A function-local static registers the up-down window class once per process, when the first
  // button window is made. Its result is not used after that.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_UPDOWN_CLASS};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)registered;
  TWinControl::CreateParams(params);
  params.SystemClassName = UPDOWN_CLASSW;
}

void TSpinButton::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  // The control keeps its position in the middle: only the direction counts.
  SendMessageW(Handle(), UDM_SETRANGE32, 0, 100);
  // Range 0..100 with position 50 leaves room for a change in either direction. Because WndProc
  // answers TRUE, the position never moves away from 50.
  SendMessageW(Handle(), UDM_SETPOS32, 0, 50);
}

void TSpinButton::WndProc(TMessage& message) {
  // Every CN_NOTIFY ends here and never reaches the base WndProc. Only UDN_DELTAPOS is acted on.
  if (message.Msg == CN_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(message.LParam);
    if (header->code == UDN_DELTAPOS) {
      auto* change = reinterpret_cast<NMUPDOWN*>(message.LParam);
      // Only the sign of iDelta counts, so a delta of 3 or -7 still moves the value by one
      // Increment. A disabled or read-only edit ignores the click.
      if (change->iDelta != 0 && edit_.Enabled() && !edit_.ReadOnly()) edit_.Step(change->iDelta > 0 ? 1 : -1);
      message.Result = TRUE;  // the control's own position stays
    }
    return;
  }
  TWinControl::WndProc(message);
}

// ---- TSpinEdit

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) {
  // The text member is set directly because no window exists yet, so the edit starts out showing
  // 0.
  text_ = "0";
  button_ = new TSpinButton(this);
}

void TSpinEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // WS_CLIPCHILDREN keeps the edit's own painting off the up-down child.
  params.Style |= WS_CLIPCHILDREN;
}

void TSpinEdit::CreateChildWindows() {
  // The margin needs the button's width, which the button's constructor has already set.
  // MAKELPARAM(0, width + 1) sets only the right margin, since EC_RIGHTMARGIN is the only flag
  // given.
  TCustomEdit::CreateChildWindows();
  // The text stays clear of the up-down control.
  SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, button_->Width() + 1));
}

// Works in long long so that Step's sum cannot overflow before it is limited. When limits are set,
// the upper bound is max(min, max), so the minimum wins if MinValue exceeds MaxValue: with min 10
// and max 5, 7 becomes 10. With min 0 and max 100, 150 becomes 100. With both limits 0, 150 stays
// 150, and only the int range applies.
int TSpinEdit::CheckValue(long long value) const {
  if (minValue_ != 0 || maxValue_ != 0) {
    value = std::max<long long>(value, minValue_);
    value = std::min<long long>(value, std::max(minValue_, maxValue_));
  }
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int TSpinEdit::Value() const {
  std::string text = Text();
  char* end = nullptr;
  // strtoll stops at the first non-digit, so "12abc" reads as 12. Text that has no leading number,
  // such as "" or "-", falls back to MinValue before CheckValue limits it.
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) value = minValue_;
  return CheckValue(value);
}

void TSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

void TSpinEdit::SetMinValue(int value) {
  minValue_ = value;
  // The text is rewritten only when it differs from the limited value. This also normalizes text:
  // "007" becomes "7", and an empty text becomes MinValue.
  if (std::to_string(Value()) != Text()) SetValue(Value());
}

void TSpinEdit::SetMaxValue(int value) {
  maxValue_ = value;
  if (std::to_string(Value()) != Text()) SetValue(Value());
}

void TSpinEdit::Step(int direction) {
  // Steps from the limited value, not from the raw text. With Increment 5 and max 12, stepping up
  // from 10 gives 12.
  SetText(std::to_string(CheckValue(static_cast<long long>(Value()) + static_cast<long long>(direction) * increment_)));
}

void TSpinEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
      // The arrow keys are consumed and never reach the edit, so they do not move the caret. In a
      // read-only edit they pass through.
      if ((message.WParam == VK_UP || message.WParam == VK_DOWN) && !ReadOnly()) {
        Step(message.WParam == VK_UP ? 1 : -1);
        return;
      }
      break;
    case WM_CHAR: {
      // Digits and a minus sign; control keys pass.
      auto c = static_cast<wchar_t>(message.WParam);
      // A '-' is allowed at any position, so text such as "1-2" can be typed; Value reads it as 1.
      if (c >= L' ' && !std::iswdigit(c) && c != L'-') {
        MessageBeep(0);
        return;
      }
      break;
    }
    case WM_KILLFOCUS:
      // The base handler runs first so the focus change completes. The text is then rewritten to
      // the limited value, except while the component is being destroyed.
      TCustomEdit::WndProc(message);
      if ((ComponentState() & csDestroying) == 0 && std::to_string(Value()) != Text()) SetValue(Value());
      return;
    default: break;
  }
  TCustomEdit::WndProc(message);
}

// ---- TValidateEdit

TValidateEdit::TValidateEdit(TComponent* owner) : TCustomEdit(owner) {}

void TValidateEdit::SetKind(TValidateKind value) {
  kind_ = value;
  // A non-empty text is set again through SetValue, so it takes the new kind's reading and format.
  if (!Text().empty()) SetValue(Value());
}

void TValidateEdit::SetMinValue(double value) {
  // Setting a limit leaves the current text untouched. The limit applies on the next Value read or
  // when the focus leaves.
  hasMin_ = true;
  min_ = value;
}

void TValidateEdit::SetMaxValue(double value) {
  hasMax_ = true;
  max_ = value;
}

// Text is invalid if it holds any character other than one leading '-', digits and, for vkFloat, a
// single '.'. For example, "1.2.3" fails at the second point. Text that passes but has no digits,
// such as "", "-", "." or "-.", is partial. Once it has a digit, such as "-.5" or "3.", it is a
// number.
TValidateEdit::Shape TValidateEdit::ShapeOf(const std::wstring& text) const {
  size_t i = 0;
  if (i < text.size() && text[i] == L'-') ++i;
  size_t digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= L'0' && text[i] <= L'9') ++digits;
    else if (text[i] == L'.' && kind_ == TValidateKind::vkFloat && points == 0) ++points;
    else return Shape::invalid;
  }
  return digits > 0 ? Shape::number : Shape::partial;
}

bool TValidateEdit::Accepts(const std::wstring& text) const {
  Shape shape = ShapeOf(text);
  if (shape == Shape::invalid) return false;
  // Negative text is refused only when a minimum of 0 or more is set.
  bool negativesAllowed = !hasMin_ || min_ < 0;
  if (!text.empty() && text[0] == L'-' && !negativesAllowed) return false;
  // Partial text is always accepted so the user can type "-" or "." on the way to a number.
  if (shape == Shape::partial) return true;
  // More digits only take a number further from zero: a number already past
  // a limit on its side of zero cannot come back by typing.
  double value = std::wcstod(text.c_str(), nullptr);
  // With max 50, "500" is refused, while "50" is accepted. With min 10, "5" is kept, because more
  // digits can still bring it up to 10.
  if (hasMax_ && value > max_ && value > 0) return false;
  if (hasMin_ && value < min_ && value < 0) return false;
  return true;
}

// For vkInteger the value is first cut toward zero, so -2.7 becomes -2. It is then clamped to the
// minimum and after that to the maximum, so the maximum wins when min exceeds max. Integer values
// are finally kept inside int range.
double TValidateEdit::Limit(double value) const {
  if (kind_ == TValidateKind::vkInteger) value = std::trunc(value);
  if (hasMin_ && value < min_) value = min_;
  if (hasMax_ && value > max_) value = max_;
  if (kind_ == TValidateKind::vkInteger) value = std::clamp(value, double{INT_MIN}, double{INT_MAX});
  return value;
}

std::string TValidateEdit::Format(double value) const {
  char buffer[64];
  // vkInteger prints no decimals. vkFloat prints up to 15 significant digits without trailing
  // zeros: 2.50 gives "2.5" and 1e20 gives "1e+20".
  if (kind_ == TValidateKind::vkInteger) std::snprintf(buffer, sizeof buffer, "%.0f", value);
  else std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

double TValidateEdit::Value() const {
  std::wstring text = Utf8ToWide(Text());
  // Any text that is not a whole number shape, including "" and "-", reads as 0 before limiting,
  // so with min 5 an empty edit reports 5.
  double value = ShapeOf(text) == Shape::number ? std::wcstod(text.c_str(), nullptr) : 0.0;
  return Limit(value);
}

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. This differs from
// Limit, which cuts toward zero for vkInteger.
int TValidateEdit::AsInteger() const { return static_cast<int>(std::clamp(std::round(Value()), double{INT_MIN}, double{INT_MAX})); }

// Calls the base SetText directly, so the formatted number is not parsed a second time.
void TValidateEdit::SetValue(double value) { TCustomEdit::SetText(Format(Limit(value))); }

void TValidateEdit::SetText(const std::string& text) {
  std::wstring wide = Utf8ToWide(text);
  // Numbers are limited and reformatted, so "007" becomes "7". Partial text such as "-" is stored
  // only if Accepts allows it. Invalid text is dropped and the old text stays.
  switch (ShapeOf(wide)) {
    case Shape::number: SetValue(std::wcstod(wide.c_str(), nullptr)); break;
    case Shape::partial: if (Accepts(wide)) TCustomEdit::SetText(text); break;
    case Shape::invalid: break;
  }
}

std::wstring TValidateEdit::TextWith(const std::wstring& insert) {
  std::wstring text = Utf8ToWide(Text());
  DWORD start = 0, end = 0;
  // EM_GETSEL reports the selection in UTF-16 characters, which matches the wide text. The bounds
  // are clamped to the text length so substr always gets valid positions. For example, text "123"
  // with "2" selected and insert "9" gives "193".
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
  end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
  return text.substr(0, start) + insert + text.substr(end);
}

void TValidateEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CHAR: {
      auto c = static_cast<wchar_t>(message.WParam);
      // Each character is tested against the text it would produce once it replaces the selection.
      // Control characters such as Backspace pass without a test, and so does every character in a
      // read-only edit.
      if (c >= L' ' && !ReadOnly() && !Accepts(TextWith(std::wstring(1, c)))) {
        MessageBeep(0);
        return;
      }
      break;
    }
    case WM_PASTE: {
      std::wstring pasted;
      // The clipboard is read only to test the result; the base edit does the actual paste
      // afterwards. An empty or unreadable clipboard tests as inserting nothing.
      if (OpenClipboard(Handle())) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
          if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            pasted = chars;
            GlobalUnlock(data);
          }
        }
        CloseClipboard();
      }
      if (!ReadOnly() && !Accepts(TextWith(pasted))) {
        MessageBeep(0);
        return;
      }
      break;
    }
    case WM_KILLFOCUS: {
      TCustomEdit::WndProc(message);
      if ((ComponentState() & csDestroying) != 0) return;
      // What is left when the user goes elsewhere is a number in range, or nothing.
      std::wstring text = Utf8ToWide(Text());
      // Only text that differs from the formatted, limited value is rewritten. For example, a
      // leftover "-" or "." becomes the limited value of 0.
      if (!text.empty() && Format(Value()) != Text()) SetValue(Value());
      return;
    }
    default: break;
  }
  TCustomEdit::WndProc(message);
}

}  // namespace lv
