// The handler of a framework tool bar (TToolBar) that the skin manager lists
// as a tool bar (TacToolBarVCLWnd): the control adapter gives it one, and it
// paints the bar as the skinned tool bar paints itself. It takes over the
// bar's two custom-draw events while the skin is on: the background comes from
// a cache painted with the bar's section, every button from "TOOLBUTTON"
// (ToolBarPaint.h); a bar that is not flat gets its hot button lit by the
// handler. The skin's removal gives the events back empty and the bar paints
// natively again.
#pragma once

#include <windows.h>

#include <string>

#include "ComCtrls.h"
#include "MainWnd.h"

namespace lv {

class TacToolBarVCLWnd : public TacMainWnd {
public:
  TacToolBarVCLWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                   bool repaint);
  ~TacToolBarVCLWnd() override;
  LV_CLASS(TacToolBarVCLWnd, TacMainWnd)

  void HandleMessage(TMessage& message) override;

  // The served bar (nullptr when the skin state's control is none).
  TToolBar* ToolBarControl = nullptr;
  // The drop-down button whose menu is open, or nullptr.
  TToolButton* DroppedButton = nullptr;
  // The lit button of a bar that is not flat (-1: none).
  int HotButtonIndex = -1;

  // Paints one button again at once (a visible button; -1 does nothing).
  void RepaintButton(int index);

protected:
  void ControlGone() override;

private:
  bool Skinned() const;
  void AssignDrawEvents();
  void ClearDrawEvents();
  void CustomDrawBackground(const RECT& rect, TCustomDrawStage stage, bool& defaultDraw);
  void CustomDrawButton(TToolButton& button, TCustomDrawState state, TCustomDrawStage stage,
                        TTBCustomDrawFlags& flags, bool& defaultDraw);
  void PaintButton(TToolButton& button, TCustomDrawState state, HDC dc);
  bool CacheStale() const;
  void PaintToolBarCache();
  void PaintClientFromCache(HDC dc, const RECT& rect);
  void CopyBorderStrips(HDC dc);
  void PaintNonClient(HDC given);
  void PaintPrint(TMessage& message);
  bool HandleSkinCommand(TMessage& message);
  void OnNotify(TMessage& message);
  void AfterBase(TMessage& message);
  void TrackHotButton(int at);
  int ButtonAtPoint(POINT point);
};

// Makes the handler for a framework tool bar (nullptr for another control).
TacMainWnd* MakeToolBarVclWnd(TWinControl& control, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section);
// Lets the control adapter make the handler of listed tool bars (the program
// calls it at start, with the engine's other registrations).
void RegisterToolBarHandler();

}  // namespace lv
