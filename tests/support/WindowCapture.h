// Captures what a window of the program shows, frame included, into a picture
// or a PNG file.
#pragma once

#include <windows.h>

#include <string>

#include "PngWriter.h"

namespace lv {

// The part of the window a capture holds, in screen coordinates: all of it,
// but only what the screen shows of a maximized window. False when there is
// no such window.
bool CapturedBounds(HWND window, RECT& bounds);

// The window's current picture; an empty picture when it cannot be read.
RgbaImage CaptureWindow(HWND window);

// What the screen shows over the window, windows above it included, with
// nothing raised or activated (a drop-down that closes when its form is
// activated stays open); an empty picture when the window is not wholly on
// the screen.
RgbaImage CaptureScreenOver(HWND window);

// Captures window into the PNG file path (UTF-8); false on failure.
bool CaptureWindowToPng(HWND window, const std::string& path);

// The first visible top-level window with this exact title, waiting up to
// timeoutMs for it to appear; nullptr when there is none.
HWND WaitForTopLevelWindow(const std::wstring& title, DWORD timeoutMs);

}  // namespace lv
