// The wizard's preview: the chosen source plays in a video window; the user
// plays and pauses it, moves through it with the seek bar and marks a start
// and an end point (whole seconds of the seek bar), which become the
// conversion's time range.
//
//   frame->OpenVideoFile(name);   // "打不开 %s!" when the source cannot load
//   ... the user plays, seeks, marks ...
//   frame->StopVideo();
//   start = frame->SelectionStartSeconds(), end = frame->SelectionEndSeconds();
//
// Main thread only; the source's decode and streaming threads are its own.
#pragma once

#include <memory>
#include <string>

#include "Forms.h"

namespace lv {

class TAction;
class TActionList;
class TAVPlayer;
class TImageList;
class TDSTrackBar;
class TFilterGraph;
class TLabel;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;
class TVideoWindow;

class TFramePreview : public TFrame {
public:
  explicit TFramePreview(TComponent* owner);
  LV_CLASS(TFramePreview, TFrame)

  // inputOwner: what file (a "stream:<id>" name) reads, kept until the
  // preview has closed it.
  void OpenVideoFile(const std::string& file, std::shared_ptr<void> inputOwner = {});
  // Stops the graph and empties it.
  void StopVideo();

  // The marked points in seconds (0: none).
  int SelectionStartSeconds() const;
  int SelectionEndSeconds() const;

  // The parts, for the wizard and the tests.
  TFilterGraph* FilterGraph() const { return FilterGraph_; }
  TVideoWindow* VideoWindow() const { return VideoWindow_; }
  TAVPlayer* Player() const { return plyPlayer_; }
  TDSTrackBar* TimeBar() const { return tbTime_; }
  TLabel* StartLabel() const { return lblStart_; }
  TLabel* EndLabel() const { return lblEnd_; }
  TLabel* TitleLabel() const { return lblTitle_; }
  TStatusBar* Status() const { return StatusBar_; }
  TAction* PlayAction() const { return actPlay_; }
  TAction* SetStartAction() const { return actSetStart_; }
  TAction* SetEndAction() const { return actSetEnd_; }
  TActionList* Actions() const { return actlst1_; }
  TToolBar* NaviBar() const { return tlbNavi_; }
  TToolButton* PlayButton() const { return btnPlay_; }
  // The tool bar's images: play, pause, set the start point, set the end point.
  TImageList* NaviImages() const { return ilNavi_; }

  void actPlayExecute(TObject* sender);
  void actPlayUpdate(TObject* sender);
  void actSetStartExecute(TObject* sender);
  void actSetEndExecute(TObject* sender);
  void actSetStartUpdate(TObject* sender);
  void actlst1Update();
  void tbTimeTimer(TObject* sender, int64_t currentMs, int64_t stopMs);

private:
  std::string PointText(int position) const;

  TFilterGraph* FilterGraph_ = nullptr;
  TVideoWindow* VideoWindow_ = nullptr;
  TAVPlayer* plyPlayer_ = nullptr;
  TPanel* tlbTop_ = nullptr;
  TLabel* lblTitle_ = nullptr;
  TPanel* pnlTime_ = nullptr;
  TDSTrackBar* tbTime_ = nullptr;
  TToolBar* tlbNavi_ = nullptr;
  TImageList* ilNavi_ = nullptr;
  TToolButton* btnPlay_ = nullptr;
  TToolButton* btnSetStart_ = nullptr;
  TToolButton* btnSetEnd_ = nullptr;
  TLabel* lblStart_ = nullptr;
  TLabel* lblEnd_ = nullptr;
  TStatusBar* StatusBar_ = nullptr;
  TActionList* actlst1_ = nullptr;
  TAction* actPlay_ = nullptr;
  TAction* actSetStart_ = nullptr;
  TAction* actSetEnd_ = nullptr;
};

}  // namespace lv
