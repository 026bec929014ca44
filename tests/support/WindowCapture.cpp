#include "WindowCapture.h"

#include "TextWin32.h"

namespace lv {

namespace {

// Whether the whole window lies on the screen, where its pixels can be read
// as the user sees them, with the system's controls, menus and frames.
bool OnScreen(const RECT& bounds) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return bounds.left >= left && bounds.top >= top &&
         bounds.right <= left + GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
         bounds.bottom <= top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

// Wine hands what a window painted to the screen when its thread looks at
// its message queue, not while it sleeps: look now and then (without taking
// a message) until the paints have landed.
void LetPaintsLand() {
  for (int i = 0; i < 20; ++i) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(10);
  }
}

// The pixels of bounds, read from the screen or printed by the window.
RgbaImage ReadPixels(HWND window, const RECT& bounds, bool fromScreen) {
  RgbaImage picture;
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  HDC windowDc = fromScreen ? GetDC(nullptr) : GetWindowDC(window);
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
    if (fromScreen) {
      BitBlt(memoryDc, 0, 0, width, height, windowDc, bounds.left, bounds.top, SRCCOPY);
    } else if (!PrintWindow(window, memoryDc, 0)) {
      BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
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
  ReleaseDC(fromScreen ? nullptr : window, windowDc);
  return picture;
}

}  // namespace

bool CapturedBounds(HWND window, RECT& bounds) {
  if (!IsWindow(window) || !GetWindowRect(window, &bounds)) return false;
  if (IsZoomed(window)) {
    // A maximized window's borders lie beyond the screen: what is seen of it
    // is the screen itself.
    const RECT screen = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                         GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    IntersectRect(&bounds, &bounds, &screen);
  }
  return true;
}

RgbaImage CaptureWindow(HWND window) {
  RgbaImage picture;
  RECT bounds;
  if (!CapturedBounds(window, bounds)) return picture;
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return picture;

  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  const bool ownWindow = owner == GetCurrentProcessId();
  // A window that lies wholly on the screen is brought to the top and read
  // from the screen, as the user sees it (Wine's PrintWindow leaves out the
  // system's own controls); one that does not is asked to print itself.
  const bool fromScreen = !ownWindow || OnScreen(bounds);
  if (fromScreen) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetForegroundWindow(window);
  }
  if (ownWindow) {
    // Let pending paints land before reading the window's pixels.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    if (fromScreen) LetPaintsLand();
  } else {
    // Another program paints on its own time: give it a moment.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    Sleep(300);
  }

  return ReadPixels(window, bounds, fromScreen);
}

RgbaImage CaptureScreenOver(HWND window) {
  RECT bounds;
  if (!CapturedBounds(window, bounds) || !OnScreen(bounds)) return {};
  GdiFlush();
  LetPaintsLand();
  return ReadPixels(window, bounds, true);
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
