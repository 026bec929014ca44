// Controls that offer a choice: radio buttons, list boxes and combo boxes
// (also owner-drawn), the colour box and the image list box.
//
// A list or combo box keeps its entries itself (TControlItems) and mirrors
// them into its window, so the entries, the selection and the text survive
// the window being made late or made again (RecreateWnd).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Controls.h"
#include "Menus.h"

namespace lv {

// A radio button. The radio buttons of one parent form a group: checking one
// clears the others. Checking a button, by the user or the program, runs its
// OnClick.
class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* owner);
  LV_CLASS_PUBLISHED(TRadioButton, TWinControl)
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;

private:
  bool checked_ = false;
};

// The entries of a list box or a combo box: a text, an object the program
// keeps with it (not owned) and a number the control itself may use.
class TControlItems {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;
  void SetStrings(int index, const std::string& text);
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);
  std::intptr_t Data(int index) const;
  void SetData(int index, std::intptr_t data);
  int Add(const std::string& text, TObject* object = nullptr);
  void Insert(int index, const std::string& text, TObject* object = nullptr);
  void Delete(int index);
  void Clear();
  void Assign(std::initializer_list<const char*> texts);
  void Assign(const std::vector<std::string>& texts);
  // The first entry with exactly this text, or -1.
  int IndexOf(const std::string& text) const;
  int IndexOfObject(const TObject* object) const;
  // Between the two, the window is not redrawn.
  void BeginUpdate();
  void EndUpdate();

private:
  friend class TCustomListBox;
  friend class TCustomComboBox;
  // The list or combo box messages that mirror the entries into a window.
  struct Messages {
    UINT add, insert, remove, reset;
  };
  struct Item {
    std::string text;
    TObject* object = nullptr;
    std::intptr_t data = 0;
    bool selected = false;  // kept here only while the control has no window
  };
  enum class Change { inserted, deleted, cleared, renamed };

  TControlItems(TWinControl& control, Messages messages, std::function<void(Change, int)> changed);
  void CheckIndex(int index) const;
  // Moves kept, an entry's index the control keeps while it has no window,
  // with a change at index: -1 once that entry is deleted or all are cleared.
  static void FollowChange(int& kept, Change change, int index);
  // Puts every entry into the control's new window.
  void Fill(HWND window) const;

  TWinControl& control_;
  Messages messages_;
  std::function<void(Change, int)> changed_;
  std::vector<Item> items_;
  int updating_ = 0;
};

// Draws one entry of an owner-drawn list or combo box: state tells whether
// it is selected, focused, disabled. The control's Canvas is ready on the
// entry's context, its brush and font set for the state.
using TDrawItemEvent = std::function<void(TWinControl* control, int index, RECT rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, int index, int& height)>;

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TCustomListBox : public TWinControl {
public:
  explicit TCustomListBox(TComponent* owner);
  LV_CLASS(TCustomListBox, TWinControl)

  TControlItems& Items() { return items_; }
  const TControlItems& Items() const { return items_; }
  // The selected entry (with several selected, the focused one when it is
  // selected, else the first selected); -1 when none. Setting it selects
  // that entry alone; it does not run OnClick.
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  // With MultiSelect: Shift and Ctrl extend the selection (else each click
  // toggles an entry).
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool value);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  void ClearSelection();
  void SelectAll();
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle value);
  int ItemHeight() const;
  void SetItemHeight(int value);
  int TopIndex() const;
  void SetTopIndex(int index);
  // The entry at a client point, or -1.
  int ItemAtPos(POINT point) const;
  RECT ItemRect(int index) const;
  void Clear() { items_.Clear(); }
  TCanvas& Canvas() { return canvas_; }

  // OnClick runs when the user changes the selection.
  TNotifyEvent OnDblClick;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  void DestroyWnd() override;
  // Draws an entry: OnDrawItem when set, else its text.
  virtual void DrawItem(int index, RECT rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  HWND Window() const;
  int DefaultItemHeight();

private:
  void ItemsChanged(TControlItems::Change change, int index);
  void OnDrawItemMessage(TMessage& message);
  void OnMeasureItemMessage(TMessage& message);

  TControlItems items_;
  TCanvas canvas_;
  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  bool multiSelect_ = false, extendedSelect_ = true;
  int itemIndex_ = -1;  // while there is no window
  int topIndex_ = 0;
  int itemHeight_ = 0;  // 0: from the font
};

class TListBox : public TCustomListBox {
public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
  LV_CLASS(TListBox, TCustomListBox)
};

// Where an image list box takes its pictures from: an image list of the
// program is adapted to this.
class TItemImages {
public:
  virtual ~TItemImages() = default;
  virtual int ImageWidth() const = 0;
  virtual int ImageHeight() const = 0;
  virtual void DrawImage(HDC dc, int index, int x, int y, bool enabled) = 0;
};

// A list box whose entries show a picture before their text.
class TImageListBox : public TCustomListBox {
public:
  explicit TImageListBox(TComponent* owner);
  LV_CLASS(TImageListBox, TCustomListBox)
  TItemImages* Images() const { return images_; }
  void SetImages(TItemImages* images);
  int AddItem(const std::string& text, int imageIndex, TObject* object = nullptr);
  int ImageIndex(int index) const { return static_cast<int>(Items().Data(index)); }
  void SetImageIndex(int index, int imageIndex);

protected:
  void CreateChildWindows() override;
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;

private:
  void UpdateItemHeight();
  TItemImages* images_ = nullptr;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
public:
  explicit TCustomComboBox(TComponent* owner);
  LV_CLASS(TCustomComboBox, TWinControl)

  TControlItems& Items() { return items_; }
  const TControlItems& Items() const { return items_; }
  // Setting it selects without running OnSelect or OnChange.
  int ItemIndex() const;
  void SetItemIndex(int index);
  std::string Text() const { return GetText(); }
  // For a drop-down list, setting the text selects the entry with that text
  // (none when no entry has it).
  void SetText(const std::string& text) override;
  std::string GetText() const override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  int ItemHeight() const;
  void SetItemHeight(int value);
  // The number of entries the drop-down shows without scrolling.
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value);
  bool DroppedDown() const;
  void SetDroppedDown(bool value);
  void SetBounds(int left, int top, int width, int height) override;
  void Clear();
  TCanvas& Canvas() { return canvas_; }

  // OnChange: the user typed or chose an entry. OnSelect: the user chose an
  // entry (it runs before OnChange).
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void CreateChildWindows() override;
  void DestroyWnd() override;
  virtual void Change();
  virtual void Select();
  virtual void DrawItem(int index, RECT rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  bool OwnerDrawn() const;
  bool HasEdit() const;
  HWND Window() const;
  int DefaultItemHeight();

private:
  void ItemsChanged(TControlItems::Change change, int index);
  void OnDrawItemMessage(TMessage& message);
  void OnMeasureItemMessage(TMessage& message);
  // The height of the window with its list dropped down.
  int DroppedHeight();

  TControlItems items_;
  TCanvas canvas_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  int itemIndex_ = -1;  // while there is no window
  int itemHeight_ = 0;  // 0: from the font
  int dropDownCount_ = 8;
  bool settingEdit_ = false;
};

class TComboBox : public TCustomComboBox {
public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
  LV_CLASS(TComboBox, TCustomComboBox)
};

// A drop-down list of the 16 standard colours, each drawn as a swatch before
// its name (Black, Maroon, ..., White).
class TColorBox : public TCustomComboBox {
public:
  explicit TColorBox(TComponent* owner);
  LV_CLASS(TColorBox, TCustomComboBox)
  // The colour of the selected entry. A colour without an entry selects
  // none, and is still what Selected answers.
  TColor Selected() const;
  void SetSelected(TColor color);
  TColor Colors(int index) const { return static_cast<TColor>(Items().Data(index)); }
  const std::string& ColorNames(int index) const { return Items().Strings(index); }

protected:
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;

private:
  TColor selected_ = clBlack;
};

}  // namespace lv
