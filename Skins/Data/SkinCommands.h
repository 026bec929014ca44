// The skin commands: the one table of the codes that skinned windows and
// controls send one another in the high word of wParam of the skin message
// (SkinMessage(), SkinCommonData.h), with what lParam carries. Every send goes
// through the typed senders of SkinCommonData.h. A window that does not know
// the message answers 0, so every question is put so that 0 means "no".
#pragma once

namespace lv {

enum TSkinCommand : unsigned {
  SkinCmdRefresh = 1,                 // lParam the manager: look sections and masks up again
  SkinCmdRemoveSkin = 2,              // lParam the manager: back to the unskinned look
  SkinCmdSetNewSkin = 3,              // lParam the manager: a new skin is in place, repaint
  SkinCmdGetProvider = 4,             // a form answers its skin provider
  SkinCmdTrackBarPainting = 5,        // a track bar tells its parent it is about to paint
  SkinCmdRepaintAfterUpdate = 6,      // redraw once an update has ended
  SkinCmdIsSkinned = 7,               // answers 1
  SkinCmdSetUpdating = 8,             // low word 1 = set, other = clear
  SkinCmdUrgentPainting = 9,          // low word 1 = on
  SkinCmdGetUpdating = 10,
  SkinCmdGetHalfVisible = 11,         // answers the half-visible flag
  SkinCmdRepaintSection = 13,         // the controls of RepaintSectionName() repaint
  SkinCmdSetSection = 15,             // lParam a TacSectionInfo (its name is used)
  SkinCmdBeforeNewSkin = 16,          // lParam the manager: sent before SkinCmdSetNewSkin
  SkinCmdBackgroundChanged = 17,
  SkinCmdRepaintControl = 18,
  SkinCmdGetComplexBackground = 19,   // 1 when the background is more than a plain colour
  SkinCmdRefreshBackground = 20,      // low word 1 = redraw at once
  SkinCmdGetColor = 21,               // the background colour, RGB
  SkinCmdSetHalfVisible = 22,
  SkinCmdPaintCache = 23,
  SkinCmdSkinChildren = 25,           // to a form; lParam the control whose children want skinning
  SkinCmdGetSection = 26,             // lParam a TacSectionInfo (its index is filled)
  SkinCmdGetSkinManager = 27,         // a group box answers its caption height
  SkinCmdAttachChildren = 28,
  SkinCmdMouseEnter = 29,             // lParam the manager
  SkinCmdMouseLeave = 30,             // lParam the manager
  SkinCmdBeginUpdate = 31,
  SkinCmdEndUpdate = 32,
  SkinCmdGetBackground = 34,          // lParam a TBackgroundQuery
  SkinCmdGetDisabledEffect = 35,
  SkinCmdGetContainerState = 36,      // lParam 1 = recompute, other = answer the state bits
  SkinCmdSetPrintDC = 38,             // lParam a device context, or 0
  SkinCmdLockRedraw = 51,
  SkinCmdUnlockRedraw = 52,
  SkinCmdGetApplication = 60,         // answers the application object
  SkinCmdGetClientOffset = 61,
};

}  // namespace lv
