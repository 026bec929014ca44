// A form that holds every control of the framework, for looking at.
//   FrameworkGallery.exe               shows it until closed
//   FrameworkGallery.exe --shot a.png  shows it, captures it to a.png, ends
#include <windows.h>

#include <string>

#include "ActnList.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TextWin32.h"
#include "Threads.h"
#include "WindowCapture.h"

void AddWizardControls(lv::TWinControl* parent);
void AddCommonControls(lv::TWinControl* parent);
void AddEditControls(lv::TWinControl* parent);
void AddTreeControls(lv::TWinControl* parent);  // GalleryTree.cpp

namespace {

using namespace lv;

class TFormGallery : public TForm {
public:
  // The menu and toolbar link to start_ and stop_, so BuildActions must run first. Both OnUpdate
  // handlers read name_ and status_ only when they fire, which lets BuildSettings and BuildStatus
  // come later in this sequence.
  explicit TFormGallery(TComponent* owner) : TForm(owner) {
    SetCaption("Framework gallery");
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(560, 380);
    BuildActions();
    BuildMenu();
    BuildToolbar();
    BuildStatus();
    BuildSettings();
    BuildCanvasPane();
    AddWizardControls(this);
    AddCommonControls(this);
    AddEditControls(this);
    AddTreeControls(this);
  }
  LV_CLASS(TFormGallery, TForm)

private:
  // Neither action changes its own enabled state. The OnUpdate handlers set it instead: start_ is
  // enabled only while the file name edit holds text, and stop_ is always disabled.
  void BuildActions() {
    actions_ = new TActionList(this);
    start_ = new TAction(this);
    start_->SetActionList(actions_);
    start_->SetCaption("开始转换");
    start_->SetShortCut(ShortCut(VK_F5, 0));
    // status_ is the bottom panel created in BuildStatus. This assumes the action cannot execute
    // before the constructor has finished.
    start_->OnExecute = [this](TObject*) { status_->SetCaption("Converting..."); };
    start_->OnUpdate = [this](TObject* sender) {
      static_cast<TAction*>(sender)->SetEnabled(!name_->Text().empty());
    };
    stop_ = new TAction(this);
    stop_->SetActionList(actions_);
    stop_->SetCaption("停止");
    stop_->OnUpdate = [](TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(false); };
  }

  void BuildMenu() {
    auto* menu = new TMainMenu(this);
    // Each item is owned by the form but placed under the given parent, and the helper returns it
    // so callers can chain setters.
    auto add = [this](TMenuItem& parent, const std::string& caption) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      parent.Add(item);
      return item;
    };
    TMenuItem* file = add(menu->Items(), "文件(&F)");
    add(*file, "添加文件...")->SetShortCut(ShortCut('O', scCtrl));
    add(*file, "-");
    // These two items get no caption of their own. They are linked to start_ and stop_, so they
    // follow those actions.
    TMenuItem* convert = add(*file, "");
    convert->SetAction(start_);
    add(*file, "")->SetAction(stop_);
    TMenuItem* view = add(menu->Items(), "查看(&V)");
    TMenuItem* large = add(*view, "大图标");
    large->SetRadioItem(true);
    large->SetChecked(true);
    add(*view, "列表")->SetRadioItem(true);
    TMenuItem* skin = add(menu->Items(), "皮肤");
    // The width is widened by 16 pixels, for example 60 becomes 76, to leave room around the
    // caption that the draw handler centres.
    skin->OnMeasureItem = [](TObject*, TCanvas&, int& width, int&) { width += 16; };
    skin->OnAdvancedDrawItem = [](TObject* sender, TCanvas& canvas, RECT rect, TOwnerDrawState state) {
      // Selected items are drawn navy and others maroon. The brush is then made clear so the white
      // text does not paint over the fill.
      canvas.Brush().SetColor((state & odSelected) != 0 ? clNavy : clMaroon);
      canvas.FillRect(rect);
      canvas.Font().SetColor(clWhite);
      canvas.Brush().SetStyle(TBrushStyle::bsClear);
      canvas.DrawText(static_cast<TMenuItem*>(sender)->Caption(), rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    };
    add(*skin, "默认");
    SetMenu(menu);
  }

  // Controls are placed left to right by advancing x. The buttons start at x 6 and 102, leaving x
  // at 198. The speed buttons sit at 198 and 244, leaving x at 290, so the label starts at 298.
  void BuildToolbar() {
    auto* bar = new TPanel(this);
    bar->SetParent(this);
    bar->SetAlign(TAlign::alTop);
    bar->SetHeight(38);
    bar->SetCaption("");
    int x = 6;
    for (TAction* action : {start_, stop_}) {
      auto* button = new TButton(this);
      button->SetParent(bar);
      button->SetBounds(x, 6, 90, 26);
      button->SetAction(action);
      x += 96;
    }
    for (const char* caption : {"列表", "图标"}) {
      auto* speed = new TSpeedButton(this);
      speed->SetParent(bar);
      speed->SetBounds(x, 6, 44, 26);
      speed->SetCaption(caption);
      // Both speed buttons share group index 1 and are each set down.
      speed->SetGroupIndex(1);
      speed->SetDown(true);
      speed->SetHint(std::string("Speed button ") + caption);
      speed->SetShowHint(true);
      x += 46;
    }
    auto* hint = new TLabel(this);
    hint->SetParent(bar);
    hint->SetLeft(x + 8);
    hint->SetTop(11);
    hint->SetTransparent(true);
    hint->SetCaption("Transparent label");
  }

  // Because this panel is aligned to the bottom, it keeps the full form width below the left
  // settings panel and the canvas pane.
  void BuildStatus() {
    status_ = new TPanel(this);
    status_->SetParent(this);
    status_->SetAlign(TAlign::alBottom);
    status_->SetHeight(24);
    status_->SetBevelOuter(TBevelCut::bvLowered);
    status_->SetAlignment(TAlignment::taLeftJustify);
    status_->SetCaption(" 就绪 (alBottom panel)");
  }

  // The left panel is 260 wide and holds a 244-wide group box at x 8, which leaves an 8-pixel
  // margin on each side.
  void BuildSettings() {
    auto* left = new TPanel(this);
    left->SetParent(this);
    left->SetAlign(TAlign::alLeft);
    left->SetWidth(260);
    left->SetBevelOuter(TBevelCut::bvNone);

    auto* group = new TGroupBox(this);
    group->SetParent(left);
    group->SetBounds(8, 8, 244, 150);
    group->SetCaption("输出设置 (TGroupBox)");
    auto* label = new TLabel(this);
    label->SetParent(group);
    label->SetBounds(12, 28, 60, 17);
    label->SetCaption("文件名:");
    // name_ is kept because start_'s OnUpdate reads its text. Clearing this edit disables the
    // start button and the start menu item.
    name_ = new TEdit(this);
    name_->SetParent(group);
    name_->SetBounds(80, 24, 150, 23);
    name_->SetText("movie.mp4");
    auto* keep = new TCheckBox(this);
    keep->SetParent(group);
    keep->SetBounds(12, 58, 200, 20);
    keep->SetCaption("保持宽高比");
    keep->SetChecked(true);
    auto* grayed = new TCheckBox(this);
    grayed->SetParent(group);
    grayed->SetBounds(12, 82, 200, 20);
    grayed->SetCaption("Disabled check box");
    grayed->SetEnabled(false);
    auto* colored = new TLabel(this);
    colored->SetParent(group);
    colored->SetBounds(12, 110, 220, 20);
    colored->SetCaption("Bold blue label");
    colored->Font().SetStyle(fsBold);
    colored->Font().SetColor(clBlue);

    auto* edit = new TEdit(this);
    edit->SetParent(left);
    edit->SetBounds(8, 170, 244, 23);
    edit->SetText("Read-only edit");
    edit->SetReadOnly(true);
    auto* anchored = new TButton(this);
    anchored->SetParent(left);
    anchored->SetBounds(152, 260, 100, 26);
    // Anchoring to the bottom keeps this button at a fixed distance from the panel's lower edge
    // when the form is resized.
    anchored->SetAnchors(akLeft | akBottom);
    anchored->SetCaption("Anchored");
  }

  void BuildCanvasPane() {
    // This pane is aligned to the client area and is created after the top, bottom and left
    // panels, so it fills whatever space they leave.
    auto* pane = new TPaintPane(this);
    pane->SetParent(this);
    pane->SetAlign(TAlign::alClient);
  }

  // A custom control that paints with its canvas and a 32-bit bitmap.
  class TPaintPane : public TCustomControl {
  public:
    explicit TPaintPane(TComponent* owner) : TCustomControl(owner) {
      SetColor(clWindow);
      picture_.SetSize(64, 64);
      // Each pixel takes x*4 in bits 16 to 23 and y*4 in bits 8 to 15, with a fixed 0x80 low byte
      // and a full top byte. For example, x 63 and y 0 give 252 in the upper channel.
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          picture_.ScanLine(y)[x] = 0xFF000000u | static_cast<unsigned>(x * 4) << 16 |
                                    static_cast<unsigned>(y * 4) << 8 | 0x80u;
    }
    LV_CLASS(TPaintPane, TCustomControl)

  protected:
    void Paint() override {
      TCanvas& canvas = Canvas();
      RECT client = ClientRect();
      canvas.Brush().SetColor(Color());
      canvas.FillRect(client);
      canvas.Pen().SetColor(clGray);
      canvas.Brush().SetColor(clSilver);
      canvas.Rectangle(10, 10, 130, 60);
      canvas.Brush().SetColor(clYellow);
      canvas.Ellipse(150, 10, 260, 60);
      canvas.Brush().SetStyle(TBrushStyle::bsClear);
      canvas.TextOut(14, 28, "Canvas 画布");
      canvas.Draw(10, 80, picture_);
      // The 64 by 64 bitmap is stretched to a 128 by 64 rectangle, doubling it horizontally only.
      canvas.StretchDraw({90, 80, 218, 144}, picture_);
      canvas.Font().SetColor(clRed);
      canvas.TextOut(10, 160, "TBitmap 32-bit DIB, drawn and stretched");
    }

  private:
    TBitmap picture_;
  };

  TActionList* actions_ = nullptr;
  TAction* start_ = nullptr;
  TAction* stop_ = nullptr;
  TEdit* name_ = nullptr;
  TPanel* status_ = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  TApplication application;
  application.SetTitle("Framework gallery");
  std::string shot;
  // Screenshot mode is used only when the first argument is exactly --shot and a path follows it.
  // The path is converted to UTF-8 for the capture call.
  if (__argc >= 3 && std::wstring(__wargv[1]) == L"--shot") shot = WideToUtf8(__wargv[2]);
  auto* form = application.CreateForm<TFormGallery>();
  if (shot.empty()) {
    application.Run();
    return 0;
  }
  form->Show();
  // Messages and idle processing run for about 1.5 seconds in 10 ms steps. This lets the form
  // paint and the actions' OnUpdate handlers set the enabled states before the window is captured.
  DWORD until = GetTickCount() + 1500;
  while (GetTickCount() < until) {
    application.ProcessMessages();
    application.DoIdle();
    Sleep(10);
  }
  // The exit code is 0 when the PNG is written and 1 when the capture fails.
  return CaptureWindowToPng(form->Handle(), shot) ? 0 : 1;
}
