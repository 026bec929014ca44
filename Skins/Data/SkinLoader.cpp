// The readers of a skin load: master image and mask images, sections, and the
// masks every load looks up once.
#include "SkinManager.h"

#include "BitmapUtils.h"
#include "BmpFile.h"
#include "JpegFile.h"
#include "PNGGraphic.h"
#include "SkinEffects.h"
#include "SkinShadows.h"
#include "SkinUtils.h"

#include <algorithm>
#include <iterator>

namespace lv {

namespace {

// True only when the text is at least as long as the suffix and its last characters match it
// exactly, case included; callers upper-case names first so that ".bmp" and ".BMP" both match.
bool EndsWith(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Every pixel but the key pixel becomes opaque in a picture that had no alpha
// of its own, so that painting never has to ask.
void MakeAlphaBitmap(Bitmap32& image) {
  // A picture already in 32-bit form is taken to carry its own alpha and is left untouched.
  // Setting pf32bit at the end makes a second call do nothing, so the key pixel stays the only
  // pixel without full alpha.
  if (image.PixelFormat == TPixelFormat::pf32bit) return;
  for (size_t i = 0; i < image.PixelCount(); ++i)
    if (image.Data()[i] != KeyPixel) image.Data()[i] |= 0xFF000000u;
  image.PixelFormat = TPixelFormat::pf32bit;
}

// An image of the skin by the name the description gives: from the packed
// skin's entries (names compared in upper case), else from the skin folder.
// nullptr when there is no such image.
std::shared_ptr<Bitmap32> LoadSkinImage(const TSkinSource& source, const std::string& fileName, bool diskOnly,
                                        bool bitmapOnly) {
  std::vector<uint8_t> bytes;
  // A packed skin is searched only in its entries: a name it lacks gives nullptr, and the skin
  // folder is never tried. diskOnly forces the folder path even for a packed skin; the
  // common-sections readers rely on this.
  if (source.Packed && !diskOnly) {
    const TacImageItem* item = source.Packed->FindItem(fileName);
    if (!item) return nullptr;
    bytes = item->ItemData;
  } else {
    // A name with a colon is taken as a full path; any other name is joined to the skin folder, so
    // SkinFolder must already end with a separator.
    auto file = ReadWholeFile(fileName.find(':') == std::string::npos ? source.SkinFolder + fileName : fileName);
    if (!file) return nullptr;
    bytes = std::move(*file);
  }
  // The extension decides the reader. With bitmapOnly, a PNG or JPEG name falls to the last branch
  // and gives nullptr, as does any unknown extension.
  const std::string upper = UpperCase(fileName);
  auto image = std::make_shared<Bitmap32>();
  try {
    if (EndsWith(upper, ".BMP")) {
      *image = ReadBmp(bytes.data(), bytes.size());
    } else if (EndsWith(upper, ".PNG") && !bitmapOnly) {
      TPNGGraphic png;
      png.LoadFromMemory(bytes.data(), bytes.size());
      *image = png.Bitmap();
      // Runs only on PNG pictures, after decoding and before the alpha pass below.
      ClearTransparentWhite(*image);
    } else if (IsJpegName(upper) && !bitmapOnly) {
      *image = ReadJpeg(bytes.data(), bytes.size());
    } else {
      return nullptr;
    }
  } catch (const PictureError& e) {
    // A picture that exists but cannot be decoded is not skipped like a missing one: the load
    // stops with an error that names the file.
    throw ESkinError("The skin's picture " + fileName + " cannot be read: " + e.what());
  }
  // Each picture that loads leaves here in 32-bit form, so the hue, saturation and shadow code
  // later reads a single pixel layout.
  MakeAlphaBitmap(*image);
  return image;
}

// A mask with an image of its own: the rectangle is the whole image.
bool TakeOwnImage(TMaskValue& value, std::shared_ptr<Bitmap32> image) {
  // A missing or zero-width picture returns false; the callers then drop the key instead of
  // keeping a mask with no image.
  if (!image || image->Width() <= 0) return false;
  value.Mask.MaskRect = image->Bounds();
  value.Mask.OwnImage = std::move(image);
  // Margins are computed only when the caller asks for them; the common-sections bitmaps set
  // ComputeMargins, and masks from ParseMaskValue keep whatever it set.
  if (value.ComputeMargins) ComputeMaskMargins(value.Mask);
  return true;
}

void LoadMasterBitmapAndImages(const TSkinSource& source, const TsSkinManager* manager, TSkinTables& t) {
  // Masks and Notes start empty here, and the background and common-section readers only append to
  // them, so this step has to run first in a load.
  t.Masks.clear();
  t.Notes.clear();
  // MasterImage is never null after this function. When MASTERBITMAP is missing or cannot be
  // loaded as a BMP, it stays an empty bitmap, and the common-sections reader tests that
  // emptiness.
  t.MasterImage = std::make_shared<Bitmap32>();
  const TSkinIni& ini = *source.Description;
  const std::string master = ini.ReadString(kGlobalInfo, "MASTERBITMAP", "");
  if (!master.empty())
    if (auto image = LoadSkinImage(source, master, false, true)) t.MasterImage = std::move(image);
  // Set on the empty placeholder too, so the transparent colour holds whichever picture ends up as
  // the master.
  t.MasterImage->TransparentColor = KeyColor;

  for (const auto& section : ini.SectionNames()) {
    for (const auto& key : ini.Keys(section)) {
      // The master picture's own key is a file name and no mask, so it is passed over.
      if (section == kGlobalInfo && key == "MASTERBITMAP") continue;
      const std::string text = ini.ReadString(section, key, "");
      if (text.empty()) continue;
      TMaskValue value;
      try {
        // A parse or image error thrown anywhere in this block goes to the handler below with the
        // section and key attached. A None form leaves the inner loop through continue; the switch
        // does not swallow it.
        value = ParseMaskValue(text);
        value.Mask.SectionName = section;
        value.Mask.PropertyName = key;
        value.Mask.Manager = manager;
        switch (value.Form) {
          case TMaskForm::None:
            continue;
          // Image-file masks keep the section and key names as the file wrote them. The
          // bitmap-name and rectangle forms below store them in upper case.
          case TMaskForm::ImageFile:
            if (!TakeOwnImage(value, LoadSkinImage(source, value.FileName, false, false))) continue;
            break;
          case TMaskForm::BitmapName:
            value.Mask.SectionName = UpperCase(section);
            value.Mask.PropertyName = UpperCase(key);
            // Bitmap-name masks accept only BMP pictures; an image-file mask may be PNG or JPEG.
            if (!TakeOwnImage(value, LoadSkinImage(source, value.FileName, false, true))) continue;
            break;
          case TMaskForm::Rect:
            value.Mask.SectionName = UpperCase(section);
            value.Mask.PropertyName = UpperCase(key);
            break;
          default:
            break;
        }
      } catch (const ESkinError& e) {
        const std::string where = "[" + section + "] " + key + ": ";
        // A value that has the shape of a mask but fails is an error in the skin and stops the
        // load, prefixed with where it was found. Any other failing value is only noted and the
        // key is skipped.
        if (IsMaskShaped(text)) throw ESkinError(where + e.what());
        // A text key (an author, a description) that only starts like a mask.
        t.Notes.push_back(where + "\"" + text + "\" is no mask; kept as text");
        continue;
      }
      // Only values that parsed, and loaded where they name a picture, reach the table. A mask's
      // index is its position in this push order.
      t.Masks.push_back(std::move(value.Mask));
    }
  }
}

// The common-sections text as a description of its own.
TSkinIni CommonSectionsIni(const std::vector<std::string>& lines) {
  // The lines are joined with LF so that TSkinIni splits them again by its own rules: comments,
  // blank lines and lines without "=" drop out there.
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return TSkinIni(text);
}

// Masks that the common-sections text adds: bitmaps from disk and rectangles
// of the master image.
void LoadCommonSectionMasks(const TSkinSource& source, const std::vector<std::string>& lines,
                            const TsSkinManager* manager, TSkinTables& t) {
  // The common sections use their own parsed text. The skin description is not read here.
  const TSkinIni common = CommonSectionsIni(lines);
  for (const auto& section : common.SectionNames()) {
    // Section names are compared after upper-casing, so a GlobalInfo section in any case is
    // skipped.
    if (UpperCase(section) == kGlobalInfo) continue;
    for (const auto& key : common.Keys(section)) {
      // The "-" default never matters, since each key comes from Keys(). An empty value fails the
      // ".BMP" test on the next branch before front() is reached.
      const std::string value = common.ReadString(section, key, "-");
      TMaskValue parsed;
      // With no master picture, or a value without "#", the value can only be a bitmap file: any
      // value containing ".BMP" and not starting with "!" is loaded from disk. The fixed count of
      // 3 images and mask type 1 apply to every such file.
      if (t.MasterImage->Empty() || value.find('#') == std::string::npos) {
        if (UpperCase(value).find(".BMP") == std::string::npos || value.front() == '!') continue;
        parsed.Mask.ImageCount = 3;
        parsed.Mask.MaskType = 1;
        parsed.ComputeMargins = true;
        // The upper-cased name is what gets loaded. diskOnly makes it come from the skin folder
        // even when the skin is packed.
        if (!TakeOwnImage(parsed, LoadSkinImage(source, UpperCase(value), true, true))) continue;
      } else if (value != "#") {
        // A value holding "#" names a piece of the master picture. A lone "#" is skipped, and a
        // parse error is not caught here, so it reaches the caller.
        parsed = ParseMaskValue(value);
      } else {
        continue;
      }
      parsed.Mask.SectionName = UpperCase(section);
      parsed.Mask.PropertyName = UpperCase(key);
      parsed.Mask.Manager = manager;
      t.Masks.push_back(std::move(parsed.Mask));
    }
  }
}

// Background pictures: every value naming a JPEG file. Large pictures stay
// patterns; smaller ones are cheaper to paint as textures, 32-bit with alpha.
// The common-sections text adds pictures from disk, whatever their size.
void LoadBackgroundImages(const TSkinSource& source, const std::vector<std::string>& commonLines,
                          const TsSkinManager* manager, TSkinTables& t) {
  // The limit is compared with width times height. 1200×800 = 960,000 pixels becomes a pattern;
  // 800×600 = 480,000 pixels becomes a texture mask.
  constexpr std::int64_t kLargePicture = 900000;  // pixels
  // Only Patterns is cleared. Textures are appended to Masks after the masks read earlier in the
  // same load.
  t.Patterns.clear();
  const TSkinIni& ini = *source.Description;
  for (const auto& section : ini.SectionNames()) {
    for (const auto& key : ini.Keys(section)) {
      const std::string value = ini.ReadString(section, key, "-");
      if (!IsJpegName(UpperCase(value))) continue;
      auto image = LoadSkinImage(source, value, false, false);
      if (!image || image->Width() <= 0) continue;
      // The product is formed in 64 bits so that a very large picture cannot overflow int.
      if (std::int64_t{image->Width()} * image->Height() >= kLargePicture) {
        t.Patterns.push_back({std::move(image), UpperCase(section), UpperCase(key)});
        continue;
      }
      TsMaskData texture;
      texture.OwnImage = std::move(image);
      texture.SectionName = UpperCase(section);
      texture.PropertyName = UpperCase(key);
      // Kind 1 with one image sets a texture apart from a border mask in the shared table.
      texture.ImageKind = 1;
      texture.ImageCount = 1;
      texture.Manager = manager;
      t.Masks.push_back(std::move(texture));
    }
  }
  if (commonLines.empty()) return;
  const TSkinIni common = CommonSectionsIni(commonLines);
  for (const auto& section : common.SectionNames()) {
    for (const auto& key : common.Keys(section)) {
      const std::string value = common.ReadString(section, key, "-");
      if (!IsJpegName(UpperCase(value))) continue;
      auto image = LoadSkinImage(source, value, true, false);
      // Pictures named by the common sections always become patterns, whatever their size, and are
      // read from disk only.
      if (image && image->Width() > 0) t.Patterns.push_back({std::move(image), UpperCase(section), UpperCase(key)});
    }
  }
}

// Uses t.Common.GlobalInfo, so it must run after LoadCommonMasks has set that index. With no
// global section the index is -1, no section matches it, and every section is searched.
void LoadBorderImageMasks(TSkinTables& t) {
  static const char* const kCorners[4] = {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"};
  for (size_t i = 0; i < t.Sections.size(); ++i) {
    TsGeneralData& s = t.Sections[i];
    if (static_cast<int>(i) == t.Common.GlobalInfo) continue;
    const int index = static_cast<int>(i);
    s.BordersMaskIndex = FindMaskIndex(t.Sections, t.Masks, index, s.SectionName, "BORDERSMASK");
    // The four corner indexes are stored in the order of kCorners, which is the order readers of
    // CornerIndexes expect.
    for (size_t c = 0; c < 4; ++c) s.CornerIndexes[c] = FindMaskIndex(t.Sections, t.Masks, index, s.SectionName, kCorners[c]);
  }
}

// The shadow images around forms with extended borders come from the
// EXBORDER mask, which must be an image of its own (a mask in the master
// image gives no extended-border margins); a skin without the mask gets the
// program's built-in shadow.
void PrepareExtBorderImages(TSkinTables& t, bool extendedBorders) {
  // Margins and both shadow images are cleared first, so a skin with extended borders off, or with
  // no sections, keeps none from the skin before.
  t.ExtBorderMargins = {};
  t.ShadowActive.reset();
  t.ShadowInactive.reset();
  if (!extendedBorders || t.Sections.empty()) return;
  if (t.Common.ExBorder < 0) {
    t.ExtBorderMargins = BuiltInShadowMargins(DesktopCompositionOn());
    t.ShadowActive = BuiltInShadowImage(true);
    t.ShadowInactive = BuiltInShadowImage(false);
    return;
  }
  const TsMaskData& mask = t.Masks[static_cast<size_t>(t.Common.ExBorder)];
  // An EXBORDER mask that is a piece of the master picture leaves zero margins and no shadow
  // images.
  if (!mask.OwnImage) return;
  const int offset = t.Skin.ExtFormOffset;
  // A non-zero mode makes every margin equal the offset. Otherwise the offset is taken off each
  // mask margin: a left margin of 20 with an offset of 5 gives 15.
  if (t.Skin.ExtBorderMode != 0)
    t.ExtBorderMargins = {offset, offset, offset, offset};
  else
    t.ExtBorderMargins = {mask.MarginLeft - offset, mask.MarginTop - offset, mask.MarginRight - offset,
                          mask.MarginBottom - offset};
  // Width and height of one image of the mask. The copies below take one such frame each, with
  // negative measures clamped to an empty bitmap.
  const int w = MaskImageWidth(mask), h = MaskImageHeight(mask);
  const auto copy = [&](int x) {
    auto image = std::make_shared<Bitmap32>(std::max(w, 0), std::max(h, 0));
    for (int y = 0; y < image->Height(); ++y)
      for (int i = 0; i < image->Width(); ++i) image->SetPixel(i, y, mask.OwnImage->Pixel(x + i, y));
    ClearTransparentWhite(*image);
    return image;
  };
  t.ShadowInactive = copy(0);
  // The inactive shadow is the first frame. The active one is the second frame, starting at column
  // w, unless the mask has only one image.
  t.ShadowActive = mask.ImageCount == 1 ? copy(0) : copy(w);
}

}  // namespace

// Indexes are reset to their defaults first, so a skin without a section or key leaves -1 and
// nothing of the previous skin. find returns -1 without searching whenever the section itself is
// missing.
void LoadCommonMasks(TSkinTables& t, bool extendedBorders) {
  TCommonMaskIndexes& c = t.Common;
  c = TCommonMaskIndexes();
  c.GlobalInfo = FindSectionIndex(t.Sections, kGlobalInfo);
  const auto find = [&](int index, const std::string& section, const char* key) {
    return index < 0 ? -1 : FindMaskIndex(t.Sections, t.Masks, index, section, key);
  };
  static const char* const kGlyphs[TCommonMaskIndexes::GlyphCount] = {
      "BOXCHECKED",    "BOXUNCHECKED", "BOXGRAYED",      "RADIOCHECKED", "RADIOUNCHECKED",
      "RADIOGRAYED",   "SMALLCHECKED", "SMALLUNCHECKED", "SMALLGRAYED"};
  for (size_t i = 0; i < c.Glyphs.size(); ++i) c.Glyphs[i] = find(c.GlobalInfo, kGlobalInfo, kGlyphs[i]);
  c.ExBorder = find(c.GlobalInfo, kGlobalInfo, "EXBORDER");

  // The combo-button lookups use name-based searches that do not need the section index to exist,
  // unlike the parts below.
  c.ComboButton.Section = FindSectionIndex(t.Sections, "COMBOBTN");
  c.ComboButton.Borders = FindMaskIndexByName(t.Masks, "COMBOBTN", "BORDERSMASK");
  c.ComboButton.Pattern = FindTextureIndex(t.Sections, t.Masks, c.ComboButton.Section, "COMBOBTN", "PATTERN");
  c.ComboButton.HotPattern = FindTextureIndex(t.Sections, t.Masks, c.ComboButton.Section, "COMBOBTN", "HOTPATTERN");
  c.ComboGlyph = FindMaskIndexByName(t.Masks, "COMBOBOX", "GLYPHMASK");

  static const char* const kTabs[TCommonMaskIndexes::TabCount] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
  for (size_t i = 0; i < c.Tabs.size(); ++i) {
    c.Tabs[i].Section = FindSectionIndex(t.Sections, kTabs[i]);
    c.Tabs[i].Borders = find(c.Tabs[i].Section, kTabs[i], "BORDERSMASK");
  }
  static const char* const kScrolls[TCommonMaskIndexes::ScrollCount] = {
      "SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT", "SCROLLSLIDERV", "SCROLLSLIDERH"};
  static const char* const kTracks[TCommonMaskIndexes::TrackCount] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H",
                                                                      "SCROLLBAR2V"};
  const auto part = [&](TCommonMaskIndexes::Part& p, const char* name, bool glyph) {
    p.Section = FindSectionIndex(t.Sections, name);
    p.Borders = find(p.Section, name, "BORDERSMASK");
    if (glyph) p.Glyph = find(p.Section, name, "GLYPHMASK");
    p.Pattern = find(p.Section, name, "PATTERN");
    p.HotPattern = find(p.Section, name, "HOTPATTERN");
  };
  for (size_t i = 0; i < c.Scrolls.size(); ++i) part(c.Scrolls[i], kScrolls[i], true);
  // Tracks have no glyph, so their Glyph keeps the value from the reset above.
  for (size_t i = 0; i < c.Tracks.size(); ++i) part(c.Tracks[i], kTracks[i], false);

  // Order matters: border masks need GlobalInfo, and the extended-border images need ExBorder,
  // both set above.
  LoadBorderImageMasks(t);
  PrepareExtBorderImages(t, extendedBorders);
}

// Order matters. Mask reading clears the tables before common-section masks and backgrounds append
// to them. Hue and saturation change every picture before LoadCommonMasks copies shadow frames out
// of the EXBORDER image, so the shadows come out recoloured as well.
void ReadSkinTables(const TSkinSource& source, const TSkinReadSettings& settings, TSkinTables& t) {
  const std::vector<std::string>& commonSections = settings.CommonSections;
  t.Skin.SkinFolder = source.SkinFolder;
  if (source.Description) {
    LoadMasterBitmapAndImages(source, settings.Manager, t);
    if (!commonSections.empty()) LoadCommonSectionMasks(source, commonSections, settings.Manager, t);
    LoadBackgroundImages(source, commonSections, settings.Manager, t);
    ReadSkinSections(*source.Description, commonSections, t.Skin, t.Sections);
  } else {
    // No description: the sections kept from the skin before still get the
    // common sections they lack.
    t.Masks.clear();
    // The kept Sections are not cleared. Masks, patterns and the master picture are, so lookups
    // that follow find no masks in this branch.
    t.Patterns.clear();
    t.MasterImage = std::make_shared<Bitmap32>();
    MergeCommonSections(TSkinIni(), commonSections, t.Sections);
  }
  ApplyHueOffset(t, settings.HueOffset);
  ApplySaturation(t, settings.Saturation);
  LoadCommonMasks(t, settings.ExtendedBorders);
}

void ApplyHueOffset(TSkinTables& t, int offset) {
  // Zero leaves every picture and colour as it is.
  if (offset == 0) return;
  // Title-bar buttons that keep their hue: pieces of the master image are
  // put back after it has turned, images of their own are left alone.
  static const char* const kCloseButtons[] = {"BICONCLOSE", "SICONCLOSE"};
  static const char* const kOtherButtons[] = {"BICONMAX", "BICONMIN", "BICONNORM", "BICONHELP",
                                              "SICONMAX", "SICONMIN", "SICONNORM"};
  std::vector<std::string> keepNames;
  // A mode of 0 keeps no button's hue. A mode of 1 keeps the close buttons and the other title
  // buttons, and any other non-zero mode keeps only the close buttons.
  if (t.Skin.TitleButtonKeepHue != 0) {
    keepNames.assign(std::begin(kCloseButtons), std::end(kCloseButtons));
    if (t.Skin.TitleButtonKeepHue == 1) keepNames.insert(keepNames.end(), std::begin(kOtherButtons), std::end(kOtherButtons));
  }
  std::vector<int> keep;
  std::vector<std::pair<PixelRect, Bitmap32>> saved;
  for (const auto& name : keepNames) {
    const int index = FindMaskIndexByName(t.Masks, kGlobalInfo, name);
    // A button drawn from the master picture has its rectangle, clipped to the picture, copied out
    // so it can be put back after the whole picture turns.
    if (index >= 0 && !t.Masks[static_cast<size_t>(index)].OwnImage && t.MasterImage) {
      const PixelRect rect = t.Masks[static_cast<size_t>(index)].MaskRect.Intersect(t.MasterImage->Bounds());
      Bitmap32 piece(rect.Width(), rect.Height());
      for (int y = 0; y < piece.Height(); ++y)
        for (int x = 0; x < piece.Width(); ++x) piece.SetPixel(x, y, t.MasterImage->Pixel(rect.Left + x, rect.Top + y));
      saved.emplace_back(rect, std::move(piece));
    } else {
      // An own-image button is excluded from the shift by index. A name that is not found adds -1,
      // which matches no mask.
      keep.push_back(index);
    }
    // A glow mask is kept only when it has an image of its own. A glow drawn from the master
    // picture turns with it.
    const int glow = FindMaskIndexByName(t.Masks, kGlobalInfo, name + "GLOW0");
    if (glow >= 0 && t.Masks[static_cast<size_t>(glow)].OwnImage) keep.push_back(glow);
  }
  if (t.MasterImage) {
    ShiftBitmapHue(*t.MasterImage, offset);
    // The saved pieces are written back after the shift, so those buttons keep their original
    // pixels inside the turned master picture.
    for (const auto& [rect, piece] : saved)
      for (int y = 0; y < piece.Height(); ++y)
        for (int x = 0; x < piece.Width(); ++x) t.MasterImage->SetPixel(rect.Left + x, rect.Top + y, piece.Pixel(x, y));
  }
  for (size_t i = 0; i < t.Masks.size(); ++i)
    if (t.Masks[i].OwnImage && std::find(keep.begin(), keep.end(), static_cast<int>(i)) == keep.end())
      ShiftBitmapHue(*t.Masks[i].OwnImage, offset);
  const auto turn = [offset](TColor color) { return ShiftColorHue(offset, color); };
  // Section colours, the shadow colour and the border colour turn by the same offset as the
  // pictures, so drawn and painted parts stay matched.
  RecolorSections(t.Sections, turn);
  t.Skin.Shadow1Color = turn(t.Skin.Shadow1Color);
  t.Skin.BorderColor = turn(t.Skin.BorderColor);
}

void ApplySaturation(TSkinTables& t, int amount) {
  // Folds the amount into -100..100: 150 gives 49, 101 gives 0 and so no change, and -150 gives
  // -49.
  amount %= 101;
  if (amount == 0) return;
  // Every picture changes, title buttons included; there is no kept list as there is for hue.
  if (t.MasterImage) ChangeBitmapSaturation(*t.MasterImage, amount);
  for (auto& mask : t.Masks)
    if (mask.OwnImage) ChangeBitmapSaturation(*mask.OwnImage, amount);
  const auto change = [amount](TColor color) { return ChangeColorSaturation(color, amount); };
  RecolorSections(t.Sections, change);
  t.Skin.Shadow1Color = change(t.Skin.Shadow1Color);
  t.Skin.BorderColor = change(t.Skin.BorderColor);
}

}  // namespace lv
