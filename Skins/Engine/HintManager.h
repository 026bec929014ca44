// The hint manager of a form: how the hints of its tool-bar buttons and other
// controls look. It holds the settings that the hint windows are drawn with;
// until the skinned hint windows are there, hints keep the system's look.
#pragma once

#include <string>

#include "Classes.h"
#include "Graphics.h"

namespace lv {

// The look of a hint: its colour, the colours of its top and bottom borders,
// its bevel, transparency, shadow and font.
struct THintKind {
  enum class TBevel { None, Raised, Lowered };
  TColor Color = clInfoBk;
  TColor ColorBorderTop = clBlack;
  TColor ColorBorderBottom = clBlack;
  TBevel Bevel = TBevel::None;
  int Transparency = 0;  // per cent
  struct TShadow {
    bool Enabled = false;
    int Blur = 0, Offset = 0, Transparency = 0;
  } Shadow;
  std::string FontName = "Tahoma";
  int FontSize = 8;  // points
  TColor FontColor = clWindowText;
};

class TsHintManager : public TComponent {
public:
  explicit TsHintManager(TComponent* owner) : TComponent(owner) {}
  LV_CLASS(TsHintManager, TComponent)

  THintKind HintKind;
  std::string SkinSection = "HINT";
};

}  // namespace lv
