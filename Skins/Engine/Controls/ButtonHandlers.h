// Push buttons painted from the skin (normally the section "BUTTON"): the
// section in the button's state (2 pressed; 1 focused, hovered or default;
// 0 normal), the caption in the section's font colours, a bitmap button's
// glyph or a button's image, a dotted focus frame where the section shows
// focus, a faded look when disabled. The previous procedure never paints a
// skinned button.
//   TacBtnWnd     any push-button window (a dialog's push buttons)
//   TacButtonWnd  a framework TButton, with the images of its image list
//   TacBitBtnWnd  a framework TBitBtn, or a button window holding a bitmap
#pragma once

#include <windows.h>

#include <string>

#include "Bitmap32.h"
#include "MainWnd.h"

namespace lv {

class TBitBtn;
class TButton;
struct TButtonImagePlace;

class TacBtnWnd : public TacMainWnd {
public:
  LV_CLASS(TacBtnWnd, TacMainWnd)

  void RestoreOriginalColors() override { TacMainWnd::RestoreOriginalColors(); }
  void ApplySkinColors() override { TacMainWnd::ApplySkinColors(); }
  void HandleMessage(TMessage& message) override;

  // The caption and the glyph painted into the cache.
  virtual void PaintCaption();
  virtual void PaintGlyph() {}
  virtual SIZE GetGlyphSize() { return {0, 0}; }
  virtual void DrawCaptionText(const RECT& rect, unsigned format);
  virtual RECT GetCaptionRect();
  virtual int GetMaxCaptionWidth();
  virtual SIZE GetCaptionSize();
  // The whole button painted into the cache, sized to the window.
  virtual void PaintButton();

  // The WM_PAINT and WM_PRINT work (dc: 0 for the window's own).
  void PaintWindow(HDC dc);
  void Repaint();
  // The state the section is drawn in: 2 pressed, 1 active, 0 normal.
  int GetState();
  bool IsPressed() const;
  // The caption's text format for measuring and drawing.
  unsigned CaptionFormat() const;
  // The window's rectangle, size and place in its parent, read afresh.
  void ReadGeometry();
  // The caption as the window holds it (kept wide).
  std::wstring CaptionText() const;

protected:
  friend class TacMainWnd;
  TacBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);

  // The window's font (the system's GUI font when it has none).
  HFONT CaptionFont() const;
  int Width() const { return WindowSize.cx; }
  int Height() const { return WindowSize.cy; }
};

// A framework button with an image list shows the image of its state
// (ImageIndex, or its hot, pressed, focused or disabled one) by its
// ImageAlignment and ImageMargins, the caption centred in the room beside it.
class TacButtonWnd : public TacBtnWnd {
public:
  LV_CLASS(TacButtonWnd, TacBtnWnd)
  // The framework button served (nullptr for a bare window).
  TControl* Button = nullptr;

  void PaintGlyph() override;
  SIZE GetGlyphSize() override;
  RECT GetCaptionRect() override;
  // An image list and an ImageIndex inside it.
  bool HasImages() const;
  int GetImageIndex();
  RECT GetImageRect();

protected:
  friend class TacMainWnd;
  TacButtonWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);

private:
  TButton* FrameworkButton() const;
  // Where the image and the caption go, from the button's look.
  TButtonImagePlace ImagePlace();
};

// A framework bitmap button places its glyph (one image of a strip of
// NumGlyphs) and caption by its Layout, Spacing and Margin; a single 32-bit
// glyph is drawn with its own alpha.
class TacBitBtnWnd : public TacBtnWnd {
public:
  LV_CLASS(TacBitBtnWnd, TacBtnWnd)
  void PaintGlyph() override;
  SIZE GetGlyphSize() override;
  RECT GetCaptionRect() override;
  int GetMaxCaptionWidth() override;
  RECT GetGlyphRect();

protected:
  friend class TacMainWnd;
  TacBitBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);

private:
  HBITMAP Glyph() const;
  // The framework button served, or nullptr for a bare window.
  TBitBtn* FrameworkButton() const;
};

}  // namespace lv
