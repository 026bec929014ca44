// WindowShot "<window title>" <file.png> [timeout ms]
// Captures a top-level window of a running program into a PNG file.
#include <windows.h>

#include <cstdio>
#include <string>

#include "TextWin32.h"
#include "WindowCapture.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: WindowShot \"<window title>\" <file.png> [timeout ms]\n");
    return 2;
  }
  DWORD timeout = argc > 3 ? static_cast<DWORD>(_wtoi(argv[3])) : 10000;
  HWND window = lv::WaitForTopLevelWindow(argv[1], timeout);
  if (window == nullptr) {
    std::fprintf(stderr, "no window titled \"%s\"\n", lv::WideToUtf8(argv[1]).c_str());
    return 1;
  }
  if (!lv::CaptureWindowToPng(window, lv::WideToUtf8(argv[2]))) {
    std::fprintf(stderr, "could not capture the window\n");
    return 1;
  }
  return 0;
}
