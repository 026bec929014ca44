/*
 * Accepts files dragged onto a control. Sink is the COM IDropTarget that OLE calls, and it passes
 * each call to the component's handlers, catching exceptions. Hook follows the control's window,
 * registering each new one on WM_CREATE and revoking on WM_DESTROY. OLE is initialised on the
 * first registration. The file names are read on entry and on drop, and ChooseEffect turns the
 * keys, the source's effects and DragTypes into one effect, which OnDragOver may change.
 */
#include "DropTarget.h"

#include <shellapi.h>

#include "Forms.h"
#include "TextWin32.h"
#include "WindowHooks.h"

namespace lv {

// The COM object registered for the window. It lives as long as OLE holds
// it; the component lets go of it (owner_ = nullptr) when it goes first.
// COM interfaces have no virtual destructor; Release deletes the object as
// its own class.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class TDropFileTarget::Sink final : public IDropTarget {
public:
  explicit Sink(TDropFileTarget* owner) : owner_(owner) {}
  // After this, OLE calls still arriving are refused by Guard without touching the freed
  // component.
  void Forget() { owner_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // Only IUnknown and IDropTarget are given out, each with a reference added as COM requires.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  // Deletes the object at zero and returns the count after the decrement.
  ULONG STDMETHODCALLTYPE Release() override {
    LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    return Guard(effect, [&] { return owner_->DragEnter(data, keys, at, effect); });
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override {
    return Guard(effect, [&] { return owner_->DragOver(keys, at, effect); });
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    return Guard(nullptr, [&] { return owner_->DragLeave(); });
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    return Guard(effect, [&] { return owner_->Drop(data, keys, at, effect); });
  }

private:
  // No exception crosses into OLE: a failing handler refuses the drop and
  // is reported by the application.
  template <class Call>
  HRESULT Guard(DWORD* effect, Call call) {
    // With no owner, the call is answered with S_OK and no effect.
    if (owner_ == nullptr) {
      if (effect != nullptr) *effect = DROPEFFECT_NONE;
      return S_OK;
    }
    try {
      return call();
    } catch (...) {
      if (effect != nullptr) *effect = DROPEFFECT_NONE;
      if (Application != nullptr) Application->HandleException(owner_);
      return S_OK;
    }
  }

  // Starts at 1 for the component's own reference, which its destructor releases. RegisterDragDrop
  // adds references of its own.
  LONG refs_ = 1;
  TDropFileTarget* owner_;
};
#pragma GCC diagnostic pop

// Registers each new window of the target, revokes the registration of a
// window that goes.
class TDropFileTarget::Hook final : public TWindowHook {
public:
  explicit Hook(TDropFileTarget& owner) : owner_(owner) {}

protected:
  void HookProc(TMessage& message) override {
    // Revokes while the window still exists. Registers only after creation succeeded (Result is
    // not -1).
    if (message.Msg == WM_DESTROY) owner_.Revoke();
    CallPrevious(message);
    if (message.Msg == WM_CREATE && message.Result != -1) owner_.Register();
  }
  // A freed control takes its window with it.
  void ControlFreed() override { owner_.Revoke(); }

private:
  TDropFileTarget& owner_;
};

TDropFileTarget::TDropFileTarget(TComponent* owner)
    : TComponent(owner), hook_(std::make_unique<Hook>(*this)), sink_(new Sink(this)) {}

TDropFileTarget::~TDropFileTarget() {
  // Forgets the sink before releasing it because OLE may still hold it. OleUninitialize matches
  // the single successful OleInitialize.
  Destroying();
  SetTarget(nullptr);
  sink_->Forget();
  sink_->Release();
  if (oleInitialized_) OleUninitialize();
}

IDropTarget* TDropFileTarget::DropTarget() const { return sink_; }

// A window that already exists is registered now, and a later one is registered by the hook on
// WM_CREATE.
void TDropFileTarget::SetTarget(TWinControl* control) {
  if (control == target_) return;
  if (target_ != nullptr) {
    Revoke();
    hook_->Detach();
    target_->RemoveFreeNotification(this);
  }
  target_ = control;
  if (control == nullptr) return;
  control->FreeNotification(this);
  hook_->Attach(control);
  if (control->HandleAllocated()) Register();
}

void TDropFileTarget::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == target_) {
    Revoke();
    hook_->Detach();
    target_ = nullptr;
  }
}

void TDropFileTarget::Register() {
  // One window at a time: a second Register does nothing until Revoke.
  if (target_ == nullptr || registeredWindow_ != nullptr) return;
  if (!oleInitialized_) {
    HRESULT result = OleInitialize(nullptr);
    if (FAILED(result)) return;  // a thread of another apartment kind takes no drops
    oleInitialized_ = true;
  }
  HWND window = target_->Handle();
  // Recorded only on success, so Revoke never revokes a window that was not registered.
  if (SUCCEEDED(RegisterDragDrop(window, sink_))) registeredWindow_ = window;
}

void TDropFileTarget::Revoke() {
  if (registeredWindow_ == nullptr) return;
  RevokeDragDrop(registeredWindow_);
  registeredWindow_ = nullptr;
}

void TDropFileTarget::ReadFiles(IDataObject* data) {
  files_.clear();
  if (data == nullptr) return;
  // Asks for the shell's file list (CF_HDROP) in global memory, for all items (-1).
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // Index 0xFFFFFFFF returns the count. The length excludes the terminator, so "C:\a.txt" has
    // length 8 and needs a 9-character buffer.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      std::wstring name(length + 1, L'\0');
      const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
      // Cuts off the terminator. Empty names are skipped.
      name.resize(copied);
      if (!name.empty()) files_.push_back(WideToUtf8(name));
    }
  }
  // Frees the medium however its provider requires.
  ReleaseStgMedium(&medium);
}

DWORD TDropFileTarget::ChooseEffect(DWORD keyState, POINTL at, DWORD allowed) {
  // Only effects that the source offers and DragTypes allows. Example: a source offering copy and
  // move with DragTypes of dtCopy leaves copy.
  allowed &= dragTypes_;
  if (files_.empty() || allowed == DROPEFFECT_NONE) return DROPEFFECT_NONE;
  // The keys ask as in Explorer: Ctrl copies, Shift moves, both link.
  DWORD wanted = DROPEFFECT_NONE;
  const bool control = (keyState & MK_CONTROL) != 0, shift = (keyState & MK_SHIFT) != 0;
  if (control && shift) wanted = DROPEFFECT_LINK;
  else if (control) wanted = DROPEFFECT_COPY;
  else if (shift) wanted = DROPEFFECT_MOVE;
  // When no keys are held or the keys ask for something not allowed, the first allowed effect is
  // taken in the order copy, move, link. With move and link allowed, move is chosen.
  if ((wanted & allowed) == 0) {
    for (DWORD first : {DWORD{DROPEFFECT_COPY}, DWORD{DROPEFFECT_MOVE}, DWORD{DROPEFFECT_LINK}})
      if ((allowed & first) != 0) {
        wanted = first;
        break;
      }
  }
  if (OnDragOver) {
    POINT point = target_->ScreenToClient({at.x, at.y});
    // The handler may change wanted.
    OnDragOver(this, keyState, point, wanted);
  }
  // Only one effect, and one the source offers.
  if (wanted != DROPEFFECT_COPY && wanted != DROPEFFECT_MOVE && wanted != DROPEFFECT_LINK) return DROPEFFECT_NONE;
  return (wanted & allowed) != 0 ? wanted : DROPEFFECT_NONE;
}

HRESULT TDropFileTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL at, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  // Names are read only on entry and on drop. DragOver reuses them, and DragLeave keeps them for
  // Files().
  ReadFiles(data);
  *effect = target_ != nullptr ? ChooseEffect(keyState, at, *effect) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT TDropFileTarget::DragOver(DWORD keyState, POINTL at, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  *effect = target_ != nullptr ? ChooseEffect(keyState, at, *effect) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT TDropFileTarget::DragLeave() { return S_OK; }

HRESULT TDropFileTarget::Drop(IDataObject* data, DWORD keyState, POINTL at, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  ReadFiles(data);
  DWORD chosen = target_ != nullptr ? ChooseEffect(keyState, at, *effect) : DROPEFFECT_NONE;
  *effect = chosen;
  // With no OnDrop the effect is still reported to the source, but nothing receives the files.
  if (chosen == DROPEFFECT_NONE || !OnDrop) return S_OK;
  POINT point = target_->ScreenToClient({at.x, at.y});
  OnDrop(this, files_, point, chosen);
  *effect = chosen;
  return S_OK;
}

}  // namespace lv
