/*
 * Limits the drive box to drives that report as CD-ROM, answer a volume query and have
 * VIDEO_TS\VIDEO_TS.IFO in their root. CreateWnd builds that list before the window is made,
 * unless it has already been built.
 */
#include "DvdComboBox.h"

#include <windows.h>

#include "TextWin32.h"

namespace lv {

namespace {

std::wstring Root(const std::string& drive) {
  std::wstring root = Utf8ToWide(drive);
  // A single letter becomes a root: "e" gives "e:\"; longer text is used as given.
  if (root.size() == 1) root += L":\\";
  return root;
}

bool FileExists(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // A directory with that name does not count as the file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool TDvdCombo::IsDriveReady(const std::string& drive) {
  // No "insert a disc" box from the system for an empty drive.
  const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const BOOL ready = GetVolumeInformationW(Root(drive).c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
  // Restores the caller's error mode whether or not the query succeeded.
  SetErrorMode(mode);
  return ready != FALSE;
}

std::string TDvdCombo::GetDriveVolumeLabel(char letter) {
  std::wstring label = Utf8ToWide(VolumeLabel(letter));
  if (label.empty()) return {};
  if (letter >= 'a' && letter <= 'z') CharLowerBuffW(label.data(), static_cast<DWORD>(label.size()));
  else CharUpperBuffW(label.data(), static_cast<DWORD>(label.size()));
  return WideToUtf8(label);
}

void TDvdCombo::BuildDvdDriveList() {
  listed_ = true;
  Items().BeginUpdate();
  try {
    Items().Clear();
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      // Bit i of the mask stands for drive 'A' + i.
      if ((drives & (1u << i)) == 0) continue;
      const char letter = CaseLetter(static_cast<char>('A' + i));
      const std::wstring root = Root(std::string(1, letter));
      if (GetDriveTypeW(root.c_str()) != DRIVE_CDROM) continue;
      // The ready check comes first, so an empty drive is skipped before the file lookup.
      if (!IsDriveReady(std::string(1, letter)) || !FileExists(root + L"VIDEO_TS\\VIDEO_TS.IFO")) continue;
      AddDrive(letter, std::string(1, letter) + ": [" + GetDriveVolumeLabel(letter) + "]");
    }
  } catch (...) {
    // Ends the update on an exception too, so BeginUpdate and EndUpdate stay paired.
    Items().EndUpdate();
    throw;
  }
  Items().EndUpdate();
}

void TDvdCombo::CreateWnd() {
  // The drive box's own list of every drive is not wanted here.
  if (!listed_) BuildDvdDriveList();
  TCustomComboBox::CreateWnd();
}

}  // namespace lv
