/*
 * Maps a message kind to its icon and default caption by table lookup, and a set of button bits to
 * one system button style through an ordered chain of rules.
 */
#include "MessageBoxGeometry.h"

#include <array>

namespace lv {

namespace {

// Indexed by the values of TMsgDlgType, in step with kIcons; InRange checks this table's size
// alone, so both must keep five entries.
constexpr std::array<const char*, 5> kCaptions = {"Warning", "Error", "Information", "Confirm", ""};
constexpr std::array<std::uint32_t, 5> kIcons = {BoxIconWarning, BoxIconError, BoxIconInformation, BoxIconQuestion,
                                                 0};

bool InRange(int dlgType) { return dlgType >= 0 && dlgType < static_cast<int>(kCaptions.size()); }

}  // namespace

std::uint32_t MessageBoxIcon(int dlgType) { return InRange(dlgType) ? kIcons[static_cast<size_t>(dlgType)] : 0; }

const char* MessageBoxCaption(int dlgType) {
  return InRange(dlgType) ? kCaptions[static_cast<size_t>(dlgType)] : "";
}

std::uint32_t MessageBoxButtonStyle(TMsgDlgButtons buttons) {
  const auto has = [buttons](TMsgDlgButtons button) { return (buttons & button) != 0; };
  // An empty set, or one of unknown bits only, stays OK. The first match wins: OK with Yes and
  // Cancel gives OK and Cancel.
  std::uint32_t style = BoxStyleOk;
  if (has(mbOK))
    style = has(mbCancel) ? BoxStyleOkCancel : BoxStyleOk;
  else if (has(mbAbort) || has(mbIgnore))
    style = BoxStyleAbortRetryIgnore;
  else if (has(mbYes) || has(mbNo))
    style = has(mbCancel) ? BoxStyleYesNoCancel : BoxStyleYesNo;
  else if (has(mbRetry))
    style = BoxStyleRetryCancel;
  if (has(mbHelp)) style |= BoxStyleHelp;
  return style;
}

}  // namespace lv
