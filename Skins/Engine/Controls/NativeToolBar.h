// The handler of native tool bars ("ToolbarWindow32") in standard dialogs,
// such as the navigation bar of the file dialogs (TacToolBarWnd): the bar's
// background from its section, every button from "TOOLBUTTON" in its state,
// separators from "DIVIDER", the images from the bar's own image list and the
// captions in the skin's font colours. The bar keeps its own behaviour; only
// its painting is replaced. Where each piece goes is in NativeToolBarGeometry.h.
#pragma once

#include <windows.h>

#include <string>

#include "Bitmap32.h"
#include "MainWnd.h"

namespace lv {

class TacToolBarWnd : public TacMainWnd {
public:
  TacToolBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                bool repaint)
      : TacMainWnd(window, skinData, manager, section, repaint) {
    UseOwnManager();
  }
  LV_CLASS(TacToolBarWnd, TacMainWnd)

  void HandleMessage(TMessage& message) override;

  int ButtonCount() const;
  bool GetItemRect(int index, RECT& rect) const;
  // The non-client frame of a bar with a client edge, from the cache.
  void PaintBorder();
  // The bar's skinned background into the cache, when it changed.
  void UpdateCache();
  void PaintWindow(TMessage& message);
  // The client part of the painted bar to (0, 0) of dc (a window DC when
  // dc is nullptr).
  void PaintToDC(HDC dc);
  // The cache with every button over it.
  void PaintButtons(Bitmap32& bitmap);
  void PaintButton(int index, const RECT& rect, Bitmap32& bitmap);

  // Set when the cache is repainted: the client rectangle and the frame's width.
  RECT ClientArea{};
  int FrameWidth = 0;

private:
  // A skin state the handler made for itself follows the handler's manager.
  void UseOwnManager();
  bool Updating();
  void ReadGeometry();
};

}  // namespace lv
