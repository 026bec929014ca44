/*
 * Turns a key's text value into a TsMaskData and finds masks by section and key. ParseMaskValue
 * chooses the form from the first character. It reads fixed-column forms through Column and Short,
 * and reads "!" and "#" forms word by word. It leaves margins to ComputeMaskMargins when the value
 * gives none. The three Find functions share FindWithParents, which tries the named section and
 * then walks up its PARENTCLASS names. It stops at a match, a missing section, a cycle or
 * kMaxParentDepth.
 */
#include "SkinMasks.h"

#include "SkinPack.h"
#include "SkinUtils.h"

#include <algorithm>

// The system's short-date format is not looked at here: only date editors
// would ask whether it writes the year in full, and none is skinned in this
// program.

namespace lv {

namespace {

// Characters from..to (counting from 1) of a fixed-column value as a strict
// integer.
int Column(const std::string& value, size_t from, size_t to) {
  // Because "to" counts from 1, a value shorter than "to" characters lacks the last column; the
  // check comes first so substr never runs past the end.
  if (value.size() < to)
    throw ESkinError("The mask value \"" + value + "\" is shorter than its " + std::to_string(to) + " columns");
  // Example: Column("@0048@0078...", 2, 5) takes substr(1, 4), the text "0048", and returns 48.
  const std::string text = value.substr(from - 1, to - from + 1);
  int number = 0;
  if (!ParseSkinInteger(text, number))
    throw ESkinError("'" + text + "' is not a valid integer value (mask \"" + value + "\")");
  return number;
}

// Goes through uint16_t so that only the low 16 bits are kept: 40000 becomes -25536, and -1 stays
// -1.
int16_t Short(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

void ReadRectColumns(const std::string& value, TsMaskData& mask) {
  // Every fixed-column form has four-digit coordinates in columns 2–5, 7–10, 12–15 and 17–20, each
  // after one separator character.
  mask.MaskRect = {Column(value, 2, 5), Column(value, 7, 10), Column(value, 12, 15), Column(value, 17, 20)};
}

// A word of a "#" list that must be an integer when it is there.
int StrictWord(int n, const std::string& list, int missing) {
  const std::string word = ExtractWord(n, list, " ,");
  // An absent word gives the caller's default. A word that is present but is not an integer
  // throws.
  if (word.empty()) return missing;
  int number = 0;
  if (!ParseSkinInteger(word, number)) throw ESkinError("'" + word + "' is not a valid integer value");
  return number;
}

// A cycle such as A→B→A ends with -1 because each name already tried is kept in passed. A section
// that names itself as parent also ends the walk. At most kMaxParentDepth + 1 names are matched.
template <typename Match>
int FindWithParents(const std::vector<TsGeneralData>& sections, int sectionIndex, std::string section,
                    const Match& match) {
  std::vector<std::string> passed;
  for (int depth = 0; depth <= kMaxParentDepth; ++depth) {
    // A negative index means the previous parent name was not found among the sections.
    if (sectionIndex < 0 || section.empty()) return -1;
    const int found = match(section);
    if (found >= 0) return found;
    if (static_cast<size_t>(sectionIndex) >= sections.size()) return -1;
    const std::string& parent = sections[static_cast<size_t>(sectionIndex)].ParentClass;
    if (parent.empty() || parent == section || std::find(passed.begin(), passed.end(), parent) != passed.end())
      return -1;
    passed.push_back(section);
    sectionIndex = FindSectionIndex(sections, parent);
    section = parent;
  }
  return -1;
}

}  // namespace

TMaskValue ParseMaskValue(const std::string& value) {
  TMaskValue result;
  TsMaskData& mask = result.Mask;
  // An empty value gives Form None with an all-default mask.
  if (value.empty()) return result;
  switch (value.front()) {
    case '@':
      result.Form = TMaskForm::Glyph;
      ReadRectColumns(value, mask);
      // The image count and the mask type here are one column each.
      mask.ImageCount = Short(Column(value, 22, 22));
      mask.MaskType = Short(Column(value, 24, 24));
      mask.ImageKind = 2;
      return result;
    case '^':
      result.Form = TMaskForm::Border;
      ReadRectColumns(value, mask);
      mask.MarginLeft = Short(Column(value, 22, 25));
      mask.MarginTop = Short(Column(value, 27, 30));
      mask.MarginRight = Short(Column(value, 32, 35));
      mask.MarginBottom = Short(Column(value, 37, 40));
      mask.ImageCount = Short(Column(value, 42, 42));
      mask.MaskType = Short(Column(value, 44, 44));
      mask.DrawMode = Short(Column(value, 46, 46));
      mask.BorderWidth = Short(Column(value, 48, 48));
      // Margins that add up to 0 are measured from the rectangle instead; this can throw when the
      // image count is 0 and BorderWidth is 0.
      if (mask.MarginLeft + mask.MarginTop + mask.MarginRight + mask.MarginBottom == 0) ComputeMaskMargins(mask);
      return result;
    case '~':
      result.Form = TMaskForm::Texture;
      ReadRectColumns(value, mask);
      mask.ImageCount = 1;
      mask.DrawMode = Short(Column(value, 22, 23));
      // The mask-type column is optional: a 24-character value keeps MaskType 0.
      mask.MaskType = value.size() >= 25 ? Short(Column(value, 25, 25)) : 0;
      mask.ImageKind = 1;
      return result;
    case '!': {
      const std::string file = ExtractWord(1, value, "!");
      // The search is case-sensitive, so "!a.png!..." names no mask and returns Form None.
      if (file.find(".BMP") == std::string::npos && file.find(".PNG") == std::string::npos) return result;
      result.Form = TMaskForm::ImageFile;
      result.FileName = file;
      const int words = WordCount(value, "!");
      mask.ImageCount = Short(WordToInt(2, value, "!"));
      mask.MaskType = Short(WordToInt(3, value, "!"));
      mask.ImageKind = static_cast<uint8_t>(std::clamp(WordToInt(4, value, "!"), 0, 4));
      // Margins are read only when there are at least five "!" words. Otherwise the loader
      // measures them once the image size is known. Example: "!A.PNG!3!1!0" has four words, so
      // margins are left to the loader and DrawMode becomes 4.
      if (words >= 5) {
        mask.MarginLeft = Short(WordToInt(5, value, "!"));
        mask.MarginTop = Short(WordToInt(6, value, "!"));
        mask.MarginRight = Short(WordToInt(7, value, "!"));
        mask.MarginBottom = Short(WordToInt(8, value, "!"));
      } else {
        result.ComputeMargins = true;
      }
      mask.DrawMode = Short(words < 9 ? 4 : WordToInt(9, value, "!"));
      return result;
    }
    default:
      break;
  }
  // Without '#', only text that contains ".BMP" in any case is taken; the upper-cased text becomes
  // the file name.
  if (value.find('#') == std::string::npos) {
    const std::string upper = UpperCase(value);
    if (upper.find(".BMP") == std::string::npos) return result;
    result.Form = TMaskForm::BitmapName;
    result.FileName = upper;
    mask.ImageCount = 3;
    mask.MaskType = 1;
    result.ComputeMargins = true;
    return result;
  }
  if (value == "#") return result;
  result.Form = TMaskForm::Rect;
  // Splitting on spaces and parentheses makes word 1 "#", word 2 "l,t,r,b" and word 3
  // "count,type,border,draw".
  const std::string rect = ExtractWord(2, value, " ()");
  const std::string layout = ExtractWord(3, value, " ()");
  mask.MaskRect = {WordToInt(1, rect, " ,"), WordToInt(2, rect, " ,"), WordToInt(3, rect, " ,"),
                   WordToInt(4, rect, " ,")};
  // The image count is raised to at least 1 and the mask type to at least 0 before they are cut to
  // 16 bits.
  mask.ImageCount = Short(std::max(1, WordToInt(1, layout, " ,")));
  mask.MaskType = Short(std::max(0, WordToInt(2, layout, " ,")));
  mask.BorderWidth = Short(std::max(0, StrictWord(3, layout, 0)));
  // A missing border word gives 0 and a missing draw-mode word gives 1.
  mask.DrawMode = Short(StrictWord(4, layout, 1));
  ComputeMaskMargins(mask);
  return result;
}

bool IsMaskShaped(const std::string& value) {
  if (value.empty()) return false;
  switch (value.front()) {
    case '@':
    case '^':
    case '~':
      // The form character must appear again right after the four-digit left coordinate. "^0001^"
      // qualifies; "^ab" is too short.
      return value.size() >= 6 && value[5] == value.front();
    case '#':
      return true;
    default:
      return false;
  }
}

void ComputeMaskMargins(TsMaskData& mask) {
  if (mask.BorderWidth != 0) {
    mask.MarginLeft = mask.MarginTop = mask.MarginRight = mask.MarginBottom = mask.BorderWidth;
    return;
  }
  // Each image is split into three parts across, and each of the MaskType + 1 rows into three
  // parts down. Example: width 90 with 3 images gives across 9, so left and right margins are 10.
  // Height 60 with MaskType 1 gives down 6, so top and bottom margins are 10.
  const int across = mask.ImageCount * 3;
  const int down = (mask.MaskType + 1) * 3;
  if (across <= 0 || down <= 0)
    throw ESkinError("The mask " + mask.SectionName + " " + mask.PropertyName + " has " +
                     std::to_string(mask.ImageCount) + " images of mask type " + std::to_string(mask.MaskType) +
                     ": its margins cannot be measured");
  mask.MarginLeft = mask.MarginRight = Short(mask.MaskRect.Width() / across);
  mask.MarginTop = mask.MarginBottom = Short(mask.MaskRect.Height() / down);
}

int MaskImageWidth(const TsMaskData& mask) {
  if (mask.ImageCount <= 0) return 0;
  // With more than one image the remainder is dropped: width 100 and 3 images give 33.
  return mask.ImageCount == 1 ? mask.MaskRect.Width() : mask.MaskRect.Width() / mask.ImageCount;
}

int MaskImageHeight(const TsMaskData& mask) {
  // MaskType -1 gives height 0. Otherwise the height is split into MaskType + 1 rows: height 60
  // with type 1 gives 30.
  if (mask.MaskType < 0) return 0;
  return mask.MaskRect.Height() / (mask.MaskType + 1);
}

int FindMaskIndexByName(const std::vector<TsMaskData>& masks, const std::string& section,
                        const std::string& property) {
  // An empty section never matches, even a mask stored with an empty SectionName.
  if (section.empty()) return -1;
  for (size_t i = 0; i < masks.size(); ++i)
    if (masks[i].SectionName == section && masks[i].PropertyName == property) return static_cast<int>(i);
  return -1;
}

int FindMaskIndex(const std::vector<TsGeneralData>& sections, const std::vector<TsMaskData>& masks,
                  int sectionIndex, const std::string& section, const std::string& property) {
  return FindWithParents(sections, sectionIndex, section,
                         [&](const std::string& name) { return FindMaskIndexByName(masks, name, property); });
}

int FindTextureIndex(const std::vector<TsGeneralData>& sections, const std::vector<TsMaskData>& masks,
                     int sectionIndex, const std::string& section, const std::string& property) {
  // An empty list returns -1 without walking the parents.
  if (masks.empty()) return -1;
  return FindWithParents(sections, sectionIndex, section, [&](const std::string& name) {
    // Only textures (ImageKind 1) can match, so a border under the same section and key is passed
    // over.
    for (size_t i = 0; i < masks.size(); ++i)
      if (masks[i].ImageKind == 1 && masks[i].SectionName == name && masks[i].PropertyName == property)
        return static_cast<int>(i);
    return -1;
  });
}

int FindPatternIndex(const std::vector<TsGeneralData>& sections, const std::vector<TsPatternData>& patterns,
                     int sectionIndex, const std::string& section, const std::string& property) {
  if (patterns.empty()) return -1;
  return FindWithParents(sections, sectionIndex, section, [&](const std::string& name) {
    for (size_t i = 0; i < patterns.size(); ++i)
      if (patterns[i].SectionName == name && patterns[i].PropertyName == property) return static_cast<int>(i);
    return -1;
  });
}

}  // namespace lv
