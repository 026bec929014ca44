/*
 * Keeps a track bar in step with a filter graph's playback, in steps of the timer interval. Each
 * timer tick sets the bar's range and thumb from the active graph's duration and position. Moving
 * the thumb seeks the graph. A free notification clears graph_ when the graph is destroyed.
 */
#include <algorithm>

#include "FilterGraph.h"

namespace lv {

TDSTrackBar::TDSTrackBar(TComponent* owner) : TTrackBar(owner), timer_(new TTimer(this)) {
  timer_->SetInterval(1000);
  timer_->OnTimer = [this](TObject*) { UpdatePosition(); };
}

TDSTrackBar::~TDSTrackBar() {
  Destroying();
  SetFilterGraph(nullptr);
}

void TDSTrackBar::SetFilterGraph(TFilterGraph* graph) {
  if (graph == graph_) return;
  if (graph_ != nullptr) graph_->RemoveFreeNotification(this);
  graph_ = graph;
  if (graph_ != nullptr) graph_->FreeNotification(this);
}

void TDSTrackBar::Notification(TComponent* component, TOperation operation) {
  TTrackBar::Notification(component, operation);
  if (operation == TOperation::opRemove && component == graph_) graph_ = nullptr;
}

void TDSTrackBar::UpdatePosition() {
  if (graph_ == nullptr || !graph_->Active()) return;
  // Guarded against an interval of 0 before dividing. Example: a 125000 ms duration at 1000 ms
  // gives Max 125, and a 37500 ms position gives thumb 37.
  const int64_t interval = static_cast<int64_t>(std::max(1u, TimerInterval()));
  const int64_t duration = graph_->DurationMs(), position = graph_->PositionMs();
  SetMax(static_cast<int>(std::max<int64_t>(0, duration / interval)));
  SetPosition(static_cast<int>(position / interval));
  if (OnTimer) OnTimer(this, position, duration);
}

// The user moved the thumb: the graph follows.
void TDSTrackBar::Changed() {
  if (graph_ != nullptr && graph_->Active())
    graph_->SetPositionMs(static_cast<int64_t>(Position()) * static_cast<int64_t>(TimerInterval()));
  TTrackBar::Changed();
}

}  // namespace lv
