// The skin manager's menu side: the menu options it publishes (TacMenuSupport)
// and the menu painter it owns (TsSkinableMenus of the skinning engine).
//
// The painter draws menus in windows, so it lives with the engine; the manager
// reaches it through ISkinMenuPainter and makes it, when first asked, with the
// maker the engine registers (SkinMenuPainterMaker). Without a maker the
// manager has no painter and menus keep the system's look.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Bitmap32.h"

namespace lv {

class TsSkinManager;
class TMenuItem;
class TPopupMenu;

// A font as the options keep it (the painter makes the real font).
struct TacMenuFont {
  std::string Name = "Tahoma";
  int Height = -11;  // pixels, negative: character height
  TColor Color = 0x80000008;  // clWindowText
  int Charset = 1;            // DEFAULT_CHARSET
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// The menu options of the manager (MenuSupport).
struct TacMenuSupport {
  // The section painted as a strip behind the glyph column of popups.
  std::string IcoLineSkin;
  // Whether popups get the extra line, a banner along their left edge.
  bool UseExtraLine = false;
  int ExtraLineWidth = 32;
  TacMenuFont ExtraLineFont;
};

// What the application may tell about a popup's extra line: its section, its
// caption (UTF-8), a picture, and whether the popup has one at all.
using TacGetExtraLineData = std::function<void(TMenuItem& firstItem, std::string& skinSection,
                                               std::string& caption, std::shared_ptr<Bitmap32>& glyph,
                                               bool& lineVisible)>;

class ISkinMenuPainter {
public:
  virtual ~ISkinMenuPainter() = default;
  // Hooks the application's menus when a skin is loaded, unhooks them otherwise.
  virtual void UpdateActive() = 0;
  // A skin was applied or taken off: the popup border width is computed again.
  virtual void SkinChanged() = 0;
  // Lets the painter draw (on) or stop drawing (off) a popup menu that was
  // made after the menus were hooked, such as a form's system menu.
  virtual void HookPopupMenu(TPopupMenu&, bool) {}
};

using TSkinMenuPainterMaker = std::function<std::unique_ptr<ISkinMenuPainter>(TsSkinManager&)>;
TSkinMenuPainterMaker& SkinMenuPainterMaker();

}  // namespace lv
