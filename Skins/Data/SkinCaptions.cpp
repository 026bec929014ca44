#include "SkinCaptions.h"

#include <windows.h>

#include "TextWin32.h"

namespace lv {

namespace {

// The module this code was linked into: its resources hold the captions.
HMODULE CaptionModule() {
  static const int anchor = 0;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&anchor), &module))
    return GetModuleHandleW(nullptr);
  return module;
}

}  // namespace

std::string SkinCaption(TSkinCaptionId id) {
  const auto index = static_cast<unsigned>(id);
  if (index >= static_cast<unsigned>(TSkinCaptionId::Count_)) return {};
  // With no buffer, LoadStringW answers a pointer into the resource itself.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(CaptionModule(), kSkinCaptionFirstId + index, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  return WideToUtf8(std::wstring(text, static_cast<size_t>(length)));
}

}  // namespace lv
