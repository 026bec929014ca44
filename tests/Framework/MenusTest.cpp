// Menus: sub-menu handles and owner-drawn menu bars.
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
using framework_test::Logged;
using framework_test::MessageSpy;
using framework_test::Owned;
using framework_test::Pump;
using framework_test::TFormMain;

// The item is removed from a built bar and added back: afterwards it must give out a live handle
// of its own, and the rebuilt bar must point at a live sub-menu.
TEST(Menus, ARemovedItemKeepsNoSubMenuHandleTheMenuDestroyed) {
  TMainMenu menu(nullptr);
  auto* file = new TMenuItem(nullptr);
  file->SetCaption("File");
  file->Add(new TMenuItem(nullptr));
  menu.Items().Add(file);
  ASSERT_NE(menu.Handle(), nullptr);  // builds the sub-menu into the bar
  ASSERT_TRUE(IsMenu(file->Handle()));
  menu.Items().Remove(file);
  // The handle is asked for again only after Remove, so IsMenu checks what the item holds once the
  // bar no longer owns it.
  HMENU own = file->Handle();
  EXPECT_TRUE(IsMenu(own));  // a new one, not the one destroyed with the old bar
  menu.Items().Add(file);
  EXPECT_TRUE(IsMenu(menu.Handle()));
  // Only the sub-menu handle of the bar's first item, found by position, is read, to show the
  // re-added item was built into the new bar.
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfoW(menu.Handle(), 0, TRUE, &info));
  EXPECT_TRUE(IsMenu(info.hSubMenu));
}

// An owner, and what it owns, hear of a new menu once, when it is whole:
// they see its class and can walk its items.
TEST(Menus, OwnersHearOfANewMenuOnceItIsWhole) {
  // Each opInsert notice is kept as the class name, plus the item count when the component is a
  // menu, so both order and wholeness can be compared.
  struct Watcher : TComponent {
    using TComponent::TComponent;
    std::vector<std::string> inserted;
    void Notification(TComponent* component, TOperation operation) override {
      // The base call comes first so TComponent's own handling of the notice still runs.
      TComponent::Notification(component, operation);
      if (operation != TOperation::opInsert) return;
      auto* menu = dynamic_cast<TMenu*>(component);
      inserted.push_back(component->ClassName() +
                         (menu != nullptr ? " with " + std::to_string(menu->Items().Count()) : std::string()));
    }
  };
  TComponent form(nullptr);
  auto* watcher = new Watcher(&form);
  new TPopupMenu(&form);  // told through the owner
  new TMainMenu(watcher);
  // The menu starts with no owner and is filled before InsertComponent, so the notice must already
  // see its one item: "TPopupMenu with 1".
  auto* moved = new TPopupMenu(nullptr);
  moved->Items().Add(new TMenuItem(moved));
  watcher->InsertComponent(moved);
  EXPECT_EQ(watcher->inserted, (std::vector<std::string>{"TPopupMenu with 0", "TMainMenu with 0", "TPopupMenu with 1"}));
}

TEST(Menus, OwnerDrawnMenuBarIsMeasuredAndDrawnThroughTheItemsEvents) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* menu = new TMainMenu(form.get());
  menu->SetOwnerDraw(true);
  auto* file = new TMenuItem(form.get());
  file->SetCaption("文件");
  menu->Items().Add(file);
  auto* open = new TMenuItem(form.get());
  open->SetCaption("打开");
  open->SetShortCut(ShortCut('O', scCtrl));
  file->Add(open);
  // Both counts only need to be above zero, since the system may measure and draw the bar more
  // than once.
  int measured = 0, drawn = 0;
  file->OnMeasureItem = [&](TObject*, TCanvas&, int& width, int& height) {
    ++measured;
    width = 60;
    height = 20;
  };
  file->OnAdvancedDrawItem = [&](TObject*, TCanvas& canvas, RECT rect, TOwnerDrawState) {
    ++drawn;
    canvas.Brush().SetColor(clYellow);
    canvas.FillRect(rect);
  };
  int opened = 0;
  open->OnClick = [&](TObject*) { ++opened; };
  form->SetMenu(menu);
  form->Show();
  // DrawMenuBar and RedrawWindow with RDW_FRAME make the non-client area, where the bar lies,
  // paint now; Pump then delivers what is still queued.
  DrawMenuBar(form->Handle());
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  EXPECT_GT(measured, 0);
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(ShortCutToText(open->ShortCut()), "Ctrl+O");
  // IsShortCut is the only call here that can click the item, so opened becomes 1 through it.
  EXPECT_TRUE(menu->IsShortCut(ShortCut('O', scCtrl)));
  EXPECT_EQ(opened, 1);
  // A change of the items builds the bar again and tells the form.
  std::vector<std::pair<std::string, UINT>> log;
  // The spy records each message reaching the form into log, where Logged looks for
  // CM_MENUCHANGED.
  MessageSpy spy(*form, log);
  open->SetEnabled(false);
  EXPECT_TRUE(Logged(log, "", CM_MENUCHANGED));
  // A disabled item no longer answers its shortcut.
  EXPECT_FALSE(menu->IsShortCut(ShortCut('O', scCtrl)));
}

}  // namespace
