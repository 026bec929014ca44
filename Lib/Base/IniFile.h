// A small ini file: "[Section]" lines followed by "Key=Value" lines, read
// into memory when opened and written back as a whole by UpdateFile.
//
// The file is UTF-8 text (a UTF-8 byte-order mark is skipped when reading);
// its name is UTF-8 too, so that folders with Chinese names work on Windows,
// where narrow file names would otherwise be taken in the ANSI code page.
// Section and key names compare without regard to ASCII case, as Windows ini
// files do; sections and keys keep their first spelling and their order.
// Numbers are read and written in the "C" form whatever the locale: a
// decimal point, never a comma.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace lv {

class TIniFile {
public:
  // Reads fileName when it exists; a missing file gives an empty ini.
  // Throws std::runtime_error when an existing file cannot be read.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // The keys of the section in the order of the file; none when it is missing.
  std::vector<std::string> ReadSection(const std::string& section) const;

  // The readers give defaultValue when the key is missing or its text is not
  // a number of the asked kind.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  // "0" is false, any other integer true.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

  // Line breaks in a value would start new lines of the file: they are
  // written as spaces. A value with outer spaces, or in quotes, is written in
  // quotes, which reading takes off again (as Windows does), so that it reads
  // back as it was.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Written as 1 or 0.
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // The shortest text that reads back as the same double.
  void WriteFloat(const std::string& section, const std::string& key, double value);

  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the ini to its file (through a temporary file that then replaces
  // it, so a failed write leaves the old file whole). Throws
  // std::runtime_error when the file cannot be written.
  void UpdateFile() const;

private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Lower-case key -> position in entries: a saved profile list holds
    // thousands of keys.
    std::unordered_map<std::string, size_t> positions;

    Entry* Find(const std::string& key);
    const Entry* Find(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);
    void Erase(const std::string& key);
  };

  const Section* FindSection(const std::string& name) const;
  Section& SectionFor(const std::string& name);
  const Entry* FindEntry(const std::string& section, const std::string& key) const;
  void Parse(const std::string& text);

  std::string fileName_;
  std::vector<Section> sections_;
};

}  // namespace lv
