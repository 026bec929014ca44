#include "SkinEngine.h"

#include "ControlAdapter.h"
#include "DialogHandler.h"
#include "MdiWnd.h"
#include "MenuWindowHandler.h"
#include "SkinProvider.h"
#include "SkinableMenus.h"

namespace lv {

void RegisterSkinEngine() {
  RegisterSkinnedMenus();
  RegisterControlAdapter();
  RegisterDialogSkinning();
  RegisterMenuWindowHandler();
  RegisterMdiClientHandler();
  // Last: it hands the creation hook to the default skin manager, which
  // installs it at once when a skin is already on.
  RegisterFormProviderFactory();
}

}  // namespace lv
