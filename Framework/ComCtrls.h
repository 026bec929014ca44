// Common controls: status bar (StatusBar.cpp), tool bar with tool buttons
// (ToolBar.cpp), page control with tab sheets (PageControl.cpp), track bar
// (TrackBar.cpp) and splitter (Splitter.cpp). The windowed ones are made from the
// system's common-control window classes under a class of their own name
// ("TToolBar" from "ToolbarWindow32"); their notifications come back to them
// reflected (CN_NOTIFY, CN_COMMAND, CN_HSCROLL, ...).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "ImgList.h"
#include "StdCtrls.h"

namespace lv {

class TPopupMenu;

// Registers the system's common-control window classes, once per process.
void InitCommonControlClasses();

// Sent to a tool bar when the menu of its drop-down button has closed.
constexpr UINT CN_DROPDOWNCLOSED = WM_USER + 0x1000;

// ---- Custom drawing (fed from NM_CUSTOMDRAW)

enum class TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };

// The state of a drawn item; the values are those of the system (CDIS_).
enum TCustomDrawStateFlag : unsigned {
  cdsSelected = 0x01,
  cdsGrayed = 0x02,
  cdsDisabled = 0x04,
  cdsChecked = 0x08,
  cdsFocused = 0x10,
  cdsDefault = 0x20,
  cdsHot = 0x40,
  cdsMarked = 0x80,
  cdsIndeterminate = 0x100,
};
using TCustomDrawState = unsigned;

// What the tool bar leaves out when it draws a button itself.
enum TTBCustomDrawFlag : unsigned {
  tbNoEdges = 0x01,
  tbHiliteHotTrack = 0x02,
  tbNoOffset = 0x04,
  tbNoMark = 0x08,
  tbNoEtchedEffect = 0x10,
};
using TTBCustomDrawFlags = unsigned;

// ---- Status bar

enum class TStatusPanelStyle { psText, psOwnerDraw };
enum class TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusBar;

class TStatusPanel {
public:
  explicit TStatusPanel(TStatusBar* owner) : owner_(owner) {}
  TStatusPanel(const TStatusPanel&) = delete;
  TStatusPanel& operator=(const TStatusPanel&) = delete;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& value);
  int Width() const { return width_; }
  void SetWidth(int value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle value);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel value);
  int Index() const;

private:
  void Changed(bool layout);
  TStatusBar* owner_;
  std::string text_;
  int width_ = 50;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TStatusPanelStyle style_ = TStatusPanelStyle::psText;
  TStatusPanelBevel bevel_ = TStatusPanelBevel::pbLowered;
};

class TStatusPanels {
public:
  explicit TStatusPanels(TStatusBar* owner) : owner_(owner) {}
  ~TStatusPanels();
  TStatusPanels(const TStatusPanels&) = delete;
  TStatusPanels& operator=(const TStatusPanels&) = delete;
  TStatusPanel* Add();
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TStatusPanel* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TStatusPanel* operator[](int index) const { return Items(index); }
  int IndexOf(const TStatusPanel* panel) const;

private:
  TStatusBar* owner_;
  std::vector<TStatusPanel*> items_;
};

class TStatusBar : public TWinControl {
public:
  explicit TStatusBar(TComponent* owner);
  LV_CLASS_PUBLISHED(TStatusBar, TWinControl)
  TStatusPanels& Panels() { return panels_; }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool value);
  const std::string& SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& value);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool value);
  // The room kept round the bar's client area on every side, in pixels.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  TCanvas& Canvas() { return canvas_; }
  std::function<void(TStatusBar* sender, TStatusPanel* panel, const RECT& rect)> OnDrawPanel;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;

private:
  friend class TStatusPanel;
  friend class TStatusPanels;
  void UpdatePanels();
  void UpdatePanel(int index);
  void OnDrawItem(TMessage& message);
  TStatusPanels panels_;
  bool simplePanel_ = false, sizeGrip_ = true;
  int borderWidth_ = 0;
  std::string simpleText_;
  TCanvas canvas_;
};

// ---- Tool bar

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolBar;

// A button of a tool bar. It has no window: the tool bar's native buttons
// stand for it, and it follows their places.
class TToolButton : public TGraphicControl {
public:
  explicit TToolButton(TComponent* owner);
  LV_CLASS(TToolButton, TGraphicControl)

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool value);
  bool Marked() const { return marked_; }
  void SetMarked(bool value);
  bool Indeterminate() const { return indeterminate_; }
  void SetIndeterminate(bool value);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool value);
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* menu);
  // Position among the tool bar's buttons, or -1.
  int Index() const;
  TToolBar* ToolBar() const;
  // Opens the drop-down menu under the button; true when it had one.
  bool CheckMenuDropdown();

  void ActionChanged(TAction& action) override;
  void WndProc(TMessage& message) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TToolBar;
  void Changed();
  TToolButtonStyle style_ = TToolButtonStyle::tbsButton;
  int imageIndex_ = -1;
  bool down_ = false, grouped_ = false, marked_ = false, indeterminate_ = false, wrap_ = false;
  TPopupMenu* dropdownMenu_ = nullptr;
  UINT command_;
};

enum TEdgeBorder : unsigned { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };
using TEdgeBorders = unsigned;
enum class TEdgeStyle { esNone, esRaised, esLowered };

class TToolBar : public TWinControl {
public:
  explicit TToolBar(TComponent* owner);
  ~TToolBar() override;
  LV_CLASS_PUBLISHED(TToolBar, TWinControl)

  // The bar's items in their order: tool buttons, and other controls placed
  // on the bar, which stand in the row of buttons like separators of their
  // width. Buttons gives nullptr for such a control.
  int ButtonCount() const { return static_cast<int>(items_.size()); }
  TToolButton* Buttons(int index) const;
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int value);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int value);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  // Captions right of the images instead of below them.
  bool List() const { return list_; }
  void SetList(bool value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* list);
  TCustomImageList* HotImages() const { return hotImages_; }
  void SetHotImages(TCustomImageList* list);
  TCustomImageList* DisabledImages() const { return disabledImages_; }
  void SetDisabledImages(TCustomImageList* list);
  TEdgeBorders EdgeBorders() const { return edgeBorders_; }
  void SetEdgeBorders(TEdgeBorders value);
  TEdgeStyle EdgeInner() const { return edgeInner_; }
  void SetEdgeInner(TEdgeStyle value);
  TEdgeStyle EdgeOuter() const { return edgeOuter_; }
  void SetEdgeOuter(TEdgeStyle value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  TCanvas& Canvas() { return canvas_; }
  // The native button's rectangle (TB_GETITEMRECT); empty when it has none.
  RECT ButtonRect(int index);

  // Drawing hooks, in the tool bar's client coordinates on Canvas.
  std::function<void(TToolBar* sender, const RECT& rect, bool& defaultDraw)> OnCustomDraw;
  std::function<void(TToolBar* sender, TToolButton* button, TCustomDrawState state, bool& defaultDraw)>
      OnCustomDrawButton;
  std::function<void(TToolBar* sender, const RECT& rect, TCustomDrawStage stage, bool& defaultDraw)>
      OnAdvancedCustomDraw;
  std::function<void(TToolBar* sender, TToolButton* button, TCustomDrawState state, TCustomDrawStage stage,
                     TTBCustomDrawFlags& flags, bool& defaultDraw)>
      OnAdvancedCustomDrawButton;

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  void AlignControls(RECT rect) override;
  void Notification(TComponent* component, TOperation operation) override;
  void OnMouseForChildren(TMessage& message) override;

private:
  friend class TToolButton;
  struct Item {
    TControl* control;
    UINT command;
    int width;     // of a control that is not a button, as the bar knows it
    bool visible;
  };
  void InsertItem(TControl* control);
  void RemoveItem(TControl* control);
  int IndexOfItem(const TControl* control) const;
  void SyncPlaceholders();
  void ButtonChanged(TToolButton* button);
  void RebuildButtons();
  void UpdateButtonPlaces();
  void ApplyImageLists();
  void ApplyMetrics();
  TToolButton* ButtonByCommand(UINT command) const;
  void OnNotify(TMessage& message);
  void OnCustomDrawMessage(TMessage& message);
  void OnCommand(TMessage& message);
  void OnNcCalcSize(TMessage& message);
  void OnNcPaint(TMessage& message);
  void SetImageList(TCustomImageList*& field, TChangeLink& link, TCustomImageList* list);

  std::vector<Item> items_;
  int buttonWidth_ = 23, buttonHeight_ = 22;
  bool showCaptions_ = false, flat_ = true, list_ = false;
  TCustomImageList* images_ = nullptr;
  TCustomImageList* hotImages_ = nullptr;
  TCustomImageList* disabledImages_ = nullptr;
  TChangeLink imagesLink_, hotImagesLink_, disabledImagesLink_;
  TEdgeBorders edgeBorders_ = ebTop;
  TEdgeStyle edgeInner_ = TEdgeStyle::esRaised, edgeOuter_ = TEdgeStyle::esLowered;
  int borderWidth_ = 0;
  bool placing_ = false;
  TCanvas canvas_;
};

// ---- Page control

class TPageControl;

class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  LV_CLASS(TTabSheet, TWinControl)
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* control);
  // Position among the control's pages.
  int PageIndex() const;
  void SetPageIndex(int value);
  // Position among the shown tabs, or -1 when its tab is hidden.
  int TabIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  // A margin of the sheet's colour inside its edges: the client area, where
  // its controls lie, begins that far in.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  void SetParent(TWinControl* parent) override;
  void WndProc(TMessage& message) override;

private:
  friend class TPageControl;
  // Fills the margin of the border width with the sheet's colour (window
  // coordinates).
  void PaintBorder(HDC dc);
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  int imageIndex_ = -1;
  int borderWidth_ = 0;
};

class TPageControl : public TWinControl {
public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  LV_CLASS(TPageControl, TWinControl)
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The selected tab among the shown ones, or -1.
  int TabIndex();
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* list);
  // The area that the pages fill, in client coordinates.
  RECT DisplayRect();

  TNotifyEvent OnChange;
  std::function<void(TObject* sender, bool& allowChange)> OnChanging;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  void AlignControls(RECT rect) override;
  void Notification(TComponent* component, TOperation operation) override;
  // Whether the active page may change; OnChanging decides.
  virtual bool CanChange();
  virtual void Change();

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void UpdateTabs();
  void OnNotify(TMessage& message);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
  TCustomImageList* images_ = nullptr;
  TChangeLink imagesLink_;
  bool updatingTabs_ = false;
};

// ---- Track bar

enum class TTrackBarOrientation { trHorizontal, trVertical };
enum class TTickStyle { tsNone, tsAuto };
enum class TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum class TPositionToolTip { ptNone, ptTop, ptLeft, ptBottom, ptRight };

class TTrackBar : public TWinControl {
public:
  explicit TTrackBar(TComponent* owner);
  LV_CLASS_PUBLISHED(TTrackBar, TWinControl)
  int Min() const { return min_; }
  void SetMin(int value);
  int Max() const { return max_; }
  void SetMax(int value);
  void SetRange(int min, int max);
  // Always within Min..Max.
  int Position() const { return position_; }
  void SetPosition(int value);
  // The selected range that the channel shows; both 0: none.
  int SelStart() const { return selStart_; }
  void SetSelStart(int value);
  int SelEnd() const { return selEnd_; }
  void SetSelEnd(int value);
  bool ShowSelRange() const { return showSelRange_; }
  void SetShowSelRange(bool value);
  int Frequency() const { return frequency_; }
  void SetFrequency(int value);
  TTrackBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation value);
  TTickStyle TickStyle() const { return tickStyle_; }
  void SetTickStyle(TTickStyle value);
  TTickMark TickMarks() const { return tickMarks_; }
  void SetTickMarks(TTickMark value);
  // The value tip shown beside the thumb while it is dragged.
  TPositionToolTip PositionToolTip() const { return positionToolTip_; }
  void SetPositionToolTip(TPositionToolTip value);
  // Runs when the user moves the thumb (mouse or keys).
  TNotifyEvent OnChange;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  virtual void Changed();

private:
  void ApplyRange();
  void ApplySelection();
  void OnScroll(TMessage& message);
  int min_ = 0, max_ = 10, position_ = 0, selStart_ = 0, selEnd_ = 0;
  int frequency_ = 1;
  bool showSelRange_ = true;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;
  TTickStyle tickStyle_ = TTickStyle::tsAuto;
  TTickMark tickMarks_ = TTickMark::tmBottomRight;
  TPositionToolTip positionToolTip_ = TPositionToolTip::ptNone;
};

// ---- Splitter

// A bar between an aligned control and the rest of its parent; dragging it
// resizes that control. It takes the control aligned to the same side just
// before it.
class TSplitter : public TGraphicControl {
public:
  explicit TSplitter(TComponent* owner);
  LV_CLASS_PUBLISHED(TSplitter, TGraphicControl)
  // The smallest size of the resized control and of the space left over.
  int MinSize() const { return minSize_; }
  void SetMinSize(int value) { minSize_ = value > 0 ? value : 1; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool value);
  // The control that a drag resizes, or nullptr.
  TControl* FindControl() const;
  TNotifyEvent OnMoved;
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;

private:
  bool Horizontal() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom; }
  int MaxSizeFor(TControl* control) const;
  void MoveTo(POINT inParent);
  int minSize_ = 30;
  bool beveled_ = false;
  TControl* control_ = nullptr;
  POINT downAt_{0, 0};
  int downSize_ = 0;
};

}  // namespace lv
