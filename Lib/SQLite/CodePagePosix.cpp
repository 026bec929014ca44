/*
 * Both conversions return a copy of their input unchanged.
 */
#include "CodePage.h"

namespace lv {

std::string Utf8ToAnsi(const std::string& text) { return text; }

std::string AnsiToUtf8(const std::string& text) { return text; }

}  // namespace lv
