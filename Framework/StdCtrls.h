// Standard controls: labels, buttons, edits, check boxes, group boxes and
// panels. The windowed ones are made from the system's window classes under
// a class of their own name ("TButton" from "BUTTON").
#pragma once

#include <string>

#include "Controls.h"
#include "Graphics.h"
#include "ImgList.h"

namespace lv {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A text without a window; the label classes of the program (and the skin's
// label handling) build on it.
class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* owner);
  LV_CLASS_PUBLISHED(TCustomLabel, TGraphicControl)
  // A label is transparent while it is not opaque: the style bit is the
  // one record, which the skin's label handling clears and sets.
  bool Transparent() const { return (ControlStyle() & csOpaque) == 0; }
  void SetTransparent(bool value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;
  void AdjustBounds();

private:
  UINT TextFormat() const;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
};

class TLabel : public TCustomLabel {
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
  LV_CLASS(TLabel, TCustomLabel)
};

// A label with caption at left, top of parent, which owns it.
TLabel* AddLabel(TWinControl* parent, int left, int top, const std::string& caption);

// Where a button's glyph lies beside its caption (its values with the bitmap
// button below).
enum class TBitBtnLayout;

// A flat tool button without a window; buttons of one GroupIndex stay down
// one at a time. Its glyph may be a strip of NumGlyphs images side by side
// (up, disabled, pressed, down); Layout, Spacing and Margin place it beside
// the caption as on a bitmap button.
class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* owner);
  LV_CLASS(TSpeedButton, TGraphicControl)
  bool Down() const { return down_; }
  void SetDown(bool value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value) { groupIndex_ = value; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value) { allowAllUp_ = value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  bool MouseInControl() const { return mouseInControl_; }
  TBitmap& Glyph() { return glyph_; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  TBitBtnLayout Layout() const { return layout_; }
  void SetLayout(TBitBtnLayout value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  // The image of the glyph strip the button shows, pressed or not: the
  // disabled one while disabled, the down one while it stays down, the
  // pressed one while pressed (or down without a down image), else the up
  // one; an image the strip lacks gives the up one.
  int GlyphImage(bool pressed) const;
  void Click() override;
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;

private:
  bool down_ = false, allowAllUp_ = false, flat_ = true, mouseInControl_ = false, pressed_ = false;
  int groupIndex_ = 0;
  TBitmap glyph_;
  int numGlyphs_ = 1;
  TBitBtnLayout layout_;
  int spacing_ = 4;
  int margin_ = -1;
};

// Where a button's image lies: beside its caption, or under it (iaCenter).
enum class TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };
// The room between a button's edges and its image.
struct TImageMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner);
  LV_CLASS_PUBLISHED(TButton, TWinControl)
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int value) { modalResult_ = value; }

  // An image of Images beside the caption: ImageIndex, or the image of the
  // button's state where one is set (-1: none of its own). The skin draws it;
  // the system's button has no image list to show.
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* list);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { SetLook(imageIndex_, value); }
  int HotImageIndex() const { return hotImageIndex_; }
  void SetHotImageIndex(int value) { SetLook(hotImageIndex_, value); }
  int PressedImageIndex() const { return pressedImageIndex_; }
  void SetPressedImageIndex(int value) { SetLook(pressedImageIndex_, value); }
  // The image while the button has the focus.
  int SelectedImageIndex() const { return selectedImageIndex_; }
  void SetSelectedImageIndex(int value) { SetLook(selectedImageIndex_, value); }
  int DisabledImageIndex() const { return disabledImageIndex_; }
  void SetDisabledImageIndex(int value) { SetLook(disabledImageIndex_, value); }
  TImageAlignment ImageAlignment() const { return imageAlignment_; }
  void SetImageAlignment(TImageAlignment value);
  const TImageMargins& ImageMargins() const { return imageMargins_; }
  void SetImageMargins(const TImageMargins& value);

  void Click() override;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void SetLook(int& field, int value);
  bool default_ = false, cancel_ = false;
  int modalResult_ = 0;
  TCustomImageList* images_ = nullptr;
  TChangeLink imagesLink_;
  int imageIndex_ = -1, hotImageIndex_ = -1, pressedImageIndex_ = -1, selectedImageIndex_ = -1,
      disabledImageIndex_ = -1;
  TImageAlignment imageAlignment_ = TImageAlignment::iaLeft;
  TImageMargins imageMargins_;
};

// Where a bitmap button's glyph lies beside its caption.
enum class TBitBtnLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A push button with a picture beside its caption (Glyph, kept by the button;
// empty for none). The glyph may be a strip of NumGlyphs images side by side
// (normal, disabled, pressed, down); Spacing is the gap between glyph and
// caption, Margin the gap between the button's edge and the glyph (-1: the
// glyph and caption are centred together).
class TBitBtn : public TButton {
public:
  explicit TBitBtn(TComponent* owner) : TButton(owner) {}
  LV_CLASS(TBitBtn, TButton)
  TBitmap& Glyph() { return glyph_; }
  // Shows the glyph anew after its picture was changed.
  void GlyphChanged();
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  TBitBtnLayout Layout() const { return layout_; }
  void SetLayout(TBitBtnLayout value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  int Margin() const { return margin_; }
  void SetMargin(int value);

protected:
  void CreateWnd() override;

private:
  // The button paints again after a change of its look.
  void LookChanged();
  TBitmap glyph_;
  int numGlyphs_ = 1;
  TBitBtnLayout layout_ = TBitBtnLayout::blGlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
};

// An edit box. The memo, the number edits and the file edits build on it;
// Change runs for every change of the text, by the user or the program.
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* owner);
  LV_CLASS_PUBLISHED(TCustomEdit, TWinControl)
  std::string Text() const { return GetText(); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  TNotifyEvent OnChange;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  virtual void Change();

private:
  bool readOnly_ = false;
  int maxLength_ = 0;
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
  LV_CLASS(TEdit, TCustomEdit)
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
  explicit TCheckBox(TComponent* owner);
  LV_CLASS_PUBLISHED(TCheckBox, TWinControl)
  bool Checked() const { return State() == TCheckBoxState::cbChecked; }
  void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  TCheckBoxState State() const;
  void SetState(TCheckBoxState state);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;

private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allowGrayed_ = false;
};

class TGroupBox : public TCustomControl {
public:
  explicit TGroupBox(TComponent* owner);
  LV_CLASS(TGroupBox, TCustomControl)

protected:
  void AdjustClientRect(RECT& rect) override;
  void Paint() override;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };
// A line round a control's window (a sunken edge in its frame), or none.
enum class TBorderStyle { bsNone, bsSingle };

class TPanel : public TCustomControl {
public:
  explicit TPanel(TComponent* owner);
  LV_CLASS(TPanel, TCustomControl)
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // The room between the outer and the inner bevel, in pixels.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(RECT& rect) override;
  void Paint() override;

private:
  int BorderSize() const;
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
  int borderWidth_ = 0;
  TAlignment alignment_ = TAlignment::taCenter;
};

}  // namespace lv
