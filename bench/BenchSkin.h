// The skin of a benchmark: a manager prepared as the program prepares its own,
// with the named skin loaded from the program's Skins folder; a later change
// of that manager's skin.
#pragma once

#include <cstdio>
#include <string>

#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinWindows.h"

namespace lv::bench {

// A prepared manager changed to the named skin of the program's Skins folder
// (or the internal one). False (and a line on stderr) when the skin cannot be
// loaded.
inline bool ChangeBenchSkin(lv::TsSkinManager& manager, const std::string& skin) {
  manager.SetSkinDirectory(lv::ProgramFolder() + "Skins");
  manager.SetSkinName(skin);
  if (manager.SkinName() == skin) return true;
  std::fprintf(stderr, "the skin \"%s\" cannot be loaded\n", skin.c_str());
  return false;
}

// False (and a line on stderr) when the skin cannot be loaded.
inline bool LoadBenchSkin(lv::TsSkinManager& manager, const std::string& skin) {
  lv::PrepareProgramSkinManager(manager);
  lv::InstallTriangleGradientPainter();
  return ChangeBenchSkin(manager, skin);
}

}  // namespace lv::bench
