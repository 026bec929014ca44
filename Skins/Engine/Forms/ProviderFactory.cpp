// How the window-creation hook makes a form's skin provider: registered once
// at start-up by the program (RegisterFormProviderFactory), which also puts
// the hook in the default skin manager's hands.
#include "CreationHook.h"
#include "SkinProvider.h"

namespace lv {

void RegisterFormProviderFactory() {
  SetFormProviderFactory([](TCustomForm& form, bool composition) -> TComponent* {
    TsSkinProvider* provider = TsSkinProvider::CreateForForm(&form);
    provider->SetUseGlobalColor(false);
    provider->HostForm = &form;
    // The hook's provider redraws the form once this returns.
    if (composition && provider->ControlAdapter == nullptr) provider->Loaded();
    return provider;
  });
}

}  // namespace lv
