#include "Dialogs.h"

#include <algorithm>

#include "TextWin32.h"

namespace lv {

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 12;

// The size text takes in font, wrapped at width pixels.
SIZE MeasureText(TFont& font, const std::string& text, int width) {
  SIZE size{0, 0};
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return size;
  HGDIOBJ old = SelectObject(dc, font.Handle());
  RECT box{0, 0, width, 0};
  std::wstring wide = Utf8ToWide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  size.cx = box.right - box.left;
  size.cy = box.bottom - box.top;
  return size;
}

// The width a title bar needs to show caption whole: the text in the
// caption font (bold, as skins draw it), the close button and the frame
// around them, with room to spare for a skin's wider frame.
int TitleRoom(const std::string& caption) {
  if (caption.empty()) return 0;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return 0;
  metrics.lfCaptionFont.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  if (font == nullptr) return 0;
  SIZE size{0, 0};
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = Utf8ToWide(caption);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  DeleteObject(font);
  return size.cx + 2 * GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXFIXEDFRAME) + 2 * kMargin;
}

}  // namespace

TMessageForm::TMessageForm(TComponent* owner) : TForm(owner) {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  message_ = new TLabel(this);
  message_->SetParent(this);
  message_->SetWordWrap(true);
  message_->SetAutoSize(false);
  ok_ = new TButton(this);
  ok_->SetParent(this);
  ok_->SetCaption("确定");
  ok_->SetModalResult(mrOk);
  ok_->SetDefault(true);
  ok_->SetCancel(true);
}

void TMessageForm::SetMessage(const std::string& text) {
  message_->SetCaption(text);
  SIZE size = MeasureText(message_->Font(), text, kMaxTextWidth);
  const int textWidth = std::clamp<int>(size.cx, 1, kMaxTextWidth);
  // As wide as the title needs: a short text must not cut the caption.
  const int width = std::max(std::max(textWidth, ok_->Width()) + 2 * kMargin, TitleRoom(Caption()));
  message_->SetBounds(kMargin, kMargin, textWidth, std::max<int>(size.cy, 1));
  ok_->SetLeft((width - ok_->Width()) / 2);
  ok_->SetTop(message_->Top() + message_->Height() + kGap);
  SetClientSize(width, ok_->Top() + ok_->Height() + kMargin);
}

void ShowMessage(const std::string& text) {
  auto form = MakeForm<TMessageForm>(nullptr);
  if (Application != nullptr) form->SetCaption(Application->Title());
  form->SetMessage(text);
  form->ShowModal();
}

}  // namespace lv
