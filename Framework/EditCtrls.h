// Edit controls beyond the plain edit box: the memo, the spin edit (an edit
// with an up-down control) and the number-validating edit.
#pragma once

#include <string>
#include <vector>

#include "StdCtrls.h"

namespace lv {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The lines of a memo: its text cut at the line breaks ("\r\n"; a break at
// the very end starts no further line). Lines wrapped on screen stay one line.
class TMemoLines {
public:
  int Count() const { return static_cast<int>(Split().size()); }
  std::string Strings(int index) const;
  void Add(const std::string& line);
  void Clear();
  // Every line followed by "\r\n".
  std::string Text() const;
  void SetText(const std::string& text);

private:
  friend class TMemo;
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}
  std::vector<std::string> Split() const;
  TMemo& memo_;
};

// A multi-line edit. Line breaks given as "\n" alone become "\r\n".
class TMemo : public TCustomEdit {
public:
  explicit TMemo(TComponent* owner);
  LV_CLASS(TMemo, TCustomEdit)
  TMemoLines& Lines() { return lines_; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  // Enter starts a new line (else it goes to the dialog's default button).
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool value);
  void SetText(const std::string& text) override;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TMemoLines lines_;
  bool wordWrap_ = true, wantReturns_ = true;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

class TSpinButton;

// An edit of a whole number with an up-down control at its right. The up
// and down arrows (buttons or keys) step the value by Increment. With
// MinValue and MaxValue both 0 the value has no limits; otherwise it is kept
// between them: Value answers the kept value at once, and the text shows it
// when the edit loses the focus.
class TSpinEdit : public TCustomEdit {
public:
  explicit TSpinEdit(TComponent* owner);
  LV_CLASS(TSpinEdit, TCustomEdit)
  int Value() const;
  void SetValue(int value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  int Increment() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }
  TSpinButton* Button() const { return button_; }
  // One step up (direction 1) or down (-1).
  void Step(int direction);
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;

private:
  int CheckValue(long long value) const;
  TSpinButton* button_ = nullptr;
  int minValue_ = 0, maxValue_ = 0, increment_ = 1;
};

// The up-down control of a spin edit.
class TSpinButton : public TWinControl {
public:
  explicit TSpinButton(TSpinEdit* edit);
  LV_CLASS(TSpinButton, TWinControl)
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;

private:
  TSpinEdit& edit_;
};

enum class TValidateKind { vkInteger, vkFloat };

// An edit that takes only a number: a whole number (vkInteger) or a decimal
// one with "." (vkFloat), within MinValue and MaxValue when those are set.
// Keys and pastes that would make anything else are refused. A number out of
// range that is still being typed is kept until the edit loses the focus, then
// brought to the nearest limit; Value answers the limited value at once.
class TValidateEdit : public TCustomEdit {
public:
  explicit TValidateEdit(TComponent* owner);
  LV_CLASS(TValidateEdit, TCustomEdit)
  TValidateKind Kind() const { return kind_; }
  void SetKind(TValidateKind value);
  bool HasMinValue() const { return hasMin_; }
  double MinValue() const { return min_; }
  void SetMinValue(double value);
  void ClearMinValue() { hasMin_ = false; }
  bool HasMaxValue() const { return hasMax_; }
  double MaxValue() const { return max_; }
  void SetMaxValue(double value);
  void ClearMaxValue() { hasMax_ = false; }
  double Value() const;
  void SetValue(double value);
  int AsInteger() const;
  // A number is set as Value; other text that cannot start a number is refused.
  void SetText(const std::string& text) override;
  void WndProc(TMessage& message) override;

private:
  enum class Shape { invalid, partial, number };
  Shape ShapeOf(const std::wstring& text) const;
  double Limit(double value) const;
  std::string Format(double value) const;
  // The text after replacing the selection with insert.
  std::wstring TextWith(const std::wstring& insert);
  bool Accepts(const std::wstring& text) const;

  TValidateKind kind_ = TValidateKind::vkInteger;
  bool hasMin_ = false, hasMax_ = false;
  double min_ = 0, max_ = 0;
};

}  // namespace lv
