// Platform-free decisions of the form's skinned system menu: how an entry of
// the window's own system menu ("Caption\tShortcut") splits into caption and
// short cut, which entries of the skin list start a new column, and which
// skin name a chosen entry of that list means. Text is wide (UTF-16) from the
// menu to the skin manager, so Chinese captions pass whole.
#pragma once

#include <cstdint>
#include <string>

namespace lv {

// A key with its modifiers, as the framework's menus keep it: virtual key |
// shift | ctrl | alt.
inline constexpr std::uint16_t kSysShortCutShift = 0x2000, kSysShortCutCtrl = 0x4000, kSysShortCutAlt = 0x8000;

struct SysMenuEntryText {
  std::wstring Caption;          // the text before the first tab
  std::wstring ShortCutText;     // the text after it (empty without a tab)
  std::uint16_t ShortCut = 0;    // what ShortCutText names; 0 when nothing known
};

// Splits "Caption\tShortcut" as the system writes its menu entries.
SysMenuEntryText SplitSysMenuText(const std::wstring& text);

// The short cut that a text such as "Alt+F4", "Ctrl+Shift+N" or "Del" names
// (modifiers in any case and order, "Ctrl"/"Shift"/"Alt" with '+' between);
// 0 for an empty or unknown text.
std::uint16_t ParseShortCutText(const std::wstring& text);

// Entries of the skin list per column.
inline constexpr int kSkinListColumnLength = 20;
// Whether entry index of the skin list starts a new column.
bool SkinListStartsColumn(int index);

// The skin name a chosen entry of the skin list means: the caption without
// its '&' accelerators, cut after the first "(internal)".
std::wstring SkinNameFromListCaption(const std::wstring& caption);

}  // namespace lv
