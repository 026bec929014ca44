/*
 * Wraps the shell's memory allocator and item-identifier lists for the skin engine and keeps one
 * shared unit of shell state. That unit holds the system small-icon list and the desktop folder
 * object, and records whether OLE started. StartShellUnit fills the unit in a fixed order: icons,
 * then the desktop folder, then OLE. StopShellUnit empties it again. Every list a TacShellFolder
 * owns comes from the shell allocator through AllocForLists or the shell's own calls, and is given
 * back with ShellFree.
 */
#include "ShellFolder.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "AlphaImageList.h"
#include "PidlGeometry.h"

namespace lv {

namespace {

// Process-wide state of the unit; Started guards against filling it twice, and ExitRegistered
// stays true across restarts so the exit hook is installed once.
struct TShellUnit {
  bool Started = false;
  bool OleStarted = false;
  bool ExitRegistered = false;
  TacShellFolder* Desktop = nullptr;
  TsAlphaImageList* SmallImages = nullptr;
};

TShellUnit& Unit() {
  static TShellUnit unit;
  return unit;
}

// Allocation hook handed to PidlCopy and PidlConcat, so their results live in the shell allocator
// and can be released with ShellFree.
void* AllocForLists(size_t size) { return ShellAllocZeroed(size); }

IMalloc* ShellAllocator() {
  IMalloc* allocator = nullptr;
  // A failed SHGetMalloc throws rather than returning null, so callers never test the allocator.
  if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr)
    throw std::runtime_error("the shell gives no memory allocator");
  return allocator;
}

void LoadSystemSmallImages() {
  SHFILEINFOW info{};
  const auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  TShellUnit& unit = Unit();
  // A second call keeps the image list object it already made; a missing system list leaves
  // SmallImages null.
  if (list == nullptr || unit.SmallImages != nullptr) return;
  auto* images = new TsAlphaImageList(nullptr);
  // Shared first: the object must never destroy the system's list.
  images->SetShareImages(true);
  images->SetHandle(list);
  images->ResetAndChange(true);
  ImageList_SetBkColor(list, CLR_NONE);
  unit.SmallImages = images;
}

void CreateDesktopFolder() {
  LPITEMIDLIST desktop = nullptr;
  // Without a desktop location the unit simply has no desktop folder and DesktopShellFolder stays
  // nullptr.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)) || desktop == nullptr) return;
  IShellFolder* folder = nullptr;
  if (FAILED(SHGetDesktopFolder(&folder)) || folder == nullptr) {
    ShellFree(desktop);
    throw std::runtime_error("the shell gives no desktop folder");
  }
  // The constructor AddRefs the interface and copies the list, so the local reference and list are
  // released on both the throwing and the normal path.
  try {
    Unit().Desktop = new TacShellFolder(nullptr, folder, desktop);
  } catch (...) {
    folder->Release();
    ShellFree(desktop);
    throw;
  }
  folder->Release();
  ShellFree(desktop);
}

}  // namespace

void* ShellAllocZeroed(size_t size) {
  // The allocator is fetched and released on every call rather than cached.
  IMalloc* allocator = ShellAllocator();
  void* block = allocator->Alloc(size);
  allocator->Release();
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

void ShellFree(void* block) {
  if (block == nullptr) return;
  IMalloc* allocator = ShellAllocator();
  allocator->Free(block);
  allocator->Release();
}

LPITEMIDLIST GetDesktopPidl() {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list)) || list == nullptr)
    throw std::runtime_error("the shell gives no list for the desktop");
  return list;
}

LPITEMIDLIST PidlCopyShell(LPCITEMIDLIST list) { return static_cast<LPITEMIDLIST>(PidlCopy(list, AllocForLists)); }

LPITEMIDLIST PidlConcatShell(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  return static_cast<LPITEMIDLIST>(PidlConcat(first, second, AllocForLists));
}

// ---- TacShellFolder

TacShellFolder::TacShellFolder(TacShellFolder* parent, IShellFolder* folder, LPCITEMIDLIST relativeList)
    : Parent(parent), Folder(folder) {
  if (Folder != nullptr) Folder->AddRef();
  try {
    RelativeList = PidlCopyShell(relativeList);
    if (parent != nullptr) {
      FullList = PidlConcatShell(parent->FullList, relativeList);
    } else {
      // A folder with no parent gets FullList = desktop list + relativeList; the temporary desktop
      // list is freed at once.
      LPITEMIDLIST desktop = GetDesktopPidl();
      FullList = PidlConcatShell(desktop, relativeList);
      ShellFree(desktop);
    }
  } catch (...) {
    ShellFree(RelativeList);
    if (Folder != nullptr) Folder->Release();
    throw;
  }
  // While the desktop itself is being built, DesktopShellFolder() is still nullptr, so the
  // desktop's Parent stays null.
  if (Parent == nullptr) Parent = DesktopShellFolder();
  // Level counts the ancestors above the given parent: parent = desktop gives 0, a grandchild of
  // the desktop gives 1.
  for (const TacShellFolder* ancestor = parent != nullptr ? parent->Parent : nullptr; ancestor != nullptr;
       ancestor = ancestor->Parent)
    ++Level;
}

TacShellFolder::~TacShellFolder() {
  Strings.clear();
  ShellFree(RelativeList);
  ShellFree(FullList);
  for (IUnknown* held : {static_cast<IUnknown*>(Folder), FurtherInterface1, FurtherInterface2})
    if (held != nullptr) held->Release();
}

// ---- The unit

TacShellFolder* DesktopShellFolder() { return Unit().Desktop; }
TsAlphaImageList* SystemSmallImages() { return Unit().SmallImages; }

void StartShellUnit() {
  TShellUnit& unit = Unit();
  if (unit.Started) return;
  unit.Started = true;
  LoadSystemSmallImages();
  CreateDesktopFolder();
  // OLE is started last and OleStarted records success, so StopShellUnit only uninitialises what
  // succeeded.
  unit.OleStarted = SUCCEEDED(OleInitialize(nullptr));
  if (!unit.ExitRegistered) {
    unit.ExitRegistered = true;
    std::atexit(StopShellUnit);
  }
}

void StopShellUnit() {
  TShellUnit& unit = Unit();
  if (!unit.Started) return;
  unit.Started = false;
  // The desktop folder is deleted before OLE is released; the image list object goes last, and
  // because it was marked shared the system's list survives.
  delete std::exchange(unit.Desktop, nullptr);
  if (std::exchange(unit.OleStarted, false)) OleUninitialize();
  delete std::exchange(unit.SmallImages, nullptr);
}

}  // namespace lv
