// The form router's skin commands, the unskinned state and the notifications
// the form passes on.
#pragma once

#include "SkinProvider.h"

namespace lv {

// Answers a skin command (the skin message); false when it is not one.
bool RouteSkinCommand(TsSkinProvider& provider, TMessage& message);
// The form's messages while it is not skinned; false to pass the message on.
bool RouteUnskinnedMessage(TsSkinProvider& provider, TMessage& message);
// Notifications the provider reacts to on the way; false to pass on.
bool RouteNotification(TsSkinProvider& provider, TMessage& message);

}  // namespace lv
