// SkinMenuBench: a popup menu of 40 items opened and painted by the skin,
// against the same menu drawn by the system, side by side in one run
// (Windows; run it under Wine like the program).
//
//   SkinMenuBench [skin name]        (default: the internal skin)
//       Builds a popup menu of 40 items (Chinese captions, shortcuts, a few
//       separators, checked and disabled items) and measures, each as the
//       mean of many rounds, once with the system's menus and once skinned:
//         open          the menu opened, shown and closed again (a timer
//                       closes it as soon as it shows, the same for both);
//         repaint       the open popup repainted whole, frame included.
//       Prints the milliseconds of each and the skinned / system ratios.
//       With LUMIVARTA_BENCH_SMOKE set it runs a few rounds only.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CreationHook.h"
#include "Forms.h"
#include "Menus.h"
#include "MenuWindowHandler.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "SkinableMenus.h"
#include "TextWin32.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int gRepaints = 0;
double gRepaintMs = 0;

// Runs inside the menu loop: repaints the popup gRepaints times, then closes it.
void CALLBACK WhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, id);
  if (gRepaints > 0) {
    const auto start = Clock::now();
    for (int i = 0; i < gRepaints; ++i)
      RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    gRepaintMs = Milliseconds(Clock::now() - start) / gRepaints;
  }
  EndMenu();
}

struct Figures {
  double OpenMs = 0, RepaintMs = 0;
};

Figures Measure(lv::TPopupMenu& menu, int rounds, int repaints) {
  Figures figures;
  gRepaints = 0;
  SetTimer(nullptr, 0, 1, WhileOpen);
  menu.Popup(100, 100);  // warm up
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    SetTimer(nullptr, 0, 1, WhileOpen);
    menu.Popup(100, 100);
    lv::Application->ProcessMessages();
  }
  figures.OpenMs = Milliseconds(Clock::now() - start) / rounds;
  gRepaints = repaints;
  SetTimer(nullptr, 0, 1, WhileOpen);
  menu.Popup(100, 100);
  figures.RepaintMs = gRepaintMs;
  lv::Application->ProcessMessages();
  return figures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  lv::TApplication application;
  const std::string skin = argc > 1 ? lv::WideToUtf8(argv[1]) : lv::kInternalSkinName;
  const bool smoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
  lv::RegisterSkinnedMenus();
  lv::RegisterMenuWindowHandler();
  lv::RegisterCreationHook();
  lv::TsSkinManager manager;
  lv::PrepareProgramSkinManager(manager);
  manager.SetSkinDirectory(lv::ProgramFolder() + "Skins");
  manager.SetSkinName(skin);
  if (manager.SkinName() != skin) {
    std::fprintf(stderr, "the skin \"%s\" cannot be loaded\n", skin.c_str());
    return 1;
  }
  manager.SetActive(true);
  auto* menus = lv::DefaultMenuPainter();
  if (menus == nullptr) {
    std::fprintf(stderr, "no menu painter\n");
    return 1;
  }

  lv::TForm owner(nullptr);
  auto* menu = new lv::TPopupMenu(&owner);
  const wchar_t* captions[] = {L"\u65B0\u5EFA\u7B5B\u9009", L"\u6253\u5F00\u6587\u4EF6", L"\u5F00\u59CB\u8F6C\u6362",
                               L"\u6682\u505C", L"\u5220\u9664\u4EFB\u52A1"};
  for (int i = 0; i < 40; ++i) {
    auto* item = new lv::TMenuItem(&owner);
    if (i % 10 == 9) {
      item->SetCaption("-");
    } else {
      item->SetCaption(lv::WideToUtf8(captions[i % 5]) + " " + std::to_string(i));
      if (i % 4 == 0) item->SetShortCut(lv::ShortCut(static_cast<WORD>('A' + i % 26), lv::scCtrl));
      item->SetChecked(i % 7 == 3);
      item->SetEnabled(i % 11 != 5);
    }
    menu->Items().Add(item);
  }

  const int rounds = smoke ? 2 : 40, repaints = smoke ? 2 : 50;
  manager.SetSkinnedPopups(false);
  menus->HookMenu(*menu, false);
  const Figures native = Measure(*menu, rounds, repaints);
  manager.SetSkinnedPopups(true);
  menus->HookMenu(*menu, true);
  const Figures skinned = Measure(*menu, rounds, repaints);

  std::printf("popup menu of 40 items, skin \"%s\"\n", skin.c_str());
  std::printf("  open and close  system %.3f ms  skinned %.3f ms  ratio %.2f\n", native.OpenMs, skinned.OpenMs,
              native.OpenMs > 0 ? skinned.OpenMs / native.OpenMs : 0.0);
  std::printf("  repaint         system %.3f ms  skinned %.3f ms  ratio %.2f\n", native.RepaintMs, skinned.RepaintMs,
              native.RepaintMs > 0 ? skinned.RepaintMs / native.RepaintMs : 0.0);
  return 0;
}
