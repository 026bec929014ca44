// Glow windows (layered windows around a control, from the skin's glow masks)
// and the fade of a title button's glow.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "SkinProvider.h"

namespace lv {

class TsSkinManager;

// Opens a glow around controlRect (screen); its index in the glow list, or -1.
int OpenGlowWindow(const RECT& controlRect, const RECT& visibleRect, const std::string& sectionName,
                   const std::string& maskName, int margin, std::uint8_t alpha, HWND parentWindow,
                   TsSkinManager* manager);
// Frees the glow at index (an index out of range does nothing).
void CloseGlowWindow(int index);
void CloseAllGlows();
// Starts the glow fade of a title button that changed its state.
void StartTitleButtonGlow(TitleButtonData& button, int newState, int levelCount, TObject* dialogHandler,
                          TsSkinProvider* provider, bool rising);

}  // namespace lv
