/*
 * Reads a locale's short date format, time format and AM and PM markers with GetLocaleInfoEx and
 * passes each through WideToUtf8. A named locale is first checked with IsValidLocaleName, and a
 * name it rejects gives empty forms without any further calls.
 */
#include "LocaleDates.h"

#include <windows.h>

#include <iterator>

#include "TextWin32.h"

namespace lv {

namespace {

// One setting of the locale as UTF-8; "" when the locale has none.
std::string LocaleText(const wchar_t* locale, LCTYPE type) {
  // Holds at most 128 wide characters; GetLocaleInfoEx returns 0 for a longer setting, which then
  // reads as "".
  wchar_t text[128] = {};
  if (GetLocaleInfoEx(locale, type, text, static_cast<int>(std::size(text))) == 0) return {};
  return WideToUtf8(text);
}

TLocaleDateFormats FormatsOf(const wchar_t* locale) {
  TLocaleDateFormats formats;
  formats.shortDate = LocaleText(locale, LOCALE_SSHORTDATE);
  formats.time = LocaleText(locale, LOCALE_STIMEFORMAT);
  formats.am = LocaleText(locale, LOCALE_S1159);
  formats.pm = LocaleText(locale, LOCALE_S2359);
  return formats;
}

}  // namespace

TLocaleDateFormats UserLocaleDateFormats() { return FormatsOf(LOCALE_NAME_USER_DEFAULT); }

TLocaleDateFormats LocaleDateFormats(const std::string& localeName) {
  const std::wstring name = Utf8ToWide(localeName);
  if (IsValidLocaleName(name.c_str()) == 0) return {};
  return FormatsOf(name.c_str());
}

}  // namespace lv
