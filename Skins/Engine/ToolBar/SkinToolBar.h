// TsToolBar: a tool bar painted by the skin. Its background comes from a
// cache bitmap painted with the bar's section ("TOOLBAR"), every button from
// the "TOOLBUTTON" section with its image and caption, separators from the
// "DIVIDER" section; a bar that is not flat tracks its hot button itself.
// While the skin is off (or the bar's section is missing) it is the plain
// framework tool bar.
//
// The painting runs inside the system tool bar's custom drawing. Nothing
// there changes the bar: a button whose place no longer matches the system's
// asks for a new layout after the painting, and a new skin re-creates the
// window after the skin command has returned, never inside it.
#pragma once

#include <windows.h>

#include <memory>

#include "ComCtrls.h"
#include "SkinCommonData.h"

namespace lv {

// How a disabled button looks: blended with the bar behind it, greyed, or
// both.
enum TsDisabledKindFlag : unsigned { dkBlended = 1, dkGrayed = 2 };
using TsDisabledKind = unsigned;

class TsToolBar : public TToolBar {
public:
  // The skin state kind of a skinned tool bar (default section "TOOLBAR").
  static constexpr int kControlKind = 54;

  explicit TsToolBar(TComponent* owner);
  ~TsToolBar() override;
  LV_CLASS(TsToolBar, TToolBar)

  TsCommonData* SkinData() const { return skinData_.get(); }
  TsDisabledKind BtnDisabledKind() const { return btnDisabledKind_; }
  void SetBtnDisabledKind(TsDisabledKind value);
  // The lit button of a bar that is not flat (-1: none).
  int HotButtonIndex() const { return hotButtonIndex_; }
  // The drop-down button whose menu is open, or nullptr.
  TToolButton* DroppedButton() const { return droppedButton_; }

  // Hands the bar's drawing to the skin while it is skinned, back to the
  // system otherwise; whether it is skinned.
  bool UpdateDrawHandlers();
  // The button under a point of the client area, or -1.
  int ButtonAtPoint(POINT point);
  // Paints one button again at once (a visible button; -1 does nothing).
  void RepaintButton(int index);
  // Whether a new layout or a new window waits for the bar's next messages.
  bool RelayoutPending() const { return relayoutPending_; }
  bool RecreatePending() const { return recreatePending_; }

  void Loaded() override;
  void WndProc(TMessage& message) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;

private:
  void CustomDrawBackground(const RECT& rect, TCustomDrawStage stage, bool& defaultDraw);
  void CustomDrawButton(TToolButton& button, TCustomDrawState state, TCustomDrawStage stage,
                        TTBCustomDrawFlags& flags, bool& defaultDraw);
  void PaintButton(TToolButton& button, TCustomDrawState state, HDC dc);
  void PaintToolBarCache();
  void PaintClientFromCache(HDC dc, const RECT& rect);
  void PaintDividers(HDC dc);
  void PaintDivider(HDC dc, TToolButton& button);
  void PaintNonClient();
  void PaintPrint(TMessage& message);
  void CopyBorderStrips(HDC dc);
  bool HandleSkinCommand(TMessage& message);
  bool HandleSkinnedMessage(TMessage& message);
  void AfterInherited(TMessage& message);
  // The bar's own handling of a message (the framework tool bar's).
  void Inherited(TMessage& message);
  // The skin's handling of a message, in front of the bar's own.
  void SkinnedWndProc(TMessage& message);
  void TrackHotButton(int at);
  void OnNotifyBeforeInherited(TMessage& message);
  void Defer(bool relayout, bool recreate);
  void RunDeferred();
  void SwitchTheme(bool off);
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }

  std::unique_ptr<TsCommonData> skinData_;
  TsDisabledKind btnDisabledKind_ = dkBlended;
  int hotButtonIndex_ = -1;
  TToolButton* droppedButton_ = nullptr;
  bool relayoutPending_ = false;
  bool recreatePending_ = false;
  HWND deferredTo_ = nullptr;
};

}  // namespace lv
