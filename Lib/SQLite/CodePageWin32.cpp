/*
 * Converts between UTF-8 and the ANSI code page by way of UTF-16. Each direction first asks the
 * API for the output size, passing no buffer, and then fills a string of exactly that size.
 */
#include "CodePage.h"

#include <windows.h>

#include "TextWin32.h"

namespace lv {

std::string Utf8ToAnsi(const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  if (wide.empty()) return {};
  // Lengths are passed explicitly, so no terminating null is counted or written into the result.
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), result.data(), size, nullptr, nullptr);
  return result;
}

std::string AnsiToUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return WideToUtf8(wide);
}

}  // namespace lv
