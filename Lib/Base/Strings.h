// Text helpers: an ordered list of text lines, with the name=value view that
// option lists use ("ab=128000"), and printf-style and time formatting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv {

// printf-style text (cut at 1,023 bytes).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%d:%d:%d" hours, minutes, seconds without leading zeros (3725 -> "1:2:5").
std::string FormatSecondsHMS(int64_t seconds);

class TStrings {
public:
  TStrings() = default;
  TStrings(std::initializer_list<std::string> lines) : lines_(lines) {}

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }
  void Set(int index, const std::string& line) { lines_.at(static_cast<size_t>(index)) = line; }
  void Add(const std::string& line) { lines_.push_back(line); }
  void Insert(int index, const std::string& line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  int IndexOf(const std::string& line) const;
  const std::vector<std::string>& Lines() const { return lines_; }

  void Assign(const TStrings& source) { lines_ = source.lines_; }

  // All lines joined, each followed by CR LF; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& text);

  // The name=value view: a line's name is the text before its first '=' (the
  // whole line when there is none); names compare without regard to ASCII case.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  int IndexOfName(const std::string& name) const;
  // The value of the first line named name; "" when there is none.
  std::string Values(const std::string& name) const;
  // Sets the value of the first line named name, adding "name=value" when
  // there is none; an empty value removes the line.
  void SetValue(const std::string& name, const std::string& value);

  bool operator==(const TStrings& other) const = default;

private:
  std::vector<std::string> lines_;
};

}  // namespace lv
