// The gallery's strip of dialog pieces: a wizard with two pages (the first
// also a drop target for files), and a settings tree driving a page list.
#include <algorithm>
#include <string>
#include <vector>

#include "DropTarget.h"
#include "SettingsTree.h"
#include "StdCtrls.h"
#include "WizardCtrls.h"

using namespace lv;

namespace {

// Every control and page below is owned by the strip and freed with it.
void AddWizard(TWinControl* strip) {
  auto* wizard = new TWizard(strip);
  wizard->SetParent(strip);
  wizard->SetBounds(0, 0, 330, 220);
  wizard->ButtonBack()->SetCaption("< 返回");
  wizard->ButtonNext()->SetCaption("更多设置");
  wizard->ButtonFinish()->SetCaption("开始转换(&s)");
  wizard->ButtonCancel()->SetCaption("放弃");

  auto* settings = new TWizardPage(strip);
  settings->SetWizard(wizard);
  settings->SetTitle("转换向导 (TWizard)");
  settings->SetSubtitle("Drop a file on this page");
  // The first page hides Back and the second hides Next, so the buttons move between the two pages
  // only.
  settings->SetVisibleButtons(bkNext | bkFinish | bkCancel);
  AddLabel(settings, 12, 12, "输入文件:");
  TLabel* file = AddLabel(settings, 80, 12, "(none)");
  auto* drop = new TDropFileTarget(strip);
  drop->SetTarget(settings);
  // The handler reads the target's current file list through the captured pointer. It offers a
  // link only while that list holds fewer than two files, and no effect otherwise.
  drop->OnDragOver = [drop](TObject*, DWORD, POINT, DWORD& effect) {
    effect = drop->Files().size() < 2 ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  };
  // Only the first dropped file's name is shown on the label.
  drop->OnDrop = [file](TObject*, const std::vector<std::string>& files, POINT, DWORD&) {
    file->SetCaption(files.front());
  };

  auto* filters = new TWizardPage(strip);
  filters->SetWizard(wizard);
  filters->SetTitle("高级设置");
  filters->SetVisibleButtons(bkBack | bkFinish | bkCancel);
  AddLabel(filters, 12, 12, "Filters");
}

void AddSettings(TWinControl* strip) {
  auto* tree = new TSettingsTreeView(strip);
  tree->SetParent(strip);
  tree->SetBounds(338, 4, 110, 212);
  auto* pages = new TPageList(strip);
  pages->SetParent(strip);
  pages->SetBounds(452, 4, 200, 212);
  // The tree is linked to the page list before any node is added. Each Add below then pairs a
  // top-level node with a page.
  tree->SetPageList(pages);
  auto* general = new TPageListPage(strip);
  general->SetPageList(pages);
  AddLabel(general, 8, 8, "输出文件夹 (TPageList)");
  auto* alert = new TCheckBox(strip);
  alert->SetParent(general);
  alert->SetBounds(8, 32, 180, 20);
  alert->SetCaption("完成后右下角提示");
  alert->SetChecked(true);
  auto* performance = new TPageListPage(strip);
  performance->SetPageList(pages);
  AddLabel(performance, 8, 8, "线程速度");
  TSettingsTreeNode* first = tree->Add(nullptr, "General", general);
  tree->Add(nullptr, "Performance", performance);
  // Selecting the first node leaves "General" as the starting choice.
  tree->SetSelected(first);
}

}  // namespace

void AddWizardControls(TWinControl* parent) {
  auto* strip = new TPanel(parent);
  strip->SetParent(parent);
  strip->SetBevelOuter(TBevelCut::bvNone);
  strip->SetCaption("");
  strip->SetHeight(220);
  strip->SetAlign(TAlign::alBottom);
  // The width is kept at least 660, which is wider than the page list's right edge at 452 + 200 =
  // 652. The height grows by the strip's 220.
  parent->SetClientSize(std::max(parent->ClientWidth(), 660), parent->ClientHeight() + 220);
  AddWizard(strip);
  AddSettings(strip);
}
