// Actions: idle updates that reach the controls and menu items linked to them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "MainThread.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Threads.h"

namespace {

using namespace lv;
using framework_test::Owned;
using framework_test::TFormMain;

TEST(Actions, IdleRunsUpdatesThatReachLinkedButtonsAndMenuItems) {
  // Every component below is created with the form as owner, so freeing the form frees them all.
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* list = new TActionList(form.get());
  auto* action = new TAction(form.get());
  action->SetActionList(list);
  action->SetCaption("开始");
  bool canStart = false;
  int executed = 0;
  action->OnUpdate = [&](TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(canStart); };
  action->OnExecute = [&](TObject*) { ++executed; };
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetAction(action);
  auto* menu = new TMainMenu(form.get());
  auto* item = new TMenuItem(form.get());
  item->SetAction(action);
  menu->Items().Add(item);
  form->SetMenu(menu);
  form->Show();
  EXPECT_EQ(button->Caption(), "开始");
  EXPECT_EQ(item->Caption(), "开始");

  auto idle = [] { Application->DoIdle(); };
  // With canStart false, the first idle pass must disable both the button's window and the menu
  // item through OnUpdate.
  idle();
  EXPECT_FALSE(IsWindowEnabled(button->Handle()));
  EXPECT_FALSE(item->Enabled());
  // A command for a disabled item must not reach OnExecute.
  SendMessageW(form->Handle(), WM_COMMAND, item->Command(), 0);
  EXPECT_EQ(executed, 0);
  canStart = true;
  idle();
  EXPECT_TRUE(IsWindowEnabled(button->Handle()));
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  SendMessageW(form->Handle(), WM_COMMAND, item->Command(), 0);
  // One click and one menu command, each reaching OnExecute through the action.
  EXPECT_EQ(executed, 2);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoW(GetMenu(form->Handle()), item->Command(), FALSE, &info));
  // The real Windows menu must show the item ungrayed, not just the item object.
  EXPECT_EQ(info.fState & MFS_GRAYED, 0u);
  // Freeing the action must unlink it from both clients.
  delete action;  // the clients forget it
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(item->Action(), nullptr);
}

}  // namespace
