/*
 * Implements actions and action lists. Each TAction keeps its caption, hint, image, short cut and
 * flags, and calls back every linked client through Changed only when a value really changes. A
 * list and its actions point at each other (the list's actions_ and each action's actionList_),
 * and only SetActionList keeps both sides in step. Every live TActionList is also entered in one
 * process-wide vector, so UpdateAll and ExecuteShortCut can reach them all. The loops walk copies
 * of these vectors, because a handler may add or remove clients, actions or lists while it runs.
 */
#include "ActnList.h"

#include <algorithm>

#include "Controls.h"
#include "Forms.h"

namespace lv {

namespace {
// A function-local static is built on first use, so the registry exists before the first list's
// constructor adds to it.
std::vector<TActionList*>& AllLists() {
  static std::vector<TActionList*> lists;
  return lists;
}
}  // namespace

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

TAction::~TAction() {
  Destroying();
  // ActionFreed may call RemoveClient and shrink clients_, which is why a copy is walked.
  for (TActionClient* client : std::vector<TActionClient*>(clients_)) client->ActionFreed();
  clients_.clear();
  // Takes the action out of its list's actions_, so the list keeps no pointer to a destroyed
  // action.
  SetActionList(nullptr);
}

void TAction::Changed() {
  for (TActionClient* client : std::vector<TActionClient*>(clients_)) client->ActionChanged(*this);
}

void TAction::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  Changed();
}
void TAction::SetHint(const std::string& value) {
  if (value == hint_) return;
  hint_ = value;
  Changed();
}
void TAction::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  Changed();
}
void TAction::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  shortCut_ = value;
  Changed();
}
void TAction::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed();
}
void TAction::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}
void TAction::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed();
}

bool TAction::Execute() {
  // OnUpdate runs first, so the enabled state tested is current; a disabled action returns false
  // without running OnExecute.
  Update();
  if (!enabled_) return false;
  return TBasicAction::Execute();
}

void TAction::SetActionList(TActionList* list) {
  if (list == actionList_) return;
  if (actionList_ != nullptr) {
    auto& actions = actionList_->actions_;
    actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
  }
  actionList_ = list;
  if (list != nullptr) list->actions_.push_back(this);
}

void TAction::AddClient(TActionClient* client) {
  // Adding a client twice leaves one entry.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TAction::RemoveClient(TActionClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

TActionList::TActionList(TComponent* owner) : TComponent(owner) { AllLists().push_back(this); }

TActionList::~TActionList() {
  Destroying();
  auto& lists = AllLists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  // Each action's actionList_ is cleared. The copy is needed because SetActionList erases from
  // actions_.
  for (TAction* action : std::vector<TAction*>(actions_)) action->SetActionList(nullptr);
}

void TActionList::UpdateActions() {
  for (TAction* action : std::vector<TAction*>(actions_)) action->Update();
}

void TActionList::UpdateAll() {
  for (TActionList* list : std::vector<TActionList*>(AllLists())) {
    // Lists still loading or already being destroyed are skipped.
    if ((list->ComponentState() & (csLoading | csDestroying)) != 0) continue;
    list->UpdateActions();
  }
}

// Only lists owned by form are searched, in registration order. A matching action that is disabled
// or hidden after its Update does not end the search. The first enabled, visible match decides the
// result, which is false when it has no OnExecute.
bool TActionList::ExecuteShortCut(TCustomForm* form, TShortCut shortCut) {
  for (TActionList* list : std::vector<TActionList*>(AllLists())) {
    if (list->Owner() != form) continue;
    for (TAction* action : std::vector<TAction*>(list->actions_)) {
      if (action->ShortCut() != shortCut) continue;
      action->Update();
      if (action->Enabled() && action->Visible()) return action->Execute();
    }
  }
  return false;
}

}  // namespace lv
