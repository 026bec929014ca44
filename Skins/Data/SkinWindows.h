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
// wParam, lParam the manager) to each window of the calling thread that is not
// skinned yet and to all of their child windows, then to the registered
// skinned forms (SkinForms.h); failures go to OnError when it is set, else to
// SkinErrorBox().
class TWindowSkinNotices : public ISkinNotices {
public:
  void Broadcast(TSkinCommand command, TsSkinManager& manager) override;
  void ShowSkinError(const std::string& text) override;
  // Notices go to a plain message box captioned with the program's name, or
  // to OnNotice when it is set.
  void ShowNotice(const std::string& text) override;
  // Notes on the loaded skin go to the debugger's output.
  void LogSkinNote(const std::string& text) override;
  void SendToWindow(void* window, TSkinCommand command, TsSkinManager& manager) override;
  // Tells the application window (kSkinChangeDone), where the default
  // manager's hook has every form repaint its graphic controls.
  void SkinChangeDone(TsSkinManager& manager) override;
  std::function<void(const std::string&)> OnError;
  std::function<void(const std::string&)> OnNotice;
};

// The box that shows the skin's failures: the skinning engine puts its own
// message box here; unset, the system's box captioned "Error" shows them.
std::function<void(const std::string&)>& SkinErrorBox();
// Shows a failure of the skin in that box.
void ShowSkinError(const std::string& text);

// The name of the skin the program holds, and its packed data from the
// program's resources (empty when the resource is missing).
inline constexpr char kInternalSkinName[] = "Lumivarta Light (internal)";
std::vector<uint8_t> LoadInternalSkinData();

// The folder of the program's file, with its trailing backslash.
std::string ProgramFolder();
// The program's command-line arguments, without its own name.
std::vector<std::string> ProgramArguments();
// The notices of the skinning engine's switches at start ("/acver").
void ShowStartupSkinNotices();

// Makes a manager ready for the program: the program's folder, the system
// colours, the gradient mesh through GDI, what the system allows of the
// effects, whether the application is minimised, and the internal skin as its
// first stored skin.
void PrepareProgramSkinManager(TsSkinManager& manager);

// System settings of the skinning engine.
int GetCaptionFontHeight();
// A font of the title bars' face and size (HFONT); nullptr when the system
// does not tell. The caller deletes it.
void* CreateCaptionFont();
// The caption metrics the skinned frames are drawn with: the title bars' font
// (HFONT, kept here; nullptr when the system does not tell) and the system's
// caption height, of tool windows or of the others. Read once and kept until
// ForgetSystemCaptionMetrics, which the frames call when the system's settings
// or the display's DPI change. A font forgotten stays valid until the next
// change, so that a paint that holds it ends well.
void* SystemCaptionFont();
int SystemCaptionHeight(bool toolWindow);
void ForgetSystemCaptionMetrics();
// The shell's icon of a file (HICON, flags as SHGetFileInfo's with
// SHGFI_ICON added); nullptr when the file does not exist or has none. The
// caller destroys it.
void* GetFileIcon(const std::string& fileName, unsigned flags);
bool IsXPOrNewer();
bool IsMinimizeAnimationOn();
void SetMinimizeAnimation(bool on);
bool IsWow64();
// Desktop composition is on (dwmapi.dll, looked up at run time).
bool DwmCompositionEnabled();
// The program's own small and large icons from its file (its first icon, or
// the shell's icon of a file that carries none), taken once and released at
// the program's end; null where there is none. Title bars
// draw the large one when their icon is taller than 16 pixels.
struct TProgramIcons {
  void* Small = nullptr;  // HICON
  void* Large = nullptr;
};
const TProgramIcons& ProgramIcons();
// Lets the thread's messages run, through the application's loop when there
// is one, at least once and again until that many milliseconds have passed. A
// WM_QUIT is never lost: the application sees it (it is then terminated), or
// without an application it stays in the queue and the wait ends.
void ProcessMessagesFor(unsigned milliseconds);

}  // namespace lv
