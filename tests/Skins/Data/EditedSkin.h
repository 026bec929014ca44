// What the live-skin tests send: the dark skin's folder copied as "Edited",
// and its options text with the global colour changed to $123456, so that a
// load of the sent text can be told from a load of the folder's own file.
#pragma once

#include <filesystem>
#include <string>

#include "SkinUtils.h"

namespace lv_test {

// Copies the folder into dir / "Edited" (dir made anew) and returns the
// edited text; empty when the folder's text is not the one expected.
inline std::string MakeEditedSkin(const std::filesystem::path& darkSkinFolder, const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(darkSkinFolder, dir / "Edited", fs::copy_options::recursive);
  const auto text = lv::ReadWholeFile((dir / "Edited" / "Options.dat").string());
  if (!text) return {};
  std::string options(text->begin(), text->end());
  const auto at = options.find("COLOR=$202020");
  if (at == std::string::npos) return {};
  return options.replace(at, 13, "COLOR=$123456");
}

}  // namespace lv_test
