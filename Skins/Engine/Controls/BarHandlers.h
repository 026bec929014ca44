// The handlers of single bars: framework status bars (TacStatusBarWnd),
// picture statics with a sunken edge in standard dialogs (TacEdgeWnd) and
// track bars (TacTrackWnd). Each paints its window from the skin into its
// cache and copies the cache to the window; the arithmetic (ticks, channel,
// thumb, panel text) is in BarGeometry.h.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Bitmap32.h"
#include "MainWnd.h"
#include "SmallHandlers.h"

namespace lv {

class TStatusBar;
class TSpeedButton;

// Status bars: the section, each part's "STATUSPANELMASK" (or dividers from
// "DIVIDER") and the panels' texts; owner-drawn panels are drawn by the
// status bar's OnDrawPanel into the skin's picture.
class TacStatusBarWnd : public TacMainWnd {
public:
  TacStatusBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                  bool repaint);
  LV_CLASS(TacStatusBarWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  void PaintToDC(HDC dc);
  // The framework status bar's border (its BorderWidth) from the cache into
  // the window's frame (dc: nullptr for the window's own).
  void PaintNonClient(HDC dc);
  void PaintStatusBarCache();
  bool IsSimple() const;
  int PartCount() const;
  RECT GetPartRect(int index) const;
  // The text of a part (-1: the simple panel).
  std::wstring GetPanelText(int index) const;

  // The served framework status bar; nullptr for a bare status window.
  TStatusBar* StatusBarControl = nullptr;

private:
  void PaintPanels(Bitmap32& cache);
  void PaintPanel(Bitmap32& cache, int index, const PixelRect& rect);
};

// Speed buttons, which have no window: the handler hooks the control's
// messages and paints its "SPEEDBUTTON" section, glyph and caption instead of
// the control. It lets go when the skin is taken off or the control goes
// (Detached), and its owner (the control adapter's graphic item, which also
// owns the skin data) then frees it.
class TacSpeedButtonHandler : public TObject {
public:
  TacSpeedButtonHandler(TControl& control, const std::string& section, TsSkinManager* manager, TsCommonData* skinData);
  ~TacSpeedButtonHandler() override;
  LV_CLASS(TacSpeedButtonHandler, TObject)
  void HandleMessage(TMessage& message);
  // 2 down, 1 hot or focused, 0 normal.
  int ButtonState() const;
  void PaintButtonCache();
  void PaintToDC(TMessage& message);

  TControl* Control = nullptr;
  TsSkinManager* Manager = nullptr;
  TsCommonData* ButtonSkinData = nullptr;
  bool Detached = false;

private:
  class THook;
  void Repaint();
  void Release();
  std::unique_ptr<THook> hook_;
};

// Picture statics with a sunken edge: the system paints the picture, the
// skin a frame 2 pixels wide around it.
class TacEdgeWnd : public TacStaticWnd {
public:
  using TacStaticWnd::TacStaticWnd;
  LV_CLASS(TacEdgeWnd, TacStaticWnd)
  void HandleMessage(TMessage& message) override;
  void PaintToDC(TMessage& message) override;
};

// Track bars: the section, the "TRACKBAR" section's channel, ticks and thumb.
class TacTrackWnd : public TacMainWnd {
public:
  TacTrackWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
              bool repaint);
  LV_CLASS(TacTrackWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  virtual bool IsVertical() const;
  void Paint(TMessage& message);
  void PaintTrackBar(Bitmap32& cache);

  bool ThumbPressed = false;
  int TrackSectionIndex = -1;
  int TickLength = 4;
  double TickStep = 0;

private:
  RECT GetChannelRect() const;
  RECT GetThumbRect() const;
  void PaintChannel(Bitmap32& cache);
  void PaintTicks(Bitmap32& cache, const RECT& channel);
  void PaintTick(Bitmap32& cache, int x, int y, bool horizontal);
  void PaintThumb(Bitmap32& cache);
  int TrackMask(const std::string& name) const;
};

// The end of the handlers as the program ends: the popup-menu windows'
// handlers, the page handlers and the providers still listed (a dialog's
// with its handlers) freed, then the system libraries the scroll bars loaded
// released. A second end finds nothing left to free.
void FinalizeSkinHandlers();

}  // namespace lv
