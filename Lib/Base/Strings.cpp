/*
 * Implements the TStrings line list over a vector of lines, together with printf-style and
 * hours:minutes:seconds formatting. The name=value view goes through IndexOfName, which compares
 * the text before each line's first '=' with ASCII-only case folding. Values, SetValue and SetText
 * therefore act on the first line whose name matches.
 */
#include "Strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace lv {

std::string Format(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string FormatSecondsHMS(int64_t seconds) {
  char text[64];
  // Hours do not wrap at 24: 90000 seconds gives "25:0:0".
  std::snprintf(text, sizeof text, "%d:%d:%d", static_cast<int>(seconds / 3600),
                static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
  return text;
}

namespace {

bool SameTextAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only A to Z are folded, so non-ASCII letters and UTF-8 bytes must match exactly.
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

void TStrings::Insert(int index, const std::string& line) {
  // index may equal Count(), which appends the line.
  if (index < 0 || index > Count()) throw std::out_of_range("TStrings::Insert: index out of range");
  lines_.insert(lines_.begin() + index, line);
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("TStrings::Delete: index out of range");
  lines_.erase(lines_.begin() + index);
}

int TStrings::IndexOf(const std::string& line) const {
  auto found = std::find(lines_.begin(), lines_.end(), line);
  return found == lines_.end() ? -1 : static_cast<int>(found - lines_.begin());
}

std::string TStrings::Text() const {
  std::string text;
  // Every line gets CR LF, the last one included, so an empty list gives "" and the single line
  // "a" gives "a\r\n".
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines_.push_back(text.substr(start));
      break;
    }
    lines_.push_back(text.substr(start, end - start));
    // CR LF counts as one break, and a lone CR or LF as one. "a\r\n\r\nb" gives "a", "", "b". A
    // break at the very end adds no empty line, so SetText(Text()) gives back the same lines as
    // long as no line holds CR or LF.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

std::string TStrings::Names(int index) const {
  const std::string& line = (*this)[index];
  // With no '=', find gives npos and substr keeps the whole line as the name.
  return line.substr(0, line.find('='));
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string& line = (*this)[index];
  const size_t equals = line.find('=');
  // "name" and "name=" both have the value "".
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Names(i), name)) return i;
  return -1;
}

std::string TStrings::Values(const std::string& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
  const int index = IndexOfName(name);
  // An empty value deletes the line, so this method never writes "name=".
  if (value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index < 0) {
    Add(name + "=" + value);
  } else {
    Set(index, name + "=" + value);
  }
}

}  // namespace lv
