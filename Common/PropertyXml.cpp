#include "PropertyXml.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>

#include <pugixml.hpp>

#include "FileReplace.h"

namespace lv {

namespace {

constexpr char kRootName[] = "data";
constexpr char kFormatAttribute[] = "PropFormat";
constexpr char kCountAttribute[] = "Count";
constexpr char kListEntryPrefix[] = "l";
constexpr char kCollectionItemName[] = "o";
constexpr char kInvalidElement[] = "Invalid property element: %s";
// A "Count" beyond this is refused rather than trusted: the lines are made
// before any entry is read, so a document of a few hundred bytes could
// otherwise cost seconds and hundreds of megabytes for every stored task that
// holds it. No list of the program's settings comes near it.
constexpr int64_t kMaxListCount = 1 << 14;

enum class TPropFormat { Attr, Node };

// The message pattern with its "%s" filled in.
std::string Format(const char* pattern, const std::string& value) {
  std::string text = pattern;
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return a[i] == '\0' && i == b.size();
}

std::filesystem::path PathOf(const std::string& fileName) {
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

// ---- value texts --------------------------------------------------------------

std::string FormatFloat(double value) {
  // to_chars ignores the locale: the separator is always ".".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

double ParseFloat(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  return error == std::errc() && stop == end ? value : 0.0;
}

std::optional<int64_t> ParseInteger(const std::string& text, int64_t low, int64_t high) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end || begin == end || value < low || value > high) return std::nullopt;
  return value;
}

// The members of a set as "[a,b]", in the order of their ordinals.
std::string FormatSet(int64_t members, std::span<const char* const> identifiers) {
  std::string text = "[";
  for (size_t i = 0; i < identifiers.size() && i < 64; ++i)
    if ((static_cast<uint64_t>(members) >> i) & 1) {
      if (text.size() > 1) text += ',';
      text += identifiers[i];
    }
  return text + "]";
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "[a,b]" back into its members; the brackets may be left out and blanks
// around the identifiers are ignored.
int64_t ParseSet(const std::string& text, std::span<const char* const> identifiers) {
  std::string_view rest = TrimBlanks(text);
  if (!rest.empty() && rest.front() == '[') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == ']') rest.remove_suffix(1);
  uint64_t members = 0;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string member(TrimBlanks(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (member.empty()) continue;
    size_t i = 0;
    while (i < identifiers.size() && !SameText(identifiers[i], member)) ++i;
    if (i == identifiers.size() || i >= 64) throw EPropertyXmlError(Format(kInvalidElement, member));
    members |= uint64_t{1} << i;
  }
  return static_cast<int64_t>(members);
}

// A code point as UTF-8. A lone UTF-16 surrogate is written in the same
// three-byte form, so that a 16-bit character comes back as it was.
std::string Utf8Of(char32_t code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  // The lead byte: extra + 1 high bits set, then the code's top bits.
  std::string text(1, static_cast<char>(((0xFF00u >> (extra + 1)) & 0xFF) | (code >> (6 * extra))));
  for (int i = extra - 1; i >= 0; --i) text += static_cast<char>(0x80 | ((code >> (6 * i)) & 0x3F));
  return text;
}

// The first code point of a UTF-8 text, 0 for an empty one; a byte that
// starts no well-formed sequence stands for itself.
char32_t FirstCodePoint(const std::string& text) {
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  const size_t extra = lead < 0x80 ? 0 : lead < 0xC2 ? 9 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : 9;
  if (extra == 9 || text.size() <= extra) return lead;
  char32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return lead;
    code = code << 6 | (byte(i) & 0x3F);
  }
  return code;
}

// An 8-bit character is a Latin-1 code, a 16-bit one a UTF-16 code unit.
std::string FormatChar(TPropertyKind kind, int64_t code) {
  // Character 0 cannot stand in an XML text: it is written as an empty one,
  // which reads back as 0.
  if (code <= 0) return std::string();
  return Utf8Of(static_cast<char32_t>(code & (kind == TPropertyKind::Char ? 0xFF : 0xFFFF)));
}

int64_t ParseChar(TPropertyKind kind, const std::string& text) {
  const char32_t code = FirstCodePoint(text);
  if (kind == TPropertyKind::Char) return code <= 0xFF ? code : '?';
  // Beyond 16 bits the first code unit is the high surrogate.
  return code <= 0xFFFF ? code : 0xD800 + ((code - 0x10000) >> 10);
}

// ---- date-time texts ------------------------------------------------------------
//
// A date-time counts days since 1899-12-30 with the time of day as the
// fraction; the days are floor(value), so that the fraction counts forward
// from the day's midnight also before 1899-12-30. Its text is
// "YYYY-MM-DDTHH:MM:SS.mmm", the time alone on day 0, the date alone at
// midnight.

constexpr int64_t kMillisecondsPerDay = 86400000;
constexpr std::chrono::sys_days kDateTimeEpoch{std::chrono::year{1899} / std::chrono::December / 30};
// 0001-01-01 and the day after 9999-12-31: the years the four-digit form holds.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;

bool DateTimeWritable(double value) { return value != 0 && value >= kFirstDay && value < kEndDay; }

std::string FormatDateTime(double value) {
  const int64_t total = std::llround(value * kMillisecondsPerDay);
  int64_t days = total / kMillisecondsPerDay;
  int64_t milliseconds = total % kMillisecondsPerDay;
  if (milliseconds < 0) {
    milliseconds += kMillisecondsPerDay;
    --days;
  }
  char date[32] = "";
  char time[32] = "";
  if (days != 0) {
    const std::chrono::year_month_day ymd{kDateTimeEpoch + std::chrono::days{days}};
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  }
  if (milliseconds != 0 || days == 0) {
    const int ms = static_cast<int>(milliseconds);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  }
  if (date[0] && time[0]) return std::string(date) + "T" + time;
  return date[0] ? date : time;
}

// minDigits to maxDigits decimal digits taken from the front of text.
bool TakeNumber(std::string_view& text, size_t minDigits, size_t maxDigits, int& value) {
  size_t digits = 0;
  value = 0;
  while (digits < maxDigits && digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
    value = value * 10 + (text[digits++] - '0');
  text.remove_prefix(digits);
  return digits >= minDigits;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<double> ParseDate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  if (!TakeNumber(text, 4, 4, year) || !TakeChar(text, '-') || !TakeNumber(text, 1, 2, month) ||
      !TakeChar(text, '-') || !TakeNumber(text, 1, 2, day) || !text.empty())
    return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  if (year < 1 || !ymd.ok()) return std::nullopt;
  return static_cast<double>((std::chrono::sys_days{ymd} - kDateTimeEpoch).count());
}

// "H:MM:SS" with an optional fraction of up to three digits.
std::optional<double> ParseTime(std::string_view text) {
  int hour = 0, minute = 0, second = 0, ms = 0;
  if (!TakeNumber(text, 1, 2, hour) || !TakeChar(text, ':') || !TakeNumber(text, 2, 2, minute) ||
      !TakeChar(text, ':') || !TakeNumber(text, 2, 2, second))
    return std::nullopt;
  if (TakeChar(text, '.')) {
    const size_t digits = text.size();
    if (!TakeNumber(text, 1, 3, ms)) return std::nullopt;
    for (size_t i = digits - text.size(); i < 3; ++i) ms *= 10;
  }
  if (!text.empty() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + ms) / kMillisecondsPerDay;
}

// The forms FormatDateTime writes: a "T" joins date and time; without one a
// text with "-" is a date alone, any other a time alone.
std::optional<double> ParseDateTime(std::string_view text) {
  const size_t t = text.find('T');
  if (t == std::string_view::npos) return text.find('-') != std::string_view::npos ? ParseDate(text) : ParseTime(text);
  const std::optional<double> date = ParseDate(text.substr(0, t));
  const std::optional<double> time = ParseTime(text.substr(t + 1));
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

// ---- writing ------------------------------------------------------------------

void WriteProperties(const TPublishedClass& cls, const void* object, pugi::xml_node element);

void WriteValue(pugi::xml_node element, const std::string& name, const std::string& text) {
  element.append_child(name.c_str()).text().set(text.c_str());
}

void WriteStringList(const TStrings& list, pugi::xml_node element) {
  element.append_attribute(kCountAttribute).set_value(list.Count());
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].empty()) WriteValue(element, kListEntryPrefix + std::to_string(i), list[i]);
}

void WriteProperty(const TPublishedProperty& p, const void* object, pugi::xml_node element) {
  switch (p.kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Boolean:
    case TPropertyKind::Enumeration:
    case TPropertyKind::Set:
    case TPropertyKind::Char:
    case TPropertyKind::WideChar: {
      const int64_t value = p.getOrdinal(object);
      if (p.declaredDefault && value == *p.declaredDefault) return;
      std::string text = std::to_string(value);
      if (p.kind == TPropertyKind::Boolean) text = value ? "1" : "0";
      if (p.kind == TPropertyKind::Enumeration && value >= 0 && static_cast<size_t>(value) < p.identifiers.size())
        text = p.identifiers[static_cast<size_t>(value)];
      if (p.kind == TPropertyKind::Set) text = FormatSet(value, p.identifiers);
      if (p.kind == TPropertyKind::Char || p.kind == TPropertyKind::WideChar) text = FormatChar(p.kind, value);
      WriteValue(element, p.name, text);
      return;
    }
    case TPropertyKind::Int64:
      if (const int64_t value = p.getOrdinal(object); value != 0) WriteValue(element, p.name, std::to_string(value));
      return;
    case TPropertyKind::Float:
      if (const double value = p.getFloat(object); value != 0) WriteValue(element, p.name, FormatFloat(value));
      return;
    case TPropertyKind::DateTime:
      // A value beyond the years 1 to 9999 has no text and is left out, as 0 is.
      if (const double value = p.getFloat(object); DateTimeWritable(value))
        WriteValue(element, p.name, FormatDateTime(value));
      return;
    case TPropertyKind::String:
      if (std::string value = p.getString(object); !value.empty()) WriteValue(element, p.name, value);
      return;
    case TPropertyKind::StringList:
      // A list is written even when empty: its Count says so.
      WriteStringList(p.getList(object), element.append_child(p.name.c_str()));
      return;
    case TPropertyKind::Object: {
      pugi::xml_node child = element.append_child(p.name.c_str());
      WriteProperties(p.objectClass(), p.getObject(object), child);
      if (!child.first_child()) element.remove_child(child);
      return;
    }
    case TPropertyKind::Collection: {
      // Its own properties, then each item as an "o" element, also an empty
      // one; nothing when that leaves the element empty.
      pugi::xml_node child = element.append_child(p.name.c_str());
      const void* collection = p.getObject(object);
      if (p.objectClass) WriteProperties(p.objectClass(), collection, child);
      for (int i = 0; i < p.itemCount(collection); ++i)
        WriteProperties(p.itemClass(), p.getItem(collection, i), child.append_child(kCollectionItemName));
      if (!child.first_child()) element.remove_child(child);
      return;
    }
  }
}

void WriteProperties(const TPublishedClass& cls, const void* object, pugi::xml_node element) {
  for (const TPublishedProperty& p : cls.Properties()) WriteProperty(p, object, element);
}

void BuildDocument(const TPublishedClass& cls, const void* object, pugi::xml_document& document) {
  pugi::xml_node root = document.append_child(kRootName);
  root.append_attribute(kFormatAttribute).set_value("node");
  if (cls.Properties().empty()) return;
  pugi::xml_node element = root.append_child(cls.Name().c_str());
  WriteProperties(cls, object, element);
  if (!element.first_child()) root.remove_child(element);
}

// ---- reading ------------------------------------------------------------------

// The first child element named name, ignoring case.
pugi::xml_node FindChild(pugi::xml_node parent, const std::string& name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && SameText(child.name(), name)) return child;
  return {};
}

std::string TextOf(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

std::optional<std::string> LookupValue(pugi::xml_node element, const std::string& name, TPropFormat format) {
  if (format == TPropFormat::Attr) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
      if (SameText(a.name(), name)) return std::string(a.value());
    return std::nullopt;
  }
  if (pugi::xml_node child = FindChild(element, name)) return TextOf(child);
  return std::nullopt;
}

TStrings ReadStringList(pugi::xml_node element, TPropFormat format) {
  TStrings list;
  if (!element) return list;
  const std::string countText = element.attribute(kCountAttribute).value();
  const std::optional<int64_t> count = ParseInteger(countText, INT64_MIN, INT64_MAX);
  if (count && *count > kMaxListCount) throw EPropertyXmlError(Format("Invalid list count (%s).", countText));
  const int lines = count && *count > 0 ? static_cast<int>(*count) : 0;
  if (lines == 0) return list;
  // One pass over the entries, first match of each index, so that the cost
  // does not grow with Count times the number of entries.
  std::map<int, std::string> entries;
  auto take = [&](const char* name, std::string text) {
    // "l" and the index in plain decimal: no sign, no leading zero.
    if (name[0] != kListEntryPrefix[0] || name[1] < '0' || name[1] > '9') return;
    if (name[1] == '0' && name[2] != '\0') return;
    const std::optional<int64_t> index = ParseInteger(name + 1, 0, lines - 1);
    if (index)
      entries.emplace(static_cast<int>(*index), std::move(text));
  };
  if (format == TPropFormat::Attr) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) take(a.name(), a.value());
  } else {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
      if (child.type() == pugi::node_element) take(child.name(), TextOf(child));
  }
  for (int i = 0; i < lines; ++i) {
    auto found = entries.find(i);
    list.Add(found == entries.end() ? std::string() : found->second);
  }
  return list;
}

void ReadProperties(const TPublishedClass& cls, void* object, pugi::xml_node element, TPropFormat format);

void ReadProperty(const TPublishedProperty& p, void* object, pugi::xml_node element, TPropFormat format) {
  if (p.kind == TPropertyKind::StringList) {
    p.setList(object, ReadStringList(FindChild(element, p.name), format));
    return;
  }
  if (p.kind == TPropertyKind::Object) {
    // A missing element leaves the object as it is.
    if (pugi::xml_node child = FindChild(element, p.name))
      ReadProperties(p.objectClass(), p.getMutableObject(object), child, format);
    return;
  }
  if (p.kind == TPropertyKind::Collection) {
    // Emptied, then one new item per "o" element (the name as written); a
    // missing element leaves the collection empty.
    void* collection = p.getMutableObject(object);
    p.clearItems(collection);
    const pugi::xml_node child = FindChild(element, p.name);
    if (!child) return;
    if (p.objectClass) ReadProperties(p.objectClass(), collection, child, format);
    for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling())
      if (item.type() == pugi::node_element && std::strcmp(item.name(), kCollectionItemName) == 0)
        ReadProperties(p.itemClass(), p.addItem(collection), item, format);
    return;
  }
  const std::optional<std::string> text = LookupValue(element, p.name, format);
  switch (p.kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Boolean:
    case TPropertyKind::Enumeration:
    case TPropertyKind::Set:
    case TPropertyKind::Char:
    case TPropertyKind::WideChar: {
      if (!text) {
        // Without a declared default there is no value to fall back on: the
        // property keeps the one it has.
        if (p.declaredDefault) p.setOrdinal(object, *p.declaredDefault);
        return;
      }
      std::optional<int64_t> value;
      if (p.kind == TPropertyKind::Integer) {
        value = ParseInteger(*text, INT32_MIN, INT32_MAX);
        if (!value) throw EPropertyXmlError(Format("Invalid integer value (%s).", *text));
      } else if (p.kind == TPropertyKind::Boolean) {
        if (*text == "1" || *text == "0") value = *text == "1" ? 1 : 0;
        if (!value) throw EPropertyXmlError(Format("Invalid boolean value (%s).", *text));
      } else if (p.kind == TPropertyKind::Set) {
        value = ParseSet(*text, p.identifiers);
      } else if (p.kind == TPropertyKind::Char || p.kind == TPropertyKind::WideChar) {
        value = ParseChar(p.kind, *text);
      } else {
        for (size_t i = 0; i < p.identifiers.size() && !value; ++i)
          if (SameText(p.identifiers[i], *text)) value = static_cast<int64_t>(i);
        if (!value) throw EPropertyXmlError(Format(kInvalidElement, *text));
      }
      p.setOrdinal(object, *value);
      return;
    }
    case TPropertyKind::Int64: {
      if (!text) return;
      const std::optional<int64_t> value = ParseInteger(*text, INT64_MIN, INT64_MAX);
      if (!value) throw EPropertyXmlError(Format("Invalid int64 value (%s).", *text));
      p.setOrdinal(object, *value);
      return;
    }
    case TPropertyKind::Float:
      p.setFloat(object, text ? ParseFloat(*text) : 0.0);
      return;
    case TPropertyKind::DateTime: {
      std::optional<double> value = 0.0;
      if (text) value = ParseDateTime(*text);
      if (!value) throw EPropertyXmlError(Format("Error in datetime property %s", p.name));
      p.setFloat(object, *value);
      return;
    }
    case TPropertyKind::String:
      p.setString(object, text ? *text : std::string());
      return;
    case TPropertyKind::StringList:
    case TPropertyKind::Object:
    case TPropertyKind::Collection:
      return;
  }
}

void ReadProperties(const TPublishedClass& cls, void* object, pugi::xml_node element, TPropFormat format) {
  for (const TPublishedProperty& p : cls.Properties()) ReadProperty(p, object, element, format);
}

void ReadDocument(const TPublishedClass& cls, void* object, const pugi::xml_document& document,
                  const pugi::xml_parse_result& parsed) {
  if (!parsed)
    throw EPropertyXmlError(std::string(parsed.description()) + " (offset " + std::to_string(parsed.offset) + ")");
  const pugi::xml_node root = document.document_element();
  const char* formatName = root.attribute(kFormatAttribute).value();
  if (SameText(formatName, "auto")) throw EPropertyXmlError("Auto PropFormat not allowed here.");
  const TPropFormat format = SameText(formatName, "attr") ? TPropFormat::Attr : TPropFormat::Node;
  // A document without the class's element holds nothing for this object.
  if (pugi::xml_node element = FindChild(root, cls.Name())) ReadProperties(cls, object, element, format);
}

// Whitespace is kept: a text of blanks is a value like any other.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

}  // namespace

std::string WritePropertiesToText(const TPublishedClass& cls, const void* object) {
  pugi::xml_document document;
  BuildDocument(cls, object, document);
  std::ostringstream text;
  document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return text.str();
}

void WritePropertiesToFile(const TPublishedClass& cls, const void* object, const std::string& fileName) {
  pugi::xml_document document;
  BuildDocument(cls, object, document);
  std::ostringstream text;
  document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  if (!ReplaceFileWhole(fileName, text.str())) throw EPropertyXmlError("Cannot write file \"" + fileName + "\".");
}

void ReadPropertiesFromText(const TPublishedClass& cls, void* object, const std::string& text) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  ReadDocument(cls, object, document, parsed);
}

void ReadPropertiesFromFile(const TPublishedClass& cls, void* object, const std::string& fileName) {
  std::ifstream file(PathOf(fileName), std::ios::binary);
  if (!file) throw EPropertyXmlError("Cannot open file \"" + fileName + "\".");
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load(file, kParseOptions, pugi::encoding_auto);
  ReadDocument(cls, object, document, parsed);
}

}  // namespace lv
