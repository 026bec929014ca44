/*
 * Fills one library's table of SQLite entry points and turns SQLite's UTF-16 texts into UTF-8.
 * Bind clears the table, looks up every listed name, then checks the required ones. When one is
 * missing, it clears the table again and throws, so afterwards either every required entry is set
 * or the table is empty. Utf16ToUtf8 reads code units up to the zero terminator, joins surrogate
 * pairs and encodes each code point in one to four bytes.
 */
#include "SQLiteApi.h"

#include "SQLiteError.h"
#include "SharedLibrary.h"

namespace lv {

void TSQLiteApi::Bind(const SharedLibrary& library) {
  Clear();
  // Everything is looked up before anything is checked, so that the message
  // names the first missing entry point in list order.
#define LV_SQLITE_BIND(name) name = library.Function<decltype(name)>(#name);
// The required list also passes a message, and this adapter drops it so that one lookup serves all
// three lists.
#define LV_SQLITE_BIND_REQUIRED(name, message) LV_SQLITE_BIND(name)
  LV_SQLITE_REQUIRED_FUNCTIONS(LV_SQLITE_BIND_REQUIRED)
  LV_SQLITE_OPTIONAL_FUNCTIONS(LV_SQLITE_BIND)
  LV_SQLITE_UNTYPED_FUNCTIONS(LV_SQLITE_BIND)
#undef LV_SQLITE_BIND
#undef LV_SQLITE_BIND_REQUIRED

  const char* missing = nullptr;
#define LV_SQLITE_CHECK(name, message) \
  if (missing == nullptr && name == nullptr) missing = message;
  LV_SQLITE_REQUIRED_FUNCTIONS(LV_SQLITE_CHECK)
#undef LV_SQLITE_CHECK
  if (missing != nullptr) {
    // Clearing before the throw leaves IsBound false, so a table with only some of its entries
    // bound is never left behind.
    Clear();
    throw ESQLiteError(missing, ESQLiteError::kLayerError);
  }
}

// Assigning a default-built table sets every entry back to nullptr.
void TSQLiteApi::Clear() { *this = TSQLiteApi{}; }

std::string Utf16ToUtf8(const void* text) {
  std::string result;
  if (text == nullptr) return result;
  const auto* unit = static_cast<const char16_t*>(text);
  while (*unit != 0) {
    char32_t c = *unit++;
    // A high surrogate joins only with a following low one: 0xD83D then 0xDE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && *unit >= 0xDC00 && *unit < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*unit++ - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a surrogate without its partner
    }
    // Code points below 0x80 take one byte, below 0x800 two, below 0x10000 three, and the rest
    // four; 0xE9 gives 0xC3 0xA9.
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | (c >> 12));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (c >> 18));
      result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

}  // namespace lv
