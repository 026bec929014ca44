#include "FormMenuLine.h"

#include "SkinCommonData.h"
#include "SkinManager.h"

namespace lv {

int MenuLineHeight(const TsSkinProvider&) { return 0; }
int GetMenuLineCount(TsSkinProvider&) { return 0; }
TFormMenuServices& FormMenuServices() {
  static TFormMenuServices services;
  return services;
}

void PrepareFormMenus(TsSkinProvider& provider) {
  PrepareFormMenus(provider, provider.SkinData != nullptr && provider.SkinData->Skinned());
}

void PrepareFormMenus(TsSkinProvider& provider, bool skinned) {
  TsSkinManager* manager = provider.Manager();
  const TFormMenuServices& services = FormMenuServices();
  if (provider.Designing() || provider.HostForm == nullptr || manager == nullptr || !services.PrepareMenus ||
      manager != TsSkinManager::Default() || manager->MenuPainter() == nullptr)
    return;
  services.PrepareMenus(*provider.HostForm, skinned, provider.DrawNonClientArea());
}
bool RemeasureMainMenu(TsSkinProvider&) { return false; }
void InvalidateMenuLine(TsSkinProvider&) {}

}  // namespace lv
