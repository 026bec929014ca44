// Reads any text as a skin description: sections, inheritance, the common
// sections merge, and every key's value as a mask (pictures come from a
// folder that does not exist).
#include "PNGGraphic.h"
#include "SkinManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const lv::TSkinIni description(text);
  // Odd sizes also read the text as the manager's common sections.
  lv::TSkinReadSettings settings;
  settings.ExtendedBorders = true;
  if (size % 2) settings.CommonSections = {"[EXTRA]", "PARENTCLASS=BUTTON", "COLOR=0x10", "[BUTTON]", "GLOW=-1"};
  // The first byte turns the colours.
  if (size > 0) settings.HueOffset = data[0] % 7 == 0 ? data[0] : 0;
  if (size > 0) settings.Saturation = data[0] % 5 == 0 ? data[0] - 128 : 0;
  lv::TSkinTables tables;
  try {
    lv::ReadSkinTables({&description, nullptr, "/nonexistent-skin-folder/"}, settings, tables);
  } catch (const lv::ESkinError&) {
    return 0;
  } catch (const lv::PictureError&) {
    return 0;
  }
  for (size_t i = 0; i < tables.Sections.size(); ++i) {
    const auto& section = tables.Sections[i];
    lv::FindMaskIndex(tables.Sections, tables.Masks, static_cast<int>(i), section.SectionName, "BORDERSMASK");
    lv::FindTextureIndex(tables.Sections, tables.Masks, static_cast<int>(i), section.SectionName, "PATTERN");
  }
  for (const auto& mask : tables.Masks) {
    lv::MaskImageWidth(mask);
    lv::MaskImageHeight(mask);
  }
  return 0;
}
