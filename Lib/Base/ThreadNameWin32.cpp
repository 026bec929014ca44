#include "ThreadName.h"

#include <windows.h>

#include "TextWin32.h"

namespace lv {

namespace {

// Thread descriptions came with Windows 10 (1607); older systems lack the
// functions, so they are looked up at run time.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

// A description is a counted system string: at most 32,767 characters.
constexpr size_t kMaxNameChars = 32767;

FARPROC Kernel32Function(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
}

}  // namespace

void SetCurrentThreadName(const std::string& name) {
  static const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void (*)()>(Kernel32Function("SetThreadDescription")));
  if (set == nullptr) return;
  std::wstring wide = Utf8ToWide(name);
  if (wide.size() > kMaxNameChars) {
    size_t end = kMaxNameChars;
    // Keep surrogate pairs whole.
    if (wide[end] >= 0xDC00 && wide[end] <= 0xDFFF) --end;
    wide.resize(end);
  }
  set(GetCurrentThread(), wide.c_str());
}

std::string CurrentThreadName() {
  static const auto get = reinterpret_cast<GetDescription>(
      reinterpret_cast<void (*)()>(Kernel32Function("GetThreadDescription")));
  if (get == nullptr) return "";
  PWSTR description = nullptr;
  if (FAILED(get(GetCurrentThread(), &description)) || description == nullptr) return "";
  std::string name = WideToUtf8(description);
  LocalFree(description);
  return name;
}

}  // namespace lv
