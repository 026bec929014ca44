// The skinned form: its provider (TsSkinProvider) and everything the provider
// draws and answers in the form's non-client area: frame metrics, the window
// region and the extended border with its shadow, the frame cache and its
// painting (title bar, caption, icon, borders, size grip), the title buttons
// and their glows, and the routers of the form's messages (non-client
// messages and hit testing, window states and system commands, skin commands
// and the unskinned state).
#pragma once
