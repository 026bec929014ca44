// The form's title buttons: the standard ones (minimize, maximize or
// restore, close, help, and the buttons of a maximised MDI child) and the
// user's own (TsTitleButtons), their layout, states and pressing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkinProvider.h"

namespace lv {

class TsTitleButton;
class TsTitleButtons;
using TsTitleButtonMouseEvent = std::function<void(TsTitleButton& sender, int button, unsigned shift, int x, int y)>;

class TsTitleButton {
public:
  // The glyph announces its changes: the button's glow goes, so that the
  // glyph is drawn anew.
  TsTitleButton();
  // Frees its glow fade and its hint window.
  ~TsTitleButton();
  TsTitleButton(const TsTitleButton&) = delete;
  TsTitleButton& operator=(const TsTitleButton&) = delete;
  void Assign(const TsTitleButton& other);
  // Call the events when assigned.
  void DoMouseDown(int button, unsigned shift, int x, int y);
  void DoMouseUp(int button, unsigned shift, int x, int y);
  // Shows or hides the button; a change repaints the form's frame at once.
  void SetVisible(bool value);
  // A copy of the picture (the glyph's change ends the button's glow).
  void SetGlyph(const TBitmap& glyph);

  bool Enabled = true;
  TBitmap Glyph;
  std::string Hint;
  std::string Name = "TsTitleButton";
  bool UseSkinData = true;
  bool Visible = true;
  TsTitleButtonMouseEvent OnMouseDown;
  TsTitleButtonMouseEvent OnMouseUp;
  THintWindow* HintWindow = nullptr;
  TitleButtonData Data;
  // The collection the button belongs to (nullptr for a button of none).
  TsTitleButtons* Collection = nullptr;
};

class TsTitleButtons {
public:
  explicit TsTitleButtons(TsSkinProvider* owner) : Owner(owner) {}
  TsTitleButtons(const TsTitleButtons&) = delete;
  TsTitleButtons& operator=(const TsTitleButtons&) = delete;
  int Count() const { return static_cast<int>(Items.size()); }
  TsTitleButton& GetItem(int index) const { return *Items.at(static_cast<size_t>(index)); }
  TsTitleButton& Add();
  void Clear() { Items.clear(); }
  // The other collection's buttons copied into this one.
  void Assign(const TsTitleButtons& other);

  TsSkinProvider* Owner = nullptr;
  std::vector<std::unique_ptr<TsTitleButton>> Items;
};

void PaintFormTitleButtons(TsSkinProvider& provider);
int TitleButtonsWidth(const TsSkinProvider& provider);
int UserButtonWidth(const TsSkinProvider& provider, const TsTitleButton& button);
int MdiButtonWidth(const TsSkinProvider& provider);
int MdiButtonHeight(const TsSkinProvider& provider);
void SetHotTitleButton(TsSkinProvider& provider, int hitCode, bool repaint);
void SetPressedTitleButton(TsSkinProvider& provider, int hitCode);
// The hint below right of the cursor, inside the work area of the monitor of
// the form (of the cursor without one), faded in when the system fades
// tooltips.
void ShowTitleButtonHint(TsTitleButton& button, HWND form = nullptr);
// Whether a hint fades in: shorter than 100 characters, with the system's
// tooltip animation and fading on.
bool TitleButtonHintFades(const std::string& hint);
void HideTitleButtonHint(TsTitleButton& button);
// Frees the glow timers of every title button.
void FreeTitleButtonTimers(TsSkinProvider& provider);
// A user button's glyph at (left, top): a 32-bit one blended by its own
// alpha, any other copied without its key colour (the bottom-left pixel's).
void DrawTitleButtonGlyph(Bitmap32& cache, TBitmap& glyph, int left, int top);
// The record of the button that answers the hit code (nullptr for none); user
// receives the user button when it is one.
TitleButtonData* TitleButtonByHitCode(TsSkinProvider& provider, int hitCode, TsTitleButton** user = nullptr);

}  // namespace lv
