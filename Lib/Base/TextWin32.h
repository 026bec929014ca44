// Text conversions at the edge of the Win32 API: our strings are UTF-8, the
// wide ("W") functions take UTF-16.
#pragma once

#include <string>

namespace lv {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// The system's message for an error code of GetLastError, without the line end.
std::string SystemErrorText(unsigned long code);

}  // namespace lv
