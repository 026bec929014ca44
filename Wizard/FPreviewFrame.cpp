/*
 * Builds a preview frame in which one filter graph, created first, is shared by the player, the
 * video window and the time track bar. A tool bar holds a play/pause action and two actions that
 * mark the cut's start and end points on the track bar. A status bar shows the playback progress.
 * OpenVideoFile must load a file and activate the graph before the actions enable themselves. The
 * marked points are track bar positions, and SelectionStartSeconds and SelectionEndSeconds turn
 * them into seconds through the bar's TimerInterval.
 */
#include "FPreviewFrame.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "AVPlayer.h"
#include "ActnList.h"
#include "ComCtrls.h"
#include "FilterGraph.h"
#include "ImgList.h"
#include "ProgramImages.h"
#include "ShellServices.h"
#include "StdCtrls.h"
#include "Strings.h"
#include "TextWin32.h"
#include "avlib.h"

namespace lv {

namespace {

constexpr int kBarHeight = 26;
constexpr int kPointLabelWidth = 96;

void ErrorBox(const std::string& text) {
  // The error is shown only when the shell supplies a message service; otherwise it is dropped
  // without a trace.
  if (IUserMessages* messages = ShellServices().messages) messages->ErrorBox(text);
}

// The owner frees the panel. It has no outer bevel, so the bar shows only its contents.
TPanel* AddBar(TWinControl* parent, TComponent* owner, TAlign align, int height) {
  auto* panel = new TPanel(owner);
  panel->SetParent(parent);
  panel->SetAlign(align);
  panel->SetHeight(height);
  panel->SetBevelOuter(TBevelCut::bvNone);
  return panel;
}

// The tool bar's items are placed in the order they are given their parent.
TToolButton* AddToolButton(TToolBar* bar, TComponent* owner, TAction* action) {
  // A null action gives an 8-pixel separator instead of a button. The parent is set last, after
  // the style and width.
  auto* button = new TToolButton(owner);
  if (action != nullptr) {
    button->SetAction(action);
    button->SetShowHint(true);
  } else {
    button->SetStyle(TToolButtonStyle::tbsSeparator);
    button->SetWidth(8);
  }
  button->SetParent(bar);
  return button;
}

// A label of a point on the tool bar: as wide as the longest time it shows,
// so that the bar keeps its place whatever the caption, and covering the
// bar's gap behind it.
TLabel* AddPointLabel(TToolBar* bar, const std::string& caption) {
  // The position 0,0 is a placeholder, because the tool bar lays its items out in the order they
  // join it.
  TLabel* label = AddLabel(bar, 0, 0, caption);
  label->SetAutoSize(false);
  label->SetTransparent(false);
  label->SetBounds(0, 0, kPointLabelWidth, 16);
  return label;
}

// The images get indexes 0 to 3 in the order play, pause, set start, set end. These are the
// indexes that makeAction and actPlayUpdate use.
TImageList* MakeNaviImages(TComponent* owner) {
  auto* list = new TImageList(owner);
  list->SetName("ilNavi");
  list->SetSize(16, 16);
  for (TProgramImage image : {TProgramImage::PreviewPlay, TProgramImage::PreviewPause,
                              TProgramImage::PreviewSetStart, TProgramImage::PreviewSetEnd}) {
    TBitmap picture;
    PaintProgramImage(image, 16, picture);
    list->Add(picture);
  }
  return list;
}

// A time in milliseconds as a time of day in the system's long format.
std::string LongTime(int64_t ms) {
  // Negative times show as zero, and the seconds wrap at a day. For example, 3723000 ms gives 3723
  // s, which shows as 1 h 2 min 3 s. The date fields are filled only to make a valid SYSTEMTIME.
  if (ms < 0) ms = 0;
  SYSTEMTIME time{};
  time.wYear = 2000;
  time.wMonth = 1;
  time.wDay = 1;
  const int64_t seconds = (ms / 1000) % 86400;
  time.wHour = static_cast<WORD>(seconds / 3600);
  time.wMinute = static_cast<WORD>(seconds / 60 % 60);
  time.wSecond = static_cast<WORD>(seconds % 60);
  wchar_t text[64] = {};
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, 64);
  return WideToUtf8(text);
}

}  // namespace

// Among the bottom-aligned controls, the status bar comes first, then the navigation bar, then the
// time panel. The video window fills the space left over.
TFramePreview::TFramePreview(TComponent* owner) : TFrame(owner) {
  SetBounds(0, 0, 330, 300);
  FilterGraph_ = new TFilterGraph(this);
  FilterGraph_->SetName("FilterGraph");

  actlst1_ = new TActionList(this);
  const auto makeAction = [this](const char* caption, const char* hint, int image) {
    auto* action = new TAction(this);
    action->SetActionList(actlst1_);
    action->SetCaption(caption);
    action->SetHint(hint);
    action->SetImageIndex(image);
    return action;
  };
  actPlay_ = makeAction("预览", "播放", 0);
  actSetStart_ = makeAction("开始点", "设置剪切用开始点", 2);
  actSetEnd_ = makeAction("结束点", "设置剪切用结束点", 3);
  actPlay_->OnExecute = [this](TObject* sender) { actPlayExecute(sender); };
  // The play action's update also sets whether the time panel is enabled, so this runs on every
  // action-list update.
  actPlay_->OnUpdate = [this](TObject* sender) {
    actPlayUpdate(sender);
    actlst1Update();
  };
  actSetStart_->OnExecute = [this](TObject* sender) { actSetStartExecute(sender); };
  actSetEnd_->OnExecute = [this](TObject* sender) { actSetEndExecute(sender); };
  actSetStart_->OnUpdate = [this](TObject* sender) { actSetStartUpdate(sender); };
  // The end action reuses the start action's update handler. That handler enables whichever action
  // arrives as the sender.
  actSetEnd_->OnUpdate = [this](TObject* sender) { actSetStartUpdate(sender); };

  tlbTop_ = AddBar(this, this, TAlign::alTop, 20);
  lblTitle_ = AddLabel(tlbTop_, 4, 3, "时间范围设置");

  StatusBar_ = new TStatusBar(this);
  StatusBar_->SetParent(this);
  StatusBar_->SetAlign(TAlign::alBottom);
  StatusBar_->Panels().Add()->SetWidth(400);

  ilNavi_ = MakeNaviImages(this);
  tlbNavi_ = new TToolBar(this);
  tlbNavi_->SetName("tlbNavi");
  tlbNavi_->SetParent(this);
  tlbNavi_->SetAlign(TAlign::alBottom);
  tlbNavi_->SetHeight(kBarHeight);
  tlbNavi_->SetFlat(true);
  tlbNavi_->SetImages(ilNavi_);
  tlbNavi_->SetButtonWidth(23);
  tlbNavi_->SetButtonHeight(22);
  btnPlay_ = AddToolButton(tlbNavi_, this, actPlay_);
  AddToolButton(tlbNavi_, this, nullptr);
  btnSetStart_ = AddToolButton(tlbNavi_, this, actSetStart_);
  lblStart_ = AddPointLabel(tlbNavi_, "起点[00:00:00]");
  btnSetEnd_ = AddToolButton(tlbNavi_, this, actSetEnd_);
  lblEnd_ = AddPointLabel(tlbNavi_, " 终点[00:00:00]");

  pnlTime_ = AddBar(this, this, TAlign::alBottom, 30);
  tbTime_ = new TDSTrackBar(this);
  tbTime_->SetParent(pnlTime_);
  tbTime_->SetAlign(TAlign::alClient);
  tbTime_->SetFilterGraph(FilterGraph_);
  tbTime_->SetFrequency(60);
  tbTime_->OnTimer = [this](TObject* sender, int64_t current, int64_t stop) { tbTimeTimer(sender, current, stop); };

  VideoWindow_ = new TVideoWindow(this);
  VideoWindow_->SetParent(this);
  VideoWindow_->SetAlign(TAlign::alClient);
  VideoWindow_->SetFilterGraph(FilterGraph_);

  plyPlayer_ = new TAVPlayer(this);
  plyPlayer_->SetName("plyPlayer");
  plyPlayer_->SetFilterGraph(FilterGraph_);
  plyPlayer_->SetDisableAudio(false);
}

void TFramePreview::OpenVideoFile(const std::string& file, std::shared_ptr<void> inputOwner) {
  // The graph is stopped and cleared before opening, so nothing of the previous file remains. An
  // open that fails, by returning false or throwing EAVError, leaves the graph inactive.
  FilterGraph_->SetActive(false);
  FilterGraph_->ClearGraph();
  StatusBar_->Panels()[0]->SetText("");
  bool opened = false;
  try {
    opened = plyPlayer_->OpenFile(file, std::move(inputOwner));
  } catch (const EAVError&) {
    opened = false;
  }
  if (!opened) {
    char text[1024];
    std::snprintf(text, sizeof text, "打不开 %s!", file.c_str());
    ErrorBox(text);
    return;
  }
  // The selection goes back to 0..0, so points marked in the previous file are not carried over.
  tbTime_->SetSelEnd(0);
  tbTime_->SetSelStart(0);
  try {
    // Activation can still fail after a good open. In that case the position is not updated.
    FilterGraph_->SetActive(true);
  } catch (const EDirectShowError& failure) {
    ErrorBox(failure.what());
    return;
  }
  tbTime_->UpdatePosition();
}

void TFramePreview::StopVideo() {
  // Nothing happens when the graph is inactive, so calling this twice is harmless.
  if (!FilterGraph_->Active()) return;
  FilterGraph_->Stop();
  FilterGraph_->SetActive(false);
  FilterGraph_->ClearGraph();
}

int TFramePreview::SelectionStartSeconds() const {
  // Positions count in units of TimerInterval milliseconds. For example, SelStart 90 with an
  // interval of 1000 gives 90 s. The int64 cast keeps the product from overflowing int, and the
  // division truncates.
  return static_cast<int>(static_cast<int64_t>(tbTime_->SelStart()) * tbTime_->TimerInterval() / 1000);
}

int TFramePreview::SelectionEndSeconds() const {
  return static_cast<int>(static_cast<int64_t>(tbTime_->SelEnd()) * tbTime_->TimerInterval() / 1000);
}

void TFramePreview::actPlayExecute(TObject*) {
  // A stopped or paused graph plays; a graph in any other state pauses.
  const TGraphState state = FilterGraph_->State();
  if (state == TGraphState::gsStopped || state == TGraphState::gsPaused)
    FilterGraph_->Play();
  else
    FilterGraph_->Pause();
}

void TFramePreview::actPlayUpdate(TObject*) {
  const TGraphState state = FilterGraph_->State();
  const bool still = state == TGraphState::gsStopped || state == TGraphState::gsPaused;
  // Image 0 is play and image 1 is pause, so the button offers the opposite of the current state.
  actPlay_->SetImageIndex(still ? 0 : 1);
  actPlay_->SetHint(state == TGraphState::gsPaused ? "Play" : "Pause");
  actPlay_->SetEnabled(FilterGraph_->Active());
}

std::string TFramePreview::PointText(int position) const {
  // This rounds to the nearest second, unlike the truncating SelectionStartSeconds. For example,
  // position 3 with an interval of 500 gives 1.5 s, shown as 2 s.
  const double seconds = static_cast<double>(position) * tbTime_->TimerInterval() / 1000.0;
  return FormatSecondsHMS(static_cast<int64_t>(std::llround(seconds)));
}

void TFramePreview::actSetStartExecute(TObject*) {
  // The position is first refreshed from the graph, so the point taken is the frame currently
  // shown.
  tbTime_->UpdatePosition();
  tbTime_->SetSelStart(tbTime_->Position());
  lblStart_->SetCaption("起点[" + PointText(tbTime_->Position()) + "]");
}

void TFramePreview::actSetEndExecute(TObject*) {
  tbTime_->UpdatePosition();
  tbTime_->SetSelEnd(tbTime_->Position());
  lblEnd_->SetCaption("终点[" + PointText(tbTime_->Position()) + "]");
}

void TFramePreview::actSetStartUpdate(TObject* sender) {
  const TGraphState state = FilterGraph_->State();
  auto* action = static_cast<TAction*>(sender);
  // Points can be marked only while an active graph is paused or playing.
  action->SetEnabled(FilterGraph_->Active() && (state == TGraphState::gsPaused || state == TGraphState::gsPlaying));
}

void TFramePreview::actlst1Update() {
  const TGraphState state = FilterGraph_->State();
  pnlTime_->SetEnabled(state == TGraphState::gsPaused || state == TGraphState::gsPlaying);
}

void TFramePreview::tbTimeTimer(TObject*, int64_t currentMs, int64_t stopMs) {
  // Both times go through LongTime, so they follow the user's time format and wrap at a day.
  StatusBar_->Panels()[0]->SetText("进度: " + LongTime(currentMs) + " 总时长: " + LongTime(stopMs));
}

}  // namespace lv
