// The preview's source component: for each file it opens it makes a push
// source filter (PushSource.h), hands it the player's settings and, once the
// graph component adds it, renders its video and audio pins. When the graph
// component removes it, the player lets go of it (and so of its input).
//
//   TAVPlayer* player = new TAVPlayer(owner);
//   player->SetFilterGraph(graph);
//   if (player->OpenFile(name)) graph->SetActive(true);
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "FilterGraph.h"
#include "PushSource.h"

namespace lv {

class TAVPlayer : public TComponent, public IFilter {
public:
  explicit TAVPlayer(TComponent* owner);
  ~TAVPlayer() override;
  LV_CLASS(TAVPlayer, TComponent)

  // The graph component the player belongs to; nullptr once that graph
  // component has been freed.
  TFilterGraph* FilterGraph() const { return graph_; }
  void SetFilterGraph(TFilterGraph* graph);
  const std::string& VideoFilters() const { return videoFilters_; }
  // A different text (not counting case and surrounding spaces) goes to the
  // current filter at once, which rebuilds its pictures' filter graph.
  void SetVideoFilters(const std::string& value);
  int LoopCount() const { return loopCount_; }
  void SetLoopCount(int value) { loopCount_ = value; }
  bool DisableAudio() const { return disableAudio_; }
  void SetDisableAudio(bool value);
  TFFOnBufferEvent OnBuffer;
  TFFOnAudioBufferEvent OnAudioBuffer;

  // A new filter for fileName; true when it loaded. A filter text the graph
  // refuses throws EAVError. The filter keeps inputOwner (the registered
  // stream a "stream:<id>" name reads) until it has closed the input.
  bool OpenFile(const std::string& fileName, std::shared_ptr<void> inputOwner = {});
  const std::string& FileName() const { return fileName_; }
  TFFPushSource* Filter() const { return filter_; }

  // IFilter
  IBaseFilter* GetFilter() override { return filter_; }
  std::wstring GetName() override;
  void NotifyFilter(TFilterOperation operation) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void ReleaseFilter();

  TFilterGraph* graph_ = nullptr;
  TFFPushSource* filter_ = nullptr;
  std::string fileName_;
  std::string videoFilters_;
  int loopCount_ = 1;
  bool disableAudio_ = false;
};

}  // namespace lv
