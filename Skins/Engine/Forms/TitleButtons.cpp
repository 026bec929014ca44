#include "TitleButtons.h"

#include "GlowWindows.h"

namespace lv {

void TsTitleButton::Assign(const TsTitleButton& other) {
  Enabled = other.Enabled;
  Hint = other.Hint;
  Name = other.Name;
  UseSkinData = other.UseSkinData;
  Visible = other.Visible;
  OnMouseDown = other.OnMouseDown;
  OnMouseUp = other.OnMouseUp;
  Glyph.SetSize(other.Glyph.Width(), other.Glyph.Height());
  for (int y = 0; y < other.Glyph.Height(); ++y) {
    const std::uint32_t* from = const_cast<TBitmap&>(other.Glyph).ScanLine(y);
    std::copy(from, from + other.Glyph.Width(), Glyph.ScanLine(y));
  }
}

void TsTitleButton::DoMouseDown(int button, unsigned shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TsTitleButton::DoMouseUp(int button, unsigned shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

TsTitleButton& TsTitleButtons::Add() {
  Items.push_back(std::make_unique<TsTitleButton>());
  return *Items.back();
}

void TsTitleButtons::Assign(const TsTitleButtons& other) {
  if (&other == this) return;
  Items.clear();
  for (const auto& item : other.Items) Add().Assign(*item);
}

// Looks the button masks and hit codes up after a skin change (nothing yet).
void TsSkinProvider::FindTitleButtonMasks() {}
// Lays out and paints every title button into the frame cache (nothing yet).
void PaintFormTitleButtons(TsSkinProvider&) {}
// The width reserved for the buttons (none yet).
int TitleButtonsWidth(const TsSkinProvider&) { return 0; }
int UserButtonWidth(const TsSkinProvider&, const TsTitleButton&) { return 21; }
int MdiButtonWidth(const TsSkinProvider&) { return 21; }
int MdiButtonHeight(const TsSkinProvider&) { return 21; }
// Hover and press of a button (nothing yet).
void SetHotTitleButton(TsSkinProvider&, int, bool) {}
void SetPressedTitleButton(TsSkinProvider&, int) {}
// A user button's hint window (nothing yet).
void ShowTitleButtonHint(TsTitleButton&) {}
void HideTitleButtonHint(TsTitleButton&) {}
// Frees the glow timers (none are made yet).
void FreeTitleButtonTimers(TsSkinProvider&) {}

}  // namespace lv
