// Reads any bytes as a packed skin and, when they are one, loads it whole:
// its description, master image and pictures from the packed entries.
#include "PNGGraphic.h"
#include "SkinManager.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto packed = lv::ReadPackedSkin(std::span<const uint8_t>(data, size));
    if (!packed->OptionsStream) return 0;
    const lv::TSkinIni description(std::string(packed->OptionsStream->begin(), packed->OptionsStream->end()));
    lv::TSkinTables tables;
    lv::TSkinReadSettings settings;
    settings.ExtendedBorders = true;
    settings.HueOffset = size % 3 == 0 ? 120 : 0;
    lv::ReadSkinTables({&description, packed.get(), ""}, settings, tables);
  } catch (const lv::ESkinError&) {
  } catch (const lv::PictureError&) {
  }
  return 0;
}
