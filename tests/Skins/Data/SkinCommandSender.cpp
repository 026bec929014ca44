// Another program that sends skin commands to a window of ours, the way a
// foreign process (or another library's control) could:
//   SkinCommandSender.exe <window as a decimal number>
// sends our registered skin message and the old WM_APP number with commands
// whose lParam would be read as a pointer, each lParam garbage. Ends 0 when
// every message was delivered and answered.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoull(argv[1], nullptr, 10)));
  const UINT messages[] = {RegisterWindowMessageW(L"Lumivarta.SkinCommand"), 0xA100};
  const unsigned commands[] = {0x0F, 0x1A, 0x22, 0x02, 0x26};
  const LPARAM garbage[] = {0x10, LPARAM(0x7FFF1234), LPARAM(-1)};
  for (UINT message : messages)
    for (unsigned command : commands)
      for (LPARAM lParam : garbage) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, message, WPARAM(command) << 16, lParam, SMTO_NORMAL, 5000, &result)) {
          std::fprintf(stderr, "sending to %p failed: %lu\n", static_cast<void*>(window), GetLastError());
          return 1;
        }
      }
  return 0;
}
