// The short date and time forms of a locale, in which stored date texts are
// read first (DateTime.h, TSpSqliteMapper).
//
// On Windows they are the locale's settings (GetLocaleInfo: the short date
// format, the time format and the markers of the 12-hour clock). Elsewhere
// the platform-free code has none of its own: these answer empty forms, and
// a caller that knows the forms sets them on the mapper.
#pragma once

#include <string>

#include "DateTime.h"

namespace lv {

// The forms of the current user's locale.
TLocaleDateFormats UserLocaleDateFormats();
// The forms of a named locale ("en-GB", "zh-CN"); empty forms for a name the
// platform does not know.
TLocaleDateFormats LocaleDateFormats(const std::string& localeName);

}  // namespace lv
