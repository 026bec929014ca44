/*
 * Keeps one push source filter for the player's current file and links it to a graph component.
 * OpenFile drops any earlier filter, copies the player's video filter text, audio switch, buffer
 * callbacks and loop count into a new one, and then loads the file. The graph component drives
 * NotifyFilter as it adds, removes or refreshes the player; these calls render the filter's pins,
 * stop it, or release it. SetVideoFilters and SetDisableAudio also reach a filter that already
 * exists, so settings made before or after OpenFile both apply.
 */
#include "AVPlayer.h"

#include <algorithm>
#include <cctype>

#include "TextWin32.h"
#include "avlib.h"

namespace lv {

namespace {

// Cuts spaces and tabs from both ends and lower-cases the rest, so " Negate " and "negate" compare
// equal; text made only of spaces and tabs gives "".
std::string TrimLower(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  std::string result = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

}  // namespace

TAVPlayer::TAVPlayer(TComponent* owner) : TComponent(owner) {}

TAVPlayer::~TAVPlayer() {
  Destroying();
  // Leaving the graph first runs RemoveFilter while filter_ still exists; ReleaseFilter then drops
  // whatever filter is left.
  SetFilterGraph(nullptr);
  ReleaseFilter();
}

void TAVPlayer::SetFilterGraph(TFilterGraph* graph) {
  // Setting the same graph again, nullptr included, does nothing, so the player is never inserted
  // into one graph twice.
  if (graph == graph_) return;
  if (graph_ != nullptr) {
    graph_->RemoveFilter(this);
    graph_->RemoveFreeNotification(this);
  }
  graph_ = graph;
  if (graph_ != nullptr) {
    graph_->InsertFilter(this);
    // Registers for the graph's free notification, so Notification hears when that graph component
    // is destroyed.
    graph_->FreeNotification(this);
  }
}

void TAVPlayer::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only forgets the pointer: a graph being freed gets no RemoveFilter call from the player.
  if (operation == TOperation::opRemove && component == graph_) graph_ = nullptr;
}

void TAVPlayer::SetVideoFilters(const std::string& value) {
  // An unchanged text (by the trimmed, lower-cased comparison) keeps the filter from rebuilding; a
  // changed text is stored exactly as given.
  if (TrimLower(value) == TrimLower(videoFilters_)) return;
  videoFilters_ = value;
  if (filter_ != nullptr) filter_->SetVideoFilters(value.c_str());
}

void TAVPlayer::SetDisableAudio(bool value) {
  disableAudio_ = value;
  if (filter_ != nullptr) filter_->SetDisableAudio(value ? TRUE : FALSE);
}

void TAVPlayer::ReleaseFilter() {
  if (filter_ != nullptr) filter_->Release();
  // Nulling filter_ lets foRemoved and the destructor both call this without releasing the same
  // filter twice.
  filter_ = nullptr;
}

bool TAVPlayer::OpenFile(const std::string& fileName, std::shared_ptr<void> inputOwner) {
  ReleaseFilter();
  filter_ = new TFFPushSource(L"FFMPEG Source Filter");
  filter_->KeepWhileOpen(std::move(inputOwner));
  filter_->SetVideoFilters(videoFilters_.c_str());
  filter_->SetDisableAudio(disableAudio_ ? TRUE : FALSE);
  filter_->SetOnBuffer(OnBuffer);
  filter_->SetOnAudioBuffer(OnAudioBuffer);
  // Loop counts below 1 are sent as 1; for example, 0 or -3 becomes 1.
  filter_->SetLoopCount(std::max(1, loopCount_));
  // On failure the new filter stays in filter_ and fileName_ keeps the previous name.
  if (filter_->LoadFile(Utf8ToWide(fileName)) != S_OK) return false;
  fileName_ = fileName;
  return true;
}

std::wstring TAVPlayer::GetName() { return Utf8ToWide(Name()); }

void TAVPlayer::NotifyFilter(TFilterOperation operation) {
  switch (operation) {
    case TFilterOperation::foAdded:
      if (filter_ == nullptr || graph_ == nullptr) return;
      if (filter_->HasVideo()) graph_->RenderPin(filter_->VideoPin());
      if (filter_->HasAudio()) graph_->RenderPin(filter_->AudioPin());
      break;
    case TFilterOperation::foRemoving:
      if (filter_ != nullptr) {
        FILTER_STATE state = State_Stopped;
        // Stops the filter only when its state can be read and it is not already stopped.
        if (filter_->GetState(0, &state) == S_OK && state != State_Stopped) filter_->Stop();
      }
      break;
    case TFilterOperation::foRemoved: ReleaseFilter(); break;
    case TFilterOperation::foRefresh:
      if (graph_ != nullptr) {
        // Removing and reinserting the player makes the graph add its filter again, which triggers
        // foAdded once more.
        graph_->RemoveFilter(this);
        graph_->InsertFilter(this);
      }
      break;
    default: break;
  }
}

}  // namespace lv
