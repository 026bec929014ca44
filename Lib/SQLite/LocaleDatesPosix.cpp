/*
 * Every locale, the user's or a named one, gets empty date and time forms.
 */
#include "LocaleDates.h"

namespace lv {

TLocaleDateFormats UserLocaleDateFormats() { return {}; }

TLocaleDateFormats LocaleDateFormats(const std::string&) { return {}; }

}  // namespace lv
