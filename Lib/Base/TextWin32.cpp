/*
 * Converts between UTF-8 and UTF-16 in two passes each: the first call asks for the length, the
 * second converts into a buffer of exactly that size. It also turns Win32 error codes into message
 * text.
 */
#include "TextWin32.h"

#include <windows.h>

namespace lv {

std::wstring Utf8ToWide(const std::string& text) {
  // Empty input returns early, because these conversion functions report a zero input length as an
  // error.
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocates the buffer itself, which is why LocalFree is needed. A code with no
  // system message becomes "error <code>".
  std::wstring text = length != 0 ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
  if (buffer != nullptr) LocalFree(buffer);
  // The trailing CR LF of the system text and any spaces around it are removed.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return WideToUtf8(text);
}

}  // namespace lv
