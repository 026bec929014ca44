// The skinning of an MDI parent's client window. The provider of an MDI
// parent form owns one TsMDIForm (its MdiClientSkinner, made by
// UpdateMdiClientSkinner), which owns the handler of the form's MDI client
// window: the client's background then comes from the form's frame cache,
// where the frame paint puts the skin's "MDIAREA" section (PaintMdiArea).
//
// The client's handler lives above the forms (Controls): it registers its
// maker here (MdiClientHandlerFactory). Without a maker the client keeps the
// system's look.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "FrameLayoutGeometry.h"
#include "SkinProvider.h"

namespace lv {

class Bitmap32;
class TacMainWnd;
class TMenuItem;

class TsMDIForm {
public:
  // Makes the form's window when it has none.
  explicit TsMDIForm(TsSkinProvider* provider);
  ~TsMDIForm();
  TsMDIForm(const TsMDIForm&) = delete;
  TsMDIForm& operator=(const TsMDIForm&) = delete;

  // Gives the client a handler unless it has one.
  void ConnectToClient();
  // A new handler for the client while the provider's skin state is skinned;
  // none otherwise.
  void UpdateClientHandler();
  void ReleaseClientHandler();
  // The menu line is measured and painted again.
  void RefreshMenuLine();

  TCustomForm* Form = nullptr;
  TacMainWnd* ClientHandler = nullptr;  // owned
  TsSkinProvider* Provider = nullptr;
  // The Window menu's list of children as the skin shows it (made each time
  // the menu opens, see MdiMenuLine.h).
  std::vector<std::unique_ptr<TMenuItem>> WindowListItems;
};

// Makes the handler of skinner's client window (the form's ClientHandle).
using TMdiClientHandlerFactory = std::function<TacMainWnd*(TsMDIForm& skinner, HWND client)>;
TMdiClientHandlerFactory& MdiClientHandlerFactory();

// The sizes the visible aligned children of the form take from each side of
// its client area.
TAlignedSizes AlignedChildSizes(const TCustomForm& form);

// A step of the frame paint: an MDI parent with a client skinner gets the
// "MDIAREA" section in the part of its client area that its aligned
// children leave (the MDI client's place in the cache).
void PaintMdiArea(TsSkinProvider& provider, const TFrameLayoutInput& in, Bitmap32& cache, bool menuLineVisible);

// The MDI client's rectangle in frame-cache coordinates.
RECT MdiClientRectInCache(const TsSkinProvider& provider);

}  // namespace lv
