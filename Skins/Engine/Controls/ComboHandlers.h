// The combo-box handlers: TacComboBoxWnd skins a combo box's frame and its
// drop-down button and hands the drop-down list (or a simple combo box's
// always-visible list) a TacComboListWnd of its own when the combo box first
// asks for the list's colours; TacWWComboBoxWnd's messages (the listed combo
// box, built in PanelHandlers) also pass through here. The combo box keeps
// drawing its own text field and items; the handler draws the frame, the
// button and the list's frame and scroll bars from the skin and gives the
// list the skin's colours. Where the button, its glyph and the text go is in
// ComboGeometry.h.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "EditHandlers.h"
#include "ScrollWnd.h"

namespace lv {

class TacComboListWnd;
class TCustomListBox;
class TVirtualStringTree;
struct THeaderPaintInfo;

// The scrolling handler the combo handlers build on.
using TacComboBaseWnd = TacEditWnd;

class TacComboBoxWnd : public TacComboBaseWnd {
public:
  TacComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                 bool repaint);
  ~TacComboBoxWnd() override;
  LV_CLASS(TacComboBoxWnd, TacComboBaseWnd)
  friend class TacMainWnd;  // TacMainWnd::Create binds it

  void HandleMessage(TMessage& message) override;
  // The drop-down button in window coordinates (empty for a simple box).
  virtual RECT GetButtonRect();

  // The skinned frame and background into the cache, when it changed.
  void PaintComboCache();
  void PaintComboButton(HDC dc);
  void RepaintComboButton();
  // The selected item's text (or the window text) into the cache, as a
  // printed combo box shows it.
  void PaintComboText();
  void PaintSimpleCombo();

  HWND ListWnd = nullptr;
  TacComboListWnd* ListHandler = nullptr;
  bool ListOpening = false;

protected:
  // The frame strips and the button, straight to the window.
  void PaintFrameAndButton(HDC dc);
  // The list's colours for WM_CTLCOLORLISTBOX.
  void AnswerListColors(TMessage& message);
  void DropList();
  void ReadGeometry();

private:
  // The one brush the list is painted with, kept while its colour holds.
  HBRUSH listBrush_ = nullptr;
  TColor listBrushColor_ = 0;
  bool painting_ = false;
};

class TacComboListWnd : public TacComboBaseWnd {
public:
  TacComboListWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                  bool repaint, bool simpleBox = false);
  ~TacComboListWnd() override;
  LV_CLASS(TacComboListWnd, TacComboBaseWnd)
  friend class TacMainWnd;  // TacMainWnd::Create binds it

  // Makes the handler of a combo box's list and, for a drop-down list,
  // has the frame computed again.
  static TacComboListWnd* CreateList(HWND window, bool simpleBox, TsCommonData* skinData, TsSkinManager* manager,
                                     const std::string& section, bool repaint);

  void HandleMessage(TMessage& message) override;
  void PaintListFrame();
  bool KeepsCaptureAfterPress() const override;

  bool Tracking = false;
  bool SimpleBox = false;

private:
  void PaintNonClient(HDC dc);
  // A simple box: the combo box's area below the list from the background
  // behind the combo box.
  void PaintBelowList();
};

// A combo box of a class the manager's ThirdWWEdits list names, whose drop-down
// list is a list box control of its own made when the list first opens. Its
// construction and drop-down button are the panel handlers' (PanelHandlers);
// its messages are handled here: the list box gets the skin as soon as it is
// made.
class TacWWComboBoxWnd : public TacComboBoxWnd {
public:
  TacWWComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                   bool repaint);
  ~TacWWComboBoxWnd() override;
  LV_CLASS(TacWWComboBoxWnd, TacComboBoxWnd)
  friend class TacMainWnd;  // TacMainWnd::Create binds it

  void HandleMessage(TMessage& message) override;
  // The scroll bar's arrow width at the right edge, 2 pixels in (at the left
  // for right-to-left reading); no width when the box shows no button.
  RECT GetButtonRect() override;
  // Whether the control shows a drop-down button: every control but a
  // framework combo box whose style has no drop-down list.
  static bool ShowsButton(const TControl* control);

  // The drop-down list box, its skin state and its handler, set when the
  // list is made; owned here.
  TCustomListBox* DropListBox = nullptr;
  std::unique_ptr<TsCommonData> DropListSkinData;
  TacScrollWnd* DropListHandler = nullptr;
  bool ButtonShown = true;

private:
  void SkinDropList();
};

// The handler of a virtual tree (the framework's TVirtualStringTree, named by
// the manager's ThirdVirtualTrees list): its frame and scroll bars from the
// skin, and its header drawn by the skin through the tree's owner-draw header
// events, which the handler takes only while they are free and gives back
// when the skin goes (an application's own header drawing stays).
class TacVirtualTreeViewWnd : public TacComboBaseWnd {
public:
  TacVirtualTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                        bool repaint);
  ~TacVirtualTreeViewWnd() override;
  LV_CLASS(TacVirtualTreeViewWnd, TacComboBaseWnd)
  friend class TacMainWnd;  // TacMainWnd::Create binds it

  void KeepOriginalColors() override;
  void RestoreOriginalColors() override;
  void ApplySkinColors() override;
  void HandleMessage(TMessage& message) override;

  // The header parts the skin draws: background, drop mark, sort glyph and
  // text.
  static constexpr unsigned SkinnedHeaderElements = 1 | 2 | 8 | 16;
  void AdvancedHeaderDraw(THeaderPaintInfo& paintInfo, unsigned elements);
  void QueryHeaderElements(unsigned& elements) const { elements = SkinnedHeaderElements; }

private:
  TVirtualStringTree* Tree() const;
  void ReleaseHeaderEvents();

  bool savedOwnerDraw_ = false;
  TColor savedHeaderColor_ = 0;
  TColor savedHeaderFontColor_ = 0;
  // The tree's published look before the skin: its explorer colours
  // (compressed, file, folder), its information column's colour and style,
  // and whether it followed the visual styles; each only when published.
  std::array<TColor, 3> savedVetColors_{};
  TColor savedInfoColor_ = 0;
  int savedInfoStyle_ = 0;
  bool savedThemed_ = true;
  bool ownsHeaderDraw_ = false;
  bool ownsHeaderQuery_ = false;
  bool colorsKept_ = false;
};

}  // namespace lv
