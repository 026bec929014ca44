#include "SkinEngine.h"

#include "ControlAdapter.h"
#include "DialogHandler.h"
#include "FormTaskbar.h"
#include "MenuWindowHandler.h"
#include "SkinProvider.h"
#include "SkinableMenus.h"
#include "SystemMenu.h"
#include "ToolBarVclWnd.h"

namespace lv {

void RegisterSkinEngine() {
  RegisterSkinnedMenus();
  RegisterControlAdapter();
  RegisterToolBarHandler();
  RegisterDialogSkinning();
  RegisterMenuWindowHandler();
  RegisterSystemMenuService();
  RegisterTaskbarAnimations();
  // Last: it hands the creation hook to the default skin manager, which
  // installs it at once when a skin is already on.
  RegisterFormProviderFactory();
}

}  // namespace lv
