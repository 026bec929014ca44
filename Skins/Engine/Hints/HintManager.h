// The hint manager of a form and the hint windows it makes the application
// show hints in (the platform-free half is HintGeometry.h).
//
// While a manager is active (the last one whose style is one of the four
// drawn ones), the application makes its hint window from the class that the
// manager's HintKind.Style names: a rectangle, a rounded callout with a tail,
// an ellipse with a tail or an ellipse with a trail of bubbles. For each hint
// the application calls OnShowHint (the manager's ShowHintHandler), then the
// window's CalcHintRect, then its ActivateHint: the window is placed on the
// monitor with its tail at the pointed position, composed (shadow, body,
// text, border) and shown as a layered window with a short fade-in, or, where
// layered windows are missing, over a copy of the screen under it.
//
// Hint texts stay wide from the framework's UTF-8 to the drawing: Chinese
// text is measured and drawn whole. No exception leaves a hint window's
// measuring, showing or painting: a hint that cannot be drawn is not shown.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "Bitmap32.h"
#include "Classes.h"
#include "Forms.h"
#include "Graphics.h"
#include "HintGeometry.h"

namespace lv {

class TsHintManager;

// The look of the hints: THintLook's values with their font and texture.
// Setting the style makes the application use that style's window.
class TsHintKind : public THintLook {
public:
  explicit TsHintKind(TsHintManager* manager);
  TsHintKind(const TsHintKind&) = delete;
  TsHintKind& operator=(const TsHintKind&) = delete;

  void SetStyle(TsHintStyle style);
  // The shadow is off while the hints are drawn from the skin.
  bool GetShadowEnabled() const;
  TFont& Font() { return font_; }
  // The body's tile picture (empty: none).
  Bitmap32 Texture;
  std::string TextureFile;

private:
  TsHintManager* manager_;
  TFont font_;
};

class TsHintManager : public TComponent {
public:
  explicit TsHintManager(TComponent* owner);
  ~TsHintManager() override;
  LV_CLASS(TsHintManager, TComponent)

  // Called for every hint before it is shown: may change the text, cancel
  // it, move it or hand over a frame that the hint shows instead of its text
  // (made for the hint, parentless; the hint window frees it once shown).
  std::function<void(std::string& hintStr, bool& canShow, THintInfo& info, TFrame*& frame)> OnShowHint;
  bool Animated = true;
  TsMousePosition DefaultMousePos = mpLeftTop;
  TsHintKind HintKind{this};
  bool HTMLMode = false;
  int PauseHide() const { return pauseHide_; }
  void SetPauseHide(int ms);
  TsHintsPredefinitions Predefinitions = TsHintsPredefinitions::shEllipse;
  std::string SkinSection = "HINT";
  bool UseSkinData() const { return useSkinData_; }
  void SetUseSkinData(bool value);

  // Makes the application show hints in the style's window (or the
  // framework's own for hsStandard, none for hsNone).
  void SetHintClass(TsHintStyle style);
  // Writes the preset that Predefinitions names into HintKind.
  void ApplyHintPreset();
  // Whether the hints are drawn from the loaded skin's section.
  bool UsesSkinData() const;
  // Where the next hint points (X -1: at the cursor).
  POINT PendingHintPos{-1, -1};
  // The application's OnShowHint while this manager lives.
  void ShowHintHandler(std::string& hintStr, bool& canShow, THintInfo& info);

protected:
  void Loaded() override;

private:
  int pauseHide_ = 5000;
  bool useSkinData_ = false;
};

// The manager whose settings every hint window uses; nullptr when none is
// active (hsStandard, hsNone, or none made).
TsHintManager* ActiveHintManager();
// The frame that the next hint shows instead of its text (nullptr: none).
// The hint window that shows it frees it and sets this back to nullptr.
TFrame*& HintFrame();

// Where a hint shown without layered windows gets the screen's DC to copy
// what lies under it: GetDC of the desktop. Another source lets a failure
// be tried.
using THintScreenDC = HDC (*)();
THintScreenDC& HintScreenDC();

class TsCustomHintWindow : public THintWindow {
public:
  TsCustomHintWindow(TComponent* owner, TsHintStyle shape);
  ~TsCustomHintWindow() override;
  LV_CLASS(TsCustomHintWindow, THintWindow)

  RECT CalcHintRect(int maxWidth, const std::string& text, void* data) override;
  void ActivateHint(RECT rect, const std::string& text) override;
  // Answers the skin's questions of a frame's controls: the background is
  // complex, and it is the hint's picture.
  void WndProc(TMessage& message) override;

  TsHintStyle Shape() const { return shape_; }
  int TailCorner() const { return tailCorner_; }
  // The finished hint without its shadow, as last composed (the window's size).
  Bitmap32 PaintHintImage();
  Bitmap32 MakeShapeMask() const;
  void PaintShadow(Bitmap32& bitmap) const;
  // Cuts the window to the shape mask of a hint drawn from the skin (white:
  // outside); any other hint keeps its whole rectangle.
  void UpdateRegion(const Bitmap32& mask);

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  // Where the hint points: the pending position, else the cursor.
  virtual POINT GetHintOrigin();

private:
  THintShape ShapeNow() const;
  void PaintContent(Bitmap32& bitmap);
  // Draws the pending frame's controls at r's top-left, then frees the frame.
  void PaintFrame(Bitmap32& bitmap, const PixelRect& r);
  void ShowLayered(const RECT& bounds, bool wasVisible);
  void ShowOverScreen(const RECT& bounds);
  bool UpdateLayered(HDC screen, const Bitmap32& image, BYTE alpha);

  TsHintStyle shape_;
  int tailCorner_ = 0;
  int extraWidth_ = 0, extraHeight_ = 0;
  bool layered_ = false;
  bool shaped_ = false;  // the window has a region of the skin's shape
  Bitmap32 screenCapture_;  // what lay under a hint shown without layered windows
  Bitmap32 scratch_;        // the screen copy with the shadow, then the finished picture
  Bitmap32 bodyImage_;      // the hint's picture so far: the background of a frame's controls
};

class TsSimplyHintWindow : public TsCustomHintWindow {
public:
  explicit TsSimplyHintWindow(TComponent* owner) : TsCustomHintWindow(owner, TsHintStyle::hsSimply) {}
  LV_CLASS(TsSimplyHintWindow, TsCustomHintWindow)

protected:
  POINT GetHintOrigin() override;
};
class TsComicsHintWindow : public TsCustomHintWindow {
public:
  explicit TsComicsHintWindow(TComponent* owner) : TsCustomHintWindow(owner, TsHintStyle::hsComics) {}
  LV_CLASS(TsComicsHintWindow, TsCustomHintWindow)
};
class TsEllipseHintWindow : public TsCustomHintWindow {
public:
  explicit TsEllipseHintWindow(TComponent* owner) : TsCustomHintWindow(owner, TsHintStyle::hsEllipse) {}
  LV_CLASS(TsEllipseHintWindow, TsCustomHintWindow)
};
class TsBalloonHintWindow : public TsCustomHintWindow {
public:
  explicit TsBalloonHintWindow(TComponent* owner) : TsCustomHintWindow(owner, TsHintStyle::hsBalloon) {}
  LV_CLASS(TsBalloonHintWindow, TsCustomHintWindow)
};

}  // namespace lv
