// What the skinning engine's window tests share: the application they run
// under (made by the first test that needs it, kept to the program's end, or
// the one a test environment made) and a skin manager with a loaded skin.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Forms.h"
#include "SkinManager.h"
#include "SkinWindows.h"

namespace engine_test {

// The application the engine's window tests run under, made once for the
// whole program by whichever test file's environment comes first.
class Environment : public ::testing::Environment {
public:
  void SetUp() override {
    if (lv::Application == nullptr) owned_ = new lv::TApplication;
  }
  void TearDown() override {
    if (owned_ != nullptr && lv::Application == owned_) delete owned_;
    owned_ = nullptr;
  }

private:
  lv::TApplication* owned_ = nullptr;
};

inline void EnsureApplication() {
  if (lv::Application == nullptr) new lv::TApplication;
}

// A manager ready as the program makes it, with the internal skin or a
// shipped one ("Lumivarta Dark", "Lumivarta Teal.asz").
inline void PrepareManager(lv::TsSkinManager& manager, const std::string& skin = lv::kInternalSkinName) {
  lv::PrepareProgramSkinManager(manager);
  manager.SetSkinDirectory(LUMIVARTA_SKINS_DIR "/Shipped");
  manager.SetSkinName(skin);
  manager.SetActive(true);
}

// One picture handed to the layered-window function (a stand-in for it
// records what it is given).
struct TLayeredFrame {
  HWND Window = nullptr;
  int Alpha = 0;  // the constant alpha
  SIZE Size{};
  std::vector<DWORD> Pixels;  // premultiplied 0xAARRGGBB, rows top to bottom
  DWORD Pixel(int x, int y) const { return Pixels[size_t(y) * size_t(Size.cx) + size_t(x)]; }
};

// The picture and constant alpha of one layered update: its arguments.
inline TLayeredFrame CaptureLayeredFrame(HWND window, const SIZE* size, HDC source, const BLENDFUNCTION* blend) {
  TLayeredFrame frame;
  frame.Window = window;
  if (blend != nullptr) frame.Alpha = blend->SourceConstantAlpha;
  if (source != nullptr && size != nullptr && size->cx > 0 && size->cy > 0) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size->cx, -size->cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> pixels(size_t(size->cx) * size_t(size->cy));
    auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    if (GetDIBits(source, bitmap, 0, UINT(size->cy), pixels.data(), &info, DIB_RGB_COLORS) != 0) {
      frame.Size = *size;
      frame.Pixels = std::move(pixels);
    }
  }
  return frame;
}

// Runs the application's messages that many times, 10 ms apart.
inline void PumpRounds(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    if (lv::Application != nullptr) lv::Application->ProcessMessages();
    Sleep(10);
  }
}

// Runs the application's messages until done() answers true or the time is
// up; the last answer of done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (GetTickCount64() < end) {
    lv::Application->ProcessMessages();
    if (done()) return true;
    Sleep(1);
  }
  return done();
}

// Dispatches the thread's messages (timers, posted work, paints) until that
// many milliseconds have passed.
inline void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount() - start < milliseconds);
}

}  // namespace engine_test
