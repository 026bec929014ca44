// The form router's window states, activation and system commands: minimize,
// maximize, restore and close, creation, showing and hiding with their
// animations, moving with screen snapping, sizing, and the redraw lock.
#pragma once

#include "SkinProvider.h"
#include "WindowStateGeometry.h"

namespace lv {

// Answers a message about the form's state, passing it on to the form itself
// where it should; false when it is not one of them (the caller passes it
// on). After it returns true the provider may be gone (a form freed while
// closing): the caller touches neither.
bool RouteStateMessage(TsSkinProvider& provider, TMessage& message);
// Repaints the MDI parent's frame and menu line.
void RefreshMdiParentFrame(bool redrawNow);
// Whether the provider still serves its form after a message was passed on
// (the form may have freed it meanwhile).
bool ProviderAlive(const TsSkinProvider* provider);
// The provider of the application's main form, null when it has none.
TsSkinProvider* MainFormProvider();

}  // namespace lv
