// The skin manager in the Windows program: skin commands sent to the windows,
// failures shown in a message box, the skin held inside the program, and the
// small system queries of the skinning engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SkinManager.h"

namespace lv {

// Sends every skin command as SkinMessage() (command in the high word of
// wParam, lParam the manager) to each window of the calling thread and to all
// of their child windows; failures go to a message box captioned "Error", or
// to OnError when it is set.
class TWindowSkinNotices : public ISkinNotices {
public:
  void Broadcast(TSkinCommand command, TsSkinManager& manager) override;
  void ShowSkinError(const std::string& text) override;
  std::function<void(const std::string&)> OnError;
};

// The skin message's number in this session, registered with the system
// under our own name (SkinCommonData.h); never the WM_APP number SM_ALPHACMD.
unsigned RegisterSkinMessage();

// The name of the skin the program holds, and its packed data from the
// program's resources (empty when the resource is missing).
inline constexpr char kInternalSkinName[] = "Lumivarta Light (internal)";
std::vector<uint8_t> LoadInternalSkinData();

// The folder of the program's file, with its trailing backslash.
std::string ProgramFolder();

// Makes a manager ready for the program: the program's folder, the system
// colours, the gradient mesh through GDI, and the internal skin as its first
// stored skin.
void PrepareProgramSkinManager(TsSkinManager& manager);

// System settings of the skinning engine.
int GetCaptionFontHeight();
// A font of the title bars' face and size (HFONT); nullptr when the system
// does not tell. The caller deletes it.
void* CreateCaptionFont();
// The shell's icon of a file (HICON, flags as SHGetFileInfo's with
// SHGFI_ICON added); nullptr when the file does not exist or has none. The
// caller destroys it.
void* GetFileIcon(const std::string& fileName, unsigned flags);
bool IsXPOrNewer();
bool IsMinimizeAnimationOn();
void SetMinimizeAnimation(bool on);
bool IsWow64();
// Lets the thread's messages run until that many milliseconds have passed.
void ProcessMessagesFor(unsigned milliseconds);

}  // namespace lv
