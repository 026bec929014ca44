// Class records: every registered class's name and parent, matching by exact
// name, and published properties read and written by name on every kind of
// control.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "EditCtrls.h"
#include "FileCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "SettingsTree.h"
#include "StdCtrls.h"
#include "VirtualTrees.h"
#include "WebBrowser.h"
#include "WizardCtrls.h"

namespace {

using namespace lv;

TEST(Components, OwnerFreesComponentsAndTellsThemAboutInsertAndRemove) {
  // Records, in order, every notification it receives, after the base class has handled it.
  struct Watcher : TComponent {
    explicit Watcher(TComponent* owner) : TComponent(owner) {}
    std::vector<std::pair<TComponent*, TOperation>> seen;
    void Notification(TComponent* component, TOperation operation) override {
      TComponent::Notification(component, operation);
      seen.emplace_back(component, operation);
    }
  };
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* watcher = new Watcher(owner.get());
  auto* other = new TComponent(owner.get());
  other->SetName("Other");
  // Looking up "other" finds the component named "Other", so names match without regard to case.
  EXPECT_EQ(owner->FindComponent("other"), other);
  // A second component of the same name under one owner throws; the component stays owned and is
  // freed with the owner.
  EXPECT_THROW((new TComponent(owner.get()))->SetName("Other"), EComponentError);
  ASSERT_FALSE(watcher->seen.empty());
  // The watcher was owned before other was created, so other's insertion is the first notification
  // it hears.
  EXPECT_EQ(watcher->seen.front(), std::make_pair(other, TOperation::opInsert));
  delete other;
  EXPECT_EQ(watcher->seen.back(), std::make_pair(other, TOperation::opRemove));
  // Two remain: the watcher, and the component whose naming threw; other left its owner when
  // deleted.
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->ComponentState() & csDesigning, 0u);

  struct Loading : TComponent {
    explicit Loading(TComponent* owner) : TComponent(owner) {}
    bool loadedWhileLoading = false;
    void Loaded() override { loadedWhileLoading = (ComponentState() & csLoading) != 0; }
  };
  auto* loading = new Loading(owner.get());
  // BeginLoading marks owned components as loading and EndLoading clears the flag.
  // loadedWhileLoading staying false rules out a Loaded call while the flag is still set.
  owner->BeginLoading();
  EXPECT_NE(loading->ComponentState() & csLoading, 0u);
  owner->EndLoading();
  EXPECT_EQ(loading->ComponentState() & csLoading, 0u);
  EXPECT_FALSE(loading->loadedWhileLoading);

  // A component that asked to be told forgets one that is freed elsewhere.
  auto outsider = std::make_unique<TComponent>(nullptr);
  // listener has no owner, so only FreeNotification ties it to outsider.
  auto* listener = new Watcher(nullptr);
  outsider->FreeNotification(listener);
  outsider.reset();
  EXPECT_EQ(listener->seen.back().second, TOperation::opRemove);
  delete listener;
}

TEST(ClassRecords, EveryClassHasAUniqueNameOtherThanItsParents) {
  std::set<std::string> names;
  // Every registered record needs a unique name. TObject alone has no parent; every other class
  // has a parent with a different name, descends from TObject and is found again by its own name.
  for (const TClassRecord* record : TClassRecord::Registered()) {
    SCOPED_TRACE(record->Name());
    EXPECT_TRUE(names.insert(record->Name()).second) << "a second class of this name";
    if (record->Name() == "TObject") {
      EXPECT_EQ(record->Parent(), nullptr);
      continue;
    }
    ASSERT_NE(record->Parent(), nullptr);
    EXPECT_NE(record->Parent()->Name(), record->Name());
    EXPECT_TRUE(record->InheritsFrom(TObject::StaticClass()));
    EXPECT_EQ(TClassRecord::Find(record->Name()), record);
  }
  for (const char* name : {"TObject", "TComponent", "TControl", "TButton", "TForm", "TWizardButton"})
    EXPECT_NE(TClassRecord::Find(name), nullptr) << name;
}

TEST(ClassRecords, InheritanceAndMatchingByExactName) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  // Matches compares the exact class name: no prefix and no ancestor counts.
  EXPECT_EQ(button->ClassName(), "TButton");
  EXPECT_TRUE(button->InheritsFrom(TWinControl::StaticClass()));
  EXPECT_FALSE(button->InheritsFrom(TCustomEdit::StaticClass()));
  EXPECT_TRUE(button->ClassType().Matches("TButton"));
  EXPECT_FALSE(button->ClassType().Matches("TButt"));
  EXPECT_FALSE(button->ClassType().Matches("TWinControl"));

  // The wizard's buttons are made by a helper class that stands for TButton:
  // their own name, matched as buttons.
  auto* wizard = new TWizard(&form);
  // Wizard buttons report their own class TWizardButton, descend from TButton, and also match
  // "TButton" because IsA points at TButton; a plain TButton has no IsA.
  TButton* next = wizard->Button(bkNext);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ClassName(), "TWizardButton");
  EXPECT_TRUE(next->InheritsFrom(TButton::StaticClass()));
  EXPECT_TRUE(next->ClassType().Matches("TButton"));
  EXPECT_EQ(next->ClassType().IsA(), &TButton::StaticClass());
  EXPECT_EQ(button->ClassType().IsA(), nullptr);
}

// Every kind of control the framework has, made on a form.
struct ControlKind {
  // Must equal the ClassName of what make creates, which the common-property test checks.
  const char* name;
  std::function<TControl*(TComponent* owner)> make;
};

template <class T>
ControlKind Kind(const char* name) {
  // The lambda captures nothing and creates a T owned by the given component.
  return {name, [](TComponent* owner) -> TControl* { return new T(owner); }};
}

const std::vector<ControlKind>& ControlKinds() {
  // Built on first call and shared by every later test.
  static const std::vector<ControlKind> kinds = {
      Kind<TLabel>("TLabel"), Kind<TSpeedButton>("TSpeedButton"), Kind<TButton>("TButton"),
      Kind<TEdit>("TEdit"), Kind<TMemo>("TMemo"), Kind<TCheckBox>("TCheckBox"), Kind<TGroupBox>("TGroupBox"),
      Kind<TPanel>("TPanel"), Kind<TRadioButton>("TRadioButton"), Kind<TListBox>("TListBox"),
      Kind<TImageListBox>("TImageListBox"), Kind<TComboBox>("TComboBox"), Kind<TColorBox>("TColorBox"),
      Kind<TStatusBar>("TStatusBar"), Kind<TToolBar>("TToolBar"), Kind<TToolButton>("TToolButton"),
      Kind<TPageControl>("TPageControl"), Kind<TTabSheet>("TTabSheet"), Kind<TTrackBar>("TTrackBar"),
      Kind<TSplitter>("TSplitter"), Kind<TSpinEdit>("TSpinEdit"),
      Kind<TValidateEdit>("TValidateEdit"), Kind<TDriveCombo>("TDriveCombo"), Kind<TButtonEdit>("TButtonEdit"),
      Kind<TFileNameEdit>("TFileNameEdit"), Kind<TDirectoryEdit>("TDirectoryEdit"),
      Kind<TLinkLabel>("TLinkLabel"), Kind<TPageListPage>("TPageListPage"), Kind<TPageList>("TPageList"),
      Kind<TSettingsTreeView>("TSettingsTreeView"), Kind<TWizardPage>("TWizardPage"), Kind<TWizard>("TWizard"),
      Kind<TVirtualStringTree>("TVirtualStringTree"), Kind<TWebBrowser>("TWebBrowser"), Kind<TForm>("TForm"),
      Kind<TFrame>("TFrame"), Kind<TBitBtn>("TBitBtn"), Kind<TMessageForm>("TMessageForm")};
  return kinds;
}

// Each kind is made on a fresh form, and every property set by name must agree with the control's
// own getter, and the reverse.
TEST(PublishedProperties, EveryControlKindReadsAndWritesItsCommonPropertiesByName) {
  for (const ControlKind& kind : ControlKinds()) {
    SCOPED_TRACE(kind.name);
    auto form = std::make_unique<TForm>(nullptr);
    TControl* control = kind.make(form.get());
    EXPECT_EQ(control->ClassName(), kind.name);
    SetOrdProp(*control, "Left", 17);
    EXPECT_EQ(control->Left(), 17);
    EXPECT_EQ(GetOrdProp(*control, "Left"), 17);
    SetOrdProp(*control, "Color", clRed);
    EXPECT_EQ(control->Color(), clRed);
    SetOrdProp(*control, "Visible", 0);
    EXPECT_FALSE(control->Visible());
    // Align is only read, and compared with its getter.
    EXPECT_EQ(GetOrdProp(*control, "Align"), static_cast<int64_t>(control->Align()));
    SetStrProp(*control, "Hint", "提示");
    EXPECT_EQ(control->Hint(), "提示");
    EXPECT_EQ(GetStrProp(*control, "Caption"), control->Caption());
    SetStrProp(*control, "Name", std::string("Named") + kind.name);
    EXPECT_EQ(control->Name(), std::string("Named") + kind.name);
    // GetObjectProp yields the control's own Font rather than a copy, so styling it changes the
    // control.
    TFont& font = GetObjectProp<TFont>(*control, "Font");
    EXPECT_EQ(&font, &control->Font());
    font.SetStyle(fsBold);
    EXPECT_EQ(control->Font().Style(), static_cast<TFontStyles>(fsBold));
    // TabStop is published exactly for TWinControl descendants.
    EXPECT_EQ(IsPublishedProp(*control, "TabStop"), control->InheritsFrom(TWinControl::StaticClass()));
    // 5 << 40 needs more than 32 bits, so Tag must keep all 64 bits through set and get.
    SetOrdProp(*control, "Tag", int64_t{5} << 40);  // wide enough for a pointer
    EXPECT_EQ(control->Tag(), int64_t{5} << 40);
    EXPECT_EQ(GetOrdProp(*control, "Tag"), int64_t{5} << 40);
  }
}

TEST(PublishedProperties, ControlKindsReadAndWriteTheirOwnProperties) {
  // Each case sets one ordinal property by name, then reads it back both through direct, the
  // control's getter, and by name.
  struct Case {
    std::function<TControl*(TComponent*)> make;
    const char* property;
    int64_t value;
    std::function<int64_t(TControl&)> direct;
  };
  // Kind<T>("").make reuses the factory; the name is not needed here. TMessageForm's direct casts
  // to TForm, so it must derive from TForm.
  const Case cases[] = {
      {Kind<TCheckBox>("").make, "Checked", 1, [](TControl& c) { return static_cast<TCheckBox&>(c).Checked(); }},
      {Kind<TRadioButton>("").make, "Checked", 1,
       [](TControl& c) { return static_cast<TRadioButton&>(c).Checked(); }},
      {Kind<TButton>("").make, "ModalResult", mrOk, [](TControl& c) { return static_cast<TButton&>(c).ModalResult(); }},
      {Kind<TEdit>("").make, "MaxLength", 12, [](TControl& c) { return static_cast<TEdit&>(c).MaxLength(); }},
      {Kind<TMemo>("").make, "ReadOnly", 1, [](TControl& c) { return static_cast<TMemo&>(c).ReadOnly(); }},
      {Kind<TLabel>("").make, "WordWrap", 1, [](TControl& c) { return static_cast<TLabel&>(c).WordWrap(); }},
      {Kind<TTrackBar>("").make, "Position", 4, [](TControl& c) { return static_cast<TTrackBar&>(c).Position(); }},
      {Kind<TToolBar>("").make, "Flat", 1, [](TControl& c) { return static_cast<TToolBar&>(c).Flat(); }},
      {Kind<TSplitter>("").make, "Beveled", 1, [](TControl& c) { return static_cast<TSplitter&>(c).Beveled(); }},
      {Kind<TPanel>("").make, "TabStop", 1, [](TControl& c) { return static_cast<TPanel&>(c).TabStop(); }},
      {Kind<TForm>("").make, "BorderStyle", static_cast<int64_t>(TFormBorderStyle::bsDialog),
       [](TControl& c) { return static_cast<int64_t>(static_cast<TForm&>(c).BorderStyle()); }},
      {Kind<TMessageForm>("").make, "FormStyle", static_cast<int64_t>(TFormStyle::fsStayOnTop),
       [](TControl& c) { return static_cast<int64_t>(static_cast<TForm&>(c).FormStyle()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    auto form = std::make_unique<TForm>(nullptr);
    TControl* control = c.make(form.get());
    SetOrdProp(*control, c.property, c.value);
    EXPECT_EQ(c.direct(*control), c.value);
    EXPECT_EQ(GetOrdProp(*control, c.property), c.value);
  }
  // The labels of the program are custom labels, whose table has the
  // label's properties.
  TLabel label(nullptr);
  EXPECT_TRUE(label.InheritsFrom(TCustomLabel::StaticClass()));
  const TClassRecord* declaring = nullptr;
  // FindProperty reports, through its out-argument, the class that declares WordWrap:
  // TCustomLabel, not TLabel.
  EXPECT_NE(label.ClassType().FindProperty("WordWrap", &declaring), nullptr);
  EXPECT_EQ(declaring, &TCustomLabel::StaticClass());
  TStatusBar bar(nullptr);
  SetStrProp(bar, "SimpleText", "就绪");
  EXPECT_EQ(bar.SimpleText(), "就绪");
}

TEST(PublishedProperties, AMissingPropertyOrOneOfAnotherKindIsAnError) {
  TButton button(nullptr);
  // Each access of the wrong kind throws EPropertyError: Checked is missing on TButton, Caption is
  // a string and not an ordinal, Left is an ordinal and not a string, and Hint is not an object.
  EXPECT_THROW(GetOrdProp(button, "Checked"), EPropertyError);
  EXPECT_THROW(SetOrdProp(button, "Caption", 1), EPropertyError);
  EXPECT_THROW(GetStrProp(button, "Left"), EPropertyError);
  EXPECT_THROW(GetObjectProp<TFont>(button, "Hint"), EPropertyError);
  // IsPublishedProp answers false for a missing property instead of throwing.
  EXPECT_FALSE(IsPublishedProp(button, "Checked"));
  // Font's own table serves the settings' XML as well.
  EXPECT_EQ(Published<TFont>().Name(), "TFont");
}

}  // namespace
