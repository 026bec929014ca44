// Icons and image lists of 32-bit images with alpha.
//
// An image list wraps a system image list (HIMAGELIST), so that native
// controls (tool bars, tabs, menus) can be handed its handle. Images keep
// their alpha channel; Draw blends them over the canvas. A list tells the
// controls that use it about changes through change links; a derived list
// may draw its images itself by overriding DoDraw and may react to changes
// by overriding Change.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics.h"

namespace lv {

// An icon; it owns its handle.
class TIcon : public TGraphicsObject {
public:
  TIcon() = default;
  ~TIcon() override;
  LV_CLASS(TIcon, TGraphicsObject)

  HICON Handle() const { return icon_; }
  // Takes the icon: it is destroyed with this object.
  void SetHandle(HICON icon);
  // Gives the icon away; this object is empty afterwards.
  HICON ReleaseHandle();
  bool Empty() const { return icon_ == nullptr; }
  int Width() const;
  int Height() const;
  void Assign(const TIcon& source);
  // Makes the icon from a 32-bit bitmap; its alpha is the icon's transparency.
  void FromBitmap(TBitmap& bitmap);
  void Draw(TCanvas& canvas, int x, int y);

private:
  HICON icon_ = nullptr;
};

class TCustomImageList;

// What a control that shows images of a list keeps to be told of changes.
class TChangeLink {
public:
  ~TChangeLink();
  TChangeLink() = default;
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  TCustomImageList* Sender() const { return sender_; }
  TNotifyEvent OnChange;

private:
  friend class TCustomImageList;
  TCustomImageList* sender_ = nullptr;
};

enum class TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum class TImageType { itImage, itMask };

class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;
  LV_CLASS(TCustomImageList, TComponent)

  // Size of every image. Changing it empties the list.
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int value) { SetSize(value, height_); }
  void SetHeight(int value) { SetSize(width_, value); }
  void SetSize(int width, int height);
  bool Masked() const { return masked_; }
  void SetMasked(bool value);
  int AllocBy() const { return allocBy_; }
  void SetAllocBy(int value) { allocBy_ = value > 0 ? value : 1; }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor value);
  TColor BlendColor() const { return blendColor_; }
  void SetBlendColor(TColor value) { blendColor_ = value; }
  TDrawingStyle DrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(TDrawingStyle value);
  TImageType ImageType() const { return imageType_; }
  void SetImageType(TImageType value);
  // Shared: a system list handed to this one (SetHandle, Assign) belongs to
  // someone else and is not destroyed; one it made itself always is.
  bool ShareImages() const { return shareImages_; }
  void SetShareImages(bool value) { shareImages_ = value; }

  // The system list, made when first asked for.
  HIMAGELIST Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Adopts a system list (destroying the own one unless shared); its image
  // size becomes the list's size.
  void SetHandle(HIMAGELIST list);
  int Count() const;

  // Adds a 32-bit image (and a mask bitmap whose black pixels show): the
  // image's alpha is kept; an image without any alpha is opaque where the
  // mask shows, or everywhere without a mask. Returns the new index.
  int Add(TBitmap& image, TBitmap* mask = nullptr);
  // Adds an image whose pixels of maskColor are transparent.
  int AddMasked(TBitmap& image, TColor maskColor);
  int AddIcon(TIcon& icon);
  void Replace(int index, TBitmap& image, TBitmap* mask = nullptr);
  void ReplaceIcon(int index, TIcon& icon);
  void Delete(int index);
  void Move(int from, int to);
  void Clear();
  // The image with its alpha (straight, not premultiplied) into bitmap.
  bool GetBitmap(int index, TBitmap& bitmap);
  bool GetIcon(int index, TIcon& icon);

  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true);
  void Draw(TCanvas& canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled = true);

  // Changes are announced to OnChange and to the registered links; between
  // BeginUpdate and EndUpdate one announcement is made at the end.
  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  TNotifyEvent OnChange;

  virtual void Assign(TCustomImageList& source);

protected:
  // Draws one image at x, y; every drawing of the list comes here. style
  // holds ILD_ values of the drawing style and image type.
  virtual void DoDraw(int index, TCanvas& canvas, int x, int y, UINT style, bool enabled);
  // The list changed; tells OnChange and the links.
  virtual void Change();
  void Loaded() override;
  void CreateImageList();
  void DestroyImageList();

private:
  void CheckIndex(int index, const char* operation) const;
  bool changePending_ = false;
  int width_ = 16, height_ = 16, allocBy_ = 4;
  bool masked_ = true, shareImages_ = false;
  TColor bkColor_ = clNone, blendColor_ = clNone;
  TDrawingStyle drawingStyle_ = TDrawingStyle::dsNormal;
  TImageType imageType_ = TImageType::itImage;
  HIMAGELIST handle_ = nullptr;
  bool madeHere_ = false;  // handle_ was made by this list
  int updateCount_ = 0;
  std::vector<TChangeLink*> links_;
};

class TImageList : public TCustomImageList {
public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
  LV_CLASS(TImageList, TCustomImageList)
};

// Points field, the image list a component shows, at list: the old list no
// longer tells link of its changes nor owner of its being freed, the new one
// does. False when field was list already.
bool LinkImageList(TComponent* owner, TCustomImageList*& field, TChangeLink& link, TCustomImageList* list);

// Blends a 32-bit image with straight alpha (BGRA rows, top down) onto dc at
// x, y; disabled draws it grey and half transparent.
void DrawAlphaPixels(HDC dc, int x, int y, int width, int height, const std::uint32_t* pixels, bool enabled);

}  // namespace lv
