// What the skinning engine's window tests share: the application they run
// under (made by the first test that needs it, kept to the program's end, or
// the one a test environment made) and a skin manager with a loaded skin.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AdapterFactory.h"
#include "ControlAdapter.h"
#include "Forms.h"
#include "MainWnd.h"
#include "PngWriter.h"
#include "ScrollWnd.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "TestFolders.h"

namespace engine_test {

// Stands for a dialog's skin handler: while it is bound, the dialog answers
// that it is skinned.
class TStandInDialogWnd : public lv::TacMainWnd {
public:
  LV_CLASS(TStandInDialogWnd, lv::TacMainWnd)
  void HandleMessage(lv::TMessage& message) override {
    if (message.Msg == lv::SkinMessage() && HIWORD(message.WParam) == lv::SkinCmdIsSkinned) {
      message.Result = 1;
      return;
    }
    lv::TacMainWnd::HandleMessage(message);
  }

protected:
  friend class lv::TacMainWnd;
  using lv::TacMainWnd::TacMainWnd;
};

// The application the engine's window tests run under, made once for the
// whole program (unless a test made one first) by the environment below.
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

// Registered once for the program, however many of its files include this.
inline const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

inline void EnsureApplication() {
  if (lv::Application == nullptr) new lv::TApplication;
}

// A manager ready as the program makes it, with the internal skin or a
// shipped one ("Lumivarta Dark", "Lumivarta Teal.asz").
inline void PrepareManager(lv::TsSkinManager& manager, const std::string& skin = lv::kInternalSkinName) {
  lv::PrepareProgramSkinManager(manager);
  manager.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  manager.SetSkinName(skin);
  manager.SetActive(true);
}

// A form's controls skinned as in the program, for a fixture: Start
// registers the control adapter as the program does and makes the manager
// (prepared as the program makes it) the default one; End, once the test's
// forms are gone, puts back the adapter maker that was there before.
class TProgramControlSkinning {
public:
  void Start(lv::TsSkinManager& manager) {
    saved_ = lv::ControlAdapterFactory();
    lv::RegisterControlAdapter();
    PrepareManager(manager);
    manager.SetIsDefault(true);
    manager_ = &manager;
  }
  void End() {
    if (manager_ != nullptr) manager_->SetIsDefault(false);
    lv::ControlAdapterFactory() = saved_;
  }

private:
  lv::TControlAdapterFactory saved_;
  lv::TsSkinManager* manager_ = nullptr;
};

// Counts the menu windows the thread opens while it lives.
class MenuWindowCounter {
public:
  MenuWindowCounter() {
    count_ = 0;
    hook_ = SetWindowsHookExW(WH_CBT, &Proc, nullptr, GetCurrentThreadId());
  }
  ~MenuWindowCounter() { UnhookWindowsHookEx(hook_); }
  MenuWindowCounter(const MenuWindowCounter&) = delete;
  MenuWindowCounter& operator=(const MenuWindowCounter&) = delete;
  int Count() const { return count_; }

private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    wchar_t name[16] = {};
    if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16) > 0 &&
        std::wstring(name) == L"#32768")
      ++count_;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int count_ = 0;
  HHOOK hook_ = nullptr;
};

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

// Where RecordLayeredFrames keeps every picture while a test records
// (nullptr: it keeps none).
inline std::vector<TLayeredFrame>* gLayeredFrames = nullptr;

// A stand-in for the layered-window function that keeps every picture.
inline BOOL WINAPI RecordLayeredFrames(HWND window, HDC, POINT*, SIZE* size, HDC source, POINT*, COLORREF,
                                       BLENDFUNCTION* blend, DWORD) {
  if (gLayeredFrames != nullptr) gLayeredFrames->push_back(CaptureLayeredFrame(window, size, source, blend));
  return TRUE;
}

// What a layered window of one class was given to show.
struct TShownPicture {
  HWND Window = nullptr;
  SIZE Size{};
  std::uint8_t Alpha = 255;  // the constant alpha
  lv::Bitmap32 Picture;      // premultiplied, as handed over
};

// Where KeepShownPicture keeps the pictures while a test records (nullptr:
// it keeps none).
inline std::vector<TShownPicture>* gShownPictures = nullptr;

// Keeps the picture of one layered update when its window is of the class
// windowClass.
inline void KeepShownPicture(const wchar_t* windowClass, HWND window, const SIZE* size, HDC source,
                             const BLENDFUNCTION* blend) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (gShownPictures == nullptr || size == nullptr || std::wstring(name) != windowClass) return;
  gShownPictures->push_back({window, *size, blend != nullptr ? blend->SourceConstantAlpha : std::uint8_t(255),
                             lv::CopyFromDC(source, 0, 0, size->cx, size->cy)});
}

// A stand-in for the layered-window function that keeps only the glow
// windows' pictures (an extended border shows its own).
inline BOOL WINAPI RecordGlowPictures(HWND window, HDC, POINT*, SIZE* size, HDC source, POINT*, COLORREF,
                                      BLENDFUNCTION* blend, DWORD) {
  KeepShownPicture(L"LvGlowWindow", window, size, source, blend);
  return TRUE;
}

// For its life the glow windows' pictures are kept in Calls (through
// RecordGlowPictures); at its end the layered-window function in place
// before comes back.
class TGlowRecording {
public:
  TGlowRecording() : saved_(lv::ReplaceLayeredUpdate(RecordGlowPictures)) { gShownPictures = &Calls; }
  ~TGlowRecording() {
    lv::ReplaceLayeredUpdate(saved_);
    gShownPictures = nullptr;
  }
  TGlowRecording(const TGlowRecording&) = delete;
  TGlowRecording& operator=(const TGlowRecording&) = delete;
  std::vector<TShownPicture> Calls;

private:
  lv::UpdateLayeredWindowProc saved_;
};

// The window's top-left width x height as WM_PRINT draws it, frame included.
inline lv::Bitmap32 PrintedPicture(HWND window, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT);
  lv::Bitmap32 picture = lv::CopyFromDC(dc, 0, 0, width, height);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return picture;
}

// Writes the picture as an opaque PNG.
inline void SaveOpaquePng(const lv::Bitmap32& picture, const std::string& path) {
  lv::RgbaImage png;
  png.width = picture.Width();
  png.height = picture.Height();
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      png.pixels.insert(png.pixels.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
    }
  lv::WritePng(png, path);
}

// The average colour (0xRRGGBB) of a rectangle of the picture.
inline std::uint32_t AverageColour(const lv::Bitmap32& picture, const RECT& r) {
  std::uint64_t sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++n)
      for (int c = 0; c < 3; ++c) sum[c] += (picture.Pixel(x, y) >> (8 * c)) & 0xFF;
  if (n == 0) return 0;
  return std::uint32_t(sum[0] / n) | std::uint32_t(sum[1] / n) << 8 | std::uint32_t(sum[2] / n) << 16;
}

// The colour (0xRRGGBB) of a pixel of a captured picture.
inline std::uint32_t RgbAt(const lv::RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// A pixel's colour without its alpha.
constexpr std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0xFFFFFFu; }

// Two colours within a tolerance, per channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
    if ((x > y ? x - y : y - x) > tolerance) return false;
  }
  return true;
}

// The mean brightness (0..255) of a rectangle of a captured picture; -1 for
// an empty rectangle.
inline int MeanLuma(const lv::RgbaImage& image, const RECT& r) {
  long sum = 0, count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++count) {
      const std::uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
      sum += (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
  return count != 0 ? int(sum / count) : -1;
}

// The colours the tool bar tests paint their glyphs in (0x00BBGGRR).
constexpr lv::TColor kRed = 0x0000FF, kBlue = 0xFF0000;

// The window procedure of a bare host window: the system's default.
inline LRESULT CALLBACK HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, msg, wParam, lParam);
}

// Runs the application's messages that many times, 10 ms apart.
inline void PumpRounds(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    if (lv::Application != nullptr) lv::Application->ProcessMessages();
    Sleep(10);
  }
}

// The usual wait of a window test for what was posted, timed or invalidated.
inline void Pump() { PumpRounds(5); }

// Dispatches the thread's messages that many times, 10 ms apart, straight
// to their windows (past the application's own handling of them).
inline void DispatchRounds(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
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

// A handler factory of the engine (MakeEditWnd, MakePanelWnd, ...).
using THandlerMaker = lv::TacMainWnd* (*)(HWND, lv::TsCommonData*, lv::TsSkinManager*, const std::string&);

// Controls given a handler of their own kind, each with its own skin state
// (which takes the manager unless it is the default one, which a state finds
// by itself); the handlers go before their skin states, scrolling handlers
// with their bars' press and hover ended, also when a check stops a test.
class TSkinnedControls {
public:
  explicit TSkinnedControls(lv::TsSkinManager& manager) : manager_(manager) {}
  ~TSkinnedControls() {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (*it == nullptr) continue;
      if (auto* scrolling = dynamic_cast<lv::TacScrollWnd*>(*it))
        lv::DetachScrollHook(scrolling->Wnd, true, false, scrolling);
      else
        lv::DetachMessageHook((*it)->Wnd, true, false, *it);
    }
  }
  TSkinnedControls(const TSkinnedControls&) = delete;
  TSkinnedControls& operator=(const TSkinnedControls&) = delete;
  lv::TacMainWnd* Skin(lv::TWinControl& control, THandlerMaker make) {
    data_.push_back(std::make_unique<lv::TsCommonData>(&control, true));
    if (&manager_ != lv::TsSkinManager::Default()) data_.back()->SetSkinManager(&manager_);
    handlers_.push_back(make(control.Handle(), data_.back().get(), &manager_, ""));
    return handlers_.back();
  }

private:
  lv::TsSkinManager& manager_;
  std::vector<std::unique_ptr<lv::TsCommonData>> data_;
  std::vector<lv::TacMainWnd*> handlers_;
};

// A framework form (its size each test's own) beside a skin manager with the
// internal skin; the controls skinned through skinned_ lose their handlers
// before the form goes.
class FormControlsTest : public ::testing::Test {
protected:
  void SetUp() override { PrepareManager(manager_); }

  lv::TsSkinManager manager_;
  lv::TForm form_{nullptr};
  TSkinnedControls skinned_{manager_};
};

}  // namespace engine_test
