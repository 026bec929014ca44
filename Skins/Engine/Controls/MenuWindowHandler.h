// The handler of popup-menu windows (TacMnuWnd): while the skinned menus
// measure and draw a popup's items, it paints the popup's background and
// frame from the popup's border bitmap (MenuBorders.h) or its own section
// (the hook gives it "MAINMENU"), and it cleans up when popups close. A skin
// change reaches an open popup too, which then paints with the new skin.
//
// The window-creation hook makes one for every popup-menu window while the
// default manager skins popups; the handlers live in MenuWndHandlers. A
// handler unbinds itself when its window is destroyed. It is never freed
// from inside its own window's messages: when the last open popup has closed,
// the unbound handlers are freed once the messages of the moment are over
// (a message posted to a window of our own), so no handler is freed while
// its window procedure still runs it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Bitmap32.h"
#include "ScrollWnd.h"

namespace lv {

class TacMnuWnd : public TacScrollWnd {
public:
  TacMnuWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  LV_CLASS(TacMnuWnd, TacScrollWnd)
  void HandleMessage(TMessage& message) override;
  // The handler's section painted over the whole window.
  virtual void PaintCache(Bitmap32& cache);
  // TacMainWnd::Create binds through it.
  using TacScrollWnd::Bind;

private:
  void WindowDestroyed(TMessage& message);
  void EraseBackground(TMessage& message);
  void PaintFrame();
  // The window printed into the message's device context as it shows: the
  // frame and background from the skin, the items drawn by the menu.
  void Print(TMessage& message);
  // The picture the frame is taken from: the popup's border bitmap when it
  // was made for the window's size, else the section's picture.
  const Bitmap32& FrameSource();
  // The window's picture from the skin (the skin state's cache), painted
  // again when its size or its background changed.
  const Bitmap32& Cache();
  std::shared_ptr<Bitmap32> border_;  // the border bitmap last painted from
};

// Frees the handlers of MenuWndHandlers that have unbound themselves.
void FreeUnhookedMenuWndHandlers();
// Whether a deferred freeing is waiting.
bool MenuWndHandlersFreeingPending();

// Makes popup-menu windows get a TacMnuWnd (section "MAINMENU") through the
// creation hook.
void RegisterMenuWindowHandler();

}  // namespace lv
