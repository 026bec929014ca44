#include "PropertyXml.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include <pugixml.hpp>

namespace lv {

namespace {

constexpr char kRootName[] = "data";
constexpr char kFormatAttribute[] = "PropFormat";
constexpr char kCountAttribute[] = "Count";
constexpr char kListEntryPrefix[] = "l";
// A "Count" beyond this is refused rather than trusted: a damaged or hostile
// document must not make the reader allocate without bound.
constexpr int64_t kMaxListCount = 1 << 20;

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
    case TPropertyKind::Enumeration: {
      const int64_t value = p.getOrdinal(object);
      if (p.declaredDefault && value == *p.declaredDefault) return;
      std::string text = std::to_string(value);
      if (p.kind == TPropertyKind::Boolean) text = value ? "1" : "0";
      if (p.kind == TPropertyKind::Enumeration && value >= 0 && static_cast<size_t>(value) < p.identifiers.size())
        text = p.identifiers[static_cast<size_t>(value)];
      WriteValue(element, p.name, text);
      return;
    }
    case TPropertyKind::Int64:
      if (const int64_t value = p.getOrdinal(object); value != 0) WriteValue(element, p.name, std::to_string(value));
      return;
    case TPropertyKind::Float:
      if (const double value = p.getFloat(object); value != 0) WriteValue(element, p.name, FormatFloat(value));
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
  const std::optional<std::string> text = LookupValue(element, p.name, format);
  switch (p.kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Boolean:
    case TPropertyKind::Enumeration: {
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
      } else {
        for (size_t i = 0; i < p.identifiers.size() && !value; ++i)
          if (SameText(p.identifiers[i], *text)) value = static_cast<int64_t>(i);
        if (!value) throw EPropertyXmlError(Format("Invalid property element: %s", *text));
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
    case TPropertyKind::String:
      p.setString(object, text ? *text : std::string());
      return;
    case TPropertyKind::StringList:
    case TPropertyKind::Object:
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
  std::ofstream file(PathOf(fileName), std::ios::binary | std::ios::trunc);
  if (file) document.save(file, "  ", pugi::format_default, pugi::encoding_utf8);
  if (file) file.close();
  if (!file) throw EPropertyXmlError("Cannot write file \"" + fileName + "\".");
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
