// The extended border (TacBorderForm): a layered window without activation
// around a skinned form (or dialog) that shows the skin's wide frame and its
// shadow. Its picture is the owner's frame cache, painted by the owner; the
// border window only places it, gives it a region and passes mouse messages
// from the shadow band on to the form.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "Bitmap32.h"
#include "Classes.h"
#include "ExtBorderClient.h"
#include "Controls.h"
#include "Forms.h"
#include "Messages.h"

namespace lv {

class TsSkinProvider;
class TsCommonData;

class TacBorderForm : public TObject {
public:
  // owner: the provider (or dialog handler, a TExtBorderClient) whose frame
  // it shows; the border window is made invisible, with no owner component,
  // Tag -98.
  explicit TacBorderForm(TObject* owner);
  ~TacBorderForm() override;
  LV_CLASS(TacBorderForm, TObject)
  TacBorderForm(const TacBorderForm&) = delete;
  TacBorderForm& operator=(const TacBorderForm&) = delete;

  // Places and repaints the border window around its owner's window.
  void UpdateExBorder(bool repaint = true, std::uint8_t alpha = 255);
  // The border window's region (0, 0: no size change pending); the caller owns it.
  HRGN CreateBorderRegion(int pendingWidth = 0, int pendingHeight = 0);
  // Hit code for the screen point of message (WM_NCHITTEST), in Result.
  void HitTest(TMessage& message);
  // The border window's procedure.
  void HandleMessage(TMessage& message);
  // Shows a picture of the border window's size at alpha (a form's cover
  // during a skin change) and gives the window its region again, without
  // redraw.
  void ShowImage(const Bitmap32& picture, std::uint8_t alpha);
  // Hands the border window to whoever outlives the border with it (a hide
  // fade): its own procedure and its owner window back as they were before
  // the border took it; the border refers to it no more. Null without one.
  std::unique_ptr<TForm> ReleaseWindow();

  // The owner's window: the form's handle once made, else none.
  HWND OwnerWindow() const;
  // The border window's handle, or none.
  HWND Window() const;
  // The border window's origin lies this far left of and above the form's.
  int OffsetX() const;
  int OffsetY() const;
  // Hands a message to the border window's own procedure.
  void CallPrevious(TMessage& message);

  TObject* Owner = nullptr;
  TsSkinProvider* OwnerProvider = nullptr;
  TExtBorderClient* OwnerClient = nullptr;  // an owner without a provider (a dialog)
  TsCommonData* OwnerSkinData = nullptr;
  TForm* BorderWindow = nullptr;  // owned
  TWndMethod SavedBorderProc;
  HWND SavedOwnerWindow = nullptr;
  const Bitmap32* ShadowTemplate = nullptr;  // the manager's active or inactive shadow, not owned
  bool UpdateRunning = false;
  bool InMouseMessage = false;

private:
  class TBorderHook;
  // The part of the border window the form shows itself (client area and
  // menu line), in border-window coordinates.
  RECT ContentRect(int pendingWidth, int pendingHeight) const;
  void ShowPicture(const Bitmap32& picture, POINT place, SIZE size, std::uint8_t alpha);
  // UpdateExBorder for an owner without a provider.
  void UpdateClientBorder(bool repaint, std::uint8_t alpha);
  // The point of a mouse message lies in the shadow band (the hot title
  // button is then cleared).
  bool InShadowMargin(const TMessage& message) const;
  // The title button under a border-window point, numbered from 1; 0 none.
  int TitleButtonAt(POINT p) const;
  void UpdateCursor(TMessage& message);
  void PassMouseThrough(TMessage& message);
  void HandleDoubleClick(TMessage& message);
  bool HideCapture(TsSkinProvider& provider, bool parentClosing);
  void ToggleStretch(bool horizontal);
  void SnapBlendMove(TMessage& message);

  std::unique_ptr<TBorderHook> hook_;
  bool restacking_ = false;  // the border window puts itself below a stay-on-top form
};

}  // namespace lv
