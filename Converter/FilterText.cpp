#include "FilterText.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace lv {

namespace {

constexpr char kQuote = ' ';
constexpr char kDelimiter = ',';

bool NeedsQuotes(const std::string& item) {
  for (const char c : item) {
    const auto code = static_cast<unsigned char>(c);
    if (code <= 32 || c == kQuote || c == kDelimiter) return true;
  }
  return false;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool ParseInt(const std::string& text, int& value) {
  if (text.empty() || text.size() > 11) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
  }
  if (text[0] == '-') result = -result;
  if (result < INT32_MIN || result > INT32_MAX) return false;
  value = static_cast<int>(result);
  return true;
}

// "0x" and one to eight hexadecimal digits.
bool ParseHex(const std::string& text, uint32_t& value) {
  if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  value = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    value = value << 4 | digit;
  }
  return true;
}

// Splits text at each of separator; parts must be exactly count.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// Takes the escapes of a stored value off: "\\" and "\" before one of
// escaped are the character; any other backslash stays (texts of earlier
// versions wrote a lone backslash as it was).
std::string Unescape(const std::string& text, const std::string& escaped) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || escaped.find(text[i + 1]) != std::string::npos)) {
      result += text[++i];
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string Colour(uint32_t rgba) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(rgba));
  return text;
}

[[noreturn]] void Malformed(const std::string& item) { throw EFilterTextError("Malformed filter: " + item); }

// ---- The kinds of item, each turned into filters of the libraries.

// One piece of the graph: a filter chain, or (a logo) a picture source laid
// over the chain's pictures.
struct TPiece {
  std::string chain;       // filters joined by ","
  std::string logoSource;  // the source filter of a logo; "" for a chain
};

bool ParseLogo(const std::string& item, TPiece& piece) {
  static const std::string kPrefix = "movie=0:png:";
  static const std::string kMiddle = " [wm];[in][wm] overlay=";
  static const std::string kEnd = ":1 [out]";
  if (!StartsWith(item, kPrefix)) return false;
  const size_t middle = item.rfind(kMiddle);
  if (middle == std::string::npos || middle < kPrefix.size() || !item.ends_with(kEnd)) Malformed(item);
  const size_t numbers = middle + kMiddle.size();
  const std::vector<std::string> xy = SplitAt(item.substr(numbers, item.size() - kEnd.size() - numbers), ':');
  int x = 0, y = 0;
  if (xy.size() != 2 || !ParseInt(xy[0], x) || !ParseInt(xy[1], y)) Malformed(item);
  const std::string path = Unescape(item.substr(kPrefix.size(), middle - kPrefix.size()), "");
  if (path.empty()) Malformed(item);
  // A pipe demuxer reads the file as it is named (the picture-sequence one
  // would take a "%" in the name for a number). The single picture is
  // decoded on the thread that runs the graph: left to itself, the source
  // would start a decoder thread per processor for it, whose pictures reach
  // the graph through the decoder library's own hand-over.
  piece.logoSource = "movie=filename=" + QuoteFilterOption(path) + ":format_name=png_pipe:dec_threads=1";
  piece.chain = "overlay=x=" + std::to_string(x) + ":y=" + std::to_string(y);
  return true;
}

bool ParseText(const std::string& item, TPiece& piece) {
  static const std::string kPrefix = "drawtext=fontfile=\\'";
  static const std::string kTextStart = "#text='";
  static const std::string kTextEnd = "'#x=";
  if (!StartsWith(item, kPrefix)) return false;
  // The font path ends at the first backslash-quote that is no doubled
  // backslash's second half.
  std::string font;
  size_t i = kPrefix.size();
  for (;; ++i) {
    if (i + 1 >= item.size()) Malformed(item);
    if (item[i] == '\\' && item[i + 1] == '\\') {
      font += '\\';
      ++i;
    } else if (item[i] == '\\' && item[i + 1] == '\'') {
      break;
    } else {
      font += item[i];
    }
  }
  i += 2;
  if (item.compare(i, kTextStart.size(), kTextStart) != 0) Malformed(item);
  i += kTextStart.size();
  // The text ends where the fixed options begin: their last start.
  const size_t end = item.rfind(kTextEnd);
  if (end == std::string::npos || end < i) Malformed(item);
  std::string text;
  for (size_t j = i; j < end; ++j) {
    if (item[j] == '\\' && j + 1 < end && item[j + 1] == 'n') {
      text += '\n';
      ++j;
    } else if (item[j] == '\\' && j + 1 < end && item[j + 1] == '\\') {
      text += '\\';
      ++j;
    } else {
      text += item[j];
    }
  }
  const std::vector<std::string> options = SplitAt(item.substr(end + 2), '#');
  static const char* const kNames[] = {"x", "y", "fontsize", "fgcolor", "bgcolor"};
  if (options.size() != 5) Malformed(item);
  int numbers[3] = {};
  uint32_t colours[2] = {};
  for (size_t k = 0; k < 5; ++k) {
    const std::string name = std::string(kNames[k]) + "=";
    if (!StartsWith(options[k], name)) Malformed(item);
    const std::string value = options[k].substr(name.size());
    if (k < 3 ? !ParseInt(value, numbers[k]) : !ParseHex(value, colours[k - 3])) Malformed(item);
  }
  if (font.empty()) Malformed(item);
  // The text is drawn as it is: no "%{...}" expansion.
  piece.chain = "drawtext=fontfile=" + QuoteFilterOption(font) + ":text=" + QuoteFilterOption(text) +
                ":expansion=none:x=" + std::to_string(numbers[0]) + ":y=" + std::to_string(numbers[1]) +
                ":fontsize=" + std::to_string(numbers[2]) + ":fontcolor=" + Colour(colours[0]) +
                ":boxcolor=" + Colour(colours[1]);
  return true;
}

std::string Directory(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ParseSubtitles(const std::string& item, TPiece& piece, TFontFamilyOf fontFamily) {
  static const std::string kPrefix = "ass=";
  if (!StartsWith(item, kPrefix + "filename$")) return false;
  // Options at the "#" that no backslash escapes; names and values at the
  // first such "$".
  std::vector<std::string> options(1);
  const std::string body = item.substr(kPrefix.size());
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size()) {
      options.back() += body.substr(i, 2);
      ++i;
    } else if (body[i] == '#') {
      options.emplace_back();
    } else {
      options.back() += body[i];
    }
  }
  std::string file, font, codePage;
  bool hasFile = false, hasFont = false, hasColour = false, hasCodePage = false;
  uint32_t colour = 0;
  for (const std::string& option : options) {
    size_t dollar = std::string::npos;
    for (size_t i = 0; i < option.size(); ++i) {
      if (option[i] == '\\') ++i;
      else if (option[i] == '$') {
        dollar = i;
        break;
      }
    }
    if (dollar == std::string::npos) Malformed(item);
    const std::string name = option.substr(0, dollar);
    const std::string value = Unescape(option.substr(dollar + 1), "#$");
    bool* seen = name == "filename" ? &hasFile
                 : name == "font"   ? &hasFont
                 : name == "color"  ? &hasColour
                 : name == "codepage" ? &hasCodePage
                                      : nullptr;
    if (seen == nullptr || *seen) Malformed(item);
    *seen = true;
    if (seen == &hasFile) file = value;
    else if (seen == &hasFont) font = value;
    else if (seen == &hasCodePage) codePage = value;
    else if (!ParseHex(value, colour)) Malformed(item);
  }
  if (!hasFile || !hasFont || !hasColour || file.empty()) Malformed(item);
  // The colour is red, green, blue and a zero byte; the renderer's is
  // &HAABBGGRR with 00 for opaque.
  const uint32_t rgb = colour >> 8;
  char style[64];
  std::snprintf(style, sizeof style, "PrimaryColour=&H00%02X%02X%02X", static_cast<unsigned>(rgb & 0xFF),
                static_cast<unsigned>(rgb >> 8 & 0xFF), static_cast<unsigned>(rgb >> 16 & 0xFF));
  std::string forced = style;
  // The renderer takes the fonts of the font file's folder and the file's
  // family by name (a name with a comma could not be told apart).
  const std::string family = fontFamily != nullptr && !font.empty() ? fontFamily(font) : std::string();
  if (!family.empty() && family.find(',') == std::string::npos) forced += ",FontName=" + family;
  piece.chain = "subtitles=filename=" + QuoteFilterOption(file);
  if (!Directory(font).empty()) piece.chain += ":fontsdir=" + QuoteFilterOption(Directory(font));
  if (!codePage.empty()) piece.chain += ":charenc=" + QuoteFilterOption(codePage);
  piece.chain += ":force_style=" + QuoteFilterOption(forced);
  return true;
}

// One part of a standard-filter item; false for anything else.
bool StandardPart(const std::string& part, std::string& filter) {
  if (part == "vflip" || part == "hflip" || part == "negate") {
    filter = part;
    return true;
  }
  int value = 0;
  if (StartsWith(part, "rotate=") && ParseInt(part.substr(7), value)) {
    // Degrees onto a canvas that holds the whole turned picture, of even
    // size for the encoders of 4:2:0 pictures; the corners black.
    const std::string angle = std::to_string(value) + "*PI/180";
    filter = "rotate=angle=" + angle + ":out_w=trunc(rotw(" + angle + ")/2)*2:out_h=trunc(roth(" + angle + ")/2)*2";
    return true;
  }
  if (StartsWith(part, "drawbox=")) {
    const std::vector<std::string> values = SplitAt(part.substr(8), ':');
    int box[4] = {};
    if (values.size() != 5) return false;
    for (int i = 0; i < 4; ++i)
      if (!ParseInt(values[static_cast<size_t>(i)], box[i])) return false;
    filter = "drawbox=x=" + std::to_string(box[0]) + ":y=" + std::to_string(box[1]) + ":w=" + std::to_string(box[2]) +
             ":h=" + std::to_string(box[3]) + ":color=" + QuoteFilterOption(values[4]);
    return true;
  }
  return false;
}

bool ParseStandard(const std::string& item, TPiece& piece) {
  std::string chain;
  for (const std::string& part : SplitFilterTexts(item)) {
    std::string filter;
    if (!StandardPart(part, filter)) return false;
    if (!chain.empty()) chain += ',';
    chain += filter;
  }
  piece.chain = chain;
  return true;
}

// ---- Font files: the family name in the naming table.

uint32_t Read32(const std::string& data, size_t at) {
  if (at + 4 > data.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t Read16(const std::string& data, size_t at) {
  if (at + 2 > data.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

bool TagAt(const std::string& data, size_t at, const char* tag) {
  return at + 4 <= data.size() && data.compare(at, 4, tag) == 0;
}

void AppendUtf8(std::string& text, uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string JoinFilterTexts(const std::vector<std::string>& items) {
  if (items.empty()) return {};
  if (items.size() == 1 && items[0].empty()) return std::string(2, kQuote);
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += kDelimiter;
    if (!NeedsQuotes(items[i])) {
      text += items[i];
      continue;
    }
    text += kQuote;
    for (const char c : items[i]) {
      text += c;
      if (c == kQuote) text += kQuote;
    }
    text += kQuote;
  }
  return text;
}

namespace {

// One item of a joined text and where it stands: from begin (its opening
// blank when quoted) to end (the delimiter after it, or the text's end).
struct TItemPlace {
  std::string item;
  size_t begin = 0, end = 0;
  bool quoted = false;
};

std::vector<TItemPlace> SplitItemPlaces(const std::string& text) {
  std::vector<TItemPlace> items;
  size_t i = 0;
  while (i < text.size()) {
    TItemPlace place;
    place.begin = i;
    place.quoted = text[i] == kQuote;
    std::string& item = place.item;
    if (text[i] == kQuote) {
      // Up to the blank that is not doubled.
      for (++i; i < text.size(); ++i) {
        if (text[i] == kQuote) {
          if (i + 1 < text.size() && text[i + 1] == kQuote) {
            item += kQuote;
            ++i;
            continue;
          }
          ++i;
          break;
        }
        item += text[i];
      }
      while (i < text.size() && text[i] != kDelimiter) ++i;
    } else {
      while (i < text.size() && text[i] != kDelimiter) item += text[i++];
    }
    place.end = i;
    items.push_back(place);
    if (i < text.size()) {
      ++i;  // the delimiter
      if (i == text.size()) items.push_back({"", i, i, false});
    }
  }
  return items;
}

// Whether an item is of one of the kinds above (a malformed one too: it is
// refused when translated, and names no filter either way).
bool IsKnownItem(const std::string& item) {
  TPiece piece;
  try {
    return ParseLogo(item, piece) || ParseText(item, piece) || ParseSubtitles(item, piece, nullptr) ||
           ParseStandard(item, piece);
  } catch (const EFilterTextError&) {
    return true;
  }
}

std::string Trimmed(const std::string& text, size_t begin, size_t end) {
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// The filters of a text in the libraries' syntax: each with the place of
// the separator before it (npos for the first) and its own place.
struct TFilterPlace {
  size_t separator = std::string::npos, begin = 0, end = 0;
};

std::vector<TFilterPlace> SplitGraphFilters(const std::string& text) {
  std::vector<TFilterPlace> filters(1);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (quoted) {
      quoted = text[i] != '\'';
    } else if (text[i] == '\'') {
      quoted = true;
    } else if (text[i] == '\\') {
      ++i;
    } else if (text[i] == ',' || text[i] == ';') {
      filters.back().end = i;
      filters.push_back({i, i + 1, 0});
    }
  }
  filters.back().end = text.size();
  return filters;
}

}  // namespace

std::vector<std::string> SplitFilterTexts(const std::string& text) {
  std::vector<std::string> items;
  for (TItemPlace& place : SplitItemPlaces(text)) items.push_back(std::move(place.item));
  return items;
}

std::vector<TFilterTextPart> FilterTextParts(const std::string& text) {
  std::vector<TFilterTextPart> parts;
  const std::vector<TItemPlace> items = SplitItemPlaces(text);
  bool known = false;
  for (const TItemPlace& place : items) known = known || (!place.item.empty() && IsKnownItem(place.item));
  // Filters of a text in the libraries' syntax: the text "before" one is the
  // prefix up to its separator, put back into the item's own form; the text
  // "after" it is what follows its separator, in that form, and then the
  // rest of the text (from the item's delimiter on).
  const auto addFilters = [&parts](const std::string& graph, const std::string& prefix, bool quoted,
                                   const std::string& beforeItem, const std::string& rest,
                                   const std::string& afterItem) {
    for (const TFilterPlace& filter : SplitGraphFilters(graph)) {
      TFilterTextPart part;
      part.filter = Trimmed(graph, filter.begin, filter.end);
      if (part.filter.empty()) continue;
      part.afterSemicolon = filter.separator != std::string::npos && graph[filter.separator] == ';';
      const std::string head = filter.separator == std::string::npos ? "" : graph.substr(0, filter.separator);
      part.before = Trimmed(head, 0, head.size()).empty() ? beforeItem
                                                          : prefix + (quoted ? JoinFilterTexts({head}) : head);
      const std::string tail = filter.end < graph.size() ? graph.substr(filter.end + 1) : "";
      part.after = Trimmed(tail, 0, tail.size()).empty() ? afterItem : (quoted ? JoinFilterTexts({tail}) : tail) + rest;
      parts.push_back(std::move(part));
    }
  };
  // Without items of a known kind the text goes to the libraries as it is.
  if (!known) {
    addFilters(text, "", false, "", "", "");
    return parts;
  }
  for (const TItemPlace& place : items) {
    if (place.item.empty()) continue;
    // The text before the item, its delimiter dropped, and after it.
    const std::string beforeItem = place.begin == 0 ? std::string() : text.substr(0, place.begin - 1);
    const std::string afterItem = place.end < text.size() ? text.substr(place.end + 1) : std::string();
    if (IsKnownItem(place.item)) {
      TFilterTextPart part;
      part.before = beforeItem;
      part.after = afterItem;
      parts.push_back(std::move(part));
    } else {
      addFilters(place.item, text.substr(0, place.begin), place.quoted, beforeItem, text.substr(place.end),
                 afterItem);
    }
  }
  return parts;
}

std::string EscapeFilterPath(const std::string& path) {
  std::string result;
  for (const char c : path) {
    if (c == '\\') result += '\\';
    result += c;
  }
  return result;
}

std::string EscapeSubtitleValue(const std::string& value) {
  std::string result;
  for (const char c : value) {
    if (c == '\\' || c == '#' || c == '$') result += '\\';
    result += c;
  }
  return result;
}

std::string EscapeOverlayText(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      result += "\\n";
      ++i;
    } else if (text[i] == '\n') {
      result += "\\n";
    } else if (text[i] == '\\') {
      result += "\\\\";
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string QuoteFilterOption(const std::string& value) {
  // The option parser's quoting: inside quotes all is plain, a quote is
  // closed, escaped and opened again.
  std::string option = "'";
  for (const char c : value) {
    if (c == '\'') option += "'\\''";
    else option += c;
  }
  option += '\'';
  // The graph parser's escaping of the whole, which it takes off first.
  std::string result;
  for (const char c : option) {
    if (c == '\\' || c == '\'' || c == '[' || c == ']' || c == ',' || c == ';') result += '\\';
    result += c;
  }
  return result;
}

std::string TranslateFilterText(const std::string& text, TFontFamilyOf fontFamily) {
  if (text.empty()) return text;
  std::vector<TPiece> pieces;
  bool known = false;
  for (const std::string& item : SplitFilterTexts(text)) {
    if (item.empty()) continue;
    TPiece piece;
    if (ParseLogo(item, piece) || ParseText(item, piece) || ParseSubtitles(item, piece, fontFamily) ||
        ParseStandard(item, piece)) {
      known = true;
    } else {
      piece.chain = item;
    }
    pieces.push_back(piece);
  }
  if (pieces.empty()) return {};
  if (!known) return text;
  // [in] piece [v1];[v1] piece [v2]; ... [out], a logo's piece being its
  // picture source laid over the pictures that come in.
  std::string graph;
  const size_t count = pieces.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string input = i == 0 ? "in" : "v" + std::to_string(i);
    const std::string output = i + 1 == count ? "out" : "v" + std::to_string(i + 1);
    if (i > 0) graph += ';';
    if (pieces[i].logoSource.empty()) {
      graph += "[" + input + "]" + pieces[i].chain + "[" + output + "]";
    } else {
      const std::string logo = "logo" + std::to_string(i + 1);
      graph += pieces[i].logoSource + "[" + logo + "];[" + input + "][" + logo + "]" + pieces[i].chain + "[" + output + "]";
    }
  }
  return graph;
}

std::string FontFamilyOfData(const std::string& data) {
  size_t face = 0;
  if (TagAt(data, 0, "ttcf")) face = Read32(data, 12);
  const uint16_t tables = Read16(data, face + 4);
  size_t name = 0;
  for (uint16_t i = 0; i < tables; ++i) {
    const size_t record = face + 12 + 16u * i;
    if (TagAt(data, record, "name")) {
      name = Read32(data, record + 8);
      break;
    }
  }
  if (name == 0) return {};
  const uint16_t count = Read16(data, name + 2);
  const size_t strings = name + Read16(data, name + 4);
  std::string fallback;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t record = name + 6 + 12u * i;
    const uint16_t platform = Read16(data, record), encoding = Read16(data, record + 2);
    const uint16_t language = Read16(data, record + 4), id = Read16(data, record + 6);
    const uint16_t length = Read16(data, record + 8), offset = Read16(data, record + 10);
    if (id != 1 || strings + offset + length > data.size()) continue;
    std::string family;
    if (platform == 3 && (encoding == 1 || encoding == 10)) {
      for (size_t k = 0; k + 1 < length; k += 2) AppendUtf8(family, Read16(data, strings + offset + k));
      // The English name first: it is the one the renderer matches.
      if (language == 0x409) return family;
    } else if (platform == 1 && encoding == 0) {
      family = data.substr(strings + offset, length);
    }
    if (fallback.empty()) fallback = family;
  }
  return fallback;
}

std::string FontFamilyOfFile(const std::string& fontFile) {
  std::ifstream file(std::filesystem::path(std::u8string(fontFile.begin(), fontFile.end())),
                     std::ios::binary | std::ios::ate);
  if (!file) return {};
  // Font files are a few megabytes; a collection of many faces some tens.
  constexpr std::streamoff kLargest = 64 << 20;
  const std::streamoff size = file.tellg();
  if (size <= 0 || size > kLargest) return {};
  std::string data(static_cast<size_t>(size), '\0');
  file.seekg(0);
  file.read(data.data(), size);
  if (!file) return {};
  return FontFamilyOfData(data);
}

}  // namespace lv
