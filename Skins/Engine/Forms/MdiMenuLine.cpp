/*
 * Handles the MDI parts of a parent form's menu line and its Window menu. The active child and its
 * maximised state come from the client window through WM_MDIGETACTIVE; they decide whether the
 * child's buttons and icon appear in the line. The menu line's paint loop calls
 * PaintMdiChildMenuItems repeatedly with one TMdiMenuLineState, so the child's items are painted
 * group by group among the parent's. RebuildMdiWindowMenu refills the Window popup each time it
 * opens with items owned by the skinner's WindowListItems. Each item carries its child's index in
 * its Tag, which MdiWindowItemClick reads.
 */
#include "MdiMenuLine.h"

#include <algorithm>
#include <memory>
#include <string>

#include "FormMenuLine.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "MdiForm.h"
#include "Menus.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinWindows.h"
#include "TextWin32.h"

namespace lv {

namespace {

// The active child of an MDI parent form and whether it is maximised.
TCustomForm* ActiveChild(const TCustomForm& form, bool* maximized = nullptr) {
  HWND client = form.ClientHandle();
  if (client == nullptr) return nullptr;
  BOOL zoomed = FALSE;
  // WM_MDIGETACTIVE returns the active child's window and writes its maximised state into the BOOL
  // at lParam; a window that is not a form's gives nullptr.
  auto* active = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&zoomed)));
  if (maximized != nullptr) *maximized = zoomed != FALSE;
  return dynamic_cast<TCustomForm*>(TWinControl::FindControl(active));
}

bool IsMdiParent(const TsSkinProvider& provider) {
  return provider.HostForm != nullptr && provider.HostForm->FormStyle() == TFormStyle::fsMDIForm;
}

}  // namespace

bool MdiChildButtonsShown(const TsSkinProvider& provider) {
  // The buttons also need a provider registered for the maximised child and a menu bar on the
  // parent.
  if (ProviderGlobals().MaxMdiChildProvider == nullptr || !IsMdiParent(provider) ||
      provider.HostForm->Menu() == nullptr)
    return false;
  bool maximized = false;
  TCustomForm* child = ActiveChild(*provider.HostForm, &maximized);
  return child != nullptr && maximized && (child->BorderIcons() & biSystemMenu) != 0;
}

TCustomForm* MdiChildWithIconInLine(const TsSkinProvider& provider) {
  if (!IsMdiParent(provider)) return nullptr;
  bool maximized = false;
  TCustomForm* child = ActiveChild(*provider.HostForm, &maximized);
  // Same test as for the buttons, but without the global provider or menu bar requirement.
  return child != nullptr && maximized && (child->BorderIcons() & biSystemMenu) != 0 ? child : nullptr;
}

void PaintMdiChildIcon(const TsSkinProvider& provider, Bitmap32& cache, POINT at, int side) {
  TCustomForm* child = MdiChildWithIconInLine(provider);
  if (child == nullptr || side <= 0) return;
  HICON icon = child->Icon();
  if (icon == nullptr) icon = static_cast<HICON>(ProgramIcons().Small);
  if (icon == nullptr) icon = LoadIconW(nullptr, IDI_APPLICATION);
  DrawIconIntoCache(cache, RECT{at.x, at.y, at.x + side, at.y + side}, icon, side, side);
}

bool PaintMdiChildMenuItems(TsSkinProvider& provider, TMdiMenuLineState& state, int group, bool parentHasMore,
                            const TMdiMenuItemDraw& draw) {
  if (!IsMdiParent(provider) || provider.HostForm->Menu() == nullptr) return false;
  TCustomForm* child = ActiveChild(*provider.HostForm);
  TMainMenu* childMenu = child != nullptr ? child->Menu() : nullptr;
  if (childMenu == nullptr) return false;
  TMenuItem& items = childMenu->Items();
  // The first of the child's items in a group after the last one painted
  // and not after this one starts a merged group.
  bool replaced = false, started = false;
  // ChildIndex persists in state, so each call resumes where the last one stopped.
  for (; state.ChildIndex < items.Count(); ++state.ChildIndex) {
    TMenuItem& item = *items.Items(state.ChildIndex);
    const int itemGroup = item.GroupIndex();
    // Until a group starts, skips hidden items, groups already painted, groups after this one, and
    // items lacking a measure or draw handler.
    if (!started) {
      if (!item.Visible() || itemGroup <= state.LastGroup || itemGroup > group || !item.OnMeasureItem ||
          !item.OnAdvancedDrawItem)
        continue;
      started = true;
      state.LastGroup = itemGroup;
      // Here itemGroup is at most group, so replaced means equal. Example: with group 2, a child
      // item of group 2 replaces the parent's item, while one of group 1 comes before it.
      replaced = itemGroup >= group;
    }
    // The break leaves ChildIndex on this later-group item for the next call; when the parent has
    // no more items, everything left is painted now.
    if (itemGroup > group && parentHasMore) break;
    if (!item.Visible()) continue;
    // The child's items are merged into the parent's bar: the width is that
    // of their place there (the child's window has no bar of its own).
    RECT bar{};
    HWND window = provider.FormWindow();
    const HMENU menu = window != nullptr ? GetMenu(window) : nullptr;
    // Position is the bar index shared with the parent's items; the width is 0 when the form has
    // no menu or the rectangle query fails.
    const int width = menu != nullptr && GetMenuItemRect(window, menu, static_cast<UINT>(state.Position), &bar) != 0
                          ? bar.right - bar.left
                          : 0;
    // An item too wide for any row stays at a row's start: moved on, it
    // would leave that row empty.
    if (state.X + width > state.RowRight && state.X > state.RowLeft) {
      state.X = state.RowLeft;
      state.Y += state.RowHeight;
    }
    if (draw) draw(item, RECT{state.X, state.Y, state.X + width, state.Y + state.RowHeight});
    state.X += width;
    ++state.Position;
    state.LastGroup = std::max(state.LastGroup, itemGroup);
  }
  return replaced;
}

void PaintMdiIconsCover(TsSkinProvider& provider, TCustomForm& cover) {
  const TsCommonData& data = *provider.SkinData;
  if (!data.CacheBitmap || provider.HostForm == nullptr || !cover.HandleAllocated()) return;
  const RECT margins = GetExtBorderMargins(provider);
  // Takes a strip 60 pixels wide at the right end of the menu line, below the caption, and one
  // menu height plus 3 high, and copies it to the cover's top-left.
  const int x = provider.FrameBorderWidth(true) + provider.HostForm->Width() - margins.right - 60;
  const int y = provider.CaptionHeight(true) + margins.top;
  HDC dc = GetDC(cover.Handle());
  if (dc == nullptr) return;
  DrawBitmapPart(dc, 0, 0, *data.CacheBitmap, RectOfSize(x, y, 60, GetSystemMetrics(SM_CYMENU) + 3));
  ReleaseDC(cover.Handle(), dc);
}

void PaintMdiIconsCover(TsSkinProvider& provider) {
  if (Screen == nullptr) return;
  // Every open form named "acMDIIcons" gets the same strip.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TCustomForm* form = Screen->Forms(i); form->Name() == "acMDIIcons") PaintMdiIconsCover(provider, *form);
}

bool RebuildMdiWindowMenu(TsSkinProvider& provider, TMessage& message) {
  auto* popup = reinterpret_cast<HMENU>(message.WParam);
  // A nonzero high word of lParam marks the window's system menu, where Size is greyed; for other
  // popups the menu measurements are cleared.
  if (HIWORD(message.LParam) != 0)
    EnableMenuItem(popup, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  else if (const auto& clear = FormMenuServices().ClearMenuMeasured)
    clear();
  TCustomForm* form = provider.HostForm;
  if (!IsMdiParent(provider) || form->MDIChildCount() == 0 || form->WindowMenu() == nullptr ||
      !provider.MdiClientSkinner)
    return false;
  TMenuItem& windowMenu = *form->WindowMenu();
  // Reading the bar's handle makes the menus' handles, so the Window menu's handle is ready for
  // the comparison below.
  if (form->Menu() != nullptr) form->Menu()->Handle();  // the window menu's handle lives in the bar's
  if (popup == nullptr || popup != windowMenu.Handle()) return false;
  std::vector<std::unique_ptr<TMenuItem>>& list = provider.MdiClientSkinner->WindowListItems;

  // Out go the entries the system added (they carry no item of ours) and the
  // list made when the menu last opened.
  auto ours = [&list](ULONG_PTR data) {
    return std::any_of(list.begin(), list.end(),
                       [data](const std::unique_ptr<TMenuItem>& item) { return reinterpret_cast<ULONG_PTR>(item.get()) == data; });
  };
  // Goes backwards so a removal does not shift the positions still to be visited.
  for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
    if (GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info) == 0) continue;
    // Removes entries with no item data and those of the last list; this must come before
    // list.clear(), whose pointers it compares against.
    if (info.dwItemData == 0 || ours(info.dwItemData)) RemoveMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
  }
  list.clear();

  // The new list draws as the menu's own items do.
  std::function<void(TObject*, TCanvas&, int&, int&)> measure;
  std::function<void(TObject*, TCanvas&, RECT, TOwnerDrawState)> drawItem;
  // Takes the draw handler and the measure handler from the same item, the first with a draw
  // handler.
  for (int i = 0; i < windowMenu.Count() && !drawItem; ++i) {
    measure = windowMenu.Items(i)->OnMeasureItem;
    drawItem = windowMenu.Items(i)->OnAdvancedDrawItem;
  }
  // Whether the new items are owner-drawn follows the menu's last item.
  const bool ownerDrawn = windowMenu.Count() > 0 && windowMenu.Items(windowMenu.Count() - 1)->IsOwnerDrawn();
  auto append = [&](std::unique_ptr<TMenuItem> item) {
    item->OnMeasureItem = measure;
    item->OnAdvancedDrawItem = drawItem;
    std::wstring text = Utf8ToWide(item->Caption());
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
    if (item->IsLine()) {
      info.fType = MFT_SEPARATOR;
    } else {
      info.fMask |= MIIM_STRING;
      info.dwTypeData = text.data();
      info.cch = static_cast<UINT>(text.size());
    }
    if (ownerDrawn || drawItem) info.fType |= MFT_OWNERDRAW;
    if (item->Checked()) info.fState |= MFS_CHECKED;
    info.wID = item->Command();
    // This pointer lets the next opening recognise the entry as ours; the list keeps the item
    // alive until then.
    info.dwItemData = reinterpret_cast<ULONG_PTR>(item.get());
    InsertMenuItemW(popup, static_cast<UINT>(GetMenuItemCount(popup)), TRUE, &info);
    list.push_back(std::move(item));
  };
  // A separator is added unless the menu already ends with one.
  if (windowMenu.Count() == 0 || !windowMenu.Items(windowMenu.Count() - 1)->IsLine()) {
    auto line = std::make_unique<TMenuItem>(nullptr);
    line->SetCaption("-");
    append(std::move(line));
  }
  TCustomForm* active = ActiveChild(*form);
  for (int i = 0; i < form->MDIChildCount(); ++i) {
    TForm* child = form->MDIChildren(i);
    auto item = std::make_unique<TMenuItem>(nullptr);
    item->SetCaption(child->Caption());
    // Example: child 3 gets the Tag 3 | 0x200 = 0x203.
    item->SetTag(i | kMdiWindowItemTag);
    item->SetChecked(child == active);
    TMenuItem* self = item.get();
    // The raw pointer stays valid while the list owns the item, which it does until the next
    // rebuild.
    item->OnClick = [&provider, self](TObject*) { MdiWindowItemClick(provider, *self); };
    append(std::move(item));
  }
  message.Result = 0;
  return true;
}

void MdiWindowItemClick(TsSkinProvider& provider, TMenuItem& item) {
  if (!IsMdiParent(provider)) return;
  // Clears the tag bit: 0x203 gives index 3, which is checked against the current child count.
  const int index = static_cast<int>(item.Tag() & ~static_cast<int64_t>(kMdiWindowItemTag));
  TCustomForm& form = *provider.HostForm;
  if (index < 0 || index >= form.MDIChildCount()) return;
  TForm* child = form.MDIChildren(index);
  if (child != nullptr && child->HandleAllocated())
    SendMessageW(form.ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
}

}  // namespace lv
