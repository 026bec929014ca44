/*
 * Holds the bytes of PNG or ICO files and builds the system image list from them as icons with
 * alpha, then draws, copies and resyncs those images. SetItems and AddItem fill items_, and
 * GenerateImages (through BuildImages, ItemIcon and AppendIcon) turns each item into one
 * system-list image, so image i matches item i while items are kept. With keepItemData_ off, the
 * items are dropped after a build, and from then on the images live only in the system list. The
 * updating_ flag makes the Change override return at once while the list alters its own images.
 * The generated_ flag tells Change whether the images came from the items.
 */
#include "AlphaImageList.h"

#include <commctrl.h>

#include <algorithm>

#include "BitmapUtils.h"
#include "PNGGraphic.h"
#include "SkinGdi.h"

namespace lv {

HICON IconFromIcoFile(const std::vector<std::uint8_t>& file, int width, int height) {
  // Little-endian readers with no bounds test of their own; each caller checks first that the
  // bytes lie inside the file.
  const auto le16 = [&](std::size_t at) { return unsigned(file[at] | (file[at + 1] << 8)); };
  const auto le32 = [&](std::size_t at) { return std::uint32_t(le16(at) | (le16(at + 2) << 16)); };
  if (file.size() < 6 || le16(0) != 0 || le16(2) != 1) return nullptr;
  const unsigned count = le16(4);
  int best = -1, bestScore = 0;
  // An entry is read only while all 16 of its bytes lie inside the file, so a count larger than
  // the directory stops early.
  for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
    const std::size_t entry = 6 + 16 * std::size_t(i);
    const int w = file[entry] == 0 ? 256 : file[entry], h = file[entry + 1] == 0 ? 256 : file[entry + 1];
    const std::uint32_t size = le32(entry + 8), offset = le32(entry + 12);
    // Written as two tests so that offset + size never overflows; an entry whose data runs past
    // the end of the file is skipped.
    if (offset > file.size() || size > file.size() - offset) continue;
    // The closest entry is the one with the smallest summed size difference, and strict < keeps
    // the earlier entry on a tie. Asking 28 x 28 of a file listing 24 and then 32 (both score 8)
    // picks 24.
    const int score = std::abs(w - width) + std::abs(h - height);
    if (best < 0 || score < bestScore) best = int(i), bestScore = score;
  }
  if (best < 0) return nullptr;
  const std::size_t entry = 6 + 16 * std::size_t(best);
  const std::uint32_t size = le32(entry + 8), offset = le32(entry + 12);
  // A copy of the chosen image's bytes, since the call takes a non-const buffer.
  std::vector<BYTE> data(file.begin() + offset, file.begin() + offset + size);
  return CreateIconFromResourceEx(data.data(), size, TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
}

TsAlphaImageList::TsAlphaImageList(TComponent* owner) : TCustomImageList(owner) {}

void TsAlphaImageList::SetItems(const std::vector<TsImgListItem>& items) {
  items_ = items;
  // Cleared first, so that without a handle GenerateImages does nothing and Loaded builds the
  // images later.
  generated_ = false;
  GenerateImages();
}

int TsAlphaImageList::AddItem(TsImageFormat format, std::vector<std::uint8_t> data) {
  TsImgListItem item{format, TPixelFormat::pf32bit, std::move(data)};
  // While items are kept, or before any build, the item joins items_ and the whole list is
  // rebuilt; the returned index is its place in items_.
  if (keepItemData_ || !generated_) {
    items_.push_back(std::move(item));
    const int index = int(items_.size()) - 1;
    GenerateImages();
    return index;
  }
  // A list that keeps no items holds only the images of the earlier ones:
  // the new item's image is appended to them.
  HICON icon = ItemIcon(item);
  // Set only after ItemIcon, which may throw for a bad PNG, so the flag is never left on.
  updating_ = true;
  AppendIcon(icon);
  updating_ = false;
  if (icon != nullptr) DestroyIcon(icon);
  TCustomImageList::Change();
  return Count() - 1;
}

void TsAlphaImageList::GenerateImages() {
  // Without a system list there is nothing to build, and generated_ stays as it was.
  if (Handle() == nullptr) return;
  BuildImages();
  // The base Change, not the override, so the freshly built list is not checked again.
  TCustomImageList::Change();
}

HICON TsAlphaImageList::ItemIcon(const TsImgListItem& item) const {
  // Any item that is not PNG is read as an ICO file, at the list's size.
  if (item.ImageFormat != TsImageFormat::ifPNG) return IconFromIcoFile(item.ImgData, Width(), Height());
  TPNGGraphic png;
  png.LoadFromMemory(item.ImgData.data(), item.ImgData.size());
  return CreateAlphaIconFromPng(png.Bitmap());
}

void TsAlphaImageList::AppendIcon(HICON icon) {
  // An image that cannot be read keeps its place as a transparent one, so
  // that the images after it keep their indexes.
  HICON blank = icon == nullptr ? CreateAlphaIconFromPng(Bitmap32(Width(), Height())) : nullptr;
  // Index -1 appends. The caller keeps ownership of icon; only the blank made here is destroyed.
  ImageList_ReplaceIcon(Handle(), -1, icon != nullptr ? icon : blank);
  if (blank != nullptr) DestroyIcon(blank);
}

void TsAlphaImageList::BuildImages() {
  HIMAGELIST list = Handle();
  updating_ = true;
  // All images are removed first, so image i is made from item i.
  ImageList_RemoveAll(list);
  try {
    for (const TsImgListItem& item : items_) {
      HICON icon = ItemIcon(item);
      AppendIcon(icon);
      if (icon != nullptr) DestroyIcon(icon);
    }
  } catch (...) {
    updating_ = false;
    throw;
  }
  // An empty item list changes neither generated_ nor the items. A list that keeps no data drops
  // its items once they are built, so later AddItem calls take the append path.
  if (!items_.empty()) {
    generated_ = true;
    if (!keepItemData_) items_.clear();
  }
  updating_ = false;
}

bool TsAlphaImageList::IsPngItem(int index) const {
  // Always false once the items have been dropped, so such a list draws from the system list.
  return index >= 0 && index < int(items_.size()) && items_[std::size_t(index)].ImageFormat == TsImageFormat::ifPNG &&
         !items_[std::size_t(index)].ImgData.empty();
}

bool TsAlphaImageList::LoadItemBitmap(int index, Bitmap32& bitmap) {
  // Count() is the system list's image count, so even a PNG item needs a built image at its index.
  if (!HandleAllocated() || index < 0 || index >= Count()) return false;
  if (keepItemData_ && IsPngItem(index)) {
    const TsImgListItem& item = items_[std::size_t(index)];
    TPNGGraphic png;
    try {
      png.LoadFromMemory(item.ImgData.data(), item.ImgData.size());
    } catch (const PictureError&) {
      return false;  // painting shows nothing for it rather than throwing
    }
    // At the same size the decoded pixels are moved; otherwise they are resampled with rfMitchell,
    // and an empty result counts as failure.
    if (png.Bitmap().Width() == Width() && png.Bitmap().Height() == Height()) {
      bitmap = std::move(png.Bitmap());
    } else {
      bitmap = FitPicture(png.Bitmap(), Width(), Height(), rfMitchell);
      if (bitmap.Empty()) return false;
    }
    // A PNG decoded to another format holds alpha 0 (see TPixelFormat), so it is marked 32-bit and
    // handed to FixMissingAlpha.
    if (bitmap.PixelFormat != TPixelFormat::pf32bit) {
      bitmap.PixelFormat = TPixelFormat::pf32bit;
      FixMissingAlpha(bitmap);
    }
    return true;
  }
  HICON icon = ImageList_GetIcon(Handle(), index, ILD_NORMAL);
  if (icon == nullptr) return false;
  bitmap = IconToBitmap(icon);
  DestroyIcon(icon);
  return !bitmap.Empty();
}

void TsAlphaImageList::DoDraw(int index, TCanvas& canvas, int x, int y, UINT style, bool enabled) {
  if (!HandleAllocated()) return;
  HDC dc = canvas.Handle();
  // The screen under the image is copied, the image is blended onto that copy (which also serves
  // as the parent cache), and the result is drawn back, so the PNG's alpha mixes with what was
  // there. An unreadable PNG draws nothing.
  if (IsPngItem(index)) {
    Bitmap32 image;
    if (!LoadItemBitmap(index, image)) return;
    Bitmap32 under = CopyFromDC(dc, x, y, image.Width(), image.Height());
    const TParentCacheRef cache{&under, 0, 0, KeyColor, true};
    BlendImageStretch(image.Bounds(), image.Bounds(), under, false, 0, NoColor, false, cache, image);
    DrawToDC(dc, x, y, under);
    return;
  }
  (void)style;
  (void)enabled;
  // style and enabled change nothing here; the icon is drawn at the list's size.
  HICON icon = ImageList_GetIcon(Handle(), index, ILD_TRANSPARENT);
  if (icon == nullptr) return;
  DrawIconEx(dc, x, y, icon, Width(), Height(), 0, nullptr, DI_NORMAL);
  DestroyIcon(icon);
}

SIZE TsAlphaImageList::DrawItemToBitmap(Bitmap32& bitmap, int x, int y, int index, int framesPerImage, int state,
                                        bool reflection, int transparency, TColor tint) {
  SIZE size{0, 0};
  if (bitmap.Width() == 0 || !HandleAllocated()) return size;
  // Frames sit side by side in one image. For Width 48 with 3 frames, frameWidth is 16, and state
  // 5 clamps to frame 2, which covers source columns 32 to 47.
  const int frames = std::max(framesPerImage, 1);
  const int frameWidth = Width() / frames;
  const int frame = std::clamp(state, 0, frames - 1);
  size = {frameWidth, Height()};
  Bitmap32 image;
  // The frame's size is returned even when the image cannot be loaded.
  if (!LoadItemBitmap(index, image)) return size;
  const PixelRect source = RectOfSize(frame * frameWidth, 0, frameWidth, Height());
  BlendImageStretch(RectOfSize(x, y, frameWidth, Height()), source, bitmap, reflection, transparency, tint, false, {},
                    image);
  return size;
}

void TsAlphaImageList::Assign(TCustomImageList& source) {
  auto* other = dynamic_cast<TsAlphaImageList*>(&source);
  if (other == nullptr) {
    TCustomImageList::Assign(source);
    return;
  }
  if (other == this) return;
  // Keeps the Change override quiet for the whole copy; it is cleared at the end without any
  // notification.
  updating_ = true;
  if (HandleAllocated()) ImageList_RemoveAll(Handle());
  SetMasked(other->Masked());
  SetImageType(other->ImageType());
  SetDrawingStyle(other->DrawingStyle());
  SetBlendColor(other->BlendColor());
  int width = other->Width(), height = other->Height();
  // When the source has a system list, that list's icon size wins over the source's properties.
  if (other->HandleAllocated()) ImageList_GetIconSize(other->Handle(), &width, &height);
  // The old system list goes as this list held it; the source's sharing
  // holds for the new one.
  DestroyImageList();
  SetShareImages(other->ShareImages());
  SetSize(width, height);
  CreateImageList();
  SetBkColor(other->BkColor());
  CopyImagesFrom(*other);
  updating_ = false;
}

void TsAlphaImageList::CopyImagesFrom(TsAlphaImageList& source) {
  if (!HandleAllocated()) return;
  HIMAGELIST from = source.HandleAllocated() ? source.Handle() : nullptr;
  // The source's icons are taken without its background colour, which it
  // gets back afterwards.
  const COLORREF sourceBackground = from != nullptr ? ImageList_SetBkColor(from, CLR_NONE) : CLR_NONE;
  // A source that kept no items for all its images gives them as icons, so
  // that none is lost.
  if (keepItemData_ && source.items_.size() >= std::size_t(source.Count())) {
    items_ = source.items_;
    BuildImages();
  } else {
    items_.clear();
    ImageList_RemoveAll(Handle());
    SetBkColor(clNone);
    // A source without a system list leaves this list empty. Any icon that cannot be taken becomes
    // a blank, so the indexes still match.
    for (int index = 0; from != nullptr && index < ImageList_GetImageCount(from); ++index) {
      HICON icon = ImageList_GetIcon(from, index, ILD_TRANSPARENT);
      AppendIcon(icon);
      if (icon != nullptr) DestroyIcon(icon);
    }
  }
  if (from != nullptr) ImageList_SetBkColor(from, sourceBackground);
}

void TsAlphaImageList::Loaded() {
  TCustomImageList::Loaded();
  // Set even when GenerateImages did nothing, whether for lack of a handle or of items.
  if (!generated_) {
    GenerateImages();
    generated_ = true;
  }
}

void TsAlphaImageList::ResetAndChange(bool notify) {
  // With generated_ off, Change only passes the change on to the base.
  generated_ = false;
  if (notify) Change();
}

void TsAlphaImageList::Change() {
  // A change made by this list itself, while it rebuilds, appends or copies.
  if (updating_) return;
  if (!generated_ || !HandleAllocated() || (ComponentState() & csLoading) != 0) {
    TCustomImageList::Change();
    return;
  }
  // Every image still has its item. The list is rebuilt when the system list holds fewer images
  // (GenerateImages notifies); otherwise the users are only told.
  if (keepItemData_ && int(items_.size()) >= Count()) {
    // Items added while the system list lagged behind: build it again (which
    // tells the listeners).
    if (Count() < int(items_.size())) GenerateImages();
    else TCustomImageList::Change();
    return;
  }
  // Images added to the system list directly: those without any alpha become
  // opaque except for their key-colour pixels.
  TCustomImageList::Change();
  // The users are told first. Then every image, not only the new ones, goes through
  // GiveOpaqueAlpha, and the flag keeps its replacements from coming back here.
  updating_ = true;
  for (int index = 0; index < Count(); ++index) GiveOpaqueAlpha(index);
  updating_ = false;
}

void TsAlphaImageList::GiveOpaqueAlpha(int index) {
  HICON icon = ImageList_GetIcon(Handle(), index, ILD_NORMAL);
  if (icon == nullptr) return;
  ICONINFO info{};
  // GetIconInfo hands over bitmaps that the caller owns; both are deleted at the end on every path
  // that gets this far.
  const bool hasInfo = GetIconInfo(icon, &info) != 0;
  DestroyIcon(icon);
  if (!hasInfo) return;
  BITMAP shape{};
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof(shape), &shape) != 0 && shape.bmWidth > 0 &&
      shape.bmHeight > 0) {
    const int width = shape.bmWidth, height = shape.bmHeight;
    BITMAPINFO header = TopDownDibInfo(width, height);
    Bitmap32 colour(width, height);
    HDC screen = GetDC(nullptr);
    // The colour bitmap is read as 32-bit pixels into colour, in the layout that TopDownDibInfo
    // describes.
    const bool read = GetDIBits(screen, info.hbmColor, 0, UINT(height), colour.Data(), &header, DIB_RGB_COLORS) != 0;
    ReleaseDC(nullptr, screen);
    std::uint32_t* pixels = colour.Data();
    // A single pixel with any alpha marks the image as carrying alpha already, and it is left
    // alone.
    const bool hasAlpha =
        std::any_of(pixels, pixels + colour.PixelCount(), [](std::uint32_t p) { return PixelA(p) != 0; });
    if (read && !hasAlpha) {
      for (std::size_t i = 0; i < colour.PixelCount(); ++i) {
        // Pixels read as exactly KeyPixel (the key colour with alpha 0) stay transparent; every
        // other pixel becomes opaque.
        if (pixels[i] != KeyPixel) pixels[i] |= 0xFF000000u;
      }
      void* bits = nullptr;
      HBITMAP opaque = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (opaque != nullptr && bits != nullptr) {
        std::copy(pixels, pixels + colour.PixelCount(), static_cast<std::uint32_t*>(bits));
        // A colour icon built from the original mask and the new colour bitmap; it replaces the
        // image at the same index.
        ICONINFO made{TRUE, 0, 0, info.hbmMask, opaque};
        if (HICON replacement = CreateIconIndirect(&made); replacement != nullptr) {
          ImageList_ReplaceIcon(Handle(), index, replacement);
          DestroyIcon(replacement);
        }
      }
      if (opaque != nullptr) DeleteObject(opaque);
    }
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
}

}  // namespace lv
