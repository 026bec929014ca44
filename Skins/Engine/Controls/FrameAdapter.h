// The frame adapter: skins a frame (TFrame) that sits on a skinned form. The
// control adapter of the form makes one for each frame it meets; the adapter
// is owned by the frame and lives as long as the frame does.
//
// It takes the frame's messages first (a hook on the frame, WindowHooks.h),
// paints the frame's background from the skin's "GROUPBOX" section (the skin
// image kept in a cache bitmap when the section has one, else a plain colour
// with the section's border), answers the skin commands for the frame's child
// controls and passes them down, keeps a skinned scroll-bar handler for the
// frame's window and hands the frame's popup menus to the skinned menus.
// Main thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "Classes.h"
#include "Messages.h"
#include "WindowHooks.h"

namespace lv {

class TFrame;
class TsCommonData;
class TsSkinManager;
class TacScrollWnd;

// The control kind of a frame's skin state (its default section is
// "GROUPBOX").
inline constexpr int kFrameControlKind = 226;

class TsFrameAdapter : public TComponent {
public:
  // The adapter of the frame owner. Throws std::runtime_error when owner is
  // not a frame.
  explicit TsFrameAdapter(TComponent* owner);
  ~TsFrameAdapter() override;
  LV_CLASS(TsFrameAdapter, TComponent)

  // The frame's window procedure while the adapter lives.
  void HandleMessage(TMessage& message);
  // WM_PAINT's work; dc nullptr: the frame window's own.
  void PaintWindow(HDC dc);
  // The frame's background and its graphic controls, into dc.
  void PaintBackground(HDC dc);
  // The skin image of the cache bitmap painted again.
  void RepaintCache();

  std::unique_ptr<TsCommonData> SkinData;
  TFrame* Frame = nullptr;                // nullptr once the frame goes
  TacScrollWnd* ScrollHandler = nullptr;  // owned; nullptr without one

protected:
  void Loaded() override;

private:
  class TFrameHook : public TWindowHook {
  public:
    explicit TFrameHook(TsFrameAdapter& adapter) : adapter_(adapter) {}
    using TWindowHook::CallPrevious;

  protected:
    void HookProc(TMessage& message) override { adapter_.HandleMessage(message); }
    void ControlFreed() override { adapter_.FrameFreed(); }

  private:
    TsFrameAdapter& adapter_;
  };

  void CallSaved(TMessage& message) { hook_.CallPrevious(message); }
  // Stage 1: the skin commands answered whatever the skin state; true when
  // the message is done.
  bool HandleCommandFirst(TMessage& message);
  // Stage 2 while the frame is not skinned: everything to the frame.
  bool SkinnedNow() const;
  void HandleUnskinned(TMessage& message);
  void HandleSkinnedCommand(TMessage& message);
  void HandleSkinnedMessage(TMessage& message);
  void PaintPlainBackground(HDC dc);
  void FreeScrollHandler();
  void HookPopupMenus();
  void AskFormToSkinChildren();
  HWND FrameWindow() const;
  TsSkinManager* Manager() const;
  void FrameFreed();

  TFrameHook hook_{*this};
};

}  // namespace lv
