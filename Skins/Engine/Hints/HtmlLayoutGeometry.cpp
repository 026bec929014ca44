#include "HtmlLayoutGeometry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lv {
namespace {

using Text = std::wstring_view;

struct TNamedColor {
  const wchar_t* Name;
  TColor Color;  // 0x00BBGGRR
};
constexpr TNamedColor kNamedColors[] = {
    {L"AQUA", 0xFFFF00},  {L"BLACK", 0x000000},  {L"BLUE", 0xFF0000},   {L"FUCHSIA", 0xFF00FF},
    {L"GRAY", 0x808080},  {L"GREEN", 0x008000},  {L"LIME", 0x00FF00},   {L"MAROON", 0x000080},
    {L"NAVY", 0x800000},  {L"OLIVE", 0x008080},  {L"PURPLE", 0x800080}, {L"RED", 0x0000FF},
    {L"SILVER", 0xC0C0C0}, {L"TEAL", 0x808000},  {L"WHITE", 0xFFFFFF},  {L"YELLOW", 0x00FFFF},
};

// Only ASCII letters change, so positions in the copy are positions in the text.
std::wstring AsciiUpper(const std::wstring& text) {
  std::wstring upper = text;
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper;
}

bool IsWordDelimiter(wchar_t c) {
  return c == L' ' || c == L'"' || c == L'<' || c == L'=' || c == L'>' || c == L'\r' || c == L'\n';
}

// The words of a tag, split at its delimiters.
std::vector<Text> TagWords(Text tag) {
  std::vector<Text> words;
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && IsWordDelimiter(tag[i])) ++i;
    const size_t start = i;
    while (i < tag.size() && !IsWordDelimiter(tag[i])) ++i;
    if (i > start) words.push_back(tag.substr(start, i - start));
  }
  return words;
}

// A run of decimal digits, saturated well above any size a font may have;
// nothing for an empty run or any other character.
std::optional<int> ParseDecimal(Text digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = std::min(value * 10 + (c - L'0'), 1'000'000);
  }
  return value;
}

// A 24-bit RRGGBB value of one to six hexadecimal digits as a colour.
std::optional<TColor> ParseRgbHex(Text digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  std::uint32_t value = 0;
  for (wchar_t c : digits) {
    int digit;
    if (c >= L'0' && c <= L'9') {
      digit = c - L'0';
    } else if (c >= L'A' && c <= L'F') {
      digit = c - L'A' + 10;
    } else {
      return std::nullopt;
    }
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return static_cast<TColor>(PixelSwapRB(value));
}

std::optional<TColor> ParseColorValue(Text value) {
  if (value.empty()) return std::nullopt;
  if (value.front() == L'#') return ParseRgbHex(value.substr(1));
  for (const TNamedColor& named : kNamedColors) {
    if (value == named.Name) return named.Color;
  }
  return ParseRgbHex(value);
}

void ApplySize(THtmlFont& font, Text value) {
  if (value.empty()) return;
  int size;
  if (value.front() == L'-' || value.front() == L'+') {
    const std::optional<int> step = ParseDecimal(value.substr(1));
    if (!step) return;
    size = value.front() == L'-' ? font.Size - *step : font.Size + *step;
  } else {
    const std::optional<int> points = ParseDecimal(value);
    if (!points) return;
    size = *points;
  }
  font.Size = std::clamp(size, kHtmlMinFontSize, kHtmlMaxFontSize);
}

// The face: between the first double quote at or after the first "FACE" of
// the tag and the next one, taken from the text as written.
void ApplyFace(THtmlFont& font, Text upperTag, Text tag) {
  const size_t face = upperTag.find(L"FACE");
  if (face == Text::npos) return;
  const size_t open = upperTag.find(L'"', face);
  if (open == Text::npos) return;
  const size_t close = upperTag.find(L'"', open + 1);
  if (close == Text::npos || close == open + 1) return;
  font.Name = std::wstring(tag.substr(open + 1, close - open - 1));
}

void ParseFontTag(THtmlFont& font, Text upperTag, Text tag) {
  const std::vector<Text> words = TagWords(upperTag);
  for (size_t n = 0; n < words.size(); ++n) {
    const Text value = n + 1 < words.size() ? words[n + 1] : Text();
    if (words[n] == L"SIZE") {
      ApplySize(font, value);
    } else if (words[n] == L"COLOR") {
      if (const std::optional<TColor> color = ParseColorValue(value)) font.Color = *color;
    } else if (words[n] == L"FACE") {
      ApplyFace(font, upperTag, tag);
    }
  }
}

// A closing tag names the style it ends right after "</".
bool IsCloseTag(Text tag, Text name) { return tag.find(name) == 2; }

// FONT may stand anywhere in its tag, followed by its attributes; every
// other opening tag is the bare name.
bool IsOpenTag(Text tag, Text name) {
  if (name == L"FONT") {
    const size_t at = tag.find(name);
    return at != Text::npos && at + name.size() < tag.size();
  }
  return tag.size() == name.size() + 2 && tag.substr(1, name.size()) == name;
}

class THtmlLayouter {
public:
  THtmlLayouter(const std::wstring& text, int originLeft, int originTop, const THtmlFont& font,
                const THtmlMeasure& measure)
      : text_(text),
        upper_(AsciiUpper(text)),
        measure_(measure),
        originLeft_(std::clamp(originLeft, -kHtmlMaxExtent, kHtmlMaxExtent)),
        penX_(originLeft_),
        penY_(std::clamp(originTop, -kHtmlMaxExtent, kHtmlMaxExtent)) {
    layout_.Font = font;
  }

  THtmlLayout Run() {
    const size_t length = upper_.size();
    size_t start = 0, i = 0;
    while (i < length) {
      if (upper_[i] != L'<') {
        ++i;
        continue;
      }
      if (i + 1 < length && upper_[i + 1] == L'<') {  // "<<" is one "<"
        Flush(start, i);
        start = i + 1;
        i += 2;
        continue;
      }
      Flush(start, i);
      start = i;
      const size_t close = NextClose(i);
      if (close == std::wstring::npos) {  // the "<" is dropped
        start = i + 1;
        i += 1;
        continue;
      }
      const size_t tagLength = close - i + 1;
      if (tagLength <= static_cast<size_t>(kHtmlMaxTagLength) &&
          ApplyTag(Text(upper_).substr(i, tagLength), Text(text_).substr(i, tagLength))) {
        start = i = close + 1;
        continue;
      }
      Flush(i, i + 1);  // the "<" of a tag not taken is text, and so is the rest
      start = i + 1;
      i += 2;
    }
    Flush(start, length);
    widest_ = std::max(widest_, lineRight_);
    layout_.Bounds = {0, 0, std::min(widest_, kHtmlMaxExtent), std::min(penY_ + lineHeight_, kHtmlMaxExtent)};
    return std::move(layout_);
  }

private:
  // The first ">" after position i. The scan only moves forward, so the last
  // answer holds while it still lies after i: each ">" is looked for once.
  size_t NextClose(size_t i) {
    if (closeKnown_ && (close_ == std::wstring::npos || close_ > i)) return close_;
    close_ = upper_.find(L'>', i + 1);
    closeKnown_ = true;
    return close_;
  }

  bool ApplyTag(Text tag, Text original) {
    Text bold = L"B", italic = L"I", underline = L"U", font = L"FONT";
    if (tag.size() > 1 && tag[1] == L'/') {
      if (IsCloseTag(tag, bold)) {
        layout_.Font.Style &= ~hfsBold;
      } else if (IsCloseTag(tag, italic)) {
        layout_.Font.Style &= ~hfsItalic;
      } else if (IsCloseTag(tag, underline)) {
        layout_.Font.Style &= ~hfsUnderline;
      } else if (IsCloseTag(tag, font)) {
        PopFont();
      } else {
        return false;
      }
      return true;
    }
    if (IsOpenTag(tag, L"BR") || IsOpenTag(tag, L"BR/") || IsOpenTag(tag, L"P")) {
      penX_ = originLeft_;
      NewLine();
    } else if (IsOpenTag(tag, bold)) {
      layout_.Font.Style |= hfsBold;
    } else if (IsOpenTag(tag, italic)) {
      layout_.Font.Style |= hfsItalic;
    } else if (IsOpenTag(tag, underline)) {
      layout_.Font.Style |= hfsUnderline;
    } else if (IsOpenTag(tag, font)) {
      PushFont(tag, original);
    } else {
      return false;
    }
    return true;
  }

  // Past the deepest nesting a FONT tag is still taken but changes nothing,
  // and its closing tag restores nothing.
  void PushFont(Text tag, Text original) {
    if (fonts_.size() >= static_cast<size_t>(kHtmlMaxFontDepth)) {
      ++ignoredFonts_;
      return;
    }
    fonts_.push_back(layout_.Font);
    ParseFontTag(layout_.Font, tag, original);
  }

  void PopFont() {
    if (ignoredFonts_ > 0) {
      --ignoredFonts_;
    } else if (!fonts_.empty()) {
      layout_.Font = std::move(fonts_.back());
      fonts_.pop_back();
    }
  }

  void NewLine() {
    penY_ = std::min(penY_ + lineHeight_ + 2, kHtmlMaxExtent);
    widest_ = std::max(widest_, lineRight_);
    lineRight_ = 0;
    lineHeight_ = 0;
  }

  // Writes the text from begin up to end, line breaks left out.
  void Flush(size_t begin, size_t end) {
    if (end <= begin || penX_ >= kHtmlMaxExtent || penY_ >= kHtmlMaxExtent) return;
    std::wstring run;
    run.reserve(end - begin);
    for (size_t k = begin; k < end; ++k) {
      if (text_[k] != L'\r' && text_[k] != L'\n') run.push_back(text_[k]);
    }
    if (run.empty()) return;
    const int width = std::clamp(measure_(layout_.Font, run).Width, 0, kHtmlMaxExtent);
    layout_.Runs.push_back({penX_, penY_, width, std::move(run), layout_.Font});
    penX_ = std::min(penX_ + width, kHtmlMaxExtent);
    lineRight_ = penX_;
    lineHeight_ = std::max(lineHeight_, std::clamp(measure_(layout_.Font, L"X").Height, 0, kHtmlMaxExtent));
  }

  const std::wstring& text_;
  const std::wstring upper_;
  const THtmlMeasure& measure_;
  const int originLeft_;
  THtmlLayout layout_;
  std::vector<THtmlFont> fonts_;
  int ignoredFonts_ = 0;
  int penX_, penY_;
  int widest_ = 0, lineRight_ = 0, lineHeight_ = 0;
  size_t close_ = std::wstring::npos;
  bool closeKnown_ = false;
};

}  // namespace

THtmlLayout LayoutHtml(const std::wstring& text, int originLeft, int originTop, const THtmlFont& font,
                       const THtmlMeasure& measure) {
  return THtmlLayouter(text, originLeft, originTop, font, measure).Run();
}

}  // namespace lv
