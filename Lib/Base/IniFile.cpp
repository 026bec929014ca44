/*
 * Holds an ini file in memory as an ordered list of sections, each an ordered list of key-value
 * entries with a lower-case-key map into that list. The constructor reads the whole file and Parse
 * builds the sections. Readers look up the section, then the key, without regard to ASCII case.
 * Writers change only memory, and UpdateFile turns everything back into CRLF text written through
 * ReplaceFileWhole, so nothing reaches the disk until it is called.
 */
#include "IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "FileReplace.h"

namespace lv {

namespace {

std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Names of different lengths never match, because std::equal is given both ends.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only space, tab, CR and LF are taken off; any other whitespace stays part of the text.
std::string Trim(const std::string& text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// from_chars does not take a leading '+', which hand-edited files may hold.
template <typename T>
bool ParseNumber(std::string text, T& value) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: " 12 " reads as 12 and "+7" as 7, but "7kg" fails because
  // from_chars stops before the "k".
  return error == std::errc() && stop == end;
}

// Reading trims a value and takes one pair of surrounding quotes off it:
// quoted, a value keeps its outer spaces and quotes.
std::string FileValue(const std::string& value) {
  // For example, " a" is written as "\" a\"", which Parse trims and unquotes back to " a". The
  // value "\"x\"" is written as "\"\"x\"\"", so that taking one pair off still leaves its quotes.
  const bool quote = !value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                                        value.back() == '\t' ||
                                        (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return quote ? '"' + value + '"' : value;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  const std::filesystem::path path = PathFromUtf8(fileName_);
  std::error_code error;
  // A file that is missing, or whose existence cannot be checked (exists then gives false), leaves
  // the ini empty instead of throwing.
  if (!std::filesystem::exists(path, error)) return;
  std::ifstream in(path, std::ios::binary);
  // A folder of that name opens on some systems and reads as nothing.
  if (!in || !std::filesystem::is_regular_file(path, error)) throw std::runtime_error("Cannot open ini file " + fileName_);
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str());
}

void TIniFile::Parse(const std::string& text) {
  size_t position = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) position = 3;
  Section* current = nullptr;
  while (position < text.size()) {
    size_t end = text.find_first_of("\r\n", position);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(position, end - position));
    // After a CRLF ending this lands on the LF, which then reads as an empty line and is skipped.
    position = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A header that appears again later, in any case, adds its keys to the first section of that
      // name.
      current = &SectionFor(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Lines before the first section, and lines without '=', mean nothing.
    const size_t equals = line.find('=');
    if (current == nullptr || equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    // Only one pair of quotes is dropped, so "\"\"" gives an empty value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // A key written twice: the first one counts, as Windows reads it.
    if (current->Find(key) == nullptr) current->Set(key, value);
  }
}

const TIniFile::Section* TIniFile::FindSection(const std::string& name) const {
  for (const Section& section : sections_)
    if (SameName(section.name, name)) return &section;
  return nullptr;
}

TIniFile::Section& TIniFile::SectionFor(const std::string& name) {
  for (Section& section : sections_)
    if (SameName(section.name, name)) return section;
  // The returned reference points into sections_ and stays good only until the next section is
  // added.
  sections_.push_back({name, {}, {}});
  return sections_.back();
}

const TIniFile::Entry* TIniFile::FindEntry(const std::string& section, const std::string& key) const {
  const Section* found = FindSection(section);
  return found != nullptr ? found->Find(key) : nullptr;
}

TIniFile::Entry* TIniFile::Section::Find(const std::string& key) {
  const auto it = positions.find(Lower(key));
  // The map holds indexes, not pointers, so entries may grow. The pointer returned here is good
  // only until Set adds another key.
  return it != positions.end() ? &entries[it->second] : nullptr;
}

const TIniFile::Entry* TIniFile::Section::Find(const std::string& key) const {
  const auto it = positions.find(Lower(key));
  return it != positions.end() ? &entries[it->second] : nullptr;
}

void TIniFile::Section::Set(const std::string& key, const std::string& value) {
  // An existing key keeps its first spelling and its place; only the value changes.
  if (Entry* entry = Find(key)) {
    entry->value = value;
    return;
  }
  positions.emplace(Lower(key), entries.size());
  entries.push_back({key, value});
}

void TIniFile::Section::Erase(const std::string& key) {
  const auto it = positions.find(Lower(key));
  if (it == positions.end()) return;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing shifts every later entry down by one, so the whole map is rebuilt from the remaining
  // keys.
  positions.clear();
  for (size_t i = 0; i < entries.size(); ++i) positions.emplace(Lower(entries[i].key), i);
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindEntry(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries) keys.push_back(entry.key);
  return keys;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const Entry* entry = FindEntry(section, key);
  return entry != nullptr ? entry->value : defaultValue;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  const Entry* entry = FindEntry(section, key);
  int value = 0;
  return entry != nullptr && ParseNumber(entry->value, value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // This goes through the integer reader: "2" and "-1" read as true, while "true" is not a number
  // and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
  const Entry* entry = FindEntry(section, key);
  double value = 0;
  return entry != nullptr && ParseNumber(entry->value, value) ? value : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  std::string stored = value;
  // CR and LF become spaces so that a value cannot start a new line or header in the file;
  // "a\r\nb" is stored as "a  b".
  std::replace_if(stored.begin(), stored.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  SectionFor(section).Set(key, stored);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  char buffer[64];
  // std::to_chars without a format gives the shortest text that reads back as the same double,
  // using a decimal point; 64 bytes is more than it needs.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  WriteString(section, key, error == std::errc() ? std::string(buffer, end) : "0");
}

void TIniFile::EraseSection(const std::string& section) {
  // Removes every section whose name matches, not only the first.
  std::erase_if(sections_, [&section](const Section& s) { return SameName(s.name, section); });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  for (Section& s : sections_)
    if (SameName(s.name, section)) s.Erase(key);
}

void TIniFile::UpdateFile() const {
  std::string text;
  for (const Section& section : sections_) {
    text += "[" + section.name + "]\r\n";
    // Every section, even one with no keys, is written with its header and a blank line after it.
    for (const Entry& entry : section.entries) text += entry.key + "=" + FileValue(entry.value) + "\r\n";
    text += "\r\n";
  }
  if (!ReplaceFileWhole(fileName_, text)) throw std::runtime_error("Cannot write ini file " + fileName_);
}

}  // namespace lv
