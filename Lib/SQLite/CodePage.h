// Texts in the system's ANSI code page, for connections whose mapper's
// Encoding is emAnsi (SpSqliteMapper.h). Our strings are UTF-8.
//
// On Windows the code page is the one GetACP names; a character it lacks
// becomes the code page's default character. Elsewhere the system's narrow
// texts are UTF-8, and both conversions keep the text as it is.
#pragma once

#include <string>

namespace lv {

std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

}  // namespace lv
