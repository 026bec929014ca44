// The skin of a benchmark: a manager prepared as the program prepares its own,
// with the named skin loaded from the program's Skins folder.
#pragma once

#include <cstdio>
#include <string>

#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinWindows.h"

namespace lv::bench {

// False (and a line on stderr) when the skin cannot be loaded.
inline bool LoadBenchSkin(lv::TsSkinManager& manager, const std::string& skin) {
  lv::PrepareProgramSkinManager(manager);
  lv::InstallTriangleGradientPainter();
  manager.SetSkinDirectory(lv::ProgramFolder() + "Skins");
  manager.SetSkinName(skin);
  if (manager.SkinName() == skin) return true;
  std::fprintf(stderr, "the skin \"%s\" cannot be loaded\n", skin.c_str());
  return false;
}

}  // namespace lv::bench
