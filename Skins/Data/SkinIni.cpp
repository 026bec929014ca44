/*
 * Reads INI-style text once, in the constructor, into sections that keep their names and keys in
 * first-seen order. Later lookups only search that parsed data through Find. Values are kept as
 * trimmed strings, and ReadInteger converts them on demand.
 */
#include "SkinIni.h"

#include "SkinUtils.h"

namespace lv {

namespace {

// Only spaces and tabs count as blanks; other whitespace stays in the text.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TSkinIni::TSkinIni(std::string_view text) {
  Section* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    // CR LF is skipped as one line end, while a lone CR or LF is skipped as one character. "\n\r"
    // therefore counts as two line ends, and the empty line between them is dropped.
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    // Empty lines and lines starting with ';' are ignored.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      std::string name(Trim(line.substr(1, line.size() - 2)));
      // A repeated section header reopens the existing section. Its name is listed only once, and
      // later keys join the earlier ones.
      auto [it, added] = sections_.try_emplace(name);
      if (added) sectionNames_.push_back(name);
      current = &it->second;
      continue;
    }
    const size_t equals = line.find('=');
    // Key lines before the first section, or lines without '=', are dropped.
    if (current == nullptr || equals == std::string_view::npos) continue;
    std::string key(Trim(line.substr(0, equals)));
    std::string value(Trim(line.substr(equals + 1)));
    if (current->positions.contains(key)) continue;  // the first line of a key wins
    // positions maps each key to its index in entries, so Keys returns keys in file order while
    // Find still looks them up through the map.
    current->positions.emplace(key, current->entries.size());
    current->entries.emplace_back(std::move(key), std::move(value));
  }
}

bool TSkinIni::SectionExists(const std::string& section) const { return sections_.contains(section); }

std::vector<std::string> TSkinIni::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  if (const auto it = sections_.find(section); it != sections_.end())
    for (const auto& entry : it->second.entries) keys.push_back(entry.first);
  return keys;
}

const std::string* TSkinIni::Find(const std::string& section, const std::string& key) const {
  const auto it = sections_.find(section);
  if (it == sections_.end()) return nullptr;
  const auto position = it->second.positions.find(key);
  return position == it->second.positions.end() ? nullptr : &it->second.entries[position->second].second;
}

bool TSkinIni::ValueExists(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

std::string TSkinIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const std::string* value = Find(section, key);
  return value ? *value : defaultValue;
}

int TSkinIni::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  const std::string* text = Find(section, key);
  int value = 0;
  // The default is returned both when the key is missing and when ParseSkinInteger rejects the
  // text.
  return text && ParseSkinInteger(*text, value) ? value : defaultValue;
}

}  // namespace lv
