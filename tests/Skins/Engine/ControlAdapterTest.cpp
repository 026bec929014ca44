/*
 * Tests how the control adapter picks up a skinned form's children, gives the ones on the
 * manager's class lists a message handler, and lets them go again. A fixture starts program-style
 * skinning, builds a form, and adds child controls to it. The Skin helper then makes the form's
 * provider and its adapter. Each test checks the result through HandlerClass, which reads the hook
 * bound to a control's window. Tests also check the adapter's items, and the effect of the
 * OnSkinItem callback, skinning rules, parent notifications and the skin message.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlAdapter.h"
#include "MainWnd.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "StdCtrls.h"

namespace {

using namespace lv;

// A skinned form with the program's class lists (only "TButton" listed) and
// the control adapter registered as the program registers it.
class ControlAdapterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skinning must be started before any form is made, and the test stops at once if the manager
    // did not become active.
    skinning_.Start(manager_);
    ASSERT_TRUE(manager_.Active());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(80, 80, 400, 260);
  }
  void TearDown() override {
    // The form, and with it every control it owns, is destroyed while skinning is still on, before
    // End is called.
    form_.reset();
    skinning_.End();
  }
  template <class T>
  T* Add(const std::string& caption, int top) {
    // The form owns each added control, so nothing here deletes it. Every control sits at x 20
    // with a 120 by 26 size, and only its top differs.
    auto* control = new T(form_.get());
    control->SetParent(form_.get());
    control->SetBounds(20, top, 120, 26);
    control->SetCaption(caption);
    return control;
  }
  // The provider, its adapter made and given the children.
  TacCtrlAdapter& Skin() {
    // The form needs a window before its provider is made, so the adapter can look at live child
    // windows when it is created.
    form_->HandleNeeded();
    provider_ = new TsSkinProvider(form_.get());
    provider_->CreateAdapter();
    auto* adapter = dynamic_cast<TacCtrlAdapter*>(provider_->ControlAdapter.get());
    // Throwing ends the calling test with an error instead of handing back a reference to nothing.
    if (adapter == nullptr) throw std::runtime_error("no control adapter");
    return *adapter;
  }
  static std::string HandlerClass(TWinControl& control) {
    // Only an allocated handle is asked for its hook, so this check never creates a window. Both
    // no window and no hook read as "none".
    TacMainWnd* handler = control.HandleAllocated() ? GetMessageHook(control.Handle()) : nullptr;
    return handler != nullptr ? handler->ClassName() : "none";
  }

  // Declared before manager_ so it already exists when the manager is built with its address, and
  // is destroyed after it.
  TWindowSkinNotices notices_;
  TsSkinManager manager_{&notices_};
  engine_test::TProgramControlSkinning skinning_;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;  // owned by the form
};

TEST_F(ControlAdapterTest, OnlyListedButtonsGetHandlersAndLabelsTakeTheSkinsFontColour) {
  auto* button = Add<TButton>("确定", 20);
  auto* edit = Add<TEdit>("text", 60);
  auto* label = Add<TLabel>("标签", 100);
  // Both labels start out opaque with a custom font colour, so the test can see which one the
  // adapter changes.
  label->SetControlStyle(label->ControlStyle() | csOpaque);
  label->Font().SetColor(0x123456);
  ASSERT_NE(label->ControlStyle() & csOpaque, 0u);
  // A label on a panel that keeps the system's look keeps its colours.
  auto* panel = Add<TPanel>("", 140);
  auto* panelLabel = new TLabel(form_.get());
  panelLabel->SetParent(panel);
  panelLabel->SetCaption("面板上的标签");
  panelLabel->SetControlStyle(panelLabel->ControlStyle() | csOpaque);
  panelLabel->Font().SetColor(0x123456);
  form_->HandleNeeded();
  edit->HandleNeeded();
  button->HandleNeeded();

  TacCtrlAdapter& adapter = Skin();
  // Only the button has an item: the edit has a window, but its class is not on the lists.
  ASSERT_EQ(adapter.ItemCount(), 1);
  TacAdapterItem* item = adapter.GetItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ChildControl, button);
  ASSERT_NE(item->SkinHandler, nullptr);
  EXPECT_EQ(item->SkinHandler->ClassName(), "TacButtonWnd");
  EXPECT_EQ(item->ItemSkinData->SkinSection(), "BUTTON");
  EXPECT_EQ(HandlerClass(*button), "TacButtonWnd");
  EXPECT_EQ(HandlerClass(*edit), "none");
  // Skinning takes the opaque style off the form's own label and gives it the skin's global font
  // colour.
  EXPECT_EQ(label->ControlStyle() & csOpaque, 0u);
  EXPECT_TRUE(label->Transparent()) << "it paints no background of its own over the skin";
  EXPECT_EQ(label->Font().Color(), manager_.GetGlobalFontColor());
  EXPECT_NE(panelLabel->ControlStyle() & csOpaque, 0u);
  EXPECT_EQ(panelLabel->Font().Color(), TColor(0x123456));
  // GetItem answers null for any index outside 0 to ItemCount minus 1, at either end.
  EXPECT_EQ(adapter.GetItem(-1), nullptr);
  EXPECT_EQ(adapter.GetItem(adapter.ItemCount()), nullptr);

  // Taking the skin off gives the button back its own procedure and frees
  // the adapter.
  ReleaseAdapter(*provider_);
  EXPECT_EQ(provider_->ControlAdapter, nullptr);
  EXPECT_EQ(HandlerClass(*button), "none");
}

TEST_F(ControlAdapterTest, ClassNamesMatchExactlyAndTheLowestListWins) {
  struct Case {
    const char* name;
    std::vector<std::pair<TThirdPartyKind, const char*>> lists;
    bool bitButton;  // a TBitBtn, else a TButton
    const char* handler;
  };
  const Case cases[] = {
      {"program lists", {}, false, "TacButtonWnd"},
      {"descendant of a listed class", {}, true, "none"},
      {"case differs", {{TThirdPartyKind::Buttons, "tbutton"}}, false, "none"},
      {"bitmap buttons listed", {{TThirdPartyKind::BitBtns, "TBitBtn"}}, true, "TacBitBtnWnd"},
      {"two lists, lower index wins",
       {{TThirdPartyKind::Buttons, "TBitBtn"}, {TThirdPartyKind::BitBtns, "TBitBtn"}},
       true,
       "TacButtonWnd"},
      {"only the speed-button list", {{TThirdPartyKind::Buttons, " "}, {TThirdPartyKind::SpeedButton, "TButton"}},
       false, "none"},
      {"one of several lines", {{TThirdPartyKind::Buttons, "TPanel\nTButton\nTEdit"}}, false, "TacButtonWnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from freshly reset lists and its own new form, so one case's lists and
    // handlers do not carry into the next. Assigning form_ destroys the previous form together
    // with its provider.
    manager_.UpdateThirdPartyLists(true);
    for (const auto& [kind, lines] : c.lists) manager_.SetThirdParty(kind, lines);
    form_ = std::make_unique<TForm>(nullptr);
    TWinControl* control = c.bitButton ? static_cast<TWinControl*>(Add<TBitBtn>("OK", 20)) : Add<TButton>("OK", 20);
    control->HandleNeeded();
    TacCtrlAdapter& adapter = Skin();
    EXPECT_EQ(HandlerClass(*control), c.handler);
    // A control that gets no handler must also get no adapter item.
    EXPECT_EQ(adapter.ItemCount(), std::string(c.handler) == "none" ? 0 : 1);
  }
  // Resets the lists once more after the last case.
  manager_.UpdateThirdPartyLists(true);
}

TEST_F(ControlAdapterTest, RefusedTaggedAndRuledOutControlsStayNative) {
  auto* refused = Add<TButton>("refused", 20);
  auto* tagged = Add<TButton>("tagged", 60);
  auto* chosen = Add<TButton>("chosen", 100);
  // A control carrying this tag is refused, as IsChildSkinnable confirms below.
  tagged->SetTag(-98);
  for (TWinControl* c : {static_cast<TWinControl*>(refused), static_cast<TWinControl*>(tagged),
                         static_cast<TWinControl*>(chosen)})
    c->HandleNeeded();
  form_->HandleNeeded();
  provider_ = new TsSkinProvider(form_.get());
  // The callback runs for each candidate child. Clearing canBeAdded keeps that child out, and
  // setting section makes the adapter skin it under a different section.
  provider_->OnSkinItem = [&](TComponent* item, bool& canBeAdded, std::string& section) {
    if (item == refused) canBeAdded = false;
    if (item == chosen) section = "CHECKBOX";
  };
  provider_->CreateAdapter();
  auto* adapter = dynamic_cast<TacCtrlAdapter*>(provider_->ControlAdapter.get());
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(HandlerClass(*refused), "none");
  EXPECT_EQ(HandlerClass(*tagged), "none");
  EXPECT_FALSE(adapter->IsChildSkinnable(tagged));
  ASSERT_EQ(adapter->ItemCount(), 1);
  EXPECT_EQ(adapter->GetItem(0)->ChildControl, chosen);
  EXPECT_EQ(adapter->GetItem(0)->ItemSkinData->SkinSection(), "CHECKBOX");

  // Without the rule for listed controls nothing more is skinned, not even
  // a new child window.
  manager_.SetSkinningRules(srStdForms | srStdDialogs);
  auto* later = Add<TButton>("later", 140);
  later->HandleNeeded();
  adapter->AddAllItems(nullptr);
  EXPECT_EQ(HandlerClass(*later), "none");
  manager_.SetSkinningRules(srStdForms | srStdDialogs | srThirdParty);
  adapter->AddAllItems(nullptr);
  EXPECT_EQ(HandlerClass(*later), "TacButtonWnd");
  EXPECT_EQ(adapter->ItemCount(), 2);
}

TEST_F(ControlAdapterTest, OneItemPerControlAndADetachedHandlerIsReplaced) {
  auto* button = Add<TButton>("OK", 20);
  button->HandleNeeded();
  TacCtrlAdapter& adapter = Skin();
  ASSERT_EQ(adapter.ItemCount(), 1);
  TacAdapterItem* item = adapter.GetItem(0);
  TacMainWnd* first = item->SkinHandler;
  // Adding a control that already has an item neither makes a second item nor replaces its working
  // handler.
  adapter.AddItemWithSection(button, "");
  adapter.AddItem(button);
  EXPECT_EQ(adapter.ItemCount(), 1);
  EXPECT_EQ(item->SkinHandler, first);

  // The handler lets go of the window: the next call binds a new handler in
  // the same item; a dead item goes at the next look at all children.
  TacMainWnd* detached = first;
  // DetachMessageHook takes the handler by reference. The second check confirms the handler has
  // marked itself unhooked.
  DetachMessageHook(button->Handle(), false, false, detached);
  ASSERT_TRUE(first->Unhooked);
  // The existing item is reused: its SkinHandler is replaced by a new, hooked handler that now
  // answers for the button's window.
  adapter.AddItemWithSection(button, "");
  ASSERT_EQ(adapter.ItemCount(), 1);
  EXPECT_EQ(adapter.GetItem(0), item);
  ASSERT_NE(item->SkinHandler, nullptr);
  EXPECT_FALSE(item->SkinHandler->Unhooked);
  EXPECT_EQ(GetMessageHook(button->Handle()), item->SkinHandler);

  detached = item->SkinHandler;
  DetachMessageHook(button->Handle(), false, false, detached);
  // After the second detach, the item's handler is unhooked, and RemoveDeadItems drops that item.
  adapter.RemoveDeadItems();
  EXPECT_EQ(adapter.ItemCount(), 0);
  // RemoveItem ignores an index outside the list, including one on an empty list and a negative
  // one.
  adapter.RemoveItem(0);  // nothing to remove
  adapter.RemoveItem(-1);
  EXPECT_EQ(adapter.ItemCount(), 0);
}

TEST_F(ControlAdapterTest, ChildrenMadeAfterTheAdapterAreSkinnedThroughTheForm) {
  Add<TButton>("first", 20)->HandleNeeded();
  TacCtrlAdapter& adapter = Skin();
  ASSERT_EQ(adapter.ItemCount(), 1);
  // A new child window tells the form (WM_PARENTNOTIFY).
  auto* created = Add<TButton>("created", 60);
  created->HandleNeeded();
  EXPECT_EQ(HandlerClass(*created), "TacButtonWnd");
  // A control asks the form to skin its children.
  auto* panel = Add<TPanel>("", 100);
  auto* inner = new TButton(form_.get());
  inner->SetParent(panel);
  inner->HandleNeeded();
  // The command code goes in the high word of WPARAM, and LPARAM carries the control whose
  // children are to be skinned. That gives three items: first, created and inner.
  SendMessageW(form_->Handle(), SkinMessage(), WPARAM(SkinCmdSkinChildren) << 16, reinterpret_cast<LPARAM>(
                                                                                     static_cast<TControl*>(panel)));
  EXPECT_EQ(HandlerClass(*inner), "TacButtonWnd");
  EXPECT_EQ(adapter.ItemCount(), 3);
  // A tab control's page change shows children the form has not seen skinned.
  manager_.SetSkinningRules(srStdForms | srStdDialogs);
  auto* onPage = Add<TButton>("on a page", 140);
  onPage->HandleNeeded();
  manager_.SetSkinningRules(srStdForms | srStdDialogs | srThirdParty);
  EXPECT_EQ(HandlerClass(*onPage), "none");
  // The notice names the panel as its sender. The form reacts to the TCN_SELCHANGE code by
  // skinning the children it has not skinned yet.
  NMHDR change{panel->Handle(), 0, TCN_SELCHANGE};
  SendMessageW(form_->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(HandlerClass(*onPage), "TacButtonWnd");
}

}  // namespace
