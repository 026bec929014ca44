// Plays the external skin editor in the tests: sends one live-skin message
// from a process of its own, well-formed or damaged, and exits with the
// receiver's answer.
//
//   LiveSkinSender <window> <case> <directory> <name> <options file>
//
// Cases: whole (a good record), short (one byte less than a record, in a
// buffer of just that size), tiny (the code alone), empty (no data at all),
// code (another code), wparam (another identifier).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LiveSkin.h"

int main(int argc, char** argv) {
  if (argc < 6) return 100;
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 10)));
  const std::string what = argv[2];
  std::string options;
  if (FILE* file = std::fopen(argv[5], "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) options.append(buffer, n);
    std::fclose(file);
  }
  std::vector<char> record(lv::kLiveSkinRecordSize, 0);
  const std::uint32_t code = what == "code" ? 0xA401 : lv::kLiveSkinCode;
  std::memcpy(record.data(), &code, sizeof code);
  std::strncpy(record.data() + 4, argv[4], lv::kLiveSkinNameSize);
  std::strncpy(record.data() + 4 + lv::kLiveSkinNameSize, argv[3], lv::kLiveSkinDirectorySize);
  std::memcpy(record.data() + 4 + lv::kLiveSkinNameSize + lv::kLiveSkinDirectorySize, options.data(),
              std::min(options.size(), lv::kLiveSkinOptionsSize - 1));
  if (what == "short") record.resize(lv::kLiveSkinRecordSize - 1);
  if (what == "tiny") record.resize(4);
  COPYDATASTRUCT data{0, static_cast<DWORD>(record.size()), record.data()};
  if (what == "empty") data = {0, 0, nullptr};
  const WPARAM id = what == "wparam" ? 8 : lv::kLiveSkinCopyDataId;
  return static_cast<int>(SendMessageW(window, WM_COPYDATA, id, reinterpret_cast<LPARAM>(&data)));
}
