// The version resource of a module: its fixed file information, its strings
// ("FileVersion", "ProductName", ...) with the language and code page of
// their table, and its translations.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv {

class EVersionInfoError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One string of the resource, with the language and code page of its table.
class TVersionStringValue {
public:
  TVersionStringValue(std::string value, std::uint16_t language, std::uint16_t codePage)
      : value_(std::move(value)), language_(language), codePage_(codePage) {}
  const std::string& Value() const { return value_; }
  std::uint16_t Language() const { return language_; }
  std::uint16_t CodePage() const { return codePage_; }

private:
  std::string value_;
  std::uint16_t language_;
  std::uint16_t codePage_;
};

class TVersionInfo {
public:
  // Loads the version resource (id 1) of module (nullptr: the program);
  // throws EVersionInfoError "Unable to load version info resource".
  explicit TVersionInfo(HMODULE module);
  // A version resource already in memory (one copied out of a file); the
  // bytes must outlive the reader.
  TVersionInfo(const void* data, size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  TVersionInfo(const TVersionInfo&) = delete;
  TVersionInfo& operator=(const TVersionInfo&) = delete;

  // The value of the string named key, found without regard to case. When
  // the resource has several string tables, the one read last answers.
  // Throws EVersionInfoError "Key not found" when there is no such string or
  // the resource cannot be read.
  std::string Value(const std::string& key);
  // The string with its language and code page, or nullptr (same rules).
  const TVersionStringValue* Find(const std::string& key);
  // The fixed file information, or nullptr when the resource is not valid.
  const VS_FIXEDFILEINFO* FixedFileInfo();
  // The 32-bit values of "Translation": language in the low word, code
  // page in the high word.
  const std::vector<std::uint32_t>& Translations();

private:
  bool Parse();
  void ParseRoot();

  const std::uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool parsed_ = false, valid_ = false;
  const VS_FIXEDFILEINFO* fixed_ = nullptr;
  std::map<std::wstring, TVersionStringValue> strings_;  // key upper-cased
  std::vector<std::uint32_t> translations_;
};

// "FileVersion" of the program's own version resource.
std::string GetFileVersionString();

}  // namespace lv
