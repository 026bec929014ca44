// The control adapter as the form provider sees it: the provider (Forms) owns
// one per skinned form and drives it from its messages, while the adapter
// itself, which knows every handler family, lives above the provider
// (Controls) and registers its maker here (RegisterControlAdapter). While no
// maker is registered a form gets no adapter and its children keep the
// system's look.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <windows.h>

#include "Classes.h"
#include "Messages.h"

namespace lv {

class TControl;
class TWinControl;
class TacMainWnd;
class TsCommonData;
class TsSkinManager;

class TacCustomCtrlAdapter : public TObject {
public:
  ~TacCustomCtrlAdapter() override = default;
  LV_CLASS(TacCustomCtrlAdapter, TObject)

  // Gives every listed child of parent (nullptr: the form) and of its
  // children a handler, recolours the labels.
  virtual void AddAllItems(TWinControl* parent) = 0;
  // Gives one control a handler (the section its handler chooses).
  virtual void AddItem(TComponent* control) = 0;
  // Whether the control would get a handler now.
  virtual bool IsChildSkinnable(TControl* control) = 0;
  // Sends the message to the window of every item whose handler still runs.
  virtual void SendToItems(TMessage& message) = 0;
};

// Makes the adapter of a form's skin provider (provider: the TsSkinProvider).
using TControlAdapterFactory = std::function<std::unique_ptr<TacCustomCtrlAdapter>(TComponent& provider)>;
TControlAdapterFactory& ControlAdapterFactory();

// Makes the handler of a framework tool bar that the manager lists as a tool
// bar: the skinned tool bar's folder (beside Controls) registers it
// (RegisterToolBarHandler). While none is registered such bars keep the
// system's look.
using TToolBarHandlerFactory = std::function<TacMainWnd*(TWinControl& bar, TsCommonData* skinData,
                                                         TsSkinManager* manager, const std::string& section)>;
TToolBarHandlerFactory& ToolBarHandlerFactory();

// The skinned scroll bars of a form with AutoScroll: the form provider
// (Forms) keeps the scroll handler, whose kind lives in Controls, which
// registers these (RegisterFormScrollBars). While they are not registered a
// scrolling form keeps the system's bars.
class TacScrollWnd;
struct TFormScrollBars {
  // A handler that skins the window's bars, bound to it.
  std::function<TacScrollWnd*(HWND window, TsCommonData& skinData)> Create;
  // Unbinds and frees the handler (with redrawFrame the window's frame is
  // computed again, the system's bars back); the variable becomes nullptr.
  std::function<void(TacScrollWnd*& handler, bool redrawFrame)> Free;
  // Whether the handler has let go of its window by itself.
  std::function<bool(const TacScrollWnd& handler)> Unhooked;
  // Reads both bars' scroll information again and, with repaint, repaints them.
  std::function<void(TacScrollWnd& handler, bool repaint)> UpdateScrollInfo;
  // The thickness of each bar shown now (cx: the vertical bar, cy: the
  // horizontal one; 0 for a bar not shown).
  std::function<SIZE(const TacScrollWnd& handler)> ShownBars;
  // With both bars shown: their rectangles in screen coordinates.
  std::function<bool(const TacScrollWnd& handler, RECT& horizontal, RECT& vertical)> BothBarRects;
  // The system's flat scroll bars of the window off (the skin paints them) or on again.
  std::function<void(HWND window, bool on)> FlatBars;
};
TFormScrollBars& FormScrollBars();
// Paints a handler's skinned background (frame included) into the cache of
// its skin state, as the scrolling handlers prepare it (Controls registers
// it with the control adapter). plain: the dialog's plain look. While none is
// registered the base handler leaves the cache as it is.
using THandlerCachePainter = std::function<void(TsCommonData* data, HWND window, bool plain)>;
THandlerCachePainter& HandlerCachePainter();

}  // namespace lv
