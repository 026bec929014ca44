// The skin description read into tables: the skin's global values, one record
// per section with its colours, gradients and states, and value inheritance.
//
// Sections and keys are case-sensitive. A section inherits every value it does
// not give from the section its PARENTCLASS names, and that one from its own
// parent; "?" stands for an absent text and -1 for an absent integer. A chain
// is followed at most kMaxParentDepth steps and never back into a section it
// has passed: a cycle ends the lookup as if the value were absent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "SkinIni.h"

namespace lv {

inline constexpr int kMaxParentDepth = 16;
inline constexpr char kGlobalInfo[] = "GLOBALINFO";

// One stop of a gradient: colours at the start and end of its band, the band
// in per cent, the mode (0 vertical bands, 1 horizontal bands, 2 mesh; the
// first stop's counts).
struct TsGradPie {
  TColor Color1 = 0;
  TColor Color2 = 0;
  int Percent = 0;
  int Mode = 0;
  friend bool operator==(const TsGradPie&, const TsGradPie&) = default;
};
using TsGradArray = std::vector<TsGradPie>;
// "c1;c2;percent;mode;x;..." - five words a stop, a trailing part dropped.
// Throws ESkinError when one of a stop's first four words is no integer,
// which ends the skin's load.
TsGradArray ParseGradientData(const std::string& text);

// The global values of the loaded skin (GLOBALINFO).
struct TsSkinData {
  std::string SkinFolder;  // with a trailing backslash; empty for internal skins
  bool SkinActive = false;
  double Version = 0;
  std::string Author;
  std::string Description;
  TColor Shadow1Color = 0;
  int16_t Shadow1Offset = 0;
  int16_t Shadow1Blur = -1;
  int16_t Shadow1Transparency = 0;
  int16_t ExtBorderWidth = 4;
  int16_t ExtTitleHeight = 30;
  int16_t ExtMaxTitleHeight = 0;
  int16_t ExtFormOffset = 8;
  int16_t ExtAlignOffset = 0;
  int16_t ExtCenterOffset = 0;
  int16_t ExtBorderMode = 0;
  TColor BorderColor = 0;
  int16_t TitleButtonSpacing = 0;
  int16_t TitleButtonVAlign = 0;
  int16_t TitleButtonRightMargin = 0;
  int16_t TitleButtonLeftMargin = 0;
  int16_t TitleButtonTopMargin = 0;
  int16_t TitleButtonKeepHue = 0;
  int16_t CloseGlowSize = 0, CloseGlowMargin = 0;
  int16_t MaxGlowSize = 0, MaxGlowMargin = 0;
  int16_t MinGlowSize = 0, MinGlowMargin = 0;
};

// The look of a section in one state (0 normal, 1 hot).
struct TsGenState {
  TColor Color = 0;
  std::array<TColor, 5> FontColor{};  // text, then contours left, top, right, bottom (-1: none)
  int GradientPercent = 0;
  std::string GradientData;
  TsGradArray GradientArray;
  int ImagePercent = 0;
  TColor TextGlowColor = 0;
  uint8_t TextGlowSize = 0;
  int Transparency = 0;
};

// One section of the description.
struct TsGeneralData {
  std::string ParentClass;
  std::string SectionName;
  int States = 4;
  std::array<TsGenState, 2> Props;
  bool GiveOwnFont = false;
  bool ReservedBoolean = false;
  bool ShowFocus = false;
  int Glow = 0;
  int GlowMargin = 0;
  int BordersMaskIndex = -1;
  std::array<int, 4> CornerIndexes{-1, -1, -1, -1};  // IMGTOPLEFT, IMGTOPRIGHT, IMGBTMLEFT, IMGBTMRIGHT
  TColor Color = 0xFFFFFF;
  int Transparency = 0;
  int GradientPercent = 0;
  std::string GradientData = " ";
  TsGradArray GradientArray;
  int ImagePercent = 0;
  std::array<TColor, 5> FontColor{0, -1, -1, -1, -1};
  TColor HotColor = 0xFFFFFF;
  int HotTransparency = 0;
  int HotGradientPercent = 0;
  std::string HotGradientData;
  TsGradArray HotGradientArray;
  int HotImagePercent = 0;
  std::array<TColor, 5> HotFontColor{0, -1, -1, -1, -1};
  bool FadingEnabled = false;
  int FadingIterations = 5;
  TColor HotTextGlowColor = 0xFFFFFF;
  TColor TextGlowColor = 0xFFFFFF;
  uint8_t HotTextGlowSize = 0;
  uint8_t TextGlowSize = 0;
};

// Value lookups with inheritance through PARENTCLASS.
std::string ReadInheritedKey(const TSkinIni& ini, const std::string& section, const std::string& key,
                             const std::string& defaultValue);
int ReadInheritedInteger(const TSkinIni& ini, const std::string& section, const std::string& key, int defaultValue);

// Reads GLOBALINFO into skinData (SkinFolder and SkinActive stay) and every
// section, in file order, into sections; then adds the sections of the
// common-sections text (lines of an ini) that the skin lacks. Throws
// ESkinError when a value that must be an integer is not.
void ReadSkinSections(const TSkinIni& ini, const std::vector<std::string>& commonSections, TsSkinData& skinData,
                      std::vector<TsGeneralData>& sections);
// Adds the sections of the common-sections text that sections lacks; their
// state counts come from the description ini (4 where it has none).
void MergeCommonSections(const TSkinIni& ini, const std::vector<std::string>& commonSections,
                         std::vector<TsGeneralData>& sections);

// Passes every colour of the sections through recolor: the normal and hot
// colours, glow colours, the font colours that are not -1 and the colours of
// every gradient stop; the per-state looks follow.
void RecolorSections(std::vector<TsGeneralData>& sections, const std::function<TColor(TColor)>& recolor);

// The index of the first section named name exactly; -1 when none.
int FindSectionIndex(const std::vector<TsGeneralData>& sections, const std::string& name);

// The common-sections text: named lists of "key=value" lines.
struct TCommonSection {
  std::string Name;
  std::vector<std::string> Lines;
};
// Blank lines and lines beginning with ";" are skipped; "[Name]" opens a list;
// lines before the first one are dropped.
std::vector<TCommonSection> SplitIniSections(const std::vector<std::string>& lines);
// The text after "key=" in the first line of the named list that starts with
// the key (any letter case); defaultValue when there is none.
std::string ReadCommonValue(const std::vector<TCommonSection>& sections, const std::string& section,
                            const std::string& key, const std::string& defaultValue);
int LookupSectionInteger(const std::vector<TCommonSection>& sections, const std::string& section,
                         const std::string& key, int defaultValue);

}  // namespace lv
