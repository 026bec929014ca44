/*
 * Converts images between bitmaps, icons and a system image list, keeping per-pixel alpha by
 * working on top-down 32-bit BGRA pixel vectors. Helpers in the anonymous namespace read a bitmap
 * or icon into such a vector, fill in missing alpha from a mask, and build DIB sections,
 * monochrome masks and icons from it. TCustomImageList makes its list handle when Handle() is
 * first asked for, and announces edits through Change() to OnChange and to every registered
 * TChangeLink, holding changes back while updating, loading or destroying. Plain drawing reads an
 * image back with its alpha and blends it with AlphaBlend; other styles go to ImageList_DrawEx.
 */
#include "ImgList.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lv {

namespace {

using Pixels = std::vector<std::uint32_t>;

// True when any pixel has a nonzero top (alpha) byte, so a picture whose alpha bytes are all zero
// counts as having no alpha; an empty vector gives false.
bool HasAlpha(const Pixels& pixels) {
  return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
}

// A top-down 32-bit DIB section holding pixels; selected into no context.
HBITMAP MakeDib(int width, int height, const std::uint32_t* pixels) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, &bits);
  if (bitmap == nullptr) throw std::runtime_error("Out of system resources: cannot make a bitmap");
  // Copies width*height*4 bytes, so pixels, when given, must hold at least width*height values;
  // with nullptr the bits are left as the DIB section was made.
  if (pixels != nullptr) std::memcpy(bits, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return bitmap;
}

// A monochrome mask: set bits (white) where the pixel's alpha is 0.
HBITMAP MakeMask(int width, int height, const Pixels& pixels) {
  // Rows of a CreateBitmap mask are word aligned: the width is rounded up to whole 16-bit words,
  // in bytes. For width 20: (35/16)=2 words, so 4 bytes a row.
  const int stride = ((width + 15) / 16) * 2;
  std::vector<unsigned char> bits(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] >> 24) == 0)
        bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
  return CreateBitmap(width, height, 1, 1, bits.data());
}

// The pixels of any bitmap as 32-bit BGRA rows, top down.
bool ReadBitmap(HBITMAP bitmap, int width, int height, Pixels& out) {
  // The header asks for top-down 32-bit rows, so GetDIBits converts a source of any depth to BGRA;
  // success means all height rows were copied.
  BITMAPINFO info = TopDownDibInfo(width, height);
  out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  HDC screen = GetDC(nullptr);
  int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return lines == height;
}

// The pixels of an icon with straight alpha; an icon without alpha takes it
// from its mask.
bool IconPixels(HICON icon, int& width, int& height, Pixels& out) {
  ICONINFO info{};
  if (icon == nullptr || GetIconInfo(icon, &info) == 0) return false;
  bool ok = false;
  BITMAP shape{};
  // An icon without a colour bitmap leaves ok false, so the call returns false.
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof(shape), &shape) != 0) {
    width = shape.bmWidth;
    height = shape.bmHeight;
    ok = ReadBitmap(info.hbmColor, width, height, out);
    // Where the colour bitmap has no alpha, a black mask pixel (low 24 bits zero) becomes opaque
    // and any other transparent; if the mask cannot be read, every pixel is made opaque.
    if (ok && !HasAlpha(out)) {
      Pixels mask;
      if (info.hbmMask != nullptr && ReadBitmap(info.hbmMask, width, height, mask)) {
        for (size_t i = 0; i < out.size(); ++i)
          out[i] = (out[i] & 0xFFFFFFu) | ((mask[i] & 0xFFFFFFu) == 0 ? 0xFF000000u : 0u);
      } else {
        for (auto& p : out) p |= 0xFF000000u;
      }
    }
  }
  // GetIconInfo gives the caller its own bitmaps, so both are deleted whether or not the pixels
  // were read.
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return ok;
}

// The mask is set where alpha is 0. Both bitmaps are deleted before the null check, so they are
// not kept when CreateIconIndirect fails.
HICON MakeIcon(int width, int height, const Pixels& pixels) {
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = MakeDib(width, height, pixels.data());
  info.hbmMask = MakeMask(width, height, pixels);
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (icon == nullptr) throw std::runtime_error("Out of system resources: cannot make an icon");
  return icon;
}

Pixels BitmapPixels(TBitmap& bitmap) {
  // The bitmap's rows are copied one after another into a contiguous vector of width*height
  // values.
  Pixels pixels(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.Width())], bitmap.ScanLine(y),
                static_cast<size_t>(bitmap.Width()) * 4);
  return pixels;
}

// clNone becomes CLR_NONE, meaning no background colour for the list; any other colour, system
// colours included, is resolved to RGB.
COLORREF ListColor(TColor color) { return color == clNone ? CLR_NONE : ColorToRGB(color); }

}  // namespace

// pixels must hold width*height BGRA values with straight alpha. Disabled images are greyed with
// weights 77/150/29 (summing 256) and half the alpha: pure red 255 gives grey (255*77)>>8 = 76,
// alpha 255 gives 127.
void DrawAlphaPixels(HDC dc, int x, int y, int width, int height, const std::uint32_t* pixels, bool enabled) {
  if (width <= 0 || height <= 0) return;
  HBITMAP bitmap = MakeDib(width, height, nullptr);
  DIBSECTION section{};
  GetObjectW(bitmap, sizeof(section), &section);
  auto* out = static_cast<std::uint32_t*>(section.dsBm.bmBits);
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
    std::uint32_t p = pixels[i];
    unsigned a = p >> 24, b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    if (!enabled) {
      unsigned grey = (r * 77 + g * 150 + b * 29) >> 8;
      r = g = b = grey;
      a /= 2;
    }
    // AlphaBlend takes premultiplied colours.
    out[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // A constant alpha of 255 leaves only the per-pixel alpha to set the blend.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, width, height, memory, 0, 0, width, height, blend);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// ---- TIcon

TIcon::~TIcon() {
  // The icon owns its handle and destroys it with itself.
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void TIcon::SetHandle(HICON icon) {
  // Setting the handle already held must not destroy it; no change is announced then.
  if (icon == icon_) return;
  if (icon_ != nullptr) DestroyIcon(icon_);
  icon_ = icon;
  Changed();
}

// Hands the handle to the caller without destroying it and without announcing a change.
HICON TIcon::ReleaseHandle() {
  HICON icon = icon_;
  icon_ = nullptr;
  return icon;
}

// Reads all of the icon's pixels on each call; 0 for an empty icon or one that cannot be read.
int TIcon::Width() const {
  int width = 0, height = 0;
  Pixels pixels;
  return IconPixels(icon_, width, height, pixels) ? width : 0;
}

int TIcon::Height() const {
  int width = 0, height = 0;
  Pixels pixels;
  return IconPixels(icon_, width, height, pixels) ? height : 0;
}

void TIcon::Assign(const TIcon& source) {
  // CopyIcon gives this icon a handle of its own, so destroying one icon leaves the other intact.
  SetHandle(source.icon_ != nullptr ? CopyIcon(source.icon_) : nullptr);
}

void TIcon::FromBitmap(TBitmap& bitmap) {
  if (bitmap.Empty()) {
    SetHandle(nullptr);
    return;
  }
  // MakeIcon throws when the system has no room, leaving the old handle in place.
  SetHandle(MakeIcon(bitmap.Width(), bitmap.Height(), BitmapPixels(bitmap)));
}

void TIcon::Draw(TCanvas& canvas, int x, int y) {
  // Sizes of 0 draw the icon at its own size.
  if (icon_ != nullptr) DrawIconEx(canvas.Handle(), x, y, icon_, 0, 0, 0, nullptr, DI_NORMAL);
}

// ---- TChangeLink

TChangeLink::~TChangeLink() {
  // The list clears sender_ in its destructor, so a link outliving its list makes no call into it.
  if (sender_ != nullptr) sender_->UnRegisterChanges(this);
}

// ---- TCustomImageList

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() {
  Destroying();
  // Links are cut before the handle goes, so no link later calls back into this list.
  for (TChangeLink* link : links_) link->sender_ = nullptr;
  links_.clear();
  DestroyImageList();
}

void TCustomImageList::CreateImageList() {
  if (handle_ != nullptr) return;
  // Images are always held in 32-bit colour; a mask only when masked_. The list starts with room
  // for none and grows by allocBy_.
  UINT flags = ILC_COLOR32 | (masked_ ? ILC_MASK : 0);
  handle_ = ImageList_Create(width_, height_, flags, 0, allocBy_);
  if (handle_ == nullptr) throw std::runtime_error("Out of system resources: cannot make an image list");
  // madeHere_ marks a handle this list must destroy.
  madeHere_ = true;
  ImageList_SetBkColor(handle_, ListColor(bkColor_));
}

void TCustomImageList::DestroyImageList() {
  // A handle taken from elsewhere while images are shared is only forgotten, not destroyed.
  if (handle_ != nullptr && (madeHere_ || !shareImages_)) ImageList_Destroy(handle_);
  handle_ = nullptr;
  madeHere_ = false;
}

HIMAGELIST TCustomImageList::Handle() {
  CreateImageList();
  return handle_;
}

// Adopts a list from elsewhere; its image size becomes this list's size. Whether it is destroyed
// later depends on shareImages_.
void TCustomImageList::SetHandle(HIMAGELIST list) {
  if (list == handle_) return;
  DestroyImageList();
  handle_ = list;
  madeHere_ = false;
  if (list != nullptr) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    width_ = cx;
    height_ = cy;
  }
  Change();
}

// Does not make the handle; a list without one has no images.
int TCustomImageList::Count() const { return handle_ != nullptr ? ImageList_GetImageCount(handle_) : 0; }

void TCustomImageList::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) throw EComponentError("An image list's images need a size");
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  if (handle_ != nullptr) {
    // A shared list taken from elsewhere is let go rather than resized; the next Handle() makes a
    // fresh empty list of the new size.
    if (shareImages_ && !madeHere_) {
      handle_ = nullptr;
    } else {
      ImageList_SetIconSize(handle_, width, height);  // also empties the list
    }
  }
  Change();
}

void TCustomImageList::SetMasked(bool value) {
  if (value == masked_) return;
  masked_ = value;
  if (handle_ != nullptr) {
    // The mask flag is fixed when the list is made, so the list is destroyed, with its images, and
    // remade on demand; no change is announced when there was no handle.
    DestroyImageList();
    Change();
  }
}

void TCustomImageList::SetBkColor(TColor value) {
  // Announces a change even when the colour is the same.
  bkColor_ = value;
  if (handle_ != nullptr) ImageList_SetBkColor(handle_, ListColor(value));
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle value) {
  if (value == drawingStyle_) return;
  drawingStyle_ = value;
  Change();
}

void TCustomImageList::SetImageType(TImageType value) {
  if (value == imageType_) return;
  imageType_ = value;
  Change();
}

void TCustomImageList::CheckIndex(int index, const char* operation) const {
  // With no handle Count() is 0, so every index throws.
  if (index < 0 || index >= Count())
    throw std::out_of_range(std::string("Image list index out of range (") + operation + ")");
}

namespace {

// Gives pixels without any alpha their alpha: from the mask (black shows) or
// opaque everywhere.
void CompleteAlpha(Pixels& pixels, int width, int height, TBitmap* mask) {
  // Pixels that already carry alpha keep it. With a mask, a pixel shows where the mask's low 24
  // bits are zero (black); pixels beyond the mask's size become transparent.
  if (HasAlpha(pixels)) return;
  if (mask == nullptr || mask->Empty()) {
    for (auto& p : pixels) p |= 0xFF000000u;
    return;
  }
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = y < mask->Height() ? mask->ScanLine(y) : nullptr;
    for (int x = 0; x < width; ++x) {
      bool shows = row != nullptr && x < mask->Width() && (row[x] & 0xFFFFFFu) == 0;
      auto& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      p = (p & 0xFFFFFFu) | (shows ? 0xFF000000u : 0u);
    }
  }
}

}  // namespace

// Handle() makes the list if it has none. The temporary bitmaps are deleted before the index
// check, so a failed add does not keep them.
int TCustomImageList::Add(TBitmap& image, TBitmap* mask) {
  if (image.Empty()) throw EComponentError("Cannot add an empty bitmap to an image list");
  Pixels pixels = BitmapPixels(image);
  CompleteAlpha(pixels, image.Width(), image.Height(), mask);
  HBITMAP colour = MakeDib(image.Width(), image.Height(), pixels.data());
  HBITMAP shape = MakeMask(image.Width(), image.Height(), pixels);
  int index = ImageList_Add(Handle(), colour, shape);
  DeleteObject(colour);
  DeleteObject(shape);
  if (index < 0) throw std::runtime_error("Cannot add an image to the image list");
  Change();
  return index;
}

int TCustomImageList::AddMasked(TBitmap& image, TColor maskColor) {
  if (image.Empty()) throw EComponentError("Cannot add an empty bitmap to an image list");
  // COLORREF holds red in its low byte while a BGRA pixel read as a number holds it in bits 16-23,
  // so the key is reordered: red RGB(255,0,0) becomes 0xFF0000.
  COLORREF key = ColorToRGB(maskColor);
  std::uint32_t bgr = GetRValue(key) << 16 | GetGValue(key) << 8 | GetBValue(key);
  TBitmap copy(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint32_t* from = image.ScanLine(y);
    std::uint32_t* to = copy.ScanLine(y);
    // Pixels of the key colour become 0, fully transparent; all others are forced opaque, so Add
    // finds alpha and needs no mask.
    for (int x = 0; x < image.Width(); ++x)
      to[x] = (from[x] & 0xFFFFFFu) == bgr ? 0u : (from[x] | 0xFF000000u);
  }
  return Add(copy);
}

int TCustomImageList::AddIcon(TIcon& icon) {
  if (icon.Empty()) throw EComponentError("Cannot add an empty icon to an image list");
  // Index -1 appends the icon.
  int index = ImageList_ReplaceIcon(Handle(), -1, icon.Handle());
  if (index < 0) throw std::runtime_error("Cannot add an icon to the image list");
  Change();
  return index;
}

void TCustomImageList::Replace(int index, TBitmap& image, TBitmap* mask) {
  // CheckIndex passing means Count() > 0, so handle_ is not null here and below.
  CheckIndex(index, "Replace");
  Pixels pixels = BitmapPixels(image);
  CompleteAlpha(pixels, image.Width(), image.Height(), mask);
  HBITMAP colour = MakeDib(image.Width(), image.Height(), pixels.data());
  HBITMAP shape = MakeMask(image.Width(), image.Height(), pixels);
  ImageList_Replace(handle_, index, colour, shape);
  DeleteObject(colour);
  DeleteObject(shape);
  Change();
}

void TCustomImageList::ReplaceIcon(int index, TIcon& icon) {
  CheckIndex(index, "ReplaceIcon");
  ImageList_ReplaceIcon(handle_, index, icon.Handle());
  Change();
}

void TCustomImageList::Delete(int index) {
  CheckIndex(index, "Delete");
  ImageList_Remove(handle_, index);
  Change();
}

void TCustomImageList::Move(int from, int to) {
  CheckIndex(from, "Move");
  CheckIndex(to, "Move");
  if (from == to) return;
  // Shift one place at a time, so the images between keep their order.
  int step = from < to ? 1 : -1;
  // Each swap moves the image one place on: moving 1 to 3 swaps 2 with 1, then 3 with 2, so images
  // 2 and 3 end at 1 and 2.
  for (int i = from; i != to; i += step) ImageList_Copy(handle_, i + step, handle_, i, ILCF_SWAP);
  Change();
}

void TCustomImageList::Clear() {
  // Index -1 removes every image; a change is announced even with no handle.
  if (handle_ != nullptr) ImageList_Remove(handle_, -1);
  Change();
}

bool TCustomImageList::GetIcon(int index, TIcon& icon) {
  if (index < 0 || index >= Count()) return false;
  HICON made = ImageList_GetIcon(handle_, index, ILD_NORMAL);
  if (made == nullptr) return false;
  // The icon takes ownership of the new handle ImageList_GetIcon made.
  icon.SetHandle(made);
  return true;
}

bool TCustomImageList::GetBitmap(int index, TBitmap& bitmap) {
  if (index < 0 || index >= Count()) return false;
  // The list's own bitmaps keep the alpha as it was added; the image sits at
  // its place in them.
  IMAGEINFO info{};
  if (ImageList_GetImageInfo(handle_, index, &info) == 0) return false;
  BITMAP whole{};
  GetObjectW(info.hbmImage, sizeof(whole), &whole);
  Pixels all, mask;
  if (!ReadBitmap(info.hbmImage, whole.bmWidth, whole.bmHeight, all)) return false;
  bool hasMask = info.hbmMask != nullptr && ReadBitmap(info.hbmMask, whole.bmWidth, whole.bmHeight, mask);
  // rcImage places the image inside the list's whole bitmap; offsets into it use the whole
  // bitmap's width.
  const int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
  bitmap.SetSize(w, h);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t at = static_cast<size_t>(info.rcImage.top + y) * static_cast<size_t>(whole.bmWidth) +
                  static_cast<size_t>(info.rcImage.left + x);
      // Alpha is looked for only within this image, not the whole bitmap.
      if ((all[at] >> 24) != 0) anyAlpha = true;
    }
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      size_t at = static_cast<size_t>(info.rcImage.top + y) * static_cast<size_t>(whole.bmWidth) +
                  static_cast<size_t>(info.rcImage.left + x);
      std::uint32_t p = all[at];
      // Without alpha, a white (nonzero) mask pixel becomes transparent and any other opaque, the
      // reverse of what MakeMask wrote; with no mask every pixel is opaque.
      if (!anyAlpha) p = (p & 0xFFFFFFu) | (hasMask && (mask[at] & 0xFFFFFFu) != 0 ? 0u : 0xFF000000u);
      row[x] = p;
    }
  }
  return true;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) {
  Draw(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled) {
  // An index out of range draws nothing.
  if (index < 0 || index >= Count()) return;
  UINT flags = 0;
  switch (style) {
    case TDrawingStyle::dsFocus: flags = ILD_FOCUS; break;
    case TDrawingStyle::dsSelected: flags = ILD_SELECTED; break;
    case TDrawingStyle::dsNormal: flags = ILD_NORMAL; break;
    case TDrawingStyle::dsTransparent: flags = ILD_TRANSPARENT; break;
  }
  if (type == TImageType::itMask) flags |= ILD_MASK;
  DoDraw(index, canvas, x, y, flags, enabled);
}

void TCustomImageList::DoDraw(int index, TCanvas& canvas, int x, int y, UINT style, bool enabled) {
  HDC dc = canvas.Handle();
  // Focus, selected and mask styles go to ImageList_DrawEx, which blends with blendColor_; so does
  // an image GetBitmap cannot read.
  if ((style & ILD_MASK) == 0 && (style & (ILD_FOCUS | ILD_SELECTED)) == 0) {
    TBitmap image;
    if (GetBitmap(index, image)) {
      // The background is filled first unless it is clNone or the style is transparent.
      if (bkColor_ != clNone && (style & ILD_TRANSPARENT) == 0) {
        RECT area{x, y, x + image.Width(), y + image.Height()};
        HBRUSH brush = CreateSolidBrush(ColorToRGB(bkColor_));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
      }
      // ScanLine(0) serves as the start of the whole picture, as 32-bit top-down rows follow one
      // another with no gap.
      DrawAlphaPixels(dc, x, y, image.Width(), image.Height(), image.ScanLine(0), enabled);
      return;
    }
  }
  // CLR_DEFAULT draws with the list's own background colour.
  ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, CLR_DEFAULT, ListColor(blendColor_), style);
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
  if (link == nullptr) return;
  // A link belongs to one list at most; one moved here leaves its old list first, and one already
  // registered is not added twice.
  if (link->sender_ != nullptr && link->sender_ != this) link->sender_->UnRegisterChanges(link);
  link->sender_ = this;
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  auto found = std::find(links_.begin(), links_.end(), link);
  // An unknown link is ignored and its sender_ left as it is.
  if (found == links_.end()) return;
  links_.erase(found);
  link->sender_ = nullptr;
}

// Moves the link's registration and the owner's free notification from the old list to the new
// one; returns whether field changed.
bool LinkImageList(TComponent* owner, TCustomImageList*& field, TChangeLink& link, TCustomImageList* list) {
  if (field == list) return false;
  if (field != nullptr) {
    field->UnRegisterChanges(&link);
    field->RemoveFreeNotification(owner);
  }
  field = list;
  if (list != nullptr) {
    list->RegisterChanges(&link);
    list->FreeNotification(owner);
  }
  return true;
}

void TCustomImageList::EndUpdate() {
  // Extra EndUpdate calls at zero are ignored; a change held back fires once, when the outermost
  // update ends.
  if (updateCount_ > 0 && --updateCount_ == 0 && changePending_) Change();
}

void TCustomImageList::Change() {
  if (updateCount_ > 0 || (ComponentState() & (csLoading | csDestroying)) != 0) {
    // A change held back is remembered unless the list is being destroyed, so nothing fires
    // afterwards.
    changePending_ = (ComponentState() & csDestroying) == 0;
    return;
  }
  changePending_ = false;
  if (OnChange) OnChange(this);
  // Walks a copy, so handlers may register or unregister links while being told.
  for (TChangeLink* link : std::vector<TChangeLink*>(links_))
    if (link->OnChange) link->OnChange(this);
}

void TCustomImageList::Loaded() {
  TComponent::Loaded();
  // Announces a change that was held back while loading.
  if (changePending_) Change();
}

// Copies every setting inside an update; with shared images the source's handle is used but not
// owned (madeHere_ stays false), otherwise a duplicate is made and owned. A source without a
// handle leaves this list to make its own on demand.
void TCustomImageList::Assign(TCustomImageList& source) {
  if (&source == this) return;
  BeginUpdate();
  DestroyImageList();
  width_ = source.width_;
  height_ = source.height_;
  masked_ = source.masked_;
  bkColor_ = source.bkColor_;
  blendColor_ = source.blendColor_;
  drawingStyle_ = source.drawingStyle_;
  imageType_ = source.imageType_;
  allocBy_ = source.allocBy_;
  shareImages_ = source.shareImages_;
  if (source.handle_ != nullptr) {
    if (shareImages_) {
      handle_ = source.handle_;
    } else {
      handle_ = ImageList_Duplicate(source.handle_);
      madeHere_ = handle_ != nullptr;
    }
  }
  // Forces one change to be announced by the EndUpdate below.
  changePending_ = true;
  EndUpdate();
}

}  // namespace lv
