// What the skinning engine's window tests share: the application they run
// under (made by the first test that needs it, kept to the program's end, or
// the one a test environment made) and a skin manager with a loaded skin.
#pragma once

#include <windows.h>

#include <string>

#include "Forms.h"
#include "SkinManager.h"
#include "SkinWindows.h"

namespace engine_test {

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

}  // namespace engine_test
