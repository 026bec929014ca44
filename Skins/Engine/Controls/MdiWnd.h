// The handler of an MDI parent's client window (TacMDIWnd). The client shows
// the part of its form's frame cache where the frame paint put the skin's
// "MDIAREA" section, with its 2-pixel edge, and skinned scroll bars. Tiling,
// cascading and a new frame menu make the form paint its frame and menu line
// again. While the thumb of a bar is dragged nothing moves; when it is let go
// the children move a pixel a position (the client counts its range in
// pixels) and the bar stays there.
//
// Made by the form's MDI client skinner (Forms/MdiForm.h) through the maker
// that RegisterMdiClientHandler registers.
#pragma once

#include <windows.h>

#include <string>

#include "EditHandlers.h"

namespace lv {

class TCustomForm;
struct TBackgroundQuery;
class TsSkinProvider;

class TacMDIWnd : public TacBaseWnd {
public:
  TacMDIWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  ~TacMDIWnd() override;
  LV_CLASS(TacMDIWnd, TacBaseWnd)
  friend class TacMainWnd;  // TacMainWnd::Create binds it

  void HandleMessage(TMessage& message) override;

  // Filled by the maker.
  TCustomForm* Form = nullptr;
  TsCommonData* FormSkinData = nullptr;  // the provider's skin state
  TsSkinProvider* Provider = nullptr;

  // The client's background from the frame cache into dc (printing: dc
  // holds the whole window, frame included).
  void PaintMDIArea(HDC dc, bool printing);
  // The client's edge from the frame cache into the window DC dc.
  void PaintMDIBorder(HDC dc);

  // What lies behind the client window (its bars' corner and faded bars
  // show it): the part of the frame cache the client shows, addressed at the
  // client window's top-left, or the form's colour where the area is plain.
  void AnswerBackground(TBackgroundQuery& query);

private:
  bool Animating() const;
  bool ActiveChildMaximized() const;
  void OnScroll(TMessage& message);
  void AfterTileOrCascade();
};

// Registers the maker of the MDI client's handler with the forms (start-up,
// and tests).
void RegisterMdiClientHandler();

}  // namespace lv
