#include "SkinCommonData.h"

#include "Forms.h"
#include "Menus.h"
#include "SkinForms.h"
#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

// A panel with a skin state, as a window handler of the skinning engine
// would attach it: skin commands reach the state first.
class TSkinnedPanel : public TPanel {
public:
  explicit TSkinnedPanel(TComponent* owner) : TPanel(owner), Skin(this, true) {}
  LV_CLASS(TSkinnedPanel, TPanel)
  void WndProc(TMessage& message) override {
    if (message.Msg == SkinMessage()) ++Commands[HIWORD(message.WParam)];
    if (Skin.HandleControlMessage(message)) return;
    TPanel::WndProc(message);
  }
  TsCommonData Skin;
  std::map<unsigned, int> Commands;
};

class SkinCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinDirectory(ProgramFolder() + "Skins");
    manager_.SetSkinName("Lumivarta Dark");
    ASSERT_EQ(manager_.SkinName(), "Lumivarta Dark");
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 300, 200);
    panel_ = new TSkinnedPanel(form_.get());
    panel_->SetParent(form_.get());
    panel_->SetBounds(10, 10, 200, 150);
    panel_->Skin.SetSkinSection("panel");
    child_ = new TSkinnedPanel(form_.get());
    child_->SetParent(panel_);
    child_->SetBounds(20, 30, 50, 20);
    form_->HandleNeeded();
    panel_->HandleNeeded();
  }
  void TearDown() override { form_.reset(); }

  TsSkinManager manager_;
  std::unique_ptr<TForm> form_;
  TSkinnedPanel* panel_ = nullptr;
  TSkinnedPanel* child_ = nullptr;
};

// Runs a program and handles our messages until it ends (it sends to us).
DWORD RunPumping(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return DWORD(-1);
  for (;;) {
    const DWORD wait = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 30000, QS_ALLINPUT);
    if (wait != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DWORD code = DWORD(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST_F(SkinCommandsTest, AForeignProcessSendingSkinCommandsIsIgnored) {
  ASSERT_GE(panel_->Skin.SectionIndex, 0);
  const int section = panel_->Skin.SectionIndex;
  const std::wstring handle = std::to_wstring(reinterpret_cast<UINT_PTR>(panel_->Handle()));
  const std::wstring sender = L"SkinCommandSender.exe " + handle;
  EXPECT_EQ(RunPumping(sender), 0u);
  // It reached the panel (as our number), and the panel followed none of its pointers.
  EXPECT_GT(panel_->Commands[0x1A], 0);
  EXPECT_EQ(panel_->Skin.SkinSection(), "PANEL");
  EXPECT_EQ(panel_->Skin.SectionIndex, section);
  EXPECT_EQ(panel_->Skin.PaintLocked, false);  // command 2 of a manager that is not ours
}

TEST_F(SkinCommandsTest, RecordsAreReadOnlyWhenSentAsLiveArguments) {
  TacSectionInfo info;
  info.SectionIndex = -7;
  SendMessageW(panel_->Handle(), SkinMessage(), WPARAM(SkinCmdGetSection) << 16, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.SectionIndex, -7);  // a bare pointer, even a good one, is not followed
  SendSkinCommand(panel_->Handle(), SkinCmdGetSection, 0, &info);
  EXPECT_EQ(info.SectionIndex, panel_->Skin.SectionIndex);
  info.SectionName = "button";
  SendSkinCommand(panel_->Handle(), SkinCmdSetSection, 0, &info);
  EXPECT_EQ(panel_->Skin.SkinSection(), "BUTTON");
  // The old WM_APP number is no skin command at all.
  info.SectionIndex = -7;
  SendMessageW(panel_->Handle(), 0xA100, WPARAM(SkinCmdGetSection) << 16, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.SectionIndex, -7);
}

TEST_F(SkinCommandsTest, SectionNamesAndTheCommandsTheySend) {
  panel_->Commands.clear();
  panel_->Skin.SetSkinSection("PANEL");  // the same name: nothing happens
  EXPECT_TRUE(panel_->Commands.empty());
  panel_->Skin.SetSkinSection("");
  EXPECT_EQ(panel_->Skin.SkinSection(), "UNKNOWN");
  EXPECT_EQ(panel_->Skin.SectionIndex, -1);
  EXPECT_EQ(panel_->Commands[SkinCmdRemoveSkin], 1);
  panel_->Skin.SetSkinSection("panel_low");
  EXPECT_EQ(panel_->Skin.SkinSection(), "PANEL_LOW");
  EXPECT_EQ(panel_->Commands[SkinCmdSetNewSkin], 1);
  // Without a section the varied-background question is not answered.
  EXPECT_EQ(PerformSkinCommand(*child_, SkinCmdGetComplexBackground, 5), 0);
  EXPECT_EQ(PerformSkinCommand(*child_, SkinCmdIsSkinned), 1);
}

// An update is announced to the control when it begins and when it ends (the
// end is what lets a form replay the menu changes it held back).
TEST_F(SkinCommandsTest, AnUpdateAnnouncesItsBeginningAndItsEnd) {
  panel_->Commands.clear();
  panel_->Skin.BeginUpdate();
  EXPECT_EQ(panel_->Commands, (std::map<unsigned, int>{{31, 1}}));
  panel_->Skin.EndUpdate(false);
  EXPECT_EQ(panel_->Commands, (std::map<unsigned, int>{{31, 1}, {32, 1}}));
  EXPECT_FALSE(panel_->Skin.PaintLocked);
}

TEST_F(SkinCommandsTest, PlainPanelsAreContainersAndAnswerTheirColour) {
  panel_->Skin.UpdateContainerState(true);
  EXPECT_EQ(PerformSkinCommand(*panel_, SkinCmdGetContainerState) & sbPlainContainer, 1);
  const TColor panelColour = manager_.SectionTable()[size_t(panel_->Skin.SectionIndex)].Color;
  // Transparency 0 without gradient or image: a colour, even with a cache.
  panel_->Skin.PrepareCacheBitmap();
  TBackgroundQuery query;
  EXPECT_TRUE(QueryControlBackground(query, *panel_, false));
  EXPECT_EQ(query.Kind, 1);
  EXPECT_EQ(query.Color, panelColour);
  // A see-through child passes the question on to the panel.
  child_->Skin.SetSkinSection("CHECKBOX");
  ASSERT_EQ(manager_.SectionTable()[size_t(child_->Skin.SectionIndex)].Transparency, 100);
  TBackgroundQuery asked;
  EXPECT_TRUE(QueryControlBackground(asked, *child_, false));
  EXPECT_EQ(asked.Kind, 1);
  EXPECT_EQ(asked.Color, panelColour);
  EXPECT_EQ(child_->Skin.GetParentCacheInfo().FillColor, panelColour);
  EXPECT_EQ(TColor(PerformSkinCommand(*child_, SkinCmdGetColor)), panelColour);
}

TEST_F(SkinCommandsTest, AControlPaintsItsSectionIntoItsCache) {
  child_->Skin.SetSkinSection("BUTTON");
  child_->Skin.PrepareCacheBitmap();
  Bitmap32& cache = *child_->Skin.CacheBitmap;
  ASSERT_EQ(cache.Width(), 50);
  PaintControlItem(child_->Skin, child_->Skin.GetParentCacheInfo(), 1, cache, 0, 0, cache.Bounds(), true);
  FillTransparentCorners(child_->Skin, 1);
  for (size_t i = 0; i < cache.PixelCount(); ++i)
    ASSERT_NE(cache.Data()[i] & 0xFFFFFFu, KeyPixel & 0xFFFFFFu) << i;
  // The same pixels as the section painted by itself over the same background.
  lv::Bitmap32 alone(50, 20);
  PaintSectionItem(child_->Skin.SectionIndex, "BUTTON", child_->Skin.GetParentCacheInfo(), -1, -1, &manager_, alone,
                   {}, alone.Bounds(), 1);
  EXPECT_EQ(cache.Pixel(25, 10), alone.Pixel(25, 10));
}

TEST_F(SkinCommandsTest, ContainersNeverTakeTheHover) {
  child_->Skin.SetSkinSection("BUTTON");
  for (const auto& [kind, hovered] : {std::pair{54, false}, std::pair{93, true}}) {
    child_->Skin.ControlKind = kind;
    child_->Perform(CM_MOUSEENTER);
    EXPECT_EQ(child_->Skin.Hovered, hovered) << kind;
    child_->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(child_->Skin.Hovered) << kind;
  }
  // The default section of a kind, or the class name without one.
  TsCommonData plain(child_, false);
  plain.ControlKind = 151;
  plain.AssignDefaultSection();
  EXPECT_EQ(plain.SkinSection(), "STATUSBAR");
  TsCommonData other(child_, false);
  other.AssignDefaultSection();
  EXPECT_EQ(other.SkinSection(), "TSKINNEDPANEL");
}

// The default section of each kind holds on every call, not only the first
// (the table of kinds must outlive the call that built it).
TEST_F(SkinCommandsTest, DefaultSectionOfAKindHoldsOnEveryCall) {
  const std::pair<int, std::string> cases[] = {{54, "TOOLBAR"},  {93, "BUTTON"},    {151, "STATUSBAR"},
                                               {2, "EDIT"},      {165, "TRACKBAR"}, {98, "TOOLBUTTON"},
                                               {141, "PAGECONTROL"}, {226, "GROUPBOX"}};
  for (int round = 0; round < 3; ++round)
    for (const auto& [kind, section] : cases) {
      TsCommonData data(child_, false);
      data.ControlKind = kind;
      data.AssignDefaultSection();
      EXPECT_EQ(data.SkinSection(), section) << "kind " << kind << ", round " << round;
      // Work in between, as a program does.
      child_->Perform(CM_MOUSEENTER);
      child_->Perform(CM_MOUSELEAVE);
      std::string churn(200, char('a' + round));
      EXPECT_EQ(churn.size(), 200u);
    }
}

// The mouse entering a skinned control makes it the default manager's hovered
// window: the control it came from hears that it was left, the new one that it
// was entered. An unskinned control changes nothing.
TEST_F(SkinCommandsTest, EnteringAControlMakesItTheHoveredWindow) {
  TWindowSkinNotices notices;
  manager_.SetNotices(&notices);
  child_->HandleNeeded();
  child_->Skin.SetSkinSection("BUTTON");
  child_->Perform(CM_MOUSEENTER);
  EXPECT_EQ(manager_.HoveredWnd(), child_->Handle());
  EXPECT_EQ(child_->Commands[SkinCmdMouseEnter], 1);
  panel_->Perform(CM_MOUSEENTER);
  EXPECT_EQ(manager_.HoveredWnd(), panel_->Handle());
  EXPECT_EQ(child_->Commands[SkinCmdMouseLeave], 1);
  EXPECT_EQ(panel_->Commands[SkinCmdMouseEnter], 1);
  child_->Skin.SetSkinSection("");
  child_->Perform(CM_MOUSEENTER);
  EXPECT_EQ(manager_.HoveredWnd(), panel_->Handle());
  EXPECT_EQ(panel_->Commands[SkinCmdMouseLeave], 0);
  manager_.SetNotices(nullptr);
}

// A control's popup menu is handed to the skinned menus before it shows,
// drawn by the skin while the manager is active.
TEST_F(SkinCommandsTest, AContextMenuIsHandedToTheSkinnedMenus) {
  struct Hooked {
    TsSkinManager* manager;
    TMenu* menu;
    bool attach;
    bool operator==(const Hooked&) const = default;
  };
  std::vector<Hooked> hooked;
  SkinMenuHook() = [&](TsSkinManager& manager, TMenu& menu, bool attach) { hooked.push_back({&manager, &menu, attach}); };
  TMessage contextMenu{WM_CONTEXTMENU, 0, MAKELPARAM(40, 50), 0};
  EXPECT_FALSE(child_->Skin.HandleControlMessage(contextMenu));  // no menu of its own
  EXPECT_TRUE(hooked.empty());
  auto* menu = new TPopupMenu(form_.get());
  child_->SetPopupMenu(menu);
  EXPECT_FALSE(child_->Skin.HandleControlMessage(contextMenu));  // it still pops up as usual
  manager_.SetActive(false);
  child_->Skin.HandleControlMessage(contextMenu);
  EXPECT_EQ(hooked, (std::vector<Hooked>{{&manager_, menu, true}, {&manager_, menu, false}}));
  SkinMenuHook() = nullptr;
}

// A control that uses a manager of its own forgets it when that manager is
// destroyed, whether the manager still had a skin or had been switched off.
TEST_F(SkinCommandsTest, AControlForgetsItsOwnManagerWhenThatManagerIsDestroyed) {
  child_->HandleNeeded();
  child_->Skin.SetSkinSection("BUTTON");
  for (const bool switchedOffFirst : {false, true}) {
    SCOPED_TRACE(switchedOffFirst);
    TWindowSkinNotices notices;
    auto own = std::make_unique<TsSkinManager>(&notices);
    PrepareProgramSkinManager(*own);
    own->SetSkinDirectory(ProgramFolder() + "Skins");
    own->SetSkinName("Lumivarta Teal");
    ASSERT_TRUE(own->LoadedSkin().SkinActive);
    child_->Skin.SetSkinManager(own.get());
    ASSERT_EQ(child_->Skin.GetSkinManager(), own.get());
    ASSERT_TRUE(child_->Skin.Skinned());
    if (switchedOffFirst) own->SetActive(false);
    own.reset();
    EXPECT_EQ(child_->Skin.ExplicitManager(), nullptr);
    EXPECT_EQ(child_->Skin.GetSkinManager(), &manager_);
    EXPECT_EQ(child_->Skin.SectionIndex, -1);
    EXPECT_TRUE(child_->Skin.PaintLocked);  // until the next skin arrives
    // It follows the default manager's skin again.
    PerformSkinCommand(*child_, SkinCmdRefresh, reinterpret_cast<LPARAM>(&manager_));
    PerformSkinCommand(*child_, SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(&manager_));
    EXPECT_TRUE(child_->Skin.Skinned());
    EXPECT_FALSE(child_->Skin.PaintLocked);
  }
}

// Labels take the skin's text colour from the container they sit on; when the
// skin goes they get the system's text colour back (those of other windows
// and of another manager's skin keep theirs).
TEST_F(SkinCommandsTest, LabelsOfAContainerGetTheSystemTextColourWhenTheSkinGoes) {
  const TColor skinText = RGB(200, 210, 220);
  auto* onPanel = new TLabel(form_.get());
  onPanel->SetParent(panel_);
  auto* onForm = new TLabel(form_.get());
  onForm->SetParent(form_.get());
  for (TLabel* label : {onPanel, onForm}) label->Font().SetColor(skinText);
  TsSkinManager other;
  PerformSkinCommand(*panel_, SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(onPanel->Font().Color(), skinText);
  PerformSkinCommand(*panel_, SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_EQ(onPanel->Font().Color(), clWindowText);
  EXPECT_EQ(onForm->Font().Color(), skinText);
}

// A control answers which application it belongs to, and repaints when the
// section being edited is its own.
TEST_F(SkinCommandsTest, ApplicationQuestionAndRepaintOfOneSection) {
  ASSERT_NE(Application, nullptr);
  EXPECT_EQ(SendSkinCommand(panel_->Handle(), SkinCmdGetApplication), reinterpret_cast<LRESULT>(Application));
  EXPECT_EQ(PerformSkinCommand(*child_, SkinCmdGetApplication), reinterpret_cast<LRESULT>(Application));

  struct Case {
    const char* edited;
    bool repaints;
  };
  for (const Case& c : {Case{"BUTTON", false}, Case{"", false}, Case{"PANEL", true}}) {
    SCOPED_TRACE(c.edited);
    RepaintSectionName() = c.edited;
    panel_->Skin.BackgroundChanged = false;
    PerformSkinCommand(*panel_, SkinCmdRepaintSection);
    EXPECT_EQ(panel_->Skin.BackgroundChanged, c.repaints);
  }
  RepaintSectionName().clear();
}

// The system's keyboard-cue notice is the skin's to draw while skinned; an
// unskinned control lets it through to the control's own handling.
TEST_F(SkinCommandsTest, KeyboardCuesAreSwallowedOnlyWhileSkinned) {
  TMessage cues{WM_UPDATEUISTATE, 0, 0, 0};
  ASSERT_TRUE(panel_->Skin.Skinned());
  EXPECT_TRUE(panel_->Skin.HandleControlMessage(cues));
  PerformSkinCommand(*panel_, SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(&manager_));
  ASSERT_FALSE(panel_->Skin.Skinned());
  EXPECT_FALSE(panel_->Skin.HandleControlMessage(cues));
}

TEST_F(SkinCommandsTest, AGroupBoxLeavesItsInsideToTheCopiedCache) {
  panel_->Skin.PrepareCacheBitmap();
  panel_->Skin.CacheBitmap->Fill(MakePixel(0, 0, 255, 255));  // red
  HWND group = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 20, 20, 100, 80,
                               panel_->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 140, 20, 40, 40, panel_->Handle(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -150, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  PatBlt(dc, 0, 0, 200, 150, WHITENESS);
  const RECT all{0, 0, 200, 150};
  PaintWindowCacheToDC(panel_->Handle(), panel_->Skin, all, 0, 0, false, dc, all);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 70, 60), RGB(255, 0, 0));     // inside the group box's frame
  EXPECT_EQ(GetPixel(dc, 22, 60), RGB(255, 255, 255));  // its left band (the GROUPBOX margin)
  EXPECT_EQ(GetPixel(dc, 150, 30), RGB(255, 255, 255)); // another child paints itself
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  DestroyWindow(group);
  DestroyWindow(label);
}

// Loads a copy of the dark skin whose panels glow (glow margin 3) into the
// manager; false when it could not be made.
bool LoadGlowingPanelSkin(TsSkinManager& manager) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-glow-skin";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(ProgramFolder()) / "Skins" / "Lumivarta Dark", dir / "Glowing", fs::copy_options::recursive);
  const auto text = ReadWholeFile((dir / "Glowing" / "Options.dat").string());
  if (!text) return false;
  std::string options(text->begin(), text->end());
  const auto at = options.find("[PANEL]");
  if (at == std::string::npos) return false;
  options.insert(options.find('\n', at) + 1, "GLOW=1\r\nGLOWMARGIN=3\r\n");
  if (!WriteWholeFile((dir / "Glowing" / "Options.dat").string(), {options.begin(), options.end()})) return false;
  manager.SetSkinDirectory(dir.string());
  manager.SetSkinName("Glowing");
  return manager.SkinName() == "Glowing";
}

// A control whose section glows opens its glow while the mouse is over it and
// closes it when the mouse leaves, the button goes down on it or it is told to.
TEST_F(SkinCommandsTest, AHoveredControlOfAGlowingSectionHasItsGlow) {
  ASSERT_TRUE(LoadGlowingPanelSkin(manager_));
  panel_->Skin.UpdateSkinIndexes();
  const TSkinSystemCaps savedCaps = SkinSystemCaps();
  SkinSystemCaps() = {true, false};
  form_->Show();

  struct Opened {
    RECT control, visible;
    std::string section;
    int margin;
    HWND parent;
  };
  std::vector<Opened> opened;
  std::vector<int> closed;
  int closedAll = 0;
  GlowWindowHost().Open = [&](const RECT& control, const RECT& visible, const std::string& section, int margin,
                              HWND parent, TsSkinManager*) {
    opened.push_back({control, visible, section, margin, parent});
    return int(opened.size()) + 6;
  };
  GlowWindowHost().Close = [&](int index) { closed.push_back(index); };
  SkinFormsHost().CloseAllGlows = [&] { ++closedAll; };

  panel_->Perform(CM_MOUSEENTER);
  ASSERT_EQ(opened.size(), 1u);
  RECT window;
  GetWindowRect(panel_->Handle(), &window);
  EXPECT_TRUE(EqualRect(&opened[0].control, &window));
  const RECT whole{0, 0, 200, 150};
  EXPECT_TRUE(EqualRect(&opened[0].visible, &whole));
  EXPECT_EQ(opened[0].section, "PANEL");
  EXPECT_EQ(opened[0].margin, 3);
  EXPECT_EQ(opened[0].parent, form_->Handle());
  EXPECT_EQ(panel_->Skin.GlowIndex, 7);

  panel_->Perform(CM_MOUSEENTER);  // the glow still shown gives way to the new one
  EXPECT_EQ(closed, (std::vector<int>{7}));
  EXPECT_EQ(panel_->Skin.GlowIndex, 8);
  panel_->Skin.UpdateGlow(true);
  EXPECT_EQ(closed, (std::vector<int>{7, 8}));
  EXPECT_EQ(panel_->Skin.GlowIndex, -1);
  panel_->Skin.UpdateGlow(true);  // nothing shown while hovered: it shows again
  EXPECT_EQ(closed.size(), 2u);
  EXPECT_EQ(panel_->Skin.GlowIndex, 9);

  panel_->Perform(CM_MOUSEENTER);
  panel_->SetControlState(panel_->ControlState() | csLButtonDown);
  panel_->Skin.UpdateGlow(false);
  panel_->SetControlState(panel_->ControlState() & ~csLButtonDown);
  EXPECT_EQ(closed, (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(panel_->Skin.GlowIndex, -1);
  panel_->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(closedAll, 1);

  panel_->Skin.ControlKind = 226;  // a kind that never glows
  panel_->Perform(CM_MOUSEENTER);
  EXPECT_EQ(opened.size(), 4u);
  panel_->Skin.ControlKind = 0;
  // A bare window glows the same, above its top-level window.
  TsCommonData bare(nullptr, false);
  bare.SetSkinSection("PANEL");
  bare.UpdateGlow(false, child_->Handle());
  ASSERT_EQ(opened.size(), 5u);
  EXPECT_EQ(opened.back().parent, form_->Handle());
  GetWindowRect(child_->Handle(), &window);
  EXPECT_TRUE(EqualRect(&opened.back().control, &window));
  EXPECT_EQ(bare.GlowIndex, 11);
  bare.UpdateGlow(true, child_->Handle());
  EXPECT_EQ(bare.GlowIndex, -1);
  EXPECT_EQ(closed.back(), 11);
  SkinSystemCaps() = {false, false};  // no layered windows: no glow
  panel_->Perform(CM_MOUSEENTER);
  EXPECT_EQ(opened.size(), 5u);

    SkinSystemCaps() = savedCaps;
  GlowWindowHost() = {};
  SkinFormsHost() = {};
}

// The glows that controls open and close, recorded in place of the engine's
// glow windows for the life of the recorder.
class TGlowRecorderForSkinState {
public:
  TGlowRecorderForSkinState() : savedCaps_(SkinSystemCaps()) {
    SkinSystemCaps() = {true, false};
    GlowWindowHost().Open = [this](const RECT&, const RECT&, const std::string&, int, HWND parent, TsSkinManager*) {
      Parents.push_back(parent);
      return int(Parents.size()) + 20;
    };
    GlowWindowHost().Close = [this](int index) { Closed.push_back(index); };
  }
  ~TGlowRecorderForSkinState() {
    GlowWindowHost() = {};
    SkinSystemCaps() = savedCaps_;
  }
  TGlowRecorderForSkinState(const TGlowRecorderForSkinState&) = delete;
  TGlowRecorderForSkinState& operator=(const TGlowRecorderForSkinState&) = delete;
  std::vector<HWND> Parents;  // the window each glow was opened above
  std::vector<int> Closed;

private:
  TSkinSystemCaps savedCaps_;
};

// A glow window does not follow its control: moving, resizing, disabling or
// freeing the control closes it.
TEST_F(SkinCommandsTest, AGlowClosesWhenItsControlMovesChangesOrGoes) {
  ASSERT_TRUE(LoadGlowingPanelSkin(manager_));
  panel_->Skin.UpdateSkinIndexes();
  form_->Show();
  TGlowRecorderForSkinState glows;
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {{"moved", [&] { panel_->Perform(WM_MOVE, 0, MAKELPARAM(12, 10)); }},
                        {"resized", [&] { panel_->Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(210, 150)); }},
                        {"disabled", [&] { panel_->SetEnabled(false); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->SetEnabled(true);
    panel_->Perform(CM_MOUSEENTER);
    const int index = panel_->Skin.GlowIndex;
    ASSERT_GE(index, 0);
    c.change();
    EXPECT_EQ(panel_->Skin.GlowIndex, -1);
    ASSERT_FALSE(glows.Closed.empty());
    EXPECT_EQ(glows.Closed.back(), index);
  }
  auto* doomed = new TSkinnedPanel(form_.get());
  doomed->SetParent(form_.get());
  doomed->SetBounds(220, 10, 60, 40);
  doomed->Skin.SetSkinSection("PANEL");
  doomed->HandleNeeded();
  doomed->Perform(CM_MOUSEENTER);
  const int index = doomed->Skin.GlowIndex;
  ASSERT_GE(index, 0);
  delete doomed;
  EXPECT_EQ(glows.Closed.back(), index);
}

// A control on an MDI child glows above the MDI main form, the top-level
// window the child lies in (a glow placed by the child window itself would
// go behind the main form).
TEST_F(SkinCommandsTest, AControlOnAnMdiChildGlowsAboveTheMainForm) {
  ASSERT_TRUE(LoadGlowingPanelSkin(manager_));
  TCustomForm* savedMain = Application->MainForm();
  auto frame = std::make_unique<TForm>(nullptr);
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetBounds(40, 40, 500, 400);
  Application->SetMainForm(frame.get());
  frame->Show();
  auto child = std::make_unique<TForm>(nullptr);
  child->SetFormStyle(TFormStyle::fsMDIChild);
  child->SetBounds(0, 0, 240, 180);
  child->Show();
  auto* inner = new TSkinnedPanel(child.get());
  inner->SetParent(child.get());
  inner->SetBounds(5, 5, 80, 50);
  inner->Skin.SetSkinSection("PANEL");
  inner->HandleNeeded();
  {
    TGlowRecorderForSkinState glows;
    inner->Perform(CM_MOUSEENTER);
    ASSERT_EQ(glows.Parents.size(), 1u);
    EXPECT_EQ(glows.Parents[0], frame->Handle());
    inner->Perform(CM_MOUSELEAVE);
  }
  child.reset();
  Application->SetMainForm(savedMain);
  frame.reset();
}

// A control of a class the skinning never takes always repaints from its
// parent, even with an opaque section.
class TfcPopup : public TPanel {
public:
  explicit TfcPopup(TComponent* owner) : TPanel(owner), Skin(this, false) {}
  LV_CLASS(TfcPopup, TPanel)
  TsCommonData Skin;
};

TEST_F(SkinCommandsTest, AControlOfANeverSkinnedClassRefreshesFromItsParent) {
  ASSERT_TRUE(panel_->Skin.Skinned());
  ASSERT_FALSE(panel_->Skin.NeedsParentRefresh());  // the panel's section is opaque
  auto* popup = new TfcPopup(form_.get());
  popup->SetParent(panel_);
  popup->Skin.SetSkinSection("PANEL");
  ASSERT_TRUE(popup->Skin.Skinned());
  EXPECT_TRUE(popup->Skin.NeedsParentRefresh());
}

}  // namespace
