// The skinning engine as the program sees it: one call at start-up, before
// the program's skin manager applies its skin. From then on the creation hook
// attaches a provider or handler to every form, parentless standard dialog
// and popup menu the main thread makes, and the forms' control adapters,
// the dialogs' handlers and the menu painter do the rest; the program itself
// holds no line of skinning code.
#pragma once

namespace lv {

// Registers with the lower layers what the engine's folders make: the form's
// skin provider (Forms), the skinned menus (Menus), the control adapter, the
// dialogs' and the popup-menu windows' handlers and the message box that
// shows skin errors (Controls), the handler of listed framework tool bars
// (ToolBar).
void RegisterSkinEngine();

// The engine's end, after the program's last window has gone (its skin
// manager with it): what the handlers keep for the whole run is freed and
// the system libraries the engine loaded are released.
void FinalizeSkinEngine();

}  // namespace lv
