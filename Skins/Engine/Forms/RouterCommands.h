// The form router's skin commands, the unskinned state and the notifications
// and outside requests the form answers.
#pragma once

#include "SkinProvider.h"

namespace lv {

// A skin command (the skin message) to the form: the commands every provider
// answers, then those of the skinned or the unskinned state. True when the
// message is done (answered, swallowed or passed on here); false for a
// command the caller passes on.
bool RouteSkinCommand(TsSkinProvider& provider, TMessage& message);
// Any other message while the form is not skinned (being destroyed, or no
// active skin): passed on here, followed by what the unskinned form still
// does. Always true.
bool RouteUnskinnedMessage(TsSkinProvider& provider, TMessage& message);
// The framework's notifications, the child and parent notices and the
// outside requests of a skinned form; false when it is none of them.
bool RouteNotification(TsSkinProvider& provider, TMessage& message);
// Whether the form counts as skinned for its messages: not being destroyed,
// and its skin data skinned with an active manager.
bool FormSkinnedNow(const TsSkinProvider& provider);

}  // namespace lv
