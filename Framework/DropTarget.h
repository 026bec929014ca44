// A drop target for files: registers a control's window with OLE drag and
// drop and hands the names of the files dropped on it to OnDrop.
//
// The file names are read from the dragged data when the drag enters, so
// that OnDragOver can decide by them (for example, accept one file only).
// The control's window may come and go (lazy handles, RecreateWnd): the
// target follows it through a hook on the control (WindowHooks.h) and
// registers each new window again.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"

namespace lv {

enum TDragType : unsigned { dtCopy = DROPEFFECT_COPY, dtMove = DROPEFFECT_MOVE, dtLink = DROPEFFECT_LINK };
using TDragTypes = unsigned;

class TDropFileTarget : public TComponent {
public:
  explicit TDropFileTarget(TComponent* owner);
  ~TDropFileTarget() override;
  LV_CLASS(TDropFileTarget, TComponent)

  TWinControl* Target() const { return target_; }
  void SetTarget(TWinControl* control);
  // The drop effects offered (dtCopy | dtMove | dtLink).
  TDragTypes DragTypes() const { return dragTypes_; }
  void SetDragTypes(TDragTypes types) { dragTypes_ = types; }
  // Whether the target's window is registered for drops now.
  bool Registered() const { return registeredWindow_ != nullptr; }
  // The files of the drag in progress, or of the last drop.
  const std::vector<std::string>& Files() const { return files_; }
  // The object OLE calls while something is dragged over the target.
  IDropTarget* DropTarget() const;

  // While dragging over the target; effect holds the effect the framework
  // chose (by the keys held) and may be changed (DROPEFFECT_NONE refuses).
  // point is in the target's client coordinates.
  std::function<void(TObject* sender, DWORD keyState, POINT point, DWORD& effect)> OnDragOver;
  // Files were dropped with effect.
  std::function<void(TObject* sender, const std::vector<std::string>& files, POINT point, DWORD& effect)> OnDrop;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  class Sink;
  class Hook;
  void Register();
  void Revoke();
  void ReadFiles(IDataObject* data);
  DWORD ChooseEffect(DWORD keyState, POINTL at, DWORD allowed);
  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL at, DWORD* effect);
  HRESULT DragOver(DWORD keyState, POINTL at, DWORD* effect);
  HRESULT DragLeave();
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL at, DWORD* effect);

  TWinControl* target_ = nullptr;
  std::unique_ptr<Hook> hook_;
  TDragTypes dragTypes_ = dtCopy | dtMove | dtLink;
  HWND registeredWindow_ = nullptr;
  bool oleInitialized_ = false;
  Sink* sink_ = nullptr;
  std::vector<std::string> files_;
};

}  // namespace lv
