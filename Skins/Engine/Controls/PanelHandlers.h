// The handlers of containers: framework panels (TacPanelWnd), tab controls,
// bare or framework (TacTabControlWnd), framework page controls
// (TacPageControlWnd) and their pages (TacPageWnd).
//
// Each paints its window into the cache bitmap of its skin state over what its
// parent shows behind it, then copies the cache to the screen. A tab control
// paints, into its cache, the tab row from the parent's background, the
// unselected tabs row by row (the row farthest from the pages first, so that
// nearer rows overlap it), then the page frame over their lower edges; the
// selected tab comes last, over the frame and its neighbours. The arithmetic
// (rows, rectangles, sections, the faces of tabs) is in TabGeometry.h.
//
// Page handlers belong to PageHandlers, not to the page control's handler:
// a page that answers SkinCmdIsSkinned already is never given a second one.
// The listed combo box's handler (TacWWComboBoxWnd) is a combo box handler
// whose button is placed by TabGeometry's ListedComboButtonRect; its
// messages are handled with the combo box handler's.
//
// Main thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ComboHandlers.h"
#include "MainWnd.h"
#include "TabGeometry.h"

namespace lv {

class TTabSheet;
class Bitmap32;
struct TParentCacheRef;

class TacPanelWnd : public TacMainWnd {
public:
  ~TacPanelWnd() override = default;
  LV_CLASS(TacPanelWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  // Paints the panel into dc (nullptr: the window's own DC).
  virtual void PaintWindow(HDC dc);
  // Repaints the panel's cache: its section and caption.
  virtual void PaintBackground();
  // Copies the non-client border from the cache to dc (nullptr: window DC).
  void PaintBorder(HDC dc);
  // The whole window into dc, a picture of the window (WM_PRINT).
  void PaintPrint(HDC dc);
  void PaintCaption(const RECT& rect, HDC dc);

protected:
  friend class TacMainWnd;
  TacPanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);

private:
  // Whether the handler works on its own: a framework container panel.
  bool OwnsPainting() const;
};

class TacTabControlWnd : public TacMainWnd {
public:
  ~TacTabControlWnd() override;
  LV_CLASS(TacTabControlWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  virtual PixelRect GetPageRect();
  virtual PixelRect GetFrameRect();
  PixelRect GetTabRowRect();
  PixelRect GetTabRect(int index, bool selected);
  int TabRowOf(int index);
  int TabCount() const;
  int SelectedTab() const;
  TTabPosition TabPosition() const;
  TTabStyle TabStyle() const;
  // Answers WM_ERASEBKGND and WM_PRINT: the whole control into its DC.
  void PaintTabControl(const TMessage& message);
  void PaintUnselectedTabs(const TParentCacheRef& parent);
  // Tab index in the state (0 normal, 2 selected) into target, moved by offset.
  void PaintTab(int index, int state, POINT offset, Bitmap32& target);
  void PaintTabToDC(int index, int state, HDC dc);
  // Skins the control's scroll arrows (its up-down child), anew each time.
  void UpdateSpinButton();

  TacMainWnd* UpDownHandler = nullptr;

protected:
  friend class TacMainWnd;
  TacTabControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                   bool repaint);
  // The messages both the tab and the page control handle alike.
  void HandleTabMessage(TMessage& message);

private:
  void HandleSkinCommand(TMessage& message);
  // The tab's text and face (icon, text) into dc at rect.
  void PaintTabFace(int index, int state, int section, const PixelRect& rect, HDC dc);
  HIMAGELIST TabImages() const;
  void RefreshGeometry();
};

class TacPageControlWnd : public TacTabControlWnd {
public:
  LV_CLASS(TacPageControlWnd, TacTabControlWnd)
  void HandleMessage(TMessage& message) override;
  PixelRect GetPageRect() override { return TacTabControlWnd::GetPageRect(); }
  PixelRect GetFrameRect() override { return TacTabControlWnd::GetFrameRect(); }
  // Gives every page not skinned yet a TacPageWnd, kept in PageHandlers.
  void AttachPageHandlers();

protected:
  friend class TacMainWnd;
  TacPageControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                    bool repaint);
};

class TacPageWnd : public TacMainWnd {
public:
  LV_CLASS(TacPageWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  // The parent's background under the page into the message's DC; result 1.
  void PaintPage(TMessage& message);
  TTabPosition GetParentTabPosition() const;

  TTabSheet* Sheet = nullptr;

protected:
  friend class TacMainWnd;
  TacPageWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
};

// TacWWComboBoxWnd (ComboHandlers.h): its construction and drop-down button are
// made in PanelHandlers.cpp.

// Every page handler a page control made, owned here until ClearPageHandlers
// (or until a new one is added after its page window was destroyed).
std::vector<std::unique_ptr<TacPageWnd>>& PageHandlers();
// Frees every page handler (at the end of the program, or of a test).
void ClearPageHandlers();

}  // namespace lv
