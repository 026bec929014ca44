/*
 * Reads the skin's ini text into one look record per section plus the skin-wide values of the
 * global-info section. ReadSkinSections reads the global values first, then every ini section
 * through ReadSection, then MergeCommonSections adds the sections of the common-sections text that
 * the skin lacks. Values are inherited along PARENTCLASS chains by ForEachInChain,
 * ReadInheritedKey and ReadInheritedInteger. FillProps builds the per-state Props from the flat
 * members, so it has to run again after they change, as RecolorSections does. Malformed strict
 * integers and gradient numbers throw ESkinError and end the load.
 */
#include "SkinSections.h"

#include "SkinPack.h"
#include "SkinUtils.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace lv {

namespace {

// Marker default that tells a missing key from any written value; a key whose value is literally
// "?" is treated as missing too.
constexpr char kAbsent[] = "?";

// The sections a value is looked up in: the section, then its parents, as
// long as they are named, new, and no deeper than kMaxParentDepth.
void ForEachInChain(const TSkinIni& ini, const std::string& section,
                    const std::function<bool(const std::string&)>& visit) {
  // Sections already visited, so a cycle ends: with A's parent B and B's parent A, A and B are
  // visited, then A is found in passed and the walk stops.
  std::vector<std::string> passed;
  std::string current = section;
  // At most kMaxParentDepth + 1 sections are visited; the walk also stops as soon as visit returns
  // true.
  for (int depth = 0; depth <= kMaxParentDepth; ++depth) {
    if (visit(current)) return;
    // An empty, missing or self-naming parent ends the chain.
    std::string parent = ini.ReadString(current, "PARENTCLASS", kAbsent);
    if (parent.empty() || parent == kAbsent || parent == current ||
        std::find(passed.begin(), passed.end(), parent) != passed.end())
      return;
    passed.push_back(std::move(current));
    current = std::move(parent);
  }
}

bool IsTrueText(const std::string& text) {
  // Case-insensitive: "true" and "True" count, while any other text such as "yes" or "2" is false.
  const std::string upper = UpperCase(text);
  return upper == "1" || upper == "TRUE";
}

bool ReadInheritedBool(const TSkinIni& ini, const std::string& section, const std::string& key) {
  // The default "0" makes a key that no section in the chain holds false.
  return IsTrueText(ReadInheritedKey(ini, section, key, "0"));
}

// A value that must be an integer when given: anything else ends the load.
int ReadStrictInteger(const TSkinIni& ini, const std::string& key, int defaultValue) {
  // The default is written as decimal text, so an absent key parses back to defaultValue; only
  // written text can fail and throw.
  const std::string text = ini.ReadString(kGlobalInfo, key, std::to_string(defaultValue));
  int value = 0;
  if (!ParseSkinInteger(text, value))
    throw ESkinError("'" + text + "' is not a valid integer value (" + std::string(kGlobalInfo) + " " + key + ")");
  return value;
}

double ReadVersion(const TSkinIni& ini) {
  const std::string text = ini.ReadString(kGlobalInfo, "VERSION", "");
  double value = 0;
  // The whole text must parse: "2.5x" or an empty value yields 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Keeps the low 16 bits as a signed value: 65535 becomes -1 and 70000 becomes 4464.
int16_t Low16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// One state's look from the section's members of that state.
TsGenState StateOf(TColor color, const std::array<TColor, 5>& fontColor, TColor glowColor, uint8_t glowSize,
                   int gradientPercent, const std::string& gradientData, const TsGradArray& gradientArray,
                   int imagePercent, int transparency) {
  TsGenState state;
  state.Color = color;
  state.FontColor = fontColor;
  state.TextGlowColor = glowColor;
  state.TextGlowSize = glowSize;
  state.GradientPercent = gradientPercent;
  state.GradientData = gradientData;
  state.GradientArray = gradientArray;
  state.ImagePercent = imagePercent;
  state.Transparency = transparency;
  return state;
}

// The normal look into Props[0], the hot one (or a copy of the normal one)
// into Props[1].
void FillProps(TsGeneralData& s) {
  s.Props[0] = StateOf(s.Color, s.FontColor, s.TextGlowColor, s.TextGlowSize, s.GradientPercent, s.GradientData,
                       s.GradientArray, s.ImagePercent, s.Transparency);
  // With fewer than two states the hot look is a copy of the normal one, whatever the hot members
  // hold.
  s.Props[1] = s.States < 2 ? s.Props[0]
                            : StateOf(s.HotColor, s.HotFontColor, s.HotTextGlowColor, s.HotTextGlowSize,
                                      s.HotGradientPercent, s.HotGradientData, s.HotGradientArray,
                                      s.HotImagePercent, s.HotTransparency);
}

// A gradient text of fewer than two characters is no gradient.
void SetGradient(const std::string& text, std::string& data, int& percent, TsGradArray& stops) {
  // The text is stored even when too short; then the percent is zeroed and stops keeps whatever it
  // held.
  data = text;
  if (text.size() < 2)
    percent = 0;
  else
    stops = ParseGradientData(text);
}

// Index 0 is the font colour, indexes 1 to 4 the TC keys; readers default index 0 to 0 and the
// others to -1, which RecolorSections leaves untouched.
const char* const kFontKeys[5] = {"FONTCOLOR", "TCLEFT", "TCTOP", "TCRIGHT", "TCBOTTOM"};
const char* const kHotFontKeys[5] = {"HOTFONTCOLOR", "HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM"};

TsGeneralData ReadSection(const TSkinIni& ini, const std::string& name) {
  const auto integer = [&](const char* key, int defaultValue) {
    return ReadInheritedInteger(ini, name, key, defaultValue);
  };
  TsGeneralData s;
  s.SectionName = name;
  s.ParentClass = ini.ReadString(name, "PARENTCLASS", "");
  s.Color = SkinColorToRGB(integer("COLOR", 0xFFFFFF));
  s.ReservedBoolean = ReadInheritedBool(ini, name, "RESERVEDBOOLEAN");
  s.GiveOwnFont = ReadInheritedBool(ini, name, "GIVEOWNFONT");
  s.Glow = integer("GLOW", 0);
  s.GlowMargin = integer("GLOWMARGIN", 0);
  for (size_t i = 0; i < 5; ++i) s.FontColor[i] = integer(kFontKeys[i], i == 0 ? 0 : -1);
  s.Transparency = integer("TRANSPARENCY", 0);
  s.GradientPercent = integer("GRADIENTPERCENT", 0);
  s.ImagePercent = integer("IMAGEPERCENT", 0);
  // The default " " is a single character, so a section without gradient data in its chain gets
  // GradientPercent 0.
  SetGradient(ReadInheritedKey(ini, name, "GRADIENTDATA", " "), s.GradientData, s.GradientPercent,
              s.GradientArray);
  s.ShowFocus = ReadInheritedBool(ini, name, "SHOWFOCUS");
  s.FadingEnabled = ReadInheritedBool(ini, name, "FADINGENABLED");
  s.FadingIterations = integer("FADINGITERATIONS", 5);
  s.TextGlowColor = SkinColorToRGB(integer("GCOL", 0xFFFFFF));
  s.TextGlowSize = static_cast<uint8_t>(integer("GSIZE", 0));
  // Four states unless the chain says otherwise; two or more enable reading the hot members.
  s.States = integer("STATES", 4);
  if (s.States >= 2) {
    for (size_t i = 0; i < 5; ++i) s.HotFontColor[i] = integer(kHotFontKeys[i], i == 0 ? 0 : -1);
    s.HotTextGlowColor = SkinColorToRGB(integer("HGCOL", 0xFFFFFF));
    s.HotTextGlowSize = static_cast<uint8_t>(integer("HGSIZE", 0));
    s.HotColor = integer("HOTCOLOR", 0xFFFFFF);
    s.HotTransparency = integer("HOTTRANSPARENCY", 0);
    s.HotGradientPercent = integer("HOTGRADIENTPERCENT", 0);
    SetGradient(ReadInheritedKey(ini, name, "HOTGRADIENTDATA", ""), s.HotGradientData, s.HotGradientPercent,
                s.HotGradientArray);
    s.HotImagePercent = integer("HOTIMAGEPERCENT", 0);
  } else {
    // Fewer than two states: no hot look of its own.
    s.HotColor = 0;
    s.HotTextGlowColor = 0;
    s.HotFontColor = {};
  }
  FillProps(s);
  return s;
}

// A section of the common-sections text that the skin lacks, its values taken
// from the text, else from the skin section it names as parent, else the
// defaults.
TsGeneralData ReadCommonSection(const TSkinIni& ini, const std::vector<TCommonSection>& common,
                                const std::string& name, const std::vector<TsGeneralData>& sections) {
  TsGeneralData s;
  s.SectionName = name;
  // The parent is matched below by upper-cased name against the sections read so far, including
  // common sections added earlier.
  s.ParentClass = UpperCase(ReadCommonValue(common, name, "PARENTCLASS", "-1"));
  const TsGeneralData* parent = nullptr;
  for (const auto& section : sections)
    if (UpperCase(section.SectionName) == s.ParentClass) {
      parent = &section;
      break;
    }
  // A default-constructed record supplies the inherited values when no parent matches.
  const TsGeneralData defaults;
  const TsGeneralData& base = parent ? *parent : defaults;
  const auto integer = [&](const char* key, int inherited) {
    // An absent key, unparsable text or a written -1 all return -1 here, so each of them takes the
    // inherited value.
    const int value = LookupSectionInteger(common, name, key, -1);
    return value != -1 ? value : inherited;
  };
  // Glow values are 0 when absent; only a written -1 takes the parent's.
  const auto glow = [&](const char* key, int inherited) {
    // Absent or unparsable glow text gives 0; only an explicit -1 inherits, and that yields 0 when
    // there is no parent.
    const int value = LookupSectionInteger(common, name, key, 0);
    return value == -1 ? (parent ? inherited : 0) : value;
  };
  const auto boolean = [&](const char* key, bool inherited) {
    const std::string text = ReadCommonValue(common, name, key, kAbsent);
    // A missing key inherits the parent's flag, or false without a parent.
    return text == kAbsent ? (parent ? inherited : false) : IsTrueText(text);
  };
  const auto text = [&](const char* key, const std::string& inherited) {
    const std::string value = ReadCommonValue(common, name, key, kAbsent);
    return value == kAbsent ? inherited : value;
  };
  s.Color = SkinColorToRGB(integer("COLOR", base.Color));
  s.ReservedBoolean = boolean("RESERVEDBOOLEAN", base.ReservedBoolean);
  s.GiveOwnFont = boolean("GIVEOWNFONT", base.GiveOwnFont);
  s.ShowFocus = boolean("SHOWFOCUS", base.ShowFocus);
  s.FadingEnabled = boolean("FADINGENABLED", base.FadingEnabled);
  s.Glow = glow("GLOW", base.Glow);
  s.GlowMargin = glow("GLOWMARGIN", base.GlowMargin);
  s.TextGlowSize = static_cast<uint8_t>(glow("GSIZE", base.TextGlowSize));
  s.HotTextGlowSize = static_cast<uint8_t>(glow("HGSIZE", base.HotTextGlowSize));
  for (size_t i = 0; i < 5; ++i) {
    s.FontColor[i] = integer(kFontKeys[i], base.FontColor[i]);
    s.HotFontColor[i] = integer(kHotFontKeys[i], base.HotFontColor[i]);
  }
  s.Transparency = integer("TRANSPARENCY", base.Transparency);
  s.GradientPercent = integer("GRADIENTPERCENT", base.GradientPercent);
  s.ImagePercent = integer("IMAGEPERCENT", base.ImagePercent);
  s.FadingIterations = integer("FADINGITERATIONS", base.FadingIterations);
  s.TextGlowColor = integer("GCOL", base.TextGlowColor);
  s.HotColor = integer("HOTCOLOR", base.HotColor);
  s.HotTransparency = integer("HOTTRANSPARENCY", base.HotTransparency);
  s.HotGradientPercent = integer("HOTGRADIENTPERCENT", base.HotGradientPercent);
  s.HotImagePercent = integer("HOTIMAGEPERCENT", base.HotImagePercent);
  s.HotTextGlowColor = integer("HGCOL", base.HotTextGlowColor);
  s.GradientData = text("GRADIENTDATA", base.GradientData);
  // The stops are parsed only from text of two or more characters; a shorter text leaves the array
  // as constructed.
  if (s.GradientData.size() > 1) s.GradientArray = ParseGradientData(s.GradientData);
  s.HotGradientData = text("HOTGRADIENTDATA", base.HotGradientData);
  if (s.HotGradientData.size() > 1) s.HotGradientArray = ParseGradientData(s.HotGradientData);
  // States come from the skin ini along the chain of this name, not from the common text; the
  // default is 4.
  s.States = ReadInheritedInteger(ini, name, "STATES", 4);
  FillProps(s);
  return s;
}

}  // namespace

TsGradArray ParseGradientData(const std::string& text) {
  // One stop per five words, truncated: 10 words give 2 stops, 7 words give 1 and the last two
  // words are ignored.
  TsGradArray stops(static_cast<size_t>(WordCount(text, ";") / 5));
  // The first four words of a stop must be integers; the fifth is not read.
  const auto number = [&](int n) {
    const std::string word = ExtractWord(n, text, ";");
    int value = 0;
    if (!ParseSkinInteger(word, value)) throw ESkinError("'" + word + "' is not a valid integer value");
    return value;
  };
  for (size_t i = 0; i < stops.size(); ++i) {
    // Words are numbered from 1 by ExtractWord here, so stop i reads words 5i+1 to 5i+4 and skips
    // word 5i+5.
    const int word = static_cast<int>(i) * 5;
    // Negative colours become black, band sizes stay within 0..100 per cent.
    stops[i].Color1 = std::max(number(word + 1), 0);
    stops[i].Color2 = std::max(number(word + 2), 0);
    stops[i].Percent = std::clamp(number(word + 3), 0, 100);
    stops[i].Mode = number(word + 4);
  }
  return stops;
}

std::string ReadInheritedKey(const TSkinIni& ini, const std::string& section, const std::string& key,
                             const std::string& defaultValue) {
  // Stays kAbsent when no section in the chain holds the key, which returns defaultValue.
  std::string result = kAbsent;
  ForEachInChain(ini, section, [&](const std::string& current) {
    result = ini.ReadString(current, key, kAbsent);
    return result != kAbsent;
  });
  return result == kAbsent ? defaultValue : result;
}

int ReadInheritedInteger(const TSkinIni& ini, const std::string& section, const std::string& key,
                         int defaultValue) {
  // -1 doubles as "absent": a written -1 is never returned, and the search moves on to the parent.
  int result = -1;
  bool own = true;
  ForEachInChain(ini, section, [&](const std::string& current) {
    result = ini.ReadInteger(current, key, -1);
    if (result != -1) return true;
    // Once the section's own lookup misses, any hit comes from a parent: with GLOW missing in A
    // and 3 in its parent B, the result is SkinColorToRGB(3), for every key.
    own = false;
    return false;
  });
  if (result == -1) return defaultValue;
  // A value found through a parent is taken as RGB.
  return own ? result : SkinColorToRGB(result);
}

// Strict keys throw on non-integer text before any section is read; the other global keys fall
// back to their defaults through ReadInteger.
void ReadSkinSections(const TSkinIni& ini, const std::vector<std::string>& commonSections, TsSkinData& d,
                      std::vector<TsGeneralData>& sections) {
  const auto integer = [&](const char* key, int defaultValue) {
    return ini.ReadInteger(kGlobalInfo, key, defaultValue);
  };
  d.Version = ReadVersion(ini);
  d.Author = ini.ReadString(kGlobalInfo, "AUTHOR", "");
  d.Description = ini.ReadString(kGlobalInfo, "DESCRIPTION", "");
  d.Shadow1Color = integer("SHADOW1COLOR", 0);
  d.Shadow1Offset = Low16(ReadStrictInteger(ini, "SHADOW1OFFSET", 0));
  d.Shadow1Blur = Low16(ReadStrictInteger(ini, "SHADOW1BLUR", -1));
  d.Shadow1Transparency = Low16(ReadStrictInteger(ini, "SHADOW1TRANSPARENCY", 0));
  d.ExtBorderWidth = Low16(integer("BORDERWIDTH", 4));
  d.ExtTitleHeight = Low16(integer("TITLEHEIGHT", 30));
  d.ExtMaxTitleHeight = Low16(integer("MAXHEIGHT", 0));
  d.ExtFormOffset = Low16(integer("FORMOFFSET", 8));
  d.ExtAlignOffset = Low16(integer("ALIGNOFFSET", 0));
  d.ExtCenterOffset = Low16(integer("CENTEROFFSET", 0));
  d.ExtBorderMode = Low16(integer("BORDERMODE", 0));
  d.BorderColor = integer("BORDERCOLOR", 0);
  d.TitleButtonSpacing = Low16(integer("BISPACE", 0));
  d.TitleButtonVAlign = Low16(integer("BIVALIGN", 0));
  d.TitleButtonRightMargin = Low16(integer("BIRIGHT", 0));
  d.TitleButtonLeftMargin = Low16(integer("BILEFT", 0));
  d.TitleButtonTopMargin = Low16(integer("BITOP", 0));
  d.TitleButtonKeepHue = Low16(integer("BIKEEPHUE", 0));
  d.CloseGlowSize = Low16(ReadStrictInteger(ini, "BICONCLOSEGLOW", 0));
  d.CloseGlowMargin = Low16(ReadStrictInteger(ini, "BICONCLOSEGLOWMARGIN", 0));
  d.MaxGlowSize = Low16(ReadStrictInteger(ini, "BICONMAXGLOW", 0));
  d.MaxGlowMargin = Low16(ReadStrictInteger(ini, "BICONMAXGLOWMARGIN", 0));
  d.MinGlowSize = Low16(ReadStrictInteger(ini, "BICONMINGLOW", 0));
  d.MinGlowMargin = Low16(ReadStrictInteger(ini, "BICONMINGLOWMARGIN", 0));
  // A zero MAXHEIGHT, after truncation to 16 bits, means the title height.
  if (d.ExtMaxTitleHeight == 0) d.ExtMaxTitleHeight = d.ExtTitleHeight;

  // Cleared so that a second load replaces the sections instead of appending to them.
  sections.clear();
  for (const auto& name : ini.SectionNames()) sections.push_back(ReadSection(ini, name));
  // Runs after every skin section is in, because common sections look up their parents among them.
  MergeCommonSections(ini, commonSections, sections);
}

void MergeCommonSections(const TSkinIni& ini, const std::vector<std::string>& commonSections,
                         std::vector<TsGeneralData>& sections) {
  if (commonSections.empty()) return;
  const auto common = SplitIniSections(commonSections);
  // A name the skin already has is skipped, as is a repeat within the common text, because the
  // first copy was added; each added section can serve as parent to later ones.
  for (const auto& section : common)
    if (FindSectionIndex(sections, section.Name) < 0)
      sections.push_back(ReadCommonSection(ini, common, section.Name, sections));
}

void RecolorSections(std::vector<TsGeneralData>& sections, const std::function<TColor(TColor)>& recolor) {
  const auto fonts = [&](std::array<TColor, 5>& colors) {
    for (TColor& c : colors)
      if (c != -1) c = recolor(c);
  };
  const auto stops = [&](TsGradArray& array) {
    for (TsGradPie& stop : array) {
      stop.Color1 = recolor(stop.Color1);
      stop.Color2 = recolor(stop.Color2);
    }
  };
  for (TsGeneralData& s : sections) {
    s.Color = recolor(s.Color);
    s.HotColor = recolor(s.HotColor);
    s.TextGlowColor = recolor(s.TextGlowColor);
    s.HotTextGlowColor = recolor(s.HotTextGlowColor);
    fonts(s.FontColor);
    fonts(s.HotFontColor);
    stops(s.GradientArray);
    stops(s.HotGradientArray);
    // Props are rebuilt so that the per-state looks carry the new colours.
    FillProps(s);
  }
}

int FindSectionIndex(const std::vector<TsGeneralData>& sections, const std::string& name) {
  for (size_t i = 0; i < sections.size(); ++i)
    if (sections[i].SectionName == name) return static_cast<int>(i);
  return -1;
}

std::vector<TCommonSection> SplitIniSections(const std::vector<std::string>& lines) {
  std::vector<TCommonSection> sections;
  for (const auto& line : lines) {
    // Lines are not trimmed: " [X]" is a value line, not a header, and lines before the first
    // header are dropped.
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
      sections.push_back({line.substr(1, line.size() - 2), {}});
    else if (!sections.empty())
      sections.back().Lines.push_back(line);
  }
  return sections;
}

std::string ReadCommonValue(const std::vector<TCommonSection>& sections, const std::string& section,
                            const std::string& key, const std::string& defaultValue) {
  const std::string prefix = UpperCase(key) + "=";
  for (const auto& s : sections) {
    // Only the first section with this name is searched; a later one of the same name is never
    // read.
    if (s.Name != section) continue;
    for (const auto& line : s.Lines)
      if (line.size() >= prefix.size() && UpperCase(line.substr(0, prefix.size())) == prefix)
        return line.substr(prefix.size());
    return defaultValue;
  }
  return defaultValue;
}

int LookupSectionInteger(const std::vector<TCommonSection>& sections, const std::string& section,
                         const std::string& key, int defaultValue) {
  std::string text = ReadCommonValue(sections, section, key, "");
  // "0x1F" is rewritten as "$1F" before parsing; "0x" alone is too short and stays as it is.
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  int value = 0;
  // Missing or unparsable text returns defaultValue.
  return ParseSkinInteger(text, value) ? value : defaultValue;
}

}  // namespace lv
