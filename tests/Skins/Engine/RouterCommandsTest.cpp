#include "RouterCommands.h"

#include "DarkSkinCopy.h"
#include "FormTaskbar.h"
#include "LiveSkin.h"
#include "MenuBorders.h"
#include "SkinableMenus.h"
#include "SkinnedFormFixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lv;
using skinned_form_test::SkinnedFormTest;

// What the window manager was last told of the form's show and hide
// transitions: -1 nothing, 1 kept off, 0 let run.
int g_transitionsOff = -1;
HRESULT WINAPI NoteAttribute(HWND, DWORD attribute, LPCVOID value, DWORD) {
  if (attribute == kDwmTransitionsForceDisabled) g_transitionsOff = *static_cast<const BOOL*>(value) ? 1 : 0;
  return S_OK;
}
HRESULT WINAPI CompositionOn(BOOL* on) {
  *on = TRUE;
  return S_OK;
}

TEST_F(SkinnedFormTest, FormAnswersTheCommandsItIsAsked) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LRESULT result;
  };
  const LRESULT provider = reinterpret_cast<LRESULT>(provider_);
  const Case cases[] = {
      {"is skinned", SkinMessage(), WPARAM(SkinCmdIsSkinned) << 16, 1},
      {"provider", SkinMessage(), WPARAM(SkinCmdGetProvider) << 16, provider},
      {"application", SkinMessage(), WPARAM(SkinCmdGetApplication) << 16, reinterpret_cast<LRESULT>(Application)},
      {"region probe", 0xBC4D, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SendMessageW(Window(), c.msg, c.wParam, 0), c.result) << c.name;
  // Unskinned, the provider still answers for its form.
  manager_.SetActive(false);
  ASSERT_FALSE(FormSkinnedNow(*provider_));
  EXPECT_EQ(SendSkinCommand(Window(), SkinCmdIsSkinned), 1);
  EXPECT_EQ(SendSkinCommand(Window(), SkinCmdGetProvider), provider);
}

TEST_F(SkinnedFormTest, EndOfAnUpdateReplaysADeferredMenuChange) {
  constexpr std::uint16_t deferredMenuChange = 0x0400;
  provider_->SkinData->BeginUpdate();
  provider_->SkinData->StateBits |= deferredMenuChange;
  provider_->SkinData->EndUpdate(false);
  EXPECT_EQ(router_->MenuChanges, 1);
  EXPECT_EQ(provider_->SkinData->StateBits & deferredMenuChange, 0);
}

TEST_F(SkinnedFormTest, SkinCommandsSwitchTheFormBetweenSkinnedAndPlainLooks) {
  form_->Show();
  label_->Font().SetColor(0x123456);
  provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(10, 10);
  manager_.SetActive(false);  // SkinCmdRemoveSkin
  EXPECT_FALSE(FormSkinnedNow(*provider_));
  EXPECT_EQ(form_->Color(), clBtnFace);
  EXPECT_EQ(label_->Font().Color(), clWindowText);
  EXPECT_EQ(provider_->SkinData->CacheBitmap, nullptr);
  EXPECT_EQ(provider_->TitleSectionIndex, -1);
  manager_.SetActive(true);  // SkinCmdRefresh unskinned, then SkinCmdSetNewSkin skinned
  EXPECT_TRUE(FormSkinnedNow(*provider_));
  EXPECT_EQ(form_->Color(), manager_.GetGlobalColor());
  EXPECT_NE(provider_->CaptionSectionIndex, -1);
  EXPECT_TRUE(IsWindowVisible(Window()));
}

// The popups' border records of a skin go with the skin: none survives its
// removal, and a refresh of a skinned form lets the menus follow the
// manager's state.
TEST_F(SkinnedFormTest, SkinCommandsKeepTheSkinnedMenusInStepWithTheSkin) {
  RegisterSkinnedMenus();
  auto* menus = dynamic_cast<TsSkinableMenus*>(manager_.MenuPainter());
  ASSERT_NE(menus, nullptr);
  menus->SetActive(false);
  SendSkinCommand(Window(), SkinCmdRefresh, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_TRUE(menus->Active());

  MenuInfoArray().push_back(TacMenuInfo{});
  SendSkinCommand(Window(), SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_TRUE(MenuInfoArray().empty());
}

// The skin keeps the window manager's own show and hide transitions off
// while it animates the form itself; the form that goes back to the system's
// look gets them back.
TEST_F(SkinnedFormTest, TheSystemsTransitionsComeBackWithTheSystemsLook) {
  TDwmFunctions dwm;
  dwm.SetWindowAttribute = &NoteAttribute;
  dwm.IsCompositionEnabled = &CompositionOn;
  ReplaceDwmFunctions(&dwm);
  struct Case {
    const char* name;
    bool active;
    int transitionsOff;
  };
  for (const Case& c : {Case{"skin removed", false, 0}, Case{"skin back", true, 1}}) {
    g_transitionsOff = -1;
    manager_.SetActive(c.active);
    EXPECT_EQ(g_transitionsOff, c.transitionsOff) << c.name;
  }
  ReplaceDwmFunctions(nullptr);
}

// A form that paints over its parent's picture is held still and let go by
// the redraw lock commands; any other form paints on through them.
TEST_F(SkinnedFormTest, TheRedrawLockHoldsOnlyAFormThatPaintsThroughItsParent) {
  form_->Show();
  for (const bool throughParent : {false, true}) {
    provider_->SkinData->PaintUrgently = throughParent;
    ASSERT_EQ(provider_->SkinData->NeedsParentRefresh(), throughParent);
    SendSkinCommand(Window(), SkinCmdLockRedraw);
    EXPECT_EQ(IsWindowVisible(Window()) != FALSE, !throughParent) << "held: " << throughParent;
    SendSkinCommand(Window(), SkinCmdUnlockRedraw);
    EXPECT_TRUE(IsWindowVisible(Window())) << "let go: " << throughParent;
  }
  provider_->SkinData->PaintUrgently = false;
}

// The form tells whether its background varies from place to place: only a
// gradient or an image makes it so, not a see-through section.
TEST_F(SkinnedFormTest, TheFormSaysItsBackgroundVariesOnlyWithAGradientOrAnImage) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-router-background";
  struct Case {
    const char* name;
    std::string lines;
    LRESULT varies;
  };
  const Case cases[] = {
      {"Plain", "", 0},
      {"SeeThrough", "TRANSPARENCY=100\r\n", 0},
      {"Graded", "GRADIENTPERCENT=40\r\nGRADIENTDATA=16777215;0;100;0;0\r\n", 1},
  };
  manager_.SetSkinDirectory(dir.string());
  for (const Case& c : cases) {
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, c.name, {{"[FORM]", c.lines}})) << c.name;
    manager_.SetSkinName(c.name);
    ASSERT_EQ(manager_.SkinName(), c.name);
    EXPECT_EQ(SendSkinCommand(Window(), SkinCmdGetComplexBackground), c.varies) << c.name;
  }
  manager_.SetSkinName(kInternalSkinName);
}

// Window notices that fail once when asked to.
class FailingNotices : public TWindowSkinNotices {
public:
  bool FailNext = false;
  void Broadcast(TSkinCommand command, TsSkinManager& manager) override {
    if (FailNext) {
      FailNext = false;
      throw std::runtime_error("the skin failed");
    }
    TWindowSkinNotices::Broadcast(command, manager);
  }
};

// The skin editor's record of a skin in a folder.
std::vector<char> LiveSkinRecord(const std::string& directory, const std::string& name) {
  std::ostringstream options;
  options << std::ifstream(directory + "/" + name + "/Options.dat", std::ios::binary).rdbuf();
  const std::string text = options.str();
  std::vector<char> record(kLiveSkinRecordSize, 0);
  std::memcpy(record.data(), &kLiveSkinCode, sizeof kLiveSkinCode);
  std::strncpy(record.data() + 4, name.c_str(), kLiveSkinNameSize - 1);
  std::strncpy(record.data() + 4 + kLiveSkinNameSize, directory.c_str(), kLiveSkinDirectorySize - 1);
  std::memcpy(record.data() + 4 + kLiveSkinNameSize + kLiveSkinDirectorySize, text.data(),
              std::min(text.size(), kLiveSkinOptionsSize - 1));
  return record;
}

// A skin from the editor whose apply fails leaves the form ready for the
// next one.
TEST(RouterCommands, AFailedSkinFromTheEditorLeavesTheFormReadyForTheNext) {
  engine_test::EnsureApplication();
  FailingNotices notices;
  TsSkinManager manager(&notices);
  PrepareProgramSkinManager(manager);
  manager.SetIsDefault(true);
  manager.SetSkinName(kInternalSkinName);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(200, 150, 320, 240);
  form->HandleNeeded();
  new TsSkinProvider(form.get());
  form->Show();
  TProviderGlobals& g = ProviderGlobals();
  g.PreviewWindow = form->Handle();
  const std::string shipped = std::string(lv::test::SkinsFolder()) + "/Shipped";
  std::vector<char> record = LiveSkinRecord(shipped, "Lumivarta Dark");
  COPYDATASTRUCT data{0, static_cast<DWORD>(record.size()), record.data()};
  notices.FailNext = true;
  SendMessageW(form->Handle(), WM_COPYDATA, kLiveSkinCopyDataId, reinterpret_cast<LPARAM>(&data));
  ASSERT_FALSE(notices.FailNext) << "the apply ran and failed";
  manager.SetSkinName(kInternalSkinName);
  EXPECT_EQ(SendMessageW(form->Handle(), WM_COPYDATA, kLiveSkinCopyDataId, reinterpret_cast<LPARAM>(&data)), 1);
  EXPECT_EQ(manager.SkinName(), "Lumivarta Dark");
  g.PreviewWindow = nullptr;
  SetSkinPreviewMode(false);
  form.reset();
  manager.SetIsDefault(false);
}

}  // namespace
