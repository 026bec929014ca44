// The shell unit of the skinning engine: OLE for the main thread, the
// system's small-icon image list shared as a skin image list, and the desktop
// as a folder object (TacShellFolder) with the item-identifier list
// operations over the shell's allocator. StartShellUnit makes them once at
// start-up (RegisterSkinEngine calls it); StopShellUnit frees them again (at
// the program's exit, or when a test calls it). The byte arithmetic of the
// lists is platform-free (PidlGeometry.h). Main thread only.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace lv {

class TsAlphaImageList;

// A block of size bytes from the shell's allocator, zero-filled; nullptr when
// the allocator gives none. Throws std::runtime_error when the shell has no
// allocator to give.
void* ShellAllocZeroed(size_t size);
// Gives a block back to the shell's allocator; nothing for nullptr.
void ShellFree(void* block);
// The desktop's item-identifier list (the caller frees it with ShellFree).
// Throws std::runtime_error when the shell does not give it.
LPITEMIDLIST GetDesktopPidl();

// The item-identifier list operations over the shell's allocator.
LPITEMIDLIST PidlCopyShell(LPCITEMIDLIST list);
LPITEMIDLIST PidlConcatShell(LPCITEMIDLIST first, LPCITEMIDLIST second);

// A shell folder with the lists that name it: RelativeList inside its parent,
// FullList from the desktop.
class TacShellFolder {
public:
  // parent nullptr: a folder right under the desktop (or the desktop itself,
  // while DesktopShellFolder() is still unset). The folder interface is held
  // (AddRef) for the object's life; relativeList is copied.
  TacShellFolder(TacShellFolder* parent, IShellFolder* folder, LPCITEMIDLIST relativeList);
  virtual ~TacShellFolder();
  TacShellFolder(const TacShellFolder&) = delete;
  TacShellFolder& operator=(const TacShellFolder&) = delete;

  LPITEMIDLIST RelativeList = nullptr;  // shell-allocated, owned
  LPITEMIDLIST FullList = nullptr;      // shell-allocated, owned
  TacShellFolder* Parent = nullptr;     // nullptr only for the desktop
  IShellFolder* Folder = nullptr;
  IUnknown* FurtherInterface1 = nullptr;  // start empty; free for the users' choice
  IUnknown* FurtherInterface2 = nullptr;
  int Level = 0;  // the ancestors of the parent given at creation
  std::vector<std::string> Strings;
};

// The shell unit's objects; nullptr before StartShellUnit, when the shell gave
// none, or after StopShellUnit.
TacShellFolder* DesktopShellFolder();
TsAlphaImageList* SystemSmallImages();

// Start-up: the system's small icons, the desktop folder, OLE; once (a second
// call does nothing until StopShellUnit).
void StartShellUnit();
// Shut-down: the desktop folder freed, OLE let go, the image list object freed
// (the system's list itself stays).
void StopShellUnit();

}  // namespace lv
