// How the window-creation hook makes a form's skin provider: registered once
// at start-up by the program (RegisterFormProviderFactory).
#include "CreationHook.h"
#include "SkinProvider.h"

namespace lv {

void RegisterFormProviderFactory() {
  SetFormProviderFactory([](TCustomForm& form, bool composition) -> TComponent* {
    TsSkinProvider* provider = TsSkinProvider::CreateForForm(&form);
    provider->SetUseGlobalColor(false);
    provider->HostForm = &form;
    if (composition) {
      if (provider->ControlAdapter == nullptr) provider->Loaded();
      if (form.HandleAllocated())
        RedrawWindow(form.Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
    return provider;
  });
}

}  // namespace lv
