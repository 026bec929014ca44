// SkinTour: every window of the program opened in turn with one skin, each
// written to a PNG for a person to look at: the main window with tasks in its
// list, the wizard on each page and tab, the options dialog on each page, the
// completion alert, the category, delete and About dialogs, the profile
// editor, each filter dialog and the framework's message form; the task
// list's context menu, each drop-down of the main menu and the system menu
// open; a popup menu with a disabled, a checked, a separator and a heading
// item; the hint of a tool-bar button in each of the four shapes; a standard
// dialog made from a template without parent, with one control of every
// class the dialog skinning knows; an MDI parent with a maximised child.
// class the dialog skinning knows; bitmap buttons in each glyph layout.
//
//   SkinTour.exe --skin <name> --prefix <prefix>
//
// <name> is "internal" for the skin the program holds, else a skin of the
// program's "Skins" folder ("Lumivarta Dark", "Lumivarta Teal"). Each window
// goes to "<prefix>-<window>.png" in the current folder. The windows are made
// as the program makes them, with nothing of the skin in the tour: whatever
// skins the program's windows skins these.
//
// The tasks live in a database of the tour's own in the temporary folder.
// Exit code: 0 when every window was captured; 1 when one was not (named on
// the error output); 2 for a usage error or a skin that could not be loaded.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVDesktopAlert.h"
#include "ActnList.h"
#include "AVNodes.h"
#include "ChoiceCtrls.h"
#include "CAboutDlg.h"
#include "CCategoryDlg.h"
#include "CDeleteDlg.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "ControlTree.h"
#include "DEditProfile.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "BorderForm.h"
#include "CreationHook.h"
#include "DialogHandler.h"
#include "DialogTestSupport.h"
#include "Dialogs.h"
#include "FFilterDialogs.h"
#include "FileCtrls.h"
#include "FListFrame.h"
#include "FMain.h"
#include "FNewConversion.h"
#include "FOptions.h"
#include "Forms.h"
#include "GlowWindows.h"
#include "Menus.h"
#include "MessageBoxes.h"
#include "PersistentManager.h"
#include "ProgramSession.h"
#include "SettingsTree.h"
#include "SkinGdi.h"
#include "ShellServices.h"
#include "SkinManager.h"
#include "SkinMenuPainter.h"
#include "SkinWindows.h"
#include "StdCtrls.h"
#include "TestDialog.h"
#include "TextWin32.h"
#include "VirtualTrees.h"
#include "WindowCapture.h"
#include "WizardCtrls.h"

using namespace lv;

namespace {

// How long a window is left to settle (its first paints, idle updates of its
// actions, an animation of its appearance) before it is captured.
constexpr DWORD kSettleMs = 600;

void Settle(DWORD ms = kSettleMs) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    Application->ProcessMessages();
    Application->DoIdle();
    Sleep(10);
  }
}

class TTour {
public:
  explicit TTour(std::string prefix) : prefix_(std::move(prefix)) {}

  // Captures a window of the program under the window's name.
  void Shoot(HWND window, const std::string& name) {
    const std::string file = prefix_ + "-" + name + ".png";
    if (window != nullptr && IsWindowVisible(window) && CaptureWindowToPng(window, file)) {
      std::printf("%s\n", file.c_str());
    } else {
      std::fprintf(stderr, "no picture of the window \"%s\"\n", name.c_str());
      failed_ = true;
    }
  }
  // Shows a form made for the tour, lets it settle and captures it.
  void ShowAndShoot(TCustomForm& form, const std::string& name) {
    form.Show();
    Settle();
    Shoot(form.HandleAllocated() ? form.Handle() : nullptr, name);
  }
  // Saves a picture made for the tour under its name.
  void Save(const RgbaImage& picture, const std::string& name) {
    const std::string file = prefix_ + "-" + name + ".png";
    if (picture.width > 0 && WritePng(picture, file)) {
      std::printf("%s\n", file.c_str());
    } else {
      std::fprintf(stderr, "no picture \"%s\"\n", name.c_str());
      failed_ = true;
    }
  }
  // Captures what the screen shows over the window: windows above it (an
  // open drop-down list) included.
  void ShootScreen(HWND window, const std::string& name) {
    const std::string file = prefix_ + "-" + name + ".png";
    const RgbaImage shot = window != nullptr ? CaptureScreenOver(window) : RgbaImage{};
    if (shot.width > 0 && WritePng(shot, file)) {
      std::printf("%s\n", file.c_str());
    } else {
      std::fprintf(stderr, "no picture of the window \"%s\"\n", name.c_str());
      failed_ = true;
    }
  }
  bool Failed() const { return failed_; }

private:
  std::string prefix_;
  bool failed_ = false;
};

// Unfinished tasks of an earlier run, which the main window lists at start.
void StoreUnfinishedTasks(const std::string& folder) {
  const char* const sources[] = {"假期 2025.avi", "interview.mp4", "concert-live.mkv"};
  const char* const profiles[] = {"AVI 视频", "MP4", "MP3"};
  for (int i = 0; i < 3; ++i) {
    TConversionSettings settings;
    settings.SetSourceFile(std::string("C:\\Videos\\") + sources[i]);
    settings.SetTargetFile(folder + "\\converted-" + std::to_string(i + 1) + ".avi");
    settings.SetProfile(profiles[i]);
    settings.SetSourceFileSize((i + 1) * 48 * 1024 * 1024);
    settings.SetDuration(95.0 * (i + 1));
    TPersistentManager::NewDbTask(settings);
  }
}

// The mouse put over a window and the window told so, as a move of the
// mouse would: the skin gives it its hot look.
void Hover(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2));
  Settle(300);
}

// The kinds of control that show a hot look under the mouse.
enum class THotKind { PushButton, CheckBox, RadioButton, DropDownList };

// The first shown, enabled control of that kind among a window's children
// (the system's class, or a framework class made on it) that the skin has
// given a handler: only those have a hot look.
HWND FindHotChild(HWND parent, THotKind kind) {
  struct TSearch {
    THotKind kind;
    HWND found = nullptr;
  } search{kind};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(data);
        wchar_t name[32]{};
        GetClassNameW(child, name, 32);
        const std::wstring cls = name;
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        const LONG_PTR type = style & BS_TYPEMASK;
        const bool button = cls == L"Button" || cls == L"BUTTON" || cls == L"TButton" || cls == L"TCheckBox" ||
                            cls == L"TRadioButton";
        bool match = false;
        switch (s.kind) {
          // Not the default button: that one looks hot all the time.
          case THotKind::PushButton: match = button && type == BS_PUSHBUTTON; break;
          case THotKind::CheckBox: match = button && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX); break;
          case THotKind::RadioButton: match = button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON); break;
          case THotKind::DropDownList:
            match = (cls == L"ComboBox" || cls == L"TComboBox") && (style & 3) == CBS_DROPDOWNLIST;
            break;
        }
        if (match && IsWindowVisible(child) && IsWindowEnabled(child) &&
            QueryWndSkinCommand(child, SkinCmdIsSkinned)) {
          s.found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Each kind of control of the window under the mouse in turn, when it has
// one: each shot shows a hot control.
void ShootHot(TTour& tour, HWND window, const std::string& name) {
  if (window == nullptr) return;
  const std::pair<THotKind, const char*> kinds[] = {{THotKind::PushButton, "-HotButton"},
                                                    {THotKind::CheckBox, "-HotCheckBox"},
                                                    {THotKind::RadioButton, "-HotRadioButton"},
                                                    {THotKind::DropDownList, "-HotDropDownList"}};
  for (const auto& [kind, suffix] : kinds) {
    if (HWND control = FindHotChild(window, kind)) {
      Hover(control);
      tour.Shoot(window, name + suffix);
    }
  }
  SetCursorPos(0, 0);
}

void TourWizard(TTour& tour, TdmGlobal& data) {
  std::unique_ptr<TFormNewConversion> wizard(new TFormNewConversion(nullptr, data.ProfileList(), AVConfiguration()));
  wizard->SourcePages()->SetActivePage(wizard->SourcePages()->Pages(0));
  tour.ShowAndShoot(*wizard, "Wizard-VideoFile");
  wizard->SourcePages()->SetActivePage(wizard->DvdSheet());
  Settle();
  tour.Shoot(wizard->Handle(), "Wizard-Dvd");
  wizard->SourcePages()->SetActivePage(wizard->SourcePages()->Pages(0));
  wizard->Wizard()->SetActivePage(wizard->FilterPage());
  Settle();
  tour.Shoot(wizard->Handle(), "Wizard-Filters");
  ShootHot(tour, wizard->Handle(), "Wizard-Filters");

  // The filter list disabled, with a line in it (an empty list looks the
  // same either way).
  const int line = wizard->FilterList()->AddItem("\xE6\xB0\xB4\xE5\x8D\xB0", -1);  // "水印"
  wizard->FilterList()->SetEnabled(false);
  Settle();
  tour.Shoot(wizard->Handle(), "Wizard-Filters-Disabled");
  wizard->FilterList()->SetEnabled(true);
  wizard->FilterList()->Items().Delete(line);

  // The settings page with its path edit disabled, a path in it, then its
  // profile list open and scrolled down a little.
  wizard->Wizard()->SetActivePage(wizard->SettingsPage());
  const std::string path = wizard->SavePathEdit()->Text();
  wizard->SavePathEdit()->SetText("D:\\\xE8\xA7\x86\xE9\xA2\x91\\\xE8\xBE\x93\xE5\x87\xBA.avi");  // "D:\视频\输出.avi"
  wizard->SavePathEdit()->SetEnabled(false);
  Settle();
  tour.Shoot(wizard->Handle(), "Wizard-Settings-Disabled");
  wizard->SavePathEdit()->SetEnabled(true);
  wizard->SavePathEdit()->SetText(path);
  TComboBox* profiles = wizard->ProfileBox();
  profiles->SetDroppedDown(true);
  Settle();
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(profiles->Handle(), &info) && info.hwndList != nullptr)
    SendMessageW(info.hwndList, WM_VSCROLL, SB_LINEDOWN, 0);
  Settle();
  tour.ShootScreen(wizard->Handle(), "Wizard-ProfileListOpen");
  profiles->SetDroppedDown(false);
  Settle();

  // A profile of the program's own that can be edited: the edit button, the
  // wizard's skinned push button, is enabled and shot under the mouse.
  wizard->EditProfile = [](TComponent*, TAVProfile*&) {};
  if (const int mp4 = wizard->CategoryBox()->Items().IndexOf("MP4"); mp4 >= 0) {
    test::Choose(wizard->CategoryBox(), mp4);
    TActionList::UpdateAll();
    Settle();
    ShootHot(tour, wizard->Handle(), "Wizard-Settings");
  }
}

// Each page as a click on its node in the tree shows it.
void TourOptions(TTour& tour) {
  std::unique_ptr<TFormOptions> options(new TFormOptions(nullptr));
  options->LoadFrom(AVConfiguration());
  TSettingsTreeView& tree = *options->OptionsTree();
  for (int i = 0; i < tree.Count(); ++i) {
    tree.SetSelected(tree.Item(i));
    if (i == 0) {
      options->Show();
      Settle();
    } else {
      Settle(300);
    }
    tour.Shoot(options->Handle(), "Options-" + tree.Item(i)->Text());
  }
}

// The completion alert as a finished conversion shows it.
void TourAlert(TTour& tour, TAlertService& alerts, const std::string& folder) {
  alerts.Show("转换完成", "假期 2025.avi 已转换为 converted-1.avi", folder + "\\converted-1.avi");
  // Past its fading in.
  Settle(1500);
  TAVDesktopAlert* alert = alerts.LastAlert();
  tour.Shoot(alert != nullptr && alert->Window() != nullptr ? alert->Window()->Handle() : nullptr, "Alert");
  if (alerts.LastAlert() != nullptr) alerts.LastAlert()->Close();
  Settle(300);
}

void TourDialogs(TTour& tour) {
  {
    std::unique_ptr<TFormCategory> category(new TFormCategory(nullptr));
    category->SetCaption("New Category");
    category->edtName->SetText("旅行");
    tour.ShowAndShoot(*category, "Category");
  }
  {
    std::unique_ptr<TFormDelete> remove(new TFormDelete(nullptr));
    tour.ShowAndShoot(*remove, "Delete");
  }
  {
    std::unique_ptr<TFormAbout> about(new TFormAbout(nullptr));
    tour.ShowAndShoot(*about, "About");
  }
}

void TourProfileEditor(TTour& tour, TdmGlobal& data, TdmGlobalWindows& windows) {
  std::unique_ptr<TFormEditProfile> editor(new TFormEditProfile(nullptr, data, windows.ilToolbar));
  editor->Show();
  // A category and its first profile chosen, as a click chooses them.
  if (editor->lstCategory->Items().Count() > 0) {
    editor->lstCategory->SetItemIndex(0);
    editor->lstCategoryClick(editor->lstCategory);
  }
  if (editor->lstProfile->Items().Count() > 0) {
    editor->lstProfile->SetItemIndex(0);
    editor->lstProfileClick(editor->lstProfile);
  }
  tour.ShowAndShoot(*editor, "ProfileEditor");
}

void TourFilterDialogs(TTour& tour) {
  const std::vector<std::pair<const char*, std::function<TFilterDialog*()>>> dialogs = {
      {"LogoFilter", [] { return new TFormLogoFilter(nullptr); }},
      {"TextFilter", [] { return new TFormTextFilter(nullptr); }},
      {"SubtitleFilter", [] { return new TFormSubtitleFilter(nullptr); }},
      {"StdFilter", [] { return new TFormStdFilter(nullptr); }},
  };
  for (const auto& [name, make] : dialogs) {
    std::unique_ptr<TFilterDialog> dialog(make());
    tour.ShowAndShoot(*dialog, name);
  }
}

// The framework's message form, shown as the program shows it: modally,
// captured and closed from inside its loop.
void TourMessageForm(TTour& tour) {
  test::TWindowOperator shooter(L"TMessageForm", [&tour](HWND window) {
    Settle(300);
    tour.Shoot(window, "Message");
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  ShowMessage("文件已保存");
  if (!shooter.Done()) tour.Shoot(nullptr, "Message");
}

// The box the skin's errors show in (the engine's message box), captured
// and closed from inside its loop.
void TourSkinErrorBox(TTour& tour) {
  test::TWindowOperator shooter(L"#32770", [&tour](HWND window) {
    Settle(300);
    tour.Shoot(window, "SkinErrorBox");
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  });
  TWindowSkinNotices plain;
  plain.ShowSkinError("无法载入皮肤“Lumivarta Teal.asz”：文件已损坏。");
  if (!shooter.Done()) tour.Shoot(nullptr, "SkinErrorBox");
}

// A menu opened as the user opens it, captured from inside its loop (with
// the screen around it: the popup window's own picture lacks the parts the
// skin draws in its frame) and closed.
void ShootMenu(TTour& tour, const std::string& name, const std::function<void()>& open) {
  // A menu is read from the screen as it shows: it lies above every window,
  // and raising it for the reading caught a dialog's system menu blank,
  // before it had painted again.
  test::TWindowOperator shooter(L"#32768", [&tour, &name](HWND menu) {
    Settle(300);
    tour.ShootScreen(menu, name);
    EndMenu();
  });
  open();
  if (!shooter.Done()) tour.Shoot(nullptr, name);
}

// The task list's context menu over its first row, each drop-down of the
// main menu below its caption, and the window's system menu as Alt+Space
// opens it.
void TourMenus(TTour& tour, TFormMain& form, TdmGlobalWindows& windows) {
  // A menu tracks only for the foreground window.
  SetForegroundWindow(form.Handle());
  RECT list{};
  GetWindowRect(form.FrameList->vstTaskList->Handle(), &list);
  ShootMenu(tour, "TaskMenu", [&] { windows.pmTask->Popup(list.left + 60, list.top + 40); });
  HMENU bar = GetMenu(form.Handle());
  for (int i = 0; bar != nullptr && i < GetMenuItemCount(bar); ++i) {
    RECT caption{};
    GetMenuItemRect(form.Handle(), bar, static_cast<UINT>(i), &caption);
    ShootMenu(tour, "MainMenu-" + std::to_string(i + 1), [&] {
      TrackPopupMenu(GetSubMenu(bar, i), TPM_LEFTALIGN | TPM_TOPALIGN, caption.left, caption.bottom, 0, form.Handle(),
                     nullptr);
    });
  }
  ShootMenu(tour, "SystemMenu", [&] { SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' '); });
}

// A popup menu with one item of each look the skin paints: a normal item
// with a shortcut, a disabled one, a checked one, a separator and a heading.
void TourPopupKinds(TTour& tour, TFormMain& form) {
  auto* popup = new TPopupMenu(&form);
  const auto add = [&](const std::string& caption) {
    auto* item = new TMenuItem(&form);
    item->SetCaption(caption);
    popup->Items().Add(item);
    return item;
  };
  add("-任务-");
  add("新建转换")->SetShortCut(ShortCut('N', scCtrl));
  add("删除任务")->SetEnabled(false);
  add("完成后关机")->SetChecked(true);
  add("-");
  add("属性");
  // Made after the skin: handed to the menu painter as the skin hands it the
  // menus that were there when it came.
  if (ISkinMenuPainter* painter = form.sSkinManager1->MenuPainter()) painter->HookPopupMenu(*popup, true);
  SetForegroundWindow(form.Handle());
  ShootMenu(tour, "PopupKinds", [&] { popup->Popup(200, 200); });
  delete popup;
}

// Bitmap buttons with their glyph left, right, above and below the caption
// (the program lists no bitmap buttons for the skin: the tour does, while it
// shows them).
void TourBitBtns(TTour& tour, TsSkinManager& manager) {
  const std::string listed = manager.ThirdParty(TThirdPartyKind::BitBtns);
  manager.SetThirdParty(TThirdPartyKind::BitBtns, "TBitBtn");
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBounds(120, 120, 420, 280);
  form->SetCaption("位图按钮");
  const struct {
    TBitBtnLayout layout;
    const char* caption;
  } buttons[] = {{TBitBtnLayout::blGlyphLeft, "左边"},
                 {TBitBtnLayout::blGlyphRight, "右边"},
                 {TBitBtnLayout::blGlyphTop, "上边"},
                 {TBitBtnLayout::blGlyphBottom, "下边"}};
  int n = 0;
  for (const auto& b : buttons) {
    auto* button = new TBitBtn(form.get());
    button->SetParent(form.get());
    button->SetBounds(16 + (n % 2) * 196, 16 + (n / 2) * 84, 180, 70);
    button->SetCaption(b.caption);
    button->SetLayout(b.layout);
    // A green disc with a soft edge, drawn with its own alpha.
    button->Glyph().SetSize(20, 20);
    button->Glyph().SetPixelFormat(TBitmap::TPixelFormat::pf32bit);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const double d = std::hypot(x - 9.5, y - 9.5);
        const int alpha = d < 7.5 ? 255 : d < 9.5 ? int(255 * (9.5 - d) / 2) : 0;
        button->Glyph().ScanLine(y)[x] = (std::uint32_t(alpha) << 24) | 0x2E9E48u;
      }
    if (n == 3) button->SetEnabled(false);
    ++n;
  }
  // A strip of two images on the key colour: a blue square, and the grey
  // one a disabled button shows.
  for (int i = 0; i < 2; ++i) {
    auto* button = new TBitBtn(form.get());
    button->SetParent(form.get());
    button->SetBounds(16 + i * 196, 184, 180, 40);
    button->SetCaption(i == 0 ? "图像条" : "图像条（不可用）");
    button->Glyph().SetSize(32, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x % 16 >= 2 && x % 16 < 14 && y >= 2 && y < 14;
        button->Glyph().ScanLine(y)[x] = !inside ? 0xFFFF00FFu : x < 16 ? 0xFF2F6FD0u : 0xFF9A9A9Au;
      }
    button->SetNumGlyphs(2);
    button->SetEnabled(i == 0);
  }
  tour.ShowAndShoot(*form, "BitBtnLayouts");
  form.reset();
  manager.SetThirdParty(TThirdPartyKind::BitBtns, listed);
}

// The hint of the tool bar's first button in each of the four shapes. The
// hints are shown over a copy of the screen rather than layered, which no
// screen without a compositor would show.
void TourHints(TTour& tour, TFormMain& form) {
  TsHintManager& hints = *form.sHintManager1;
  TsToolBar& bar = *form.sToolBar1;
  const RECT place = bar.ButtonRect(0);
  const POINT at = bar.ClientToScreen(POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  const UpdateLayeredWindowProc layered = ReplaceLayeredUpdate(nullptr);
  const struct {
    TsHintsPredefinitions preset;
    const char* name;
  } shapes[] = {{TsHintsPredefinitions::shSimply, "Hint-Simply"},
                {TsHintsPredefinitions::shComicsGradient, "Hint-Comics"},
                {TsHintsPredefinitions::shEllipse, "Hint-Ellipse"},
                {TsHintsPredefinitions::shBalloon, "Hint-Balloon"}};
  for (const auto& shape : shapes) {
    hints.Predefinitions = shape.preset;
    hints.ApplyHintPreset();
    SetForegroundWindow(form.Handle());
    Settle(200);
    Application->ActivateHint(at);
    Settle(200);
    THintWindow* window = Application->HintWindow();
    tour.Shoot(window != nullptr && window->HandleAllocated() ? window->Handle() : nullptr, shape.name);
    Application->CancelHint();
  }
  hints.Predefinitions = TsHintsPredefinitions::shEllipse;
  hints.ApplyHintPreset();
  ReplaceLayeredUpdate(layered);
}

// A form of buttons, edits and a list for the form tours.
std::unique_ptr<TForm> MakeTourForm(const std::string& caption, int width, int height) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(caption);
  form->SetPosition(TPosition::poDesigned);
  form->SetBounds(80, 80, width, height);
  const struct {
    const char* text;
    int x, y;
  } buttons[] = {{"确定", 20, 20}, {"取消", 140, 20}, {"帮助", 380, 330}};
  for (const auto& b : buttons) {
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetCaption(b.text);
    button->SetBounds(b.x, b.y, 100, 28);
  }
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetText("输出文件夹");
  edit->SetBounds(20, 64, 220, 24);
  auto* list = new TListBox(form.get());
  list->SetParent(form.get());
  list->SetBounds(260, 20, 160, 130);
  for (const char* item : {"MP4 (H.264)", "MKV (HEVC)", "WebM (VP9)", "MP3", "FLAC"}) list->Items().Add(item);
  return form;
}

// A form whose children reach beyond its client area, with the skin's
// scroll bars.
void TourScrollingForm(TTour& tour) {
  auto form = MakeTourForm("滚动窗体", 360, 260);
  form->SetAutoScroll(true);
  tour.ShowAndShoot(*form, "ScrollingForm");
  // Scrolled to the far end.
  SendMessageW(form->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(form->Handle(), WM_HSCROLL, SB_BOTTOM, 0);
  Settle(300);
  tour.Shoot(form->Handle(), "ScrollingForm-Scrolled");
}

// The first picture of a form's show animation (what the layered cover is
// handed) beside the form as it then shows itself: the two must match.
std::vector<RgbaImage>* g_shownFrames = nullptr;
BOOL WINAPI RecordShowFrame(HWND, HDC, POINT*, SIZE* size, HDC source, POINT*, COLORREF, BLENDFUNCTION*, DWORD) {
  if (g_shownFrames == nullptr || size == nullptr || source == nullptr) return TRUE;
  const Bitmap32 picture = CopyFromDC(source, 0, 0, size->cx, size->cy);
  RgbaImage image;
  image.width = picture.Width();
  image.height = picture.Height();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      image.pixels.insert(image.pixels.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
    }
  g_shownFrames->push_back(std::move(image));
  return TRUE;
}

void TourShowAnimation(TTour& tour, const std::string& prefix) {
  std::vector<RgbaImage> frames;
  g_shownFrames = &frames;
  const UpdateLayeredWindowProc layered = ReplaceLayeredUpdate(&RecordShowFrame);
  auto form = MakeTourForm("显示动画", 460, 380);
  form->Show();
  g_shownFrames = nullptr;
  ReplaceLayeredUpdate(layered);
  Settle();
  const RgbaImage shown = CaptureWindow(form->Handle());
  if (frames.empty() || shown.width == 0) {
    std::fprintf(stderr, "no first frame of the show animation\n");
    tour.Shoot(nullptr, "ShowAnimation");
    return;
  }
  const RgbaImage& first = frames.front();
  // Side by side: the first frame on the left, the form on the right.
  RgbaImage pair;
  pair.width = first.width + 8 + shown.width;
  pair.height = std::max(first.height, shown.height);
  pair.pixels.assign(std::size_t(pair.width) * pair.height * 4, 255);
  const auto place = [&](const RgbaImage& part, int left) {
    for (int y = 0; y < part.height; ++y)
      std::copy_n(&part.pixels[std::size_t(y) * part.width * 4], std::size_t(part.width) * 4,
                  &pair.pixels[(std::size_t(y) * pair.width + left) * 4]);
  };
  place(first, 0);
  place(shown, first.width + 8);
  const std::string file = prefix + "-ShowAnimation-FirstFrameAndForm.png";
  if (WritePng(pair, file))
    std::printf("%s\n", file.c_str());
  else
    tour.Shoot(nullptr, "ShowAnimation");
}

// The test dialog, as a standard dialog without parent or owner is skinned.
void TourTestDialog(TTour& tour) {
  HWND dialog = engine_test::CreateTestDialog();
  Settle();
  tour.Shoot(dialog, "TestDialog");
  ShootHot(tour, dialog, "TestDialog");
  if (dialog != nullptr) {
    // Its edit and list disabled.
    for (int id : {engine_test::tdEdit, engine_test::tdList}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    Settle();
    tour.Shoot(dialog, "TestDialog-Disabled");
    for (int id : {engine_test::tdEdit, engine_test::tdList}) EnableWindow(GetDlgItem(dialog, id), TRUE);
    // Its drop-down list open.
    HWND combo = GetDlgItem(dialog, engine_test::tdCombo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Settle();
    tour.ShootScreen(dialog, "TestDialog-ListOpen");
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    Settle();
    DestroyWindow(dialog);
  }
}

// The last picture each layered window was given and where, while the
// dialog with the extended border is pictured (no compositor shows them).
struct TLayeredShot {
  HWND Window = nullptr;
  POINT Place{};
  Bitmap32 Picture;  // premultiplied, as handed over
};
std::vector<TLayeredShot>* g_layeredShots = nullptr;
BOOL WINAPI RecordLayeredShot(HWND window, HDC, POINT* place, SIZE* size, HDC source, POINT*, COLORREF,
                              BLENDFUNCTION* blend, DWORD) {
  if (g_layeredShots == nullptr || size == nullptr || source == nullptr) return TRUE;
  TLayeredShot shot{window, place != nullptr ? *place : POINT{}, CopyFromDC(source, 0, 0, size->cx, size->cy)};
  if (place == nullptr) {
    RECT r{};
    GetWindowRect(window, &r);
    shot.Place = POINT{r.left, r.top};
  }
  // The constant alpha scales the picture, as the compositor does.
  const std::uint32_t alpha = blend != nullptr ? blend->SourceConstantAlpha : 255;
  for (std::size_t i = 0; i < shot.Picture.PixelCount(); ++i) {
    const std::uint32_t p = shot.Picture.Data()[i];
    std::uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) out |= (((p >> c) & 0xFF) * alpha / 255) << c;
    shot.Picture.Data()[i] = out;
  }
  for (auto& known : *g_layeredShots)
    if (known.Window == window) {
      known = std::move(shot);
      return TRUE;
    }
  g_layeredShots->push_back(std::move(shot));
  return TRUE;
}

// A premultiplied picture laid over an opaque one with its top-left at (x, y).
void BlendOver(RgbaImage& target, const Bitmap32& picture, int x, int y) {
  for (int py = 0; py < picture.Height(); ++py)
    for (int px = 0; px < picture.Width(); ++px) {
      const int tx = x + px, ty = y + py;
      if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
      const std::uint32_t p = picture.Pixel(px, py);
      const std::uint32_t a = p >> 24;
      std::uint8_t* t = &target.pixels[(std::size_t(ty) * std::size_t(target.width) + std::size_t(tx)) * 4];
      const std::uint32_t rgb[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
      for (int c = 0; c < 3; ++c) t[c] = std::uint8_t(std::min<std::uint32_t>(255, rgb[c] + t[c] * (255 - a) / 255));
    }
}

// The test dialog with the extended border, as a compositor shows it: the
// border window's picture (frame, title and shadow) over a plain desktop,
// the dialog's client area in it; then with its close button glowing. And
// the dialog's skinned system menu, opened from its icon.
void TourDialogBorder(TTour& tour, TsSkinManager& manager) {
  std::vector<TLayeredShot> shots;
  g_layeredShots = &shots;
  const UpdateLayeredWindowProc layered = ReplaceLayeredUpdate(RecordLayeredShot);
  TacSBAnimation::ManualTicks = true;
  manager.SetExtendedBorders(true);
  HWND dialog = engine_test::CreateTestDialog();
  Settle();
  TacProvider* provider = FindDialogProvider(dialog);
  auto* handler = provider != nullptr ? dynamic_cast<TacDialogWnd*>(provider->DialogHandler) : nullptr;
  HWND border = handler != nullptr && handler->ExtBorder ? handler->ExtBorder->Window() : nullptr;
  const auto picture = [&](const std::string& name, HWND glow) {
    const TLayeredShot* frame = nullptr;
    const TLayeredShot* glowShot = nullptr;
    for (const auto& shot : shots) {
      if (shot.Window == border) frame = &shot;
      if (glow != nullptr && shot.Window == glow) glowShot = &shot;
    }
    if (frame == nullptr || (glow != nullptr && glowShot == nullptr)) {
      tour.Save(RgbaImage{}, name);
      return;
    }
    constexpr int pad = 16;
    RgbaImage image;
    image.width = frame->Picture.Width() + 2 * pad;
    image.height = frame->Picture.Height() + 2 * pad;
    image.pixels.assign(std::size_t(image.width) * std::size_t(image.height) * 4, 255);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      image.pixels[i] = 0x9A;
      image.pixels[i + 1] = 0xB4;
      image.pixels[i + 2] = 0xC8;
    }
    const POINT origin{frame->Place.x - pad, frame->Place.y - pad};
    BlendOver(image, frame->Picture, pad, pad);
    // The dialog's own part: its client area as the screen shows it.
    RECT client{};
    GetClientRect(dialog, &client);
    POINT at{0, 0};
    ClientToScreen(dialog, &at);
    RECT window{};
    GetWindowRect(dialog, &window);
    const RgbaImage own = CaptureWindow(dialog);
    const int ox = at.x - window.left, oy = at.y - window.top;
    for (int y = 0; y < client.bottom && oy + y < own.height; ++y)
      for (int x = 0; x < client.right && ox + x < own.width; ++x) {
        const int tx = at.x - origin.x + x, ty = at.y - origin.y + y;
        if (tx < 0 || ty < 0 || tx >= image.width || ty >= image.height) continue;
        const std::uint8_t* from = &own.pixels[(std::size_t(oy + y) * std::size_t(own.width) + std::size_t(ox + x)) * 4];
        std::uint8_t* to = &image.pixels[(std::size_t(ty) * std::size_t(image.width) + std::size_t(tx)) * 4];
        std::copy(from, from + 4, to);
      }
    if (glowShot != nullptr) BlendOver(image, glowShot->Picture, glowShot->Place.x - origin.x, glowShot->Place.y - origin.y);
    tour.Save(image, name);
  };
  if (handler != nullptr && border != nullptr) {
    picture("DialogExtBorder", nullptr);
    // The close button under the mouse, its glow at full strength.
    const RECT& r = handler->Buttons[dbClose].Rect;
    RECT around{};
    GetWindowRect(border, &around);
    const POINT centre{around.left + (r.left + r.right) / 2, around.top + (r.top + r.bottom) / 2};
    SetCursorPos(centre.x, centre.y);
    handler->BorderClientHitTest(centre);
    TacSBAnimation* glow = handler->Buttons[dbClose].GlowTimer;
    for (int i = 0; glow != nullptr && i < 10; ++i) glow->GlowTick();
    picture("DialogGlowingClose", glow != nullptr ? glow->GlowWindow() : nullptr);
    SendMessageW(dialog, WM_MOUSELEAVE, 0, 0);
    // Left there, the mouse would light the next dialog's close button.
    engine_test::ParkCursor();
  } else {
    tour.Save(RgbaImage{}, "DialogExtBorder");
  }
  TacSBAnimation::ManualTicks = false;
  if (dialog != nullptr) DestroyWindow(dialog);
  manager.SetExtendedBorders(false);
  ReplaceLayeredUpdate(layered);
  g_layeredShots = nullptr;
  Settle(200);

  // The system menu of the dialog (its own frame), from a click on its icon.
  dialog = engine_test::CreateTestDialog();
  Settle();
  SetForegroundWindow(dialog);
  provider = FindDialogProvider(dialog);
  handler = provider != nullptr ? dynamic_cast<TacDialogWnd*>(provider->DialogHandler) : nullptr;
  ShootMenu(tour, "DialogSystemMenu", [&] {
    if (handler == nullptr) return;
    RECT window{};
    GetWindowRect(dialog, &window);
    const POINT icon{window.left + handler->ClientOffsetX() + 4, window.top + handler->ClientOffsetY() / 2};
    SendMessageW(dialog, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(icon.x, icon.y));
  });
  if (dialog != nullptr) DestroyWindow(dialog);
}

// An MDI parent of the framework with two children, the active one
// maximised: the child's icon starts the parent's menu line, its buttons end
// it. Then a third child made later, the three cascaded.
void TourMdiParent(TTour& tour) {
  TCustomForm* const mainForm = Application->MainForm();
  auto frame = std::make_unique<TForm>(nullptr);
  // The framework puts MDI children into the main form.
  Application->SetMainForm(frame.get());
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetCaption("MDI 主窗口");
  frame->SetBounds(60, 60, 640, 440);
  auto* menu = new TMainMenu(frame.get());
  TMenuItem* windowItem = nullptr;
  for (const char* caption : {"文件(&F)", "编辑(&E)", "窗口(&W)"}) {
    auto* top = new TMenuItem(frame.get());
    top->SetCaption(caption);
    auto* inner = new TMenuItem(frame.get());
    inner->SetCaption("层叠");
    top->Add(inner);
    menu->Items().Add(top);
    windowItem = top;
  }
  frame->SetMenu(menu);
  frame->SetWindowMenu(windowItem);
  frame->HandleNeeded();
  // The children are there when the parent shows, so that it skins them as
  // it does the children it finds.
  std::vector<std::unique_ptr<TForm>> children;
  for (const char* caption : {"报告一", "报告二"}) {
    auto child = std::make_unique<TForm>(nullptr);
    child->SetFormStyle(TFormStyle::fsMDIChild);
    child->SetCaption(caption);
    child->SetIcon(LoadIconW(nullptr, IDI_INFORMATION));
    child->SetBounds(0, 0, 260, 180);
    child->Show();
    children.push_back(std::move(child));
  }
  frame->Show();
  Settle();
  SendMessageW(children.back()->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Settle();
  tour.Shoot(frame->Handle(), "MdiParent");
  // A child made while the parent is up, beside the others restored and
  // cascaded: its frame is the skin's as theirs is.
  SendMessageW(children.back()->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  auto late = std::make_unique<TForm>(nullptr);
  late->SetFormStyle(TFormStyle::fsMDIChild);
  late->SetCaption("报告三");
  late->SetIcon(LoadIconW(nullptr, IDI_WARNING));
  late->SetBounds(0, 0, 260, 180);
  late->Show();
  children.push_back(std::move(late));
  frame->Cascade();
  Settle();
  tour.Shoot(frame->Handle(), "MdiParentLateChild");
  children.clear();
  Application->SetMainForm(mainForm);
  frame.reset();
  Settle(100);
}

// A simple combo box, whose list is always shown with the parent's background
// below it, beside a virtual tree whose header shows the sort glyph; both
// classes are listed for the skin while this form is up (the program lists
// neither).
void TourSimpleComboAndTree(TTour& tour, TsSkinManager& manager) {
  const std::string combos = manager.ThirdParty(TThirdPartyKind::ComboBoxes);
  const std::string trees = manager.ThirdParty(TThirdPartyKind::VirtualTrees);
  manager.SetThirdParty(TThirdPartyKind::ComboBoxes, "TComboBox");
  manager.SetThirdParty(TThirdPartyKind::VirtualTrees, "TVirtualStringTree");
  auto form = MakeTourForm("组合框与树", 460, 380);
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetStyle(TComboBoxStyle::csSimple);
  combo->SetBounds(20, 100, 220, 137);
  for (const char* item : {"视频转换", "音频提取", "DVD 刻录", "字幕合成", "批量重命名", "格式检测", "预览"})
    combo->Items().Add(item);
  combo->SetItemIndex(1);
  auto* tree = new TVirtualStringTree(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(20, 250, 340, 110);
  for (const char* caption : {"文件", "大小", "状态"}) tree->Header().Columns().Add()->SetText(caption);
  tree->Header().Columns()[0]->SetWidth(140);
  tree->Header().Columns()[1]->SetWidth(80);
  tree->Header().Columns()[2]->SetWidth(80);
  tree->Header().SetOptions(hoVisible | hoColumnResize);
  tree->Header().SetSortColumn(0);
  tree->Header().SetSortDirection(TSortDirection::sdDescending);
  static const char* const kRows[][3] = {
      {"假期.mp4", "1.2 GB", "完成"}, {"会议录音.wav", "84 MB", "等待"}, {"讲座.mkv", "2.4 GB", "转换中"}};
  tree->OnGetText = [](TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column, std::string& text) {
    const auto row = reinterpret_cast<std::uintptr_t>(sender->GetNodeData(node));
    text = kRows[row % 3][column >= 0 && column < 3 ? column : 0];
  };
  for (std::uintptr_t i = 0; i < 3; ++i) tree->AddChild(nullptr, reinterpret_cast<void*>(i));
  form->Show();
  Settle();
  tour.Shoot(form->Handle(), "SimpleComboAndSortedTree");
  form.reset();
  manager.SetThirdParty(TThirdPartyKind::ComboBoxes, combos);
  manager.SetThirdParty(TThirdPartyKind::VirtualTrees, trees);
}

int RunTour(const std::string& skin, const std::string& prefix) {
  TProgramSession session("lumivarta-skintour");
  if (!session.DataOpen()) return 1;
  const std::string& folder = session.Folder();
  StoreUnfinishedTasks(folder);
  TdmGlobal& data = session.Data();
  TAlertService& alerts = session.Alerts();

  TTour tour(prefix);
  auto* form = &session.MakeMainForm();
  auto* windows = &session.Windows();
  int code = 0;
  const std::string skinName = skin == "internal" ? std::string(kInternalSkinName) : skin;
  TsSkinManager& manager = *form->sSkinManager1;
  if (skinName != manager.SkinName()) {
    manager.SetSkinDirectory(ProgramFolder() + "Skins");
    manager.SetSkinName(skinName);
  }
  if (!manager.Active() || manager.SkinName() != skinName) {
    std::fprintf(stderr, "the skin \"%s\" could not be loaded\n", skinName.c_str());
    code = 2;
  }
  if (code == 0) {
    form->Show();
    Settle(1000);
    const unsigned rows = form->FrameList->vstTaskList->TotalCount();
    if (rows == 0) std::fprintf(stderr, "the main window lists no task\n");
    tour.Shoot(rows > 0 ? form->Handle() : nullptr, "MainWindow");

    TourMdiParent(tour);
    TourHints(tour, *form);
    TourMenus(tour, *form, *windows);
    TourWizard(tour, data);
    TourOptions(tour);
    TourAlert(tour, alerts, folder);
    TourDialogs(tour);
    TourProfileEditor(tour, data, *windows);
    TourFilterDialogs(tour);
    TourMessageForm(tour);
    TourSkinErrorBox(tour);
    TourTestDialog(tour);
    TourDialogBorder(tour, manager);
    TourScrollingForm(tour);
    TourShowAnimation(tour, prefix);
    TourPopupKinds(tour, *form);
    TourBitBtns(tour, manager);
    TourSimpleComboAndTree(tour, manager);
    code = tour.Failed() ? 1 : 0;
  }
  session.PrintErrors();
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::string skin, prefix;
  for (int i = 1; i + 1 < __argc; i += 2) {
    const std::wstring option = __wargv[i];
    if (option == L"--skin") skin = WideToUtf8(__wargv[i + 1]);
    if (option == L"--prefix") prefix = WideToUtf8(__wargv[i + 1]);
  }
  if (skin.empty() || prefix.empty()) {
    std::fprintf(stderr, "SkinTour.exe --skin internal|<skin name> --prefix <prefix>\n");
    return 2;
  }
  try {
    return RunTour(skin, prefix);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the tour stopped: %s\n", error.what());
  }
  return 1;
}
