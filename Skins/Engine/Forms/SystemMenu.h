// The form's system menu as the title buttons see it (TsSystemMenu): which of
// close, maximize and minimize exist and which work. The skinned system menu
// itself comes later; meanwhile the system's own menu is shown.
#pragma once

namespace lv {

class TsSkinProvider;

class TsCustomSysMenu {
public:
  virtual ~TsCustomSysMenu() = default;
  virtual bool VisibleClose() const = 0;
  virtual bool VisibleMax() const = 0;
  virtual bool VisibleMin() const = 0;
  virtual bool EnabledMax() const = 0;
  virtual bool EnabledMin() const = 0;
  virtual bool EnabledRestore() const = 0;
};

class TsSystemMenu : public TsCustomSysMenu {
public:
  explicit TsSystemMenu(TsSkinProvider* owner) : Owner(owner) {}
  bool VisibleClose() const override;
  bool VisibleMax() const override;
  bool VisibleMin() const override;
  bool EnabledMax() const override;
  bool EnabledMin() const override;
  bool EnabledRestore() const override;
  // Brings the menu's items up to date (the system's menu needs nothing).
  void UpdateItems() {}

  TsSkinProvider* Owner = nullptr;
};

}  // namespace lv
