// The handlers of the small controls of forms and standard dialogs: static
// texts, link windows and picture statics, size grips, see-through panes,
// group boxes, check boxes and radio buttons, and up-down controls. Each
// paints its window from the skin into its cache and copies the cache to the
// window; the arithmetic (glyph and caption places, button halves) is in
// SmallGeometry.h. Who gets which handler is decided by the control adapter,
// the dialog skinning and the tab-control handler.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Bitmap32.h"
#include "MainWnd.h"

namespace lv {

// A new font from the system's message font; nullptr when the system does
// not give it. The caller deletes it.
HFONT CreateMessageFont();

// Static texts: the skinned background and the caption. A static with
// WS_TABSTOP or WS_EX_STATICEDGE stays as the system draws it.
class TacStaticWnd : public TacMainWnd {
public:
  TacStaticWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint)
      : TacMainWnd(window, skinData, manager, section, repaint) {}
  LV_CLASS(TacStaticWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  // Paints into the message's DC (its wParam), or into the window's DC.
  virtual void PaintToDC(TMessage& message);
  // Writes the caption into the cache; false: the cache is not to be shown.
  virtual bool PaintText();

protected:
  void RedrawAfter(TMessage& message);
};

// Link windows ("SysLink"): the caption underlined, without its <A> tags.
class TacLinkWnd : public TacStaticWnd {
public:
  using TacStaticWnd::TacStaticWnd;
  LV_CLASS(TacLinkWnd, TacStaticWnd)
  void HandleMessage(TMessage& message) override;
  bool PaintText() override;
};

// Picture statics: the icon or bitmap over the skinned background.
class TacIconWnd : public TacStaticWnd {
public:
  TacIconWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  ~TacIconWnd() override;
  LV_CLASS(TacIconWnd, TacStaticWnd)
  bool PaintText() override;

  const bool IsBitmap;
  // The window's bitmap copied at its first paint; nullptr before it.
  std::unique_ptr<Bitmap32> Picture;
};

// Size grips: the skin's "GRIPIMAGE" over the parent's background.
class TacSizerWnd : public TacMainWnd {
public:
  TacSizerWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint)
      : TacMainWnd(window, skinData, manager, section, repaint) {}
  LV_CLASS(TacSizerWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  void PaintGrip();
};

// See-through panes: the skinned background behind the pane's children.
class TacTransPanelWnd : public TacMainWnd {
public:
  TacTransPanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                   bool repaint)
      : TacMainWnd(window, skinData, manager, section, repaint) {}
  LV_CLASS(TacTransPanelWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  virtual void PaintWindow(TMessage& message);
};

// Group boxes: the section's frame below the caption's middle and the caption
// over the parent's background. In a standard dialog only frame and caption
// are painted; the dialog paints the inside.
class TacGroupBoxWnd : public TacMainWnd {
public:
  TacGroupBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                 bool repaint);
  LV_CLASS(TacGroupBoxWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  // The caption's rectangle in the window.
  RECT GetCaptionRect();
  void PaintCache();
  void PaintWindow(TMessage& message);

private:
  void PaintCaption(const RECT& rect);
};

// Check boxes and radio buttons: the section's background, the caption and
// the glyph of the check state from the skin's "GLOBALINFO".
class TacCheckBoxWnd : public TacMainWnd {
public:
  TacCheckBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                 bool repaint);
  LV_CLASS(TacCheckBoxWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  void PaintWindow(TMessage& message);
  void PaintCache();
  // The glyph's mask index for the check state (2 indeterminate, 1 checked,
  // 0 unchecked); -1 when the skin has none.
  int GetGlyphMask(int checkState) const;
  RECT GetCheckedGlyphRect() const;

  bool OwnerDrawn = false;

private:
  void PaintText(Bitmap32& cache);
  void PaintGlyph(Bitmap32& cache, int maskIndex);
  bool Active() const;
  void RepaintNow();
};

// The style of the check box being painted.
extern std::uint32_t PaintedCheckBoxStyle;

// Up-down controls: two skinned buttons with the scroll bars' arrow glyphs.
class TacSpinWnd : public TacMainWnd {
public:
  TacSpinWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  LV_CLASS(TacSpinWnd, TacMainWnd)
  void HandleMessage(TMessage& message) override;
  virtual bool IsVertical() const;
  void PaintWindow(TMessage& message);
  void PaintButtons();

  int LeftOffset = 0;
  int MouseDown = 0;
  int FirstState = 0;
  int SecondState = 0;

private:
};

}  // namespace lv
