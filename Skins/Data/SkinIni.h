// The skin description held in memory: an ini text read case-sensitively,
// its sections and keys in file order, the number forms of skin files.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lv {

class TSkinIni {
public:
  TSkinIni() = default;
  // Lines end in CR LF, LF or CR; blank lines and lines starting with ";" are
  // skipped; "[Name]" opens a section (a repeated name adds to the first one);
  // other lines are "key=value", trimmed on both sides; lines before the first
  // section and lines without "=" are kept out.
  explicit TSkinIni(std::string_view text);

  const std::vector<std::string>& SectionNames() const { return sectionNames_; }
  bool SectionExists(const std::string& section) const;
  // The keys of a section in file order (a repeated key once).
  std::vector<std::string> Keys(const std::string& section) const;

  bool ValueExists(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Decimal, "$" or "0x" hexadecimal; defaultValue when missing or no number.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

private:
  struct Section {
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, size_t> positions;
  };
  const std::string* Find(const std::string& section, const std::string& key) const;

  std::vector<std::string> sectionNames_;
  std::unordered_map<std::string, Section> sections_;
};

}  // namespace lv
