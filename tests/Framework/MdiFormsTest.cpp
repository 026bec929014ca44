// MDI forms: the frame's client window, children made inside it, the window
// list in the Window menu, tiling and cascading, and a child's menu merged
// into the frame's while the child is active.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "Menus.h"
#include "TextWin32.h"

namespace {

using namespace lv;
using framework_test::Pump;

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return WideToUtf8(name);
}

// The captions of a menu handle's items, "-" for separators, a leading "*"
// on a checked item.
std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
    info.dwTypeData = text;
    info.cch = 127;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    if ((info.fType & MFT_SEPARATOR) != 0) {
      texts.push_back("-");
      continue;
    }
    texts.push_back(((info.fState & MFS_CHECKED) != 0 ? "*" : "") + WideToUtf8(text));
  }
  return texts;
}

TMenuItem* AddItem(TMenuItem& parent, const std::string& caption, BYTE group = 0) {
  auto* item = new TMenuItem(parent.GetParentMenu());
  item->SetCaption(caption);
  item->SetGroupIndex(group);
  parent.Add(item);
  return item;
}

// An MDI main form with a menu: 文件 (group 0), 窗口 (group 9, the window menu).
class MdiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    frame = new TForm(nullptr);
    Application->SetMainForm(frame);
    frame->SetFormStyle(TFormStyle::fsMDIForm);
    frame->SetBounds(20, 20, 640, 480);
    menu = new TMainMenu(frame);
    fileItem = AddItem(menu->Items(), "文件(&F)", 0);
    AddItem(*fileItem, "退出");
    windowItem = AddItem(menu->Items(), "窗口(&W)", 9);
    AddItem(*windowItem, "层叠");
    frame->SetMenu(menu);
    frame->SetWindowMenu(windowItem);
    frame->Show();
  }
  void TearDown() override {
    for (TForm* child : children) delete child;
    Application->SetMainForm(nullptr);
    delete frame;
  }
  TForm* AddChild(const std::string& caption) {
    auto* child = new TForm(nullptr);
    child->SetFormStyle(TFormStyle::fsMDIChild);
    child->SetCaption(caption);
    child->SetBounds(0, 0, 200, 150);
    child->Show();
    children.push_back(child);
    return child;
  }
  // What the window menu shows after the frame's menu bar says it opens.
  std::vector<std::string> OpenWindowMenu() {
    HMENU popup = windowItem->Handle();
    SendMessageW(frame->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
    return MenuTexts(popup);
  }

  TForm* frame = nullptr;
  TMainMenu* menu = nullptr;
  TMenuItem* fileItem = nullptr;
  TMenuItem* windowItem = nullptr;
  std::vector<TForm*> children;
};

TEST_F(MdiFixture, ChildrenAreMadeInTheClientWindowAndTheActiveOneIsKnown) {
  HWND client = frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(_stricmp(ClassOf(client).c_str(), "MDICLIENT"), 0) << ClassOf(client);
  EXPECT_EQ(GetParent(client), frame->Handle());
  RECT area{}, placed{};
  GetClientRect(frame->Handle(), &area);
  GetWindowRect(client, &placed);
  EXPECT_EQ(placed.right - placed.left, area.right);  // fills the frame's client area
  EXPECT_EQ(frame->MDIChildCount(), 0);

  TForm* first = AddChild("第一个");
  TForm* second = AddChild("第二个");
  EXPECT_EQ(GetParent(first->Handle()), client);
  EXPECT_NE(GetWindowLongW(first->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD, 0);
  EXPECT_EQ(frame->MDIChildCount(), 2);
  EXPECT_EQ(frame->ActiveMDIChild(), second);
  EXPECT_EQ(frame->MDIChildren(0), second);
  EXPECT_EQ(frame->MDIChildren(1), first);
  EXPECT_EQ(frame->MDIChildren(2), nullptr);

  frame->Next();
  EXPECT_EQ(frame->ActiveMDIChild(), first);
  SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second->Handle()), 0);
  EXPECT_EQ(frame->ActiveMDIChild(), second);

  // Closing a child minimises it; freeing it takes it out of the client.
  second->Close();
  EXPECT_TRUE(IsIconic(second->Handle()));
  delete second;
  children.pop_back();
  EXPECT_EQ(frame->MDIChildCount(), 1);
  EXPECT_EQ(frame->ActiveMDIChild(), first);
}

TEST_F(MdiFixture, AChildNeedsAnMdiMainForm) {
  frame->SetFormStyle(TFormStyle::fsNormal);
  auto* child = new TForm(nullptr);
  child->SetFormStyle(TFormStyle::fsMDIChild);
  EXPECT_THROW(child->Show(), EComponentError);
  delete child;
  frame->SetFormStyle(TFormStyle::fsMDIForm);
}

TEST_F(MdiFixture, TileAndCascadePlaceTheChildren) {
  TForm* a = AddChild("甲");
  TForm* b = AddChild("乙");
  TForm* c = AddChild("丙");
  frame->SetTileMode(TTileMode::tbVertical);
  frame->Tile();
  RECT area{};
  GetClientRect(frame->ClientHandle(), &area);
  // Side by side, together as wide as the client, not overlapping.
  std::vector<TForm*> all{a, b, c};
  long width = 0;
  for (TForm* child : all) {
    EXPECT_EQ(child->Top(), 0) << child->Caption();
    EXPECT_EQ(child->Height(), area.bottom) << child->Caption();
    width += child->Width();
  }
  EXPECT_GE(width, area.right - 2);  // the client's width shared out, the rest of a division left over
  EXPECT_LE(width, area.right);
  for (TForm* one : all)
    for (TForm* other : all) {
      if (one == other) continue;
      RECT overlap{}, r1 = one->BoundsRect(), r2 = other->BoundsRect();
      EXPECT_FALSE(IntersectRect(&overlap, &r1, &r2)) << one->Caption() << " " << other->Caption();
    }

  frame->Cascade();
  // Each lower one further right and down, all the same size.
  std::vector<RECT> placed;
  for (int i = frame->MDIChildCount() - 1; i >= 0; --i) placed.push_back(frame->MDIChildren(i)->BoundsRect());
  ASSERT_EQ(placed.size(), 3u);
  for (size_t i = 1; i < placed.size(); ++i) {
    EXPECT_GT(placed[i].left, placed[i - 1].left);
    EXPECT_GT(placed[i].top, placed[i - 1].top);
    EXPECT_EQ(placed[i].right - placed[i].left, placed[0].right - placed[0].left);
  }
}

TEST_F(MdiFixture, TheWindowMenuListsEachChildOnceWithTheActiveOneChecked) {
  TForm* a = AddChild("报告一");
  TForm* b = AddChild("报告二");
  std::vector<std::string> expected{"层叠", "-", "&1 报告一", "*&2 报告二"};
  EXPECT_EQ(OpenWindowMenu(), expected);
  EXPECT_EQ(OpenWindowMenu(), expected);  // opening it again adds nothing

  // Its items activate their child through the frame.
  SendMessageW(frame->Handle(), WM_COMMAND, TCustomForm::kFirstMDIChildCommand, 0);
  EXPECT_EQ(frame->ActiveMDIChild(), a);
  EXPECT_EQ(OpenWindowMenu(), (std::vector<std::string>{"层叠", "-", "*&1 报告一", "&2 报告二"}));

  // The list follows the menu when it is built again.
  AddItem(*windowItem, "平铺");
  EXPECT_EQ(OpenWindowMenu(), (std::vector<std::string>{"层叠", "平铺", "-", "*&1 报告一", "&2 报告二"}));
  delete b;
  children.pop_back();
  EXPECT_EQ(OpenWindowMenu(), (std::vector<std::string>{"层叠", "平铺", "-", "*&1 报告一"}));
}

TEST_F(MdiFixture, AnActiveChildsMenuIsMergedIntoTheFramesByGroup) {
  TForm* plain = AddChild("无菜单");
  auto* own = new TForm(nullptr);
  own->SetFormStyle(TFormStyle::fsMDIChild);
  auto* childMenu = new TMainMenu(own);
  AddItem(childMenu->Items(), "编辑(&E)", 1);
  TMenuItem* childFile = AddItem(childMenu->Items(), "文档(&D)", 0);
  TMenuItem* save = AddItem(*childFile, "保存");
  int saved = 0;
  save->OnClick = [&saved](TObject*) { ++saved; };
  save->SetShortCut(ShortCut('S', scCtrl));
  own->SetMenu(childMenu);
  own->SetCaption("有菜单");
  own->SetBounds(0, 0, 200, 150);
  own->Show();
  children.push_back(own);

  HMENU bar = GetMenu(frame->Handle());
  EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{"文档(&D)", "编辑(&E)", "窗口(&W)"}));
  EXPECT_EQ(MenuTexts(GetSubMenu(GetMenu(frame->Handle()), 0)), std::vector<std::string>{"保存\tCtrl+S"});
  // The merged item's command and short cut reach it through the frame.
  SendMessageW(frame->Handle(), WM_COMMAND, save->Command(), 0);
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(menu->IsShortCut(ShortCut('S', scCtrl)));
  EXPECT_EQ(saved, 2);
  // The window list moved into the new bar's window menu.
  EXPECT_EQ(OpenWindowMenu(), (std::vector<std::string>{"层叠", "-", "&1 无菜单", "*&2 有菜单"}));

  // A child without a menu shows the frame's own.
  SendMessageW(frame->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(plain->Handle()), 0);
  EXPECT_EQ(MenuTexts(GetMenu(frame->Handle())), (std::vector<std::string>{"文件(&F)", "窗口(&W)"}));
  SendMessageW(frame->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(own->Handle()), 0);
  EXPECT_EQ(MenuTexts(GetMenu(frame->Handle())).size(), 3u);
  // A change in the merged menu shows at once; freeing the child unmerges it.
  childFile->SetCaption("文档2");
  EXPECT_EQ(MenuTexts(GetMenu(frame->Handle()))[0], "文档2");
  delete own;
  children.pop_back();
  EXPECT_EQ(MenuTexts(GetMenu(frame->Handle())), (std::vector<std::string>{"文件(&F)", "窗口(&W)"}));
  EXPECT_EQ(menu->Merged(), nullptr);
  Pump();
}

}  // namespace

namespace {

TEST(AutoMerge, AShownFormsMenuIsMergedIntoTheMainFormsAndLeavesWhenItHides) {
  auto main = std::make_unique<TForm>(nullptr);
  Application->SetMainForm(main.get());
  auto* mainMenu = new TMainMenu(main.get());
  AddItem(mainMenu->Items(), "文件", 0);
  AddItem(mainMenu->Items(), "帮助", 9);
  main->SetMenu(mainMenu);
  main->Show();

  auto tools = std::make_unique<TForm>(nullptr);
  auto* toolsMenu = new TMainMenu(tools.get());
  AddItem(toolsMenu->Items(), "工具", 5);
  toolsMenu->SetAutoMerge(true);
  tools->SetMenu(toolsMenu);
  tools->Show();
  EXPECT_EQ(MenuTexts(GetMenu(main->Handle())), (std::vector<std::string>{"文件", "工具", "帮助"}));
  EXPECT_EQ(GetMenu(tools->Handle()), nullptr);  // its menu shows in the main form only

  tools->Hide();
  EXPECT_EQ(MenuTexts(GetMenu(main->Handle())), (std::vector<std::string>{"文件", "帮助"}));
  tools->Show();
  tools.reset();
  EXPECT_EQ(MenuTexts(GetMenu(main->Handle())), (std::vector<std::string>{"文件", "帮助"}));
  EXPECT_EQ(mainMenu->Merged(), nullptr);
  Application->SetMainForm(nullptr);
}

}  // namespace
