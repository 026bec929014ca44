// The gallery's edit, choice and list controls: one panel at the bottom of
// the parent, which grows by the panel's height.
#include <windows.h>

#include "ChoiceCtrls.h"
#include "EditCtrls.h"
#include "FileCtrls.h"
#include "StdCtrls.h"

namespace {

using namespace lv;

// Pictures for the image list box: a few of the system's icons.
class GalleryIcons : public TComponent, public TItemImages {
public:
  explicit GalleryIcons(TComponent* owner) : TComponent(owner) {}
  LV_CLASS(GalleryIcons, TComponent)
  int ImageWidth() const override { return 16; }
  int ImageHeight() const override { return 16; }
  void DrawImage(HDC dc, int index, int x, int y, bool) override {
    static const LPCWSTR kIcons[] = {IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING, IDI_ERROR};
    if (index < 0 || index >= 4) return;
    DrawIconEx(dc, x, y, LoadIconW(nullptr, kIcons[index]), 16, 16, 0, nullptr, DI_NORMAL);
  }
};

template <class Control>
Control* Place(TWinControl* parent, int left, int top, int width, int height) {
  auto* control = new Control(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

void Caption(TWinControl* parent, int left, int top, const char* text) {
  auto* label = Place<TLabel>(parent, left, top, 10, 17);
  label->SetTransparent(true);
  label->SetCaption(text);
}

}  // namespace

void AddEditControls(lv::TWinControl* parent) {
  constexpr int kHeight = 212;
  auto* panel = new TPanel(parent);
  panel->SetParent(parent);
  panel->SetCaption("");
  panel->SetBevelOuter(TBevelCut::bvLowered);
  panel->SetHeight(kHeight);
  panel->SetAlign(TAlign::alBottom);
  parent->SetHeight(parent->Height() + kHeight);

  // First row: radio buttons, spin edit, number edit, colour box.
  auto* file = Place<TRadioButton>(panel, 8, 8, 80, 20);
  file->SetCaption("视频文件");
  file->SetChecked(true);
  Place<TRadioButton>(panel, 90, 8, 50, 20)->SetCaption("DVD");
  Caption(panel, 148, 10, "字体大小");
  auto* size = Place<TSpinEdit>(panel, 200, 6, 56, 23);
  size->SetMinValue(1);
  size->SetMaxValue(72);
  size->SetIncrement(16);
  size->SetValue(16);
  Caption(panel, 266, 10, "X,Y");
  auto* x = Place<TValidateEdit>(panel, 290, 6, 50, 23);
  x->SetMinValue(0);
  x->SetText("120");
  auto* color = Place<TColorBox>(panel, 350, 6, 120, 23);
  color->SetSelected(clYellow);

  // Second row: combo boxes and the drive combo.
  auto* category = Place<TComboBox>(panel, 8, 36, 130, 23);
  category->SetStyle(TComboBoxStyle::csDropDownList);
  category->Items().Assign({"常用视频", "手机", "音频"});
  category->SetItemIndex(0);
  auto* codePage = Place<TComboBox>(panel, 146, 36, 110, 23);
  codePage->Items().Assign({"UTF-8", "GBK", "BIG5"});
  codePage->SetText("CP936 (typed)");
  auto* drives = Place<TDriveCombo>(panel, 264, 36, 206, 23);
  drives->SetDrive('C');

  // Third row: the file and folder edits.
  auto* source = Place<TFileNameEdit>(panel, 8, 66, 248, 23);
  source->SetFilter("Video Files(*.mp4;*.avi)|*.mp4;*.avi|All Files(*.*)|*.*");
  source->SetFileName("C:\\视频\\我的影片.mp4");
  auto* folder = Place<TDirectoryEdit>(panel, 264, 66, 206, 23);
  folder->SetDirectory("C:\\Conversion");

  // Lists: a memo, a multi-select list box, an image list box, a link.
  auto* memo = Place<TMemo>(panel, 8, 96, 150, 106);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  memo->Lines().SetText("在右侧\n输入文字\n(TMemo, word wrap on, vertical scroll bar)");
  auto* list = Place<TListBox>(panel, 164, 96, 130, 106);
  list->Items().Assign({"ISO-8859-1", "cp1252", "GBK", "BIG5", "UTF-8", "UTF-16"});
  list->SetMultiSelect(true);
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  auto* icons = new GalleryIcons(panel);
  auto* filters = Place<TImageListBox>(panel, 300, 96, 170, 84);
  filters->SetImages(icons);
  filters->AddItem("标准滤镜", 0);
  filters->AddItem("Logo 水印", 1);
  filters->AddItem("文字水印", 2);
  filters->AddItem("字幕", 3);
  filters->SetItemIndex(1);
  auto* link = Place<TLinkLabel>(panel, 300, 184, 10, 17);
  link->SetCaption("访问主页 (TLinkLabel)");
  link->SetUrl("https://example.com/");
}
