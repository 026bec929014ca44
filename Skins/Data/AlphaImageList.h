// The skin's image list: items keep the bytes of PNG or ICO files, the system
// image list is built from them, and PNG items are drawn with their alpha.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "ImgList.h"

namespace lv {

enum class TsImageFormat { ifPNG, ifICO };

// One image: the whole PNG or ICO file.
struct TsImgListItem {
  TsImageFormat ImageFormat = TsImageFormat::ifPNG;
  TPixelFormat PixelFormat = TPixelFormat::pf32bit;  // kept and copied, not used for drawing
  std::vector<std::uint8_t> ImgData;
  friend bool operator==(const TsImgListItem&, const TsImgListItem&) = default;
};

class TsAlphaImageList : public TCustomImageList {
public:
  explicit TsAlphaImageList(TComponent* owner);
  LV_CLASS(TsAlphaImageList, TCustomImageList)

  const std::vector<TsImgListItem>& Items() const { return items_; }
  // Replaces the items and builds the images from them.
  void SetItems(const std::vector<TsImgListItem>& items);
  // Appends an item and builds the images (a list that keeps no item data
  // appends the item's image to those it has); returns its image's index.
  int AddItem(TsImageFormat format, std::vector<std::uint8_t> data);
  // Whether the items stay once the images are built (on by default).
  bool KeepItemData() const { return keepItemData_; }
  void SetKeepItemData(bool value) { keepItemData_ = value; }
  bool Generated() const { return generated_; }
  // The list's images are no longer taken for ones it built from its items
  // (a list handed a system list it shares); with notify its users hear of
  // the change.
  void ResetAndChange(bool notify);

  // Builds the system list from the items: PNG items as icons with alpha,
  // ICO items as they are; an item without a picture (an ICO file that
  // cannot be read, a PNG file without image data) as a transparent image.
  // A PNG item that cannot be read throws PictureError.
  void GenerateImages();
  // Image index as a 32-bit bitmap of the list's size: a PNG item decoded (and
  // resampled when its size differs), otherwise the system list's icon.
  // False for an index the list has no image for (or a PNG item that cannot
  // be read): painting then shows nothing, it never throws.
  bool LoadItemBitmap(int index, Bitmap32& bitmap);
  // Draws frame state of image index (framesPerImage frames side by side)
  // into bitmap at (x, y); returns the frame's size.
  SIZE DrawItemToBitmap(Bitmap32& bitmap, int x, int y, int index, int framesPerImage = 1, int state = 0,
                        bool reflection = false, int transparency = 0, TColor tint = NoColor);

  // From another alpha image list: its size, settings and sharing, and its
  // background colour; its items byte for byte when this list keeps item
  // data (and the source has an item for every image), else its images as
  // icons on no background. This list's own keep-item-data stays, and its
  // users hear of no change.
  void Assign(TCustomImageList& source) override;

protected:
  void DoDraw(int index, TCanvas& canvas, int x, int y, UINT style, bool enabled) override;
  void Loaded() override;
  // Keeps the images in step with the items: a system list with fewer images
  // than items is built again; images added to it directly get their alpha.
  void Change() override;

private:
  bool IsPngItem(int index) const;
  // GenerateImages without telling the list's users.
  void BuildImages();
  // The item's picture as an icon (nullptr when it has none); throws
  // PictureError for a PNG file that cannot be read.
  HICON ItemIcon(const TsImgListItem& item) const;
  void AppendIcon(HICON icon);
  void CopyImagesFrom(TsAlphaImageList& source);
  // Image index of the system list, when none of its pixels has alpha: alpha
  // 255 except for KeyPixel pixels, the mask kept.
  void GiveOpaqueAlpha(int index);
  std::vector<TsImgListItem> items_;
  bool generated_ = false;
  bool updating_ = false;
  bool keepItemData_ = true;
};

// The icon of an ICO file closest to the size asked for, or nullptr.
HICON IconFromIcoFile(const std::vector<std::uint8_t>& file, int width, int height);

}  // namespace lv
