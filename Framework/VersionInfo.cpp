/*
 * Parses a version resource that sits in memory, either loaded from a module or handed in as
 * bytes, into its fixed file information, its string values and its translation list. Parsing is
 * lazy: the first call to Find, Value, FixedFileInfo or Translations runs Parse once. Parse walks
 * the root block and its StringFileInfo and VarFileInfo children with ReadBlock and Align, which
 * keep every read inside the enclosing block. Any failure clears all results and marks the object
 * invalid. The value of fixed_ points into the resource bytes, so it is usable only while those
 * bytes are.
 */
#include "VersionInfo.h"

#include <algorithm>
#include <cwchar>

#include "TextWin32.h"

namespace lv {

namespace {

// One block of the resource: lengths and type, a zero-terminated key, a
// value and the child blocks, each part starting on a 32-bit boundary.
struct Block {
  // The text between the zero-terminated key and the value, read as UTF-16 units.
  std::wstring key;
  // Type 1 marks a text value, whose length is counted in characters.
  std::uint16_t type = 0;
  // Start of the value, aligned past the key; equals end when the block has no room left.
  const std::uint8_t* value = nullptr;
  // Clipped so the value never runs past end.
  size_t valueBytes = 0;
  // First child block, aligned past the value; equals end when there are none.
  const std::uint8_t* children = nullptr;
  // One past the block's last byte, taken from its length field.
  const std::uint8_t* end = nullptr;
};

// Little-endian 16-bit read done byte by byte, so at needs no alignment.
std::uint16_t Word(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// Rounds up to a multiple of 4 counted from base, not from the absolute address: offset 13 becomes
// 16, offset 16 stays. The result is clamped to limit, so a block ending unaligned yields limit,
// and the next ReadBlock there fails.
const std::uint8_t* Align(const std::uint8_t* at, const std::uint8_t* base, const std::uint8_t* limit) {
  size_t offset = static_cast<size_t>(at - base);
  const std::uint8_t* aligned = base + ((offset + 3) & ~static_cast<size_t>(3));
  return aligned < limit ? aligned : limit;
}

// Reads the block at at, which must lie within limit; false when it does not.
bool ReadBlock(const std::uint8_t* at, const std::uint8_t* limit, const std::uint8_t* base, Block& block) {
  // The header holds length, value length and type, 2 bytes each; length must cover that header
  // and fit before limit.
  if (limit - at < 6) return false;
  const std::uint16_t length = Word(at), valueLength = Word(at + 2);
  block.type = Word(at + 4);
  if (length < 6 || length > limit - at) return false;
  block.end = at + length;
  block.key.clear();
  const std::uint8_t* p = at + 6;
  // Reads UTF-16 units up to the terminating zero; a key that reaches the block's end without one
  // fails the block.
  for (;; p += 2) {
    if (block.end - p < 2) return false;  // no end of the key within the block
    wchar_t c = static_cast<wchar_t>(Word(p));
    if (c == 0) break;
    block.key.push_back(c);
  }
  block.value = Align(p + 2, base, block.end);
  // Text values count characters, binary ones bytes.
  size_t bytes = block.type == 1 ? size_t{valueLength} * 2 : size_t{valueLength};
  block.valueBytes = std::min(bytes, static_cast<size_t>(block.end - block.value));
  block.children = Align(block.value + block.valueBytes, base, block.end);
  return true;
}

// Upper-cases a copy in place; an empty string is returned untouched.
std::wstring Upper(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Parses four hex digits starting at from, e.g. key "040904B0" gives 0x0409 at 0 and 0x04B0 at 4.
// Returns 0 when the text is too short or not all four characters were consumed.
std::uint16_t Hex(const std::wstring& text, size_t from) {
  if (text.size() < from + 4) return 0;
  std::wstring part = text.substr(from, 4);
  wchar_t* end = nullptr;
  unsigned long value = std::wcstoul(part.c_str(), &end, 16);
  return end == part.c_str() + 4 ? static_cast<std::uint16_t>(value) : 0;
}

}  // namespace

// A null module means the program's own executable. Any failing step among find, load and lock
// throws; size_ comes from the same resource handle.
TVersionInfo::TVersionInfo(HMODULE module) {
  if (module == nullptr) module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const void* locked = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (locked == nullptr) throw EVersionInfoError("Unable to load version info resource");
  data_ = static_cast<const std::uint8_t*>(locked);
  size_ = SizeofResource(module, resource);
}

// parsed_ is set before parsing, so a failed parse is not retried and later calls just return
// false. The catch clears everything, so partial results from a failed parse are never visible.
bool TVersionInfo::Parse() {
  if (!parsed_) {
    parsed_ = true;
    try {
      ParseRoot();
      valid_ = true;
    } catch (const EVersionInfoError&) {
      valid_ = false;
      fixed_ = nullptr;
      strings_.clear();
      translations_.clear();
    }
  }
  return valid_;
}

// The root's value is optional, but when present it must be at least a VS_FIXEDFILEINFO and carry
// the fixed signature; otherwise fixed_ stays null.
void TVersionInfo::ParseRoot() {
  const std::uint8_t* limit = data_ + size_;
  Block root;
  if (!ReadBlock(data_, limit, data_, root)) throw EVersionInfoError("Invalid version resource");
  if (root.valueBytes > 0) {
    if (root.valueBytes < sizeof(VS_FIXEDFILEINFO)) throw EVersionInfoError("Invalid version resource");
    auto* fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(root.value);
    if (fixed->dwSignature != 0xFEEF04BD) throw EVersionInfoError("Invalid version resource");
    fixed_ = fixed;
  }
  Block child;
  // Each child must fit within the root; the next one starts at the aligned end of the current
  // one, and the loop stops at the first block that cannot be read.
  for (const std::uint8_t* at = root.children; ReadBlock(at, root.end, data_, child);
       at = Align(child.end, data_, root.end)) {
    if (child.key == L"StringFileInfo") {
      Block table;
      for (const std::uint8_t* t = child.children; ReadBlock(t, child.end, data_, table);
           t = Align(table.end, data_, child.end)) {
        // Language and code page come from the table's key, and 0 for a key that is not hex.
        const std::uint16_t language = Hex(table.key, 0), codePage = Hex(table.key, 4);
        strings_.clear();  // the table read last answers
        Block string;
        for (const std::uint8_t* s = table.children; ReadBlock(s, table.end, data_, string);
             s = Align(string.end, data_, table.end)) {
          std::wstring value;
          // Copies UTF-16 units up to the first zero or the end of the value; a trailing odd byte
          // is ignored.
          for (size_t i = 0; i + 1 < string.valueBytes; i += 2) {
            wchar_t c = static_cast<wchar_t>(Word(string.value + i));
            if (c == 0) break;
            value.push_back(c);
          }
          // Keys are upper-cased, so lookups ignore case, and a repeated key replaces the earlier
          // value.
          strings_.insert_or_assign(Upper(string.key), TVersionStringValue(WideToUtf8(value), language, codePage));
        }
      }
    } else if (child.key == L"VarFileInfo") {
      Block var;
      for (const std::uint8_t* v = child.children; ReadBlock(v, child.end, data_, var);
           v = Align(var.end, data_, child.end)) {
        // Each Var block replaces the list, so only the last one read is kept. Each full 4-byte
        // entry yields one value, first word low, second word high; a partial entry at the end is
        // dropped.
        translations_.clear();
        for (size_t i = 0; i + 3 < var.valueBytes; i += 4)
          translations_.push_back(static_cast<std::uint32_t>(Word(var.value + i)) |
                                  static_cast<std::uint32_t>(Word(var.value + i + 2)) << 16);
      }
    } else {
      break;  // a block of another kind ends what can be read
    }
  }
}

// Parsing happens once and never changes strings_ afterwards, so the returned pointer stays valid
// for the object's life.
const TVersionStringValue* TVersionInfo::Find(const std::string& key) {
  if (!Parse()) return nullptr;
  auto found = strings_.find(Upper(Utf8ToWide(key)));
  return found != strings_.end() ? &found->second : nullptr;
}

// Throws for an invalid resource too, since Find returns nullptr in both cases.
std::string TVersionInfo::Value(const std::string& key) {
  const TVersionStringValue* value = Find(key);
  if (value == nullptr) throw EVersionInfoError("Key not found");
  return value->Value();
}

// The parse result is ignored here; fixed_ is null both when the resource is invalid and when the
// root has no value.
const VS_FIXEDFILEINFO* TVersionInfo::FixedFileInfo() {
  Parse();
  return fixed_;
}

const std::vector<std::uint32_t>& TVersionInfo::Translations() {
  Parse();
  return translations_;
}

// Throws EVersionInfoError when the program has no version resource or no such string.
std::string GetFileVersionString() {
  TVersionInfo info(nullptr);
  return info.Value("FileVersion");
}

}  // namespace lv
