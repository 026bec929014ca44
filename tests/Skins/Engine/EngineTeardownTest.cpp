// The engine's end, as the program runs it after its last window has gone.
#include "SkinEngine.h"
#include "SkinEngineTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "ControlTree.h"
#include "CreationHook.h"
#include "MainWnd.h"
#include "ScrollWnd.h"

namespace {

using namespace lv;

using engine_test::TStandInDialogWnd;

// The end frees the providers still listed (a dialog's handler with its
// provider) and releases the system libraries the engine loaded; a second end
// finds nothing to do, and a use after the end loads its library again.
TEST(EngineTeardownTest, TheEndFreesListedProvidersAndReleasesTheLibraries) {
  HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 120, 60, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(dialog, nullptr);
  auto* provider = new TacProvider(nullptr);
  provider->DialogWindow = dialog;
  provider->DialogHandler = TacMainWnd::Create<TStandInDialogWnd>(dialog, nullptr, nullptr, "DIALOG", false);
  ProviderList().push_back(provider);
  ASSERT_TRUE(QueryWndSkinCommand(dialog, SkinCmdIsSkinned));
  LoadScrollBarLibraries();
  ASSERT_NE(SetWindowThemeProc(), nullptr);
  ASSERT_TRUE(ScrollBarLibrariesLoaded());
  ASSERT_TRUE(VisualStylesLibraryLoaded());

  FinalizeSkinEngine();
  EXPECT_TRUE(ProviderList().empty());
  EXPECT_FALSE(QueryWndSkinCommand(dialog, SkinCmdIsSkinned)) << "the dialog's handler is gone with its provider";
  EXPECT_FALSE(ScrollBarLibrariesLoaded());
  EXPECT_FALSE(VisualStylesLibraryLoaded());

  FinalizeSkinEngine();
  EXPECT_FALSE(VisualStylesLibraryLoaded());
  EXPECT_NE(SetWindowThemeProc(), nullptr);
  EXPECT_TRUE(VisualStylesLibraryLoaded());
  DestroyWindow(dialog);
}

}  // namespace
