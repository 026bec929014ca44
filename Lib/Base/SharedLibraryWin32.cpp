/*
 * The Windows side of SharedLibrary. It converts the UTF-8 file name to UTF-16 for LoadLibraryW,
 * looks up entry points with GetProcAddress, and turns system error codes into text with
 * SystemErrorText.
 */
#include "SharedLibrary.h"

#include <windows.h>

#include "TextWin32.h"

namespace lv {

bool SharedLibrary::Load(const std::string& fileName) {
  Free();
  fileName_ = fileName;
  // No "insert the disk" boxes from the system when a library is missing.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  handle_ = LoadLibraryW(Utf8ToWide(fileName).c_str());
  // Read at once after LoadLibraryW, before SetErrorMode runs, so that the code still belongs to
  // the load.
  DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (handle_ == nullptr) {
    lastError_ = SystemErrorText(code);
    return false;
  }
  lastError_.clear();
  return true;
}

bool SharedLibrary::Free() {
  if (handle_ == nullptr) return true;
  const bool freed = FreeLibrary(static_cast<HMODULE>(handle_)) != FALSE;
  if (!freed) lastError_ = SystemErrorText(GetLastError());
  handle_ = nullptr;
  return freed;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace lv
