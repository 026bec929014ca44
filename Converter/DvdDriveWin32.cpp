#include <windows.h>

#include <string>

#include "DvdSource.h"
#include "TextWin32.h"

namespace lv {

std::string DvdVolumeLabel(const std::string& drive) {
  std::wstring root = Utf8ToWide(drive);
  if (root.size() == 1) root += L":\\";
  else if (!root.empty() && root.back() != L'\\' && root.back() != L'/') root += L'\\';
  // No "insert a disc" box from the system for an empty drive.
  const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  wchar_t label[MAX_PATH + 1] = {};
  const BOOL read = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
  SetErrorMode(mode);
  return read ? WideToUtf8(label) : std::string();
}

}  // namespace lv
