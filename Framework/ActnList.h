// Actions: commands with a caption, hint, image, short cut and state, shared
// by the controls and menu items linked to them. An action's OnUpdate runs
// when the application is idle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Menus.h"

namespace lv {

class TActionClient;
class TActionList;
class TCustomForm;

class TBasicAction : public TComponent {
public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  LV_CLASS(TBasicAction, TComponent)
  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
};

class TAction : public TBasicAction {
public:
  explicit TAction(TComponent* owner) : TBasicAction(owner) {}
  ~TAction() override;
  LV_CLASS(TAction, TBasicAction)

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* list);
  // The group the action is listed under in its list; stored only.
  const std::string& Category() const { return category_; }
  void SetCategory(const std::string& value) { category_ = value; }
  bool Execute() override;

  void AddClient(TActionClient* client);
  void RemoveClient(TActionClient* client);

private:
  void Changed();
  std::string caption_, hint_, category_;
  int imageIndex_ = -1;
  TShortCut shortCut_ = 0;
  bool checked_ = false, enabled_ = true, visible_ = true;
  TActionList* actionList_ = nullptr;
  std::vector<TActionClient*> clients_;
};

class TActionList : public TComponent {
public:
  explicit TActionList(TComponent* owner);
  ~TActionList() override;
  LV_CLASS(TActionList, TComponent)
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TAction* Actions(int index) const { return actions_.at(static_cast<size_t>(index)); }
  // Runs OnUpdate of every action; the application does this when idle.
  void UpdateActions();
  static void UpdateAll();
  // Executes the enabled action with this short cut among the lists owned by
  // form; true when one ran.
  static bool ExecuteShortCut(TCustomForm* form, TShortCut shortCut);

private:
  friend class TAction;
  std::vector<TAction*> actions_;
};

}  // namespace lv
