#include "WindowCapture.h"

#include "TextWin32.h"

namespace lv {

RgbaImage CaptureWindow(HWND window) {
  RgbaImage picture;
  RECT bounds;
  if (!IsWindow(window) || !GetWindowRect(window, &bounds)) return picture;
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return picture;

  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  const bool ownWindow = owner == GetCurrentProcessId();
  if (ownWindow) {
    // Let pending paints land before reading the window's pixels.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  } else {
    // Another program paints on its own time: bring its window up and give
    // it a moment, then read the screen where it is.
    SetForegroundWindow(window);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    Sleep(300);
  }

  HDC windowDc = ownWindow ? GetWindowDC(window) : GetDC(nullptr);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    // Our own windows paint themselves into the picture, so they are read
    // whole even when covered; another program's window is read from the
    // screen, since its painting cannot reach our device context.
    if (!ownWindow || !PrintWindow(window, memoryDc, 0)) {
      const int x = ownWindow ? 0 : bounds.left;
      const int y = ownWindow ? 0 : bounds.top;
      BitBlt(memoryDc, 0, 0, width, height, windowDc, x, y, SRCCOPY);
    }
    GdiFlush();
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const auto* source = static_cast<const std::uint8_t*>(bits);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
      picture.pixels[i + 0] = source[i + 2];
      picture.pixels[i + 1] = source[i + 1];
      picture.pixels[i + 2] = source[i + 0];
      picture.pixels[i + 3] = 255;
    }
    SelectObject(memoryDc, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memoryDc);
  ReleaseDC(ownWindow ? window : nullptr, windowDc);
  return picture;
}

bool CaptureWindowToPng(HWND window, const std::string& path) {
  RgbaImage picture = CaptureWindow(window);
  return picture.width > 0 && WritePng(picture, path);
}

HWND WaitForTopLevelWindow(const std::wstring& title, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    HWND window = FindWindowW(nullptr, title.c_str());
    if (window != nullptr && IsWindowVisible(window)) return window;
    if (GetTickCount64() >= deadline) return nullptr;
    Sleep(50);
  }
}

}  // namespace lv
