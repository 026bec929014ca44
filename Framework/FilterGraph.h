// DirectShow as components: the filter graph (FilterGraph.cpp), the video
// window the graph shows its pictures in (VideoWindow.cpp) and the seek bar
// that follows and moves the graph's position (DSTrackBar.cpp).
//
//   TFilterGraph  graph;                 // inactive and empty
//   TVideoWindow  window; window.SetFilterGraph(&graph);
//   player.SetFilterGraph(&graph);       // a component with IFilter
//   graph.SetActive(true);               // adds the filters, which render
//   graph.Play();                        // their pins through RenderPin
//
// Video pins are connected to the video window's renderers in order of
// preference: the video mixing renderer in windowed mode, then the plain
// video renderer, for machines where the first cannot start (no 3D). Audio
// pins go to the DirectSound renderer; where there is no sound device the
// pin stays unconnected and the picture plays alone. RenderersUsed tells
// which ran. Main thread only.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Controls.h"
#include "Threads.h"

struct IGraphBuilder;
struct IMediaControl;
struct IMediaSeeking;
struct IVideoWindow;

namespace lv {

class TFilterGraph;
class TVideoWindow;

// A DirectShow failure: the system's text for the code, then " ($%x).".
class EDirectShowError : public std::runtime_error {
public:
  explicit EDirectShowError(HRESULT code);
  HRESULT Code() const { return code_; }

private:
  HRESULT code_;
};

enum class TFilterOperation { foAdding, foAdded, foRemoving, foRemoved, foRefresh };

// What a filter component gives the graph component.
class IFilter {
public:
  virtual ~IFilter() = default;
  // The DirectShow filter to add (not referenced for the caller), or nullptr.
  virtual IBaseFilter* GetFilter() = 0;
  virtual std::wstring GetName() = 0;
  virtual void NotifyFilter(TFilterOperation operation) = 0;
};

enum class TGraphState { gsUninitialized, gsStopped, gsPaused, gsPlaying };

class TFilterGraph : public TComponent {
public:
  explicit TFilterGraph(TComponent* owner);
  ~TFilterGraph() override;
  LV_CLASS(TFilterGraph, TComponent)

  bool Active() const { return graph_ != nullptr; }
  // Activating makes the graph and adds the filter components, which render
  // their pins; an EDirectShowError of theirs leaves the graph inactive.
  void SetActive(bool value);
  void Play();
  void Pause();
  void Stop();
  TGraphState State() const;
  // Removes every filter from the graph (the graph stays active).
  void ClearGraph();

  void InsertFilter(IFilter* filter);
  void RemoveFilter(IFilter* filter);
  void SetVideoWindow(TVideoWindow* window) { videoWindow_ = window; }

  IGraphBuilder* Graph() const { return graph_; }
  // Positions in milliseconds; 0 while inactive.
  int64_t PositionMs() const;
  int64_t DurationMs() const;
  void SetPositionMs(int64_t position);

  // Connects an output pin to a renderer (see the top of this file). Video
  // that no renderer takes throws EDirectShowError; audio that none takes
  // stays unconnected.
  void RenderPin(IPin* pin);
  // The renderers that took pins since activation, by name, "+" between.
  const std::string& RenderersUsed() const { return renderersUsed_; }

private:
  void NoteRenderer(const std::string& name);
  IMediaSeeking* Seeking() const;

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  std::vector<IFilter*> filters_;
  TVideoWindow* videoWindow_ = nullptr;
  std::string renderersUsed_;
};

// A black control that the video renderer's window fills.
class TVideoWindow : public TCustomControl {
public:
  explicit TVideoWindow(TComponent* owner);
  ~TVideoWindow() override;
  LV_CLASS(TVideoWindow, TCustomControl)

  // The graph component; the window forgets it when it is freed.
  TFilterGraph* FilterGraph() const { return graph_; }
  void SetFilterGraph(TFilterGraph* graph);

  // The graph's side: connects pin to the first renderer that takes it;
  // its name ("Video Mixing Renderer", "Video Renderer"), or "" when none did
  // (the last failure in *result).
  std::string ConnectPin(IGraphBuilder* graph, IPin* pin, HRESULT* result);
  // The renderer's window goes into ours once the graph is built; it lets
  // go before the graph goes.
  void Attach();
  void Detach();

protected:
  void Resize() override;
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TFilterGraph* graph_ = nullptr;
  IBaseFilter* renderer_ = nullptr;
  IVideoWindow* window_ = nullptr;
};

// A seek bar for the graph: every TimerInterval ms it shows the graph's
// position in steps of that interval (Max is the duration); moving the thumb
// seeks the graph there.
class TDSTrackBar : public TTrackBar {
public:
  explicit TDSTrackBar(TComponent* owner);
  ~TDSTrackBar() override;
  LV_CLASS(TDSTrackBar, TTrackBar)

  // The graph component; the bar forgets it when it is freed.
  TFilterGraph* FilterGraph() const { return graph_; }
  void SetFilterGraph(TFilterGraph* graph);
  unsigned TimerInterval() const { return timer_->Interval(); }
  void SetTimerInterval(unsigned ms) { timer_->SetInterval(ms); }
  // Reads the graph's position now (as the timer does).
  void UpdatePosition();

  // On every tick while the graph is active: position and duration in ms.
  std::function<void(TObject* sender, int64_t currentMs, int64_t stopMs)> OnTimer;

protected:
  void Changed() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TFilterGraph* graph_ = nullptr;
  TTimer* timer_;
};

}  // namespace lv
