/*
 * Gives the standard controls their behaviour. Labels and speed buttons have no window and paint
 * themselves, while buttons, edits and check boxes are created from the system's BUTTON and EDIT
 * classes. Those windowed controls turn the notifications that come back as CN_COMMAND into Click
 * or Change. Setters store the value and then repaint, re-measure (auto-sized labels), lay
 * children out again (panel borders), or pass the change to the live window when a handle exists;
 * CreateParams and CreateChildWindows apply the stored values when the window is made. Speed
 * buttons sharing a nonzero GroupIndex on one parent release each other when one goes down, and
 * the group box and panel shrink their client rectangle through AdjustClientRect to keep room for
 * caption and bevels.
 */
#include "StdCtrls.h"

#include <algorithm>

#include "Forms.h"
#include "TextWin32.h"

namespace lv {

// ---- TLabel

TLabel* AddLabel(TWinControl* parent, int left, int top, const std::string& caption) {
  auto* label = new TLabel(parent);
  label->SetParent(parent);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetCaption(caption);
  return label;
}

std::vector<TPublishedProperty> TCustomLabel::PublishedProperties() {
  return {BooleanProperty("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent),
          BooleanProperty("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize),
          BooleanProperty("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)};
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // csOpaque starts set, so a new label is not transparent; Transparent reads this bit.
  controlStyle_ |= csOpaque | csReplicatable;
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetTransparent(bool value) {
  if (value == Transparent()) return;
  if (value) controlStyle_ &= ~static_cast<unsigned>(csOpaque);
  else controlStyle_ |= csOpaque;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  // Turning AutoSize on resizes at once; turning it off keeps the current bounds.
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool value) {
  wordWrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

UINT TCustomLabel::TextFormat() const {
  // Without word wrap the caption is one line; tabs expand in both cases.
  UINT format = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
  if (alignment_ == TAlignment::taCenter) format |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) format |= DT_RIGHT;
  return format;
}

void TCustomLabel::WndProc(TMessage& message) {
  TGraphicControl::WndProc(message);
  // The base handles the message first, so the new caption or font is in place when the label is
  // measured.
  if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  if (!autoSize_) return;
  // The label has no window, so it measures on a screen DC; the canvas lets go of the DC before it
  // is released.
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font().Assign(Font());
  // A zero width with a single line lets DT_CALCRECT widen the rect to fit the text; with word
  // wrap the current width stays and only the height grows.
  RECT rect{0, 0, wordWrap_ ? Width() : 0, 0};
  // An empty caption is measured as a space, so the label keeps one line's height instead of
  // shrinking to nothing.
  std::string text = Caption().empty() ? " " : Caption();
  canvas.DrawText(text, rect, TextFormat() | DT_CALCRECT);
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  SetBounds(Left(), Top(), rect.right - rect.left, rect.bottom - rect.top);
}

void TCustomLabel::Paint() {
  TCanvas& canvas = Canvas();
  RECT rect = ClientRect();
  // A transparent label leaves the background the parent painted.
  if (!Transparent()) {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(rect);
  }
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  if (!Enabled()) {
    canvas.Font().SetColor(clGrayText);
  }
  canvas.DrawText(Caption(), rect, TextFormat());
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), layout_(TBitBtnLayout::blGlyphLeft) {
  SetParentColor(true);
  SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetDown(bool value) {
  // A button outside any group (index 0) is never down.
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  // Without AllowAllUp, a release is refused unless another button of the group on the same parent
  // is down.
  if (!value && !allowAllUp_ && Parent() != nullptr) {
    // The last button down of its group stays down.
    bool otherDown = false;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->groupIndex_ == groupIndex_ && other->down_) otherDown = true;
    }
    if (!otherDown) return;
  }
  down_ = value;
  // Pressing down releases every other down button of the group on the same parent; their fields
  // are set directly, so no group check or recursion runs.
  if (value && Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
        other->down_ = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
  value = std::clamp(value, 1, 4);
  if (value == numGlyphs_) return;
  numGlyphs_ = value;
  Invalidate();
}

void TSpeedButton::SetLayout(TBitBtnLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  Invalidate();
}

void TSpeedButton::SetMargin(int value) {
  // Any margin below -1 becomes -1, which centres glyph and caption.
  value = std::max(value, -1);
  if (value == margin_) return;
  margin_ = value;
  Invalidate();
}

int TSpeedButton::GlyphImage(bool pressed) const {
  int image = 0;
  if (!Enabled()) image = 1;
  else if (down_ && numGlyphs_ >= 4) image = 3;
  else if (pressed || down_) image = 2;
  // An index past the strip falls back to the up image: a down button with three glyphs picks 2,
  // while a disabled one with one glyph asks for 1 and gets 0.
  return image < numGlyphs_ ? image : 0;
}

void TSpeedButton::Click() {
  if (groupIndex_ != 0) {
    // In a group, a click puts an up button down, and puts a down one up only with AllowAllUp; the
    // base Click runs either way.
    if (!down_) SetDown(true);
    else if (allowAllUp_) SetDown(false);
  }
  TGraphicControl::Click();
}

void TSpeedButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      mouseInControl_ = true;
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouseInControl_ = false;
      Invalidate();
      break;
    case WM_LBUTTONDOWN:
      // A disabled button does not sink when pressed.
      pressed_ = Enabled();
      Invalidate();
      break;
    case WM_LBUTTONUP:
      pressed_ = false;
      Invalidate();
      break;
    default: break;
  }
  TGraphicControl::WndProc(message);
}

void TSpeedButton::Paint() {
  TCanvas& canvas = Canvas();
  RECT rect = ClientRect();
  const bool sunken = down_ || pressed_;
  canvas.Brush().SetColor(Color());
  canvas.FillRect(rect);
  // A flat button draws its edge only while hovered, pressed or down.
  if (!flat_ || mouseInControl_ || sunken)
    DrawEdge(canvas.Handle(), &rect, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  // Glyph and caption in a row (or a column), the row centred, or Margin in
  // from the glyph's side; pressed moves both one pixel right and down.
  const int gw = glyph_.Empty() ? 0 : glyph_.Width() / numGlyphs_, gh = glyph_.Empty() ? 0 : glyph_.Height();
  const std::string caption = Caption();
  const SIZE text = caption.empty() ? SIZE{0, 0} : canvas.TextExtent(caption);
  // Spacing counts only when both a glyph and a caption are shown.
  const int spacing = gw > 0 && !caption.empty() ? spacing_ : 0;
  const bool across = layout_ == TBitBtnLayout::blGlyphLeft || layout_ == TBitBtnLayout::blGlyphRight;
  const bool glyphFirst = layout_ == TBitBtnLayout::blGlyphLeft || layout_ == TBitBtnLayout::blGlyphTop;
  const int room = across ? Width() : Height();
  const int glyphLength = across ? gw : gh, textLength = across ? text.cx : text.cy;
  const int group = glyphLength + spacing + textLength;
  // A width of 100, a 16-pixel glyph, spacing 4 and 40-pixel text make a 60-pixel group. Centred,
  // it starts at 20 (glyph at 20, text at 40); with the glyph right and Margin 5, it starts at 35
  // (text at 35, glyph at 79).
  const int start = margin_ >= 0 ? (glyphFirst ? margin_ : room - margin_ - group) : (room - group) / 2;
  const int glyphAt = glyphFirst ? start : start + textLength + spacing;
  const int textAt = glyphFirst ? start + glyphLength + spacing : start;
  const int shift = sunken ? 1 : 0;
  if (gw > 0 && gh > 0) {
    // Off the layout axis, glyph and caption are centred.
    const int x = (across ? glyphAt : (Width() - gw) / 2) + shift;
    const int y = (across ? (Height() - gh) / 2 : glyphAt) + shift;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The source x picks the strip image, so image 2 of 16-pixel images starts at 32; the blend
    // uses the glyph's per-pixel alpha.
    AlphaBlend(canvas.Handle(), x, y, gw, gh, glyph_.Canvas().Handle(), GlyphImage(pressed_) * gw, 0, gw, gh, blend);
  }
  if (caption.empty()) return;
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  if (!Enabled()) canvas.Font().SetColor(clGrayText);
  const int x = (across ? textAt : (Width() - text.cx) / 2) + shift;
  const int y = (across ? (Height() - text.cy) / 2 : textAt) + shift;
  // The rect is exactly the text's size, and DT_NOCLIP draws the text unclipped.
  RECT place{x, y, x + text.cx, y + text.cy};
  canvas.DrawText(caption, place, DT_SINGLELINE | DT_NOCLIP);
}

// ---- TButton

std::vector<TPublishedProperty> TButton::PublishedProperties() {
  return {BooleanProperty("Default", &TButton::Default, &TButton::SetDefault),
          IntegerProperty("ModalResult", &TButton::ModalResult, &TButton::SetModalResult)};
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(clBtnFace);
  SetBounds(0, 0, 75, 25);
  // Any change in the linked image list repaints the button.
  imagesLink_.OnChange = [this](TObject*) { Invalidate(); };
}

void TButton::SetImages(TCustomImageList* list) {
  if (LinkImageList(this, images_, imagesLink_, list)) Invalidate();
}

void TButton::SetLook(int& field, int value) {
  if (field == value) return;
  field = value;
  Invalidate();
}

void TButton::SetImageAlignment(TImageAlignment value) {
  if (imageAlignment_ == value) return;
  imageAlignment_ = value;
  Invalidate();
}

void TButton::SetImageMargins(const TImageMargins& value) {
  imageMargins_ = value;
  Invalidate();
}

void TButton::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // When the linked image list is removed, the button drops it so no pointer to it remains.
  if (operation == TOperation::opRemove && component == images_) SetImages(nullptr);
}

void TButton::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.SystemClassName = L"BUTTON";
  // The default look is a creation style here; SetDefault changes a live window with BM_SETSTYLE
  // and a redraw.
  params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool value) {
  default_ = value;
  if (HandleAllocated())
    SendMessageW(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // A nonzero ModalResult is handed to the parent form before the base Click runs.
  if (modalResult_ != 0)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TWinControl::Click();
}

void TButton::WndProc(TMessage& message) {
  // The system's click notification comes back as CN_COMMAND and is turned into Click; it is not
  // passed on.
  if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
    Click();
    return;
  }
  TWinControl::WndProc(message);
}

// ---- TBitBtn

void TBitBtn::CreateWnd() {
  TButton::CreateWnd();
  // GlyphChanged sends nothing without a handle, so the glyph is sent here once the window exists.
  GlyphChanged();
}

void TBitBtn::GlyphChanged() {
  if (HandleAllocated())
    SendMessageW(Handle(), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph_.Handle()));
}

void TBitBtn::LookChanged() {
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TBitBtn::SetNumGlyphs(int value) {
  value = std::clamp(value, 1, 4);
  if (value == numGlyphs_) return;
  numGlyphs_ = value;
  LookChanged();
}

void TBitBtn::SetLayout(TBitBtnLayout value) {
  if (value == layout_) return;
  layout_ = value;
  LookChanged();
}

void TBitBtn::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  LookChanged();
}

void TBitBtn::SetMargin(int value) {
  value = std::max(value, -1);
  if (value == margin_) return;
  margin_ = value;
  LookChanged();
}

// ---- TCustomEdit

std::vector<TPublishedProperty> TCustomEdit::PublishedProperties() {
  return {BooleanProperty("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly),
          IntegerProperty("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)};
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 121, 23);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.SystemClassName = L"EDIT";
  // ReadOnly at creation is a style; SetReadOnly changes a live window with EM_SETREADONLY.
  params.Style |= ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0);
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  // The stored MaxLength is applied once the window exists; SetMaxLength resends it later.
  SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, value ? TRUE : FALSE, 0);
}

void TCustomEdit::SetMaxLength(int value) {
  maxLength_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(value), 0);
}

void TCustomEdit::WndProc(TMessage& message) {
  if (message.Msg == CN_COMMAND) {
    // Every EN_CHANGE, whether typed or set by the program, runs Change; other command
    // notifications stop here.
    if (HIWORD(message.WParam) == EN_CHANGE) {
      text_ = GetText();
      Change();
    }
    return;
  }
  TWinControl::WndProc(message);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// ---- TCheckBox

std::vector<TPublishedProperty> TCheckBox::PublishedProperties() {
  return {BooleanProperty("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked)};
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetParentColor(true);
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.SystemClassName = L"BUTTON";
  // A three-state box does not check itself on a click, so WndProc chooses the next state.
  params.Style |= BS_3STATE;
}

void TCheckBox::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  // The enum order unchecked, checked, grayed matches the button's check values 0, 1 and 2, so the
  // cast is sent as is.
  SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

TCheckBoxState TCheckBox::State() const { return state_; }

void TCheckBox::SetState(TCheckBoxState state) {
  if (state == state_) return;
  state_ = state;
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state), 0);
  // Click runs for every real change of state, by the user or the program; setting the same state
  // runs nothing.
  Click();
}

void TCheckBox::WndProc(TMessage& message) {
  if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
    // The box is three-state only when grayed is allowed.
    switch (state_) {
      case TCheckBoxState::cbUnchecked:
        // With AllowGrayed, clicks cycle unchecked, grayed, checked; without it they toggle,
        // though a grayed state set by the program still goes to checked.
        SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
        break;
      case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
      case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    }
    return;
  }
  TWinControl::WndProc(message);
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  SetParentColor(true);
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::AdjustClientRect(RECT& rect) {
  TCanvas measure;
  // Measures the font's height on a screen DC, released only after the canvas lets go of it.
  HDC dc = GetDC(nullptr);
  measure.SetHandle(dc);
  measure.Font().Assign(Font());
  int textHeight = measure.TextHeight("0");
  measure.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  InflateRect(&rect, -2, -2);
  // Children sit 2 pixels in and below the caption: a 16-pixel font turns 0, 0, 185, 105 into 2,
  // 16, 183, 103.
  rect.top += textHeight - 2;
}

void TGroupBox::Paint() {
  TCanvas& canvas = Canvas();
  RECT client = ClientRect();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(client);
  int textHeight = canvas.TextHeight("0");
  // The frame starts at half the text height, so the etched line passes behind the caption's
  // middle.
  RECT frame{0, textHeight / 2, client.right, client.bottom};
  DrawEdge(canvas.Handle(), &frame, EDGE_ETCHED, BF_RECT);
  std::string caption = Caption();
  if (!caption.empty()) {
    // The caption starts 8 pixels in, with a space on each side.
    RECT text{8, 0, client.right - 8, textHeight};
    canvas.Brush().SetColor(Color());
    canvas.DrawText(" " + caption + " ", text, DT_SINGLELINE | DT_LEFT);
  }
}

// ---- TPanel

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ |= csAcceptsControls | csOpaque;
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut value) {
  bevelOuter_ = value;
  // A bevel change alters BorderSize, so children are laid out again as well as repainted.
  Realign();
  Invalidate();
}
void TPanel::SetBevelInner(TBevelCut value) {
  bevelInner_ = value;
  Realign();
  Invalidate();
}
void TPanel::SetBevelWidth(int value) {
  bevelWidth_ = value;
  Realign();
  Invalidate();
}
void TPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  // The border is a creation style, so a live window is recreated; otherwise CreateParams picks it
  // up later.
  if (HandleAllocated()) RecreateWnd();
}

void TPanel::SetBorderWidth(int value) {
  value = std::max(0, value);
  if (value == borderWidth_) return;
  borderWidth_ = value;
  Realign();
  Invalidate();
}

void TPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == TBorderStyle::bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TPanel::BorderSize() const {
  // Raised outer, lowered inner, BevelWidth 2 and BorderWidth 3 give 7 pixels on each side.
  return (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0) + (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
         borderWidth_;
}

void TPanel::AdjustClientRect(RECT& rect) { InflateRect(&rect, -BorderSize(), -BorderSize()); }

void TPanel::WndProc(TMessage& message) {
  TCustomControl::WndProc(message);
  if (message.Msg == CM_TEXTCHANGED) Invalidate();
}

void TPanel::Paint() {
  TCanvas& canvas = Canvas();
  RECT rect = ClientRect();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(rect);
  // Each bevel is drawn BevelWidth times, one pixel further in on each pass. The outer bevel, the
  // border gap and the inner bevel leave the text rect inset by the same amount BorderSize
  // reserves.
  auto bevel = [&](TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    for (int i = 0; i < bevelWidth_; ++i) {
      DrawEdge(canvas.Handle(), &rect, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
      InflateRect(&rect, -1, -1);
    }
  };
  bevel(bevelOuter_);
  InflateRect(&rect, -borderWidth_, -borderWidth_);
  bevel(bevelInner_);
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (alignment_ == TAlignment::taCenter) format |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) format |= DT_RIGHT;
  // A clear brush keeps the caption from drawing a background box.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.DrawText(Caption(), rect, format);
}

}  // namespace lv
