// What the extended border window (TacBorderForm, Forms) and the title-button
// glow ask of an owner that is not a form with a skin provider: a skinned
// standard dialog, whose handler lives with the controls. The border and the
// glow see such an owner only through this interface.
#pragma once

#include <windows.h>

namespace lv {

class TExtBorderClient {
public:
  virtual ~TExtBorderClient() = default;
  // The window the border lies around.
  virtual HWND BorderClientWindow() const = 0;
  // The border window around it, nullptr without one.
  virtual HWND BorderClientBorderWindow() const = 0;
  // How far the border window's origin lies left of and above the window's.
  virtual POINT BorderClientOffset() const = 0;
  // Repaints the frame cache (the border's picture) when its background changed.
  virtual void PaintBorderPicture() = 0;
  // The part of the border window the window shows itself (left out of the
  // border's region), in border-window coordinates; empty when none. While
  // the border follows a size change, the window's last client size and the
  // size pending for the window (0: none) bound it.
  virtual RECT BorderClientContent(int pendingWidth, int pendingHeight) const = 0;
  // The border window follows a size change of the window.
  virtual bool BorderClientSizing() const = 0;
  // Copies what the window shows of its client area into the picture at its
  // place there, opaque.
  virtual void CopyClientIntoPicture() = 0;
  // The hit code of a screen point over the border window; lights the title
  // button under it. -1 where the window has nothing.
  virtual LRESULT BorderClientHitTest(POINT screen) = 0;
  // The border shows the whole picture, the window's own part too (a blended
  // drag, a closing fade): no hole in its region.
  virtual bool BorderShowsWholePicture() const = 0;
};

}  // namespace lv
