/*
 * Skins an MDI parent's client window through a handler made by a process-wide factory, and
 * supplies frame-paint helpers for the client's area. A handler exists only while the skin is on
 * and a maker is registered. Each update releases the old handler first; releasing deletes it and
 * has the system redraw the client. PaintMdiArea paints the "MDIAREA" section over a copy of the
 * cache region it covers, and MdiClientRectInCache maps the client window into cache coordinates.
 */
#include "MdiForm.h"

#include <algorithm>

#include "BorderForm.h"
#include "FormMenuLine.h"
#include "FramePaint.h"
#include "MainWnd.h"
#include "Menus.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"

namespace lv {

// A function-local static holds the one factory for the process; it stays empty until a maker is
// assigned.
TMdiClientHandlerFactory& MdiClientHandlerFactory() {
  static TMdiClientHandlerFactory factory;
  return factory;
}

// Form stays null without a host form, and then UpdateClientHandler makes no handler.
TsMDIForm::TsMDIForm(TsSkinProvider* provider) : Provider(provider) {
  if (provider != nullptr && provider->HostForm != nullptr) {
    Form = provider->HostForm;
    Form->HandleNeeded();
  }
}

TsMDIForm::~TsMDIForm() { ReleaseClientHandler(); }

void TsMDIForm::ConnectToClient() {
  // Does nothing in design mode or when a handler already exists; UpdateClientHandler, by
  // contrast, always replaces it.
  if (Provider == nullptr || Provider->Designing() || ClientHandler != nullptr) return;
  UpdateClientHandler();
}

void TsMDIForm::UpdateClientHandler() {
  ReleaseClientHandler();
  if (Provider == nullptr || Form == nullptr || !Provider->SkinData->Skinned()) return;
  HWND client = Form->ClientHandle();
  const TMdiClientHandlerFactory& make = MdiClientHandlerFactory();
  if (client == nullptr || !make) return;
  ClientHandler = make(*this, client);
}

void TsMDIForm::ReleaseClientHandler() {
  // The member is cleared before the delete, so a nested release during the handler's destruction
  // finds nothing to do.
  TacMainWnd* handler = ClientHandler;
  ClientHandler = nullptr;
  if (handler == nullptr) return;
  // The window is read before the delete, since the handler is gone afterwards.
  HWND client = handler->Wnd;
  delete handler;
  // The system paints the client's frame and bars again.
  if (client != nullptr && IsWindow(client))
    RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TsMDIForm::RefreshMenuLine() {
  if (Provider != nullptr) InvalidateMenuLine(*Provider);
}

// Adds the heights of visible top- and bottom-aligned children and the widths of visible left- and
// right-aligned ones; other alignments count for nothing. Example: top panels 30 and 20 high give
// Top 50.
TAlignedSizes AlignedChildSizes(const TCustomForm& form) {
  TAlignedSizes sizes;
  for (int i = 0; i < form.ControlCount(); ++i) {
    const TControl* control = form.Controls(i);
    if (!control->Visible()) continue;
    switch (control->Align()) {
      case TAlign::alTop: sizes.Top += control->Height(); break;
      case TAlign::alBottom: sizes.Bottom += control->Height(); break;
      case TAlign::alLeft: sizes.Left += control->Width(); break;
      case TAlign::alRight: sizes.Right += control->Width(); break;
      default: break;
    }
  }
  return sizes;
}

void PaintMdiArea(TsSkinProvider& provider, const TFrameLayoutInput& in, Bitmap32& cache, bool menuLineVisible) {
  if (provider.MdiClientSkinner == nullptr || provider.HostForm == nullptr) return;
  const TsSkinManager* manager = provider.Manager();
  if (manager == nullptr) return;
  const int section = manager->FindSectionIndex("MDIAREA");
  if (section < 0) return;
  // The area is clipped to the cache, and nothing is painted when it is empty.
  const PixelRect area = MdiAreaRect(in, cache.Width(), cache.Height(), AlignedChildSizes(*provider.HostForm),
                                     menuLineVisible)
                             .Intersect(cache.Bounds());
  if (area.Width() <= 0 || area.Height() <= 0) return;
  // Painted over what the frame paint left there, then put in place.
  Bitmap32 under(area.Width(), area.Height());
  BlitRect(under, 0, 0, cache, area);
  Bitmap32 picture(area.Width(), area.Height());
  PaintSectionItem(section, "MDIAREA", MakeCacheInfo(&under, 0, 0), -1, -1, manager, picture, {0, 0},
                   picture.Bounds(), 0);
  BlitRect(cache, area.Left, area.Top, picture, picture.Bounds());
}

RECT MdiClientRectInCache(const TsSkinProvider& provider) {
  RECT rect{};
  HWND form = provider.FormWindow();
  HWND client = provider.HostForm != nullptr ? provider.HostForm->ClientHandle() : nullptr;
  if (form == nullptr || client == nullptr) return rect;
  RECT formRect{};
  GetWindowRect(form, &formRect);
  GetWindowRect(client, &rect);
  // Window rectangles are in screen coordinates, so subtracting the form's corner gives frame
  // coordinates.
  OffsetRect(&rect, -formRect.left, -formRect.top);
  // With an extended border, the cache also holds the border's extras and margins, so the
  // rectangle moves by them as well.
  if (provider.ExtBorder) {
    const RECT margins = GetExtBorderMargins(provider);
    OffsetRect(&rect, ExtBorderExtra(provider.ExtBorder.get()) + margins.left,
               ExtTitleExtra(provider.ExtBorder.get()) + margins.top);
  }
  return rect;
}

}  // namespace lv
