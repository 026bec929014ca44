// The version resource: a module without one, and resources built here byte
// by byte in the layout of VS_VERSIONINFO.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VersionInfo.h"

namespace {

using namespace lv;
using Bytes = std::vector<std::uint8_t>;

TEST(VersionInfo, AModuleWithoutAVersionResourceCannotBeRead) {
  for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
    try {
      TVersionInfo info(module);
      ADD_FAILURE() << "no exception";
    } catch (const EVersionInfoError& error) {
      EXPECT_STREQ(error.what(), "Unable to load version info resource");
    }
  }
  EXPECT_THROW(GetFileVersionString(), EVersionInfoError);
}

void PutWord(Bytes& out, unsigned value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}
void Pad(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}
void PutText(Bytes& out, const std::u16string& text) {
  for (char16_t c : text) PutWord(out, c);
  PutWord(out, 0);
}

// One block: lengths, type, key, value and children, each part on a 32-bit
// boundary (every block here starts on one).
Bytes Block(const std::u16string& key, unsigned type, const Bytes& value, unsigned valueLength,
            const std::vector<Bytes>& children = {}) {
  Bytes out(6, 0);
  PutText(out, key);
  Pad(out);
  out.insert(out.end(), value.begin(), value.end());
  Pad(out);
  for (const Bytes& child : children) out.insert(out.end(), child.begin(), child.end());
  out[0] = std::uint8_t(out.size()), out[1] = std::uint8_t(out.size() >> 8);
  out[2] = std::uint8_t(valueLength), out[3] = std::uint8_t(valueLength >> 8);
  out[4] = std::uint8_t(type);
  return out;
}

Bytes String(const std::u16string& key, const std::u16string& value) {
  Bytes text;
  if (!value.empty()) PutText(text, value);
  return Block(key, 1, text, value.empty() ? 0 : unsigned(value.size() + 1));
}

Bytes Fixed(DWORD signature) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = signature;
  fixed.dwStrucVersion = 0x10000;
  fixed.dwFileVersionMS = 0x00030001;
  Bytes out(sizeof fixed);
  std::memcpy(out.data(), &fixed, sizeof fixed);
  return out;
}

Bytes Resource(const Bytes& fixed, const std::vector<Bytes>& children) {
  return Block(u"VS_VERSION_INFO", 0, fixed, unsigned(fixed.size()), children);
}

// Two string tables: the English one first, the Chinese one read last.
Bytes StringTables() {
  return Block(u"StringFileInfo", 1, {}, 0,
               {Block(u"040904B0", 1, {}, 0, {String(u"FileVersion", u"3.1 English"), String(u"OnlyFirst", u"x")}),
                Block(u"080403A8", 1, {}, 0, {String(u"FileVersion", u"3.1 中文"), String(u"Comments", u"")})});
}

TEST(VersionInfo, ReadsStringTablesBuiltInMemory) {
  const Bytes resource = Resource(Fixed(0xFEEF04BD), {StringTables()});
  TVersionInfo info(resource.data(), resource.size());
  struct Case {
    const char* key;
    const char* value;  // nullptr: not found
  } cases[] = {
      {"FileVersion", "3.1 中文"},  // the table read last answers
      {"fileversion", "3.1 中文"},  // in any letter case
      {"FILEVERSION", "3.1 中文"},
      {"Comments", ""},            // an empty value is a value
      {"OnlyFirst", nullptr},      // only in the table read first
      {"Missing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const TVersionStringValue* found = info.Find(c.key);
    if (c.value == nullptr) {
      EXPECT_EQ(found, nullptr);
      EXPECT_THROW(info.Value(c.key), EVersionInfoError);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Value(), c.value);
    EXPECT_EQ(found->Language(), 0x0804);
    EXPECT_EQ(found->CodePage(), 0x03A8);
    EXPECT_EQ(info.Value(c.key), c.value);
  }
  ASSERT_NE(info.FixedFileInfo(), nullptr);
  EXPECT_EQ(info.FixedFileInfo()->dwFileVersionMS, 0x00030001u);
}

// A fixed block without its signature, or too short to be one, makes the
// whole resource unreadable: every key is "Key not found".
TEST(VersionInfo, ABadFixedBlockLeavesNothingToRead) {
  Bytes shortFixed = Fixed(0xFEEF04BD);
  shortFixed.resize(20);
  for (const Bytes& fixed : {Fixed(0xFEEF04BC), Fixed(0), shortFixed}) {
    const Bytes resource = Resource(fixed, {StringTables()});
    TVersionInfo info(resource.data(), resource.size());
    try {
      info.Value("FileVersion");
      ADD_FAILURE() << "read past a bad fixed block";
    } catch (const EVersionInfoError& error) {
      EXPECT_STREQ(error.what(), "Key not found");
    }
    EXPECT_EQ(info.FixedFileInfo(), nullptr);
    EXPECT_TRUE(info.Translations().empty());
  }
}

}  // namespace
