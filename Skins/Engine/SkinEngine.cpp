#include "SkinEngine.h"

#include "BarHandlers.h"
#include "ControlAdapter.h"
#include "ControlTree.h"
#include "DialogHandler.h"
#include "FormAnimations.h"
#include "FormTaskbar.h"
#include "MdiWnd.h"
#include "MenuWindowHandler.h"
#include "ScrollWnd.h"
#include "ShellFolder.h"
#include "SkinMessageBox.h"
#include "SkinProvider.h"
#include "SkinableMenus.h"
#include "SystemMenu.h"
#include "ToolBarVclWnd.h"

namespace lv {

void RegisterSkinEngine() {
  RegisterSkinnedMenus();
  RegisterControlAdapter();
  RegisterFormScrollBars();
  RegisterToolBarHandler();
  RegisterDialogSkinning();
  RegisterMenuWindowHandler();
  RegisterSystemMenuService();
  RegisterTaskbarAnimations();
  RegisterFormAnimations();
  RegisterSkinMessageBox();
  // The shell's objects are a convenience nothing depends on: a shell that
  // gives none leaves them unset and the program starts all the same.
  try {
    StartShellUnit();
  } catch (...) {
  }
  RegisterMdiClientHandler();
  // Last: it hands the creation hook to the default skin manager, which
  // installs it at once when a skin is already on.
  RegisterFormProviderFactory();
}

void FinalizeSkinEngine() {
  FinalizeSkinHandlers();
  // After the handlers: each of them takes the window's theme off and puts it back.
  ReleaseVisualStylesLibrary();
}

}  // namespace lv
