// Image masks of a skin: the value forms that name them (pieces of the master
// image, image files), their measures, and their lookup by section and key.
//
// Value forms (the first character decides; fixed columns count from 1):
//   "@0048@0078@0096@0091@3@0"   glyph in the master image: left, top, right,
//                                bottom, image count, mask type
//   "^l^t^r^b^ml^mt^mr^mb^c^t^d^w"  border in the master image: rectangle,
//                                margins, image count, mask type, draw mode,
//                                border width (48 characters)
//   "~l~t~r~b~dd~t"              texture in the master image: rectangle, draw
//                                mode, mask type when given
//   "!FILE.PNG!count!type!kind!ml!mt!mr!mb!draw"  an image file of its own
//   "FILE.BMP"                   a bitmap of its own, 3 images, mask type 1
//   "# (l,t,r,b) (count,type,border,draw)"  a rectangle of the master image
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "SkinSections.h"

namespace lv {

class TsSkinManager;

struct TsMaskData {
  std::shared_ptr<Bitmap32> OwnImage;  // nullptr: a rectangle of the master image
  std::string SectionName;
  std::string PropertyName;
  PixelRect MaskRect;
  int16_t ImageCount = 0;
  int16_t MaskType = 0;  // -1 no frame height, 0 one row, 1 two halves, n: n + 1 rows
  int16_t BorderWidth = 0;
  int16_t DrawMode = 0;
  uint8_t ImageKind = 0;  // 0 border, 1 texture, 2 glyph; 3 and 4 from image files
  const TsSkinManager* Manager = nullptr;
  int16_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
};

// A large background picture (kept as it was read).
struct TsPatternData {
  std::shared_ptr<Bitmap32> Image;
  std::string SectionName;
  std::string PropertyName;
};

enum class TMaskForm { None, Glyph, Border, Texture, ImageFile, BitmapName, Rect };

// A mask value taken apart. For ImageFile and BitmapName the image named
// FileName still has to be loaded; the rectangle is then the whole image.
struct TMaskValue {
  TMaskForm Form = TMaskForm::None;
  TsMaskData Mask;
  std::string FileName;
  bool ComputeMargins = false;  // margins come from the rectangle once it is known
};

// Takes a key's value apart. Form None: the value names no mask. Throws
// ESkinError for a fixed-column value that is too short or not digits, and a
// "#" value whose border or draw mode is no integer.
TMaskValue ParseMaskValue(const std::string& value);

// Whether a value that ParseMaskValue refused was written as a mask: a
// fixed-column value whose form character comes back at column 6
// ("^0001^0002" cut short, "@00x8@0078..."), or a value that begins with "#".
// Other values only start like a mask ("@alice", "~ calm ~", "Team #1 (3,1,x)")
// and are plain text of their key.
bool IsMaskShaped(const std::string& value);

// Margins from the rectangle: all equal to BorderWidth when it is set, else a
// third of one image's width and height. Throws ESkinError when the mask has
// no images to divide by.
void ComputeMaskMargins(TsMaskData& mask);

// One image's width and one state frame's height.
int MaskImageWidth(const TsMaskData& mask);
int MaskImageHeight(const TsMaskData& mask);

// The first mask of that section and key, else the same in the section's
// PARENTCLASS chain (bounded like value inheritance); -1 when none.
int FindMaskIndex(const std::vector<TsGeneralData>& sections, const std::vector<TsMaskData>& masks,
                  int sectionIndex, const std::string& section, const std::string& property);
// The same, only among textures (ImageKind 1).
int FindTextureIndex(const std::vector<TsGeneralData>& sections, const std::vector<TsMaskData>& masks,
                     int sectionIndex, const std::string& section, const std::string& property);
int FindPatternIndex(const std::vector<TsGeneralData>& sections, const std::vector<TsPatternData>& patterns,
                     int sectionIndex, const std::string& section, const std::string& property);
// Exact section and key, no parent.
int FindMaskIndexByName(const std::vector<TsMaskData>& masks, const std::string& section,
                        const std::string& property);

}  // namespace lv
