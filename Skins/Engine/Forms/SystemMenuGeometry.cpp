/*
 * Splits the text of the window's own system-menu entries into caption and short cut, and maps
 * captions of the skin list back to skin names, all without Windows calls. ParseShortCutText trims
 * and upper-cases the text, peels off one "Ctrl", "Shift" or "Alt" prefix per '+', and hands the
 * rest to KeyOfName; SplitSysMenuText feeds it the part after the tab. SkinListStartsColumn and
 * SkinNameFromListCaption serve the skin sub-menu: the first breaks it into columns of
 * kSkinListColumnLength entries, the second strips '&' markers.
 */
#include "SystemMenuGeometry.h"

#include <cwctype>

namespace lv {

namespace {

// Strips leading and trailing characters that iswspace reports as space; an all-space text gives
// an empty string.
std::wstring Trim(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::iswspace(text[first]) != 0) ++first;
  while (last > first && std::iswspace(text[last - 1]) != 0) --last;
  return text.substr(first, last - first);
}

// Only ASCII a to z are raised, which is enough to compare the key names case-blind; every other
// character passes unchanged.
std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

struct NamedKey {
  const wchar_t* Name;
  std::uint16_t Key;
};

// Virtual-key codes of the named keys.
constexpr NamedKey kNamedKeys[] = {
    {L"BKSP", 0x08},  {L"BACKSPACE", 0x08}, {L"TAB", 0x09},   {L"ENTER", 0x0D}, {L"ESC", 0x1B},
    {L"SPACE", 0x20}, {L"PGUP", 0x21},      {L"PGDN", 0x22},  {L"END", 0x23},   {L"HOME", 0x24},
    {L"LEFT", 0x25},  {L"UP", 0x26},        {L"RIGHT", 0x27}, {L"DOWN", 0x28},  {L"INS", 0x2D},
    {L"INSERT", 0x2D}, {L"DEL", 0x2E},      {L"DELETE", 0x2E},
};

// Expects an upper-cased, trimmed name and returns 0 when it is unknown. One letter or digit is
// its own code, and 'F' with one or two digits from 1 to 24 counts up from 0x70 (F12 gives 0x70 +
// 11 = 0x7B). Anything else must match a table entry exactly.
std::uint16_t KeyOfName(const std::wstring& name) {
  if (name.size() == 1 && ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'0' && name[0] <= L'9')))
    return static_cast<std::uint16_t>(name[0]);
  if (name.size() >= 2 && name.size() <= 3 && name[0] == L'F') {
    int number = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < L'0' || name[i] > L'9') return 0;
      number = number * 10 + (name[i] - L'0');
    }
    if (number >= 1 && number <= 24) return static_cast<std::uint16_t>(0x70 + number - 1);
    return 0;
  }
  for (const NamedKey& known : kNamedKeys)
    if (name == known.Name) return known.Key;
  return 0;
}

}  // namespace

std::uint16_t ParseShortCutText(const std::wstring& text) {
  std::wstring rest = Upper(Trim(text));
  std::uint16_t modifiers = 0;
  // Each pass consumes one "modifier+" prefix, so "Ctrl+Shift+N" leaves "SHIFT+N" and then "N". An
  // unknown prefix rejects the whole text with 0, and a repeated modifier only sets its bit again.
  for (;;) {
    const size_t plus = rest.find(L'+');
    // A lone "+" (or one at the end) is the key itself.
    if (plus == std::wstring::npos || plus + 1 >= rest.size()) break;
    const std::wstring part = Trim(rest.substr(0, plus));
    if (part == L"CTRL") modifiers |= kSysShortCutCtrl;
    else if (part == L"SHIFT") modifiers |= kSysShortCutShift;
    else if (part == L"ALT") modifiers |= kSysShortCutAlt;
    else return 0;
    rest = rest.substr(plus + 1);
  }
  const std::uint16_t key = KeyOfName(Trim(rest));
  // A key name that KeyOfName does not know gives 0, even when modifiers were found.
  return key == 0 ? 0 : static_cast<std::uint16_t>(key | modifiers);
}

SysMenuEntryText SplitSysMenuText(const std::wstring& text) {
  SysMenuEntryText entry;
  // Without a tab, find gives npos, so substr takes the whole text as the caption and the short
  // cut stays empty and 0.
  const size_t tab = text.find(L'\t');
  entry.Caption = text.substr(0, tab);
  if (tab != std::wstring::npos) {
    entry.ShortCutText = text.substr(tab + 1);
    entry.ShortCut = ParseShortCutText(entry.ShortCutText);
  }
  return entry;
}

// Index 0 never starts a column; with 20 entries per column, indexes 20, 40 and so on do.
bool SkinListStartsColumn(int index) { return index > 0 && index % kSkinListColumnLength == 0; }

std::wstring SkinNameFromListCaption(const std::wstring& caption) {
  std::wstring name;
  name.reserve(caption.size());
  for (wchar_t c : caption)
    if (c != L'&') name += c;
  // Everything after the first "(internal)" is dropped, so a caption carrying more text after that
  // mark still yields the name up to and including it.
  static const std::wstring kInternal = L"(internal)";
  const size_t at = name.find(kInternal);
  if (at != std::wstring::npos) name.resize(at + kInternal.size());
  return name;
}

}  // namespace lv
