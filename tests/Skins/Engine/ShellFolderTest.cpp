/*
 * Checks the shell unit's start-up and shut-down and its item-list helpers. StartShellUnit makes a
 * desktop folder and a shared small-icon list, which DesktopShellFolder and SystemSmallImages hand
 * out until StopShellUnit frees them. TacShellFolder objects built under the desktop join their
 * relative item list onto their parent's full list. Lists come from and go back to the shell's
 * allocator through ShellAllocZeroed, PidlCopyShell, PidlConcatShell and ShellFree.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "AlphaImageList.h"
#include "PidlGeometry.h"
#include "ShellFolder.h"
#include "SkinEngineTestSupport.h"

namespace {

using namespace lv;

TEST(ShellFolder, StartUpMakesTheDesktopFolderAndSharesTheSystemsSmallIcons) {
  StartShellUnit();
  // A second start adds nothing, so the single StopShellUnit below is enough to clear both
  // objects.
  StartShellUnit();  // once
  TacShellFolder* desktop = DesktopShellFolder();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->Parent, nullptr);
  EXPECT_EQ(desktop->Level, 0);
  EXPECT_NE(desktop->Folder, nullptr);
  EXPECT_EQ(PidlSize(desktop->FullList), PidlSize(desktop->RelativeList)) << "the desktop is its own full list";

  TsAlphaImageList* images = SystemSmallImages();
  ASSERT_NE(images, nullptr);
  ASSERT_TRUE(images->HandleAllocated());
  const HIMAGELIST system = images->Handle();
  // The list is shared, so its handle is expected to outlive the wrapper and still hold images
  // after StopShellUnit.
  EXPECT_TRUE(images->ShareImages());
  EXPECT_EQ(ImageList_GetBkColor(system), CLR_NONE);

  // A folder under the desktop, and one under that: their lists grow by the
  // relative list, their level by one a generation.
  LPITEMIDLIST drive = nullptr;
  ULONG eaten = 0;
  wchar_t path[] = L"C:\\";
  ASSERT_EQ(desktop->Folder->ParseDisplayName(nullptr, nullptr, path, &eaten, &drive, nullptr), S_OK);
  IShellFolder* driveFolder = nullptr;
  ASSERT_EQ(desktop->Folder->BindToObject(drive, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&driveFolder)),
            S_OK);
  {
    TacShellFolder child(nullptr, driveFolder, drive);
    EXPECT_EQ(child.Parent, desktop) << "no parent given: the desktop";
    // With no parent given, the folder hangs under the desktop yet stays at level 0; only an
    // explicit parent adds one.
    EXPECT_EQ(child.Level, 0);
    EXPECT_EQ(PidlSize(child.RelativeList), PidlSize(drive));
    EXPECT_NE(child.RelativeList, drive) << "a copy of its own";
    // Joining drops the parent's two-byte terminator: a 2-byte parent list and a 20-byte drive
    // list give 2 - 2 + 20 = 20 bytes.
    EXPECT_EQ(PidlSize(child.FullList), PidlSize(desktop->FullList) - 2 + PidlSize(drive));
    TacShellFolder grandChild(&child, driveFolder, drive);
    EXPECT_EQ(grandChild.Parent, &child);
    EXPECT_EQ(grandChild.Level, 1);
    EXPECT_EQ(PidlSize(grandChild.FullList), PidlSize(child.FullList) - 2 + PidlSize(drive));
  }
  driveFolder->Release();
  ShellFree(drive);

  // Shut-down frees the objects; the system's list stays usable.
  StopShellUnit();
  EXPECT_EQ(DesktopShellFolder(), nullptr);
  EXPECT_EQ(SystemSmallImages(), nullptr);
  EXPECT_GT(ImageList_GetImageCount(system), 0);
  StartShellUnit();
  EXPECT_NE(DesktopShellFolder(), nullptr);
  StopShellUnit();
}

TEST(ShellFolder, ListsFromTheShellsAllocator) {
  void* block = ShellAllocZeroed(64);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<const unsigned char*>(block)[i], 0) << i;
  ShellFree(block);
  // ShellFree must accept a null pointer without effect.
  ShellFree(nullptr);
  LPITEMIDLIST desktop = GetDesktopPidl();
  ASSERT_NE(desktop, nullptr);
  LPITEMIDLIST copy = PidlCopyShell(desktop);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(PidlSize(copy), PidlSize(desktop));
  // A null first list joins as empty, so the result matches the copy's size.
  LPITEMIDLIST joined = PidlConcatShell(nullptr, copy);
  EXPECT_EQ(PidlSize(joined), PidlSize(copy));
  for (void* list : {static_cast<void*>(desktop), static_cast<void*>(copy), static_cast<void*>(joined)}) ShellFree(list);
}

}  // namespace
