/*
 * Windows side of the skin manager. It sends skin commands to the calling thread's windows and
 * their children, routes errors and notices to hooks or message boxes, copies the packed internal
 * skin out of the executable's resources into a manager, and answers small system queries. Caption
 * font and heights share one static record that is filled lazily and cleared by
 * ForgetSystemCaptionMetrics. The program's icons are taken on the first call and destroyed at
 * static teardown.
 */
#include "SkinWindows.h"

#include "Dialogs.h"
#include "FileCtrls.h"
#include "Forms.h"
#include "LiveSkin.h"
#include "SkinAppHook.h"
#include "SharedLibrary.h"
#include "SkinCommonData.h"
#include "SkinForms.h"
#include "SkinGdi.h"
#include "SkinPaintGdi.h"
#include "SkinUtils.h"
#include "TextWin32.h"

#include <windows.h>
#include <shellapi.h>

namespace lv {

namespace {

// Carries the command and the manager's address through the single LPARAM that the enumeration
// callbacks receive.
struct BroadcastMessage {
  TSkinCommand command;
  LPARAM lParam;
};

// Sends whether or not the window is skinned, and returns TRUE so that EnumChildWindows goes on
// over every descendant.
BOOL CALLBACK SendToChild(HWND window, LPARAM data) {
  const auto* message = reinterpret_cast<const BroadcastMessage*>(data);
  SendSkinCommand(window, message->command, message->lParam);
  return TRUE;
}

BOOL CALLBACK SendToWindowAndChildren(HWND window, LPARAM data) {
  // A skinned form (it answers SkinCmdIsSkinned with 1) hears it through the
  // list of skinned forms.
  if (SendSkinCommand(window, SkinCmdIsSkinned) == 1) return TRUE;
  // First the top-level window itself, then every descendant, since EnumChildWindows also walks
  // grandchildren.
  SendToChild(window, data);
  EnumChildWindows(window, SendToChild, data);
  return TRUE;
}

}  // namespace

void TWindowSkinNotices::Broadcast(TSkinCommand command, TsSkinManager& manager) {
  BroadcastMessage message{command, reinterpret_cast<LPARAM>(&manager)};
  // The enumeration is synchronous, so the stack-held message outlives every callback. Skinned
  // forms then get SkinMessage() with the command shifted into wParam's high word: command 3 gives
  // wParam 0x30000.
  EnumThreadWindows(GetCurrentThreadId(), SendToWindowAndChildren, reinterpret_cast<LPARAM>(&message));
  BroadcastToSkinnedForms({SkinMessage(), WPARAM(command) << 16, message.lParam});
}

void TWindowSkinNotices::SendToWindow(void* window, TSkinCommand command, TsSkinManager& manager) {
  SendSkinCommand(static_cast<HWND>(window), command, reinterpret_cast<LPARAM>(&manager));
}

void TWindowSkinNotices::SkinChangeDone(TsSkinManager& manager) {
  // Nothing is sent until the application and its window exist. SendMessageW returns only after
  // the handler has run.
  if (Application != nullptr && Application->Handle() != nullptr)
    SendMessageW(Application->Handle(), kSkinChangeDone, 0, reinterpret_cast<LPARAM>(&manager));
}

std::function<void(const std::string&)>& SkinErrorBox() {
  // Function-local static, built on first use, so it can be set from any point, even during static
  // initialisation.
  static std::function<void(const std::string&)> box;
  return box;
}

void TWindowSkinNotices::ShowSkinError(const std::string& text) {
  if (OnError) {
    OnError(text);
    return;
  }
  // Qualified with lv:: so the call reaches the free function rather than recursing into this
  // member.
  lv::ShowSkinError(text);
}

void ShowSkinError(const std::string& text) {
  if (const auto& box = SkinErrorBox()) {
    box(text);
    return;
  }
  // Fallback is the system box, owned by the active window, with the UTF-8 text widened.
  MessageBoxW(GetActiveWindow(), Utf8ToWide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

namespace {

// The program's file name without its folder and extension.
std::wstring ProgramName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept. "C:\App\Tool.exe" gives "Tool.exe" and then "Tool"; a name without a dot stays whole.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return name.substr(0, name.find_last_of(L'.'));
}

// The framework's message form (a form the skin treats like the others); the
// system's box while there is no application to show it.
void ShowProgramMessage(const std::string& text) {
  if (Application != nullptr) {
    ShowMessage(text);
    return;
  }
  // Without an application, the system box is captioned with the program's name.
  MessageBoxW(GetActiveWindow(), Utf8ToWide(text).c_str(), ProgramName().c_str(), MB_OK);
}

}  // namespace

void TWindowSkinNotices::ShowNotice(const std::string& text) {
  if (OnNotice) {
    OnNotice(text);
    return;
  }
  ShowProgramMessage(text);
}

void TWindowSkinNotices::LogSkinNote(const std::string& text) {
  OutputDebugStringW(Utf8ToWide("Skin: " + text + "\n").c_str());
}

std::vector<std::string> ProgramArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  // The first entry of CommandLineToArgvW is the program itself, so the loop starts at 1. A failed
  // parse gives an empty list, and the array is one block released with LocalFree.
  for (int i = 1; arguments != nullptr && i < count; ++i) result.push_back(WideToUtf8(arguments[i]));
  if (arguments != nullptr) LocalFree(arguments);
  return result;
}

void ShowStartupSkinNotices() {
  if (HasSkinSwitch("/acver")) ShowProgramMessage(kSkinEngineVersionNotice);
}

std::vector<uint8_t> LoadInternalSkinData() {
  // The module of the executable, so only a resource linked into the program itself is found.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, L"LUMIVARTA_SKIN", MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!resource) return {};
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, resource);
  // A missing resource, a failed load or a zero size all give an empty vector, which
  // PrepareProgramSkinManager takes as no internal skin.
  if (!data || size == 0) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the buffer size when it truncates, so only a length below the size
  // means the whole path fit. A 300-character path fails at 260, then fits once the buffer is 520.
  // Zero means failure, which gives an empty folder.
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Keeps the final separator: "C:\App\Tool.exe" gives "C:\App\".
  return WideToUtf8(path.substr(0, path.find_last_of(L"\\/") + 1));
}

void PrepareProgramSkinManager(TsSkinManager& manager) {
  InstallSystemColorResolver();
  InstallTriangleGradientPainter();
  // The second capability holds only under WOW64 while desktop composition is off.
  SkinSystemCaps() = {LayeredWindowsAvailable(), IsWow64() && !DwmCompositionEnabled()};
  // Installed only when empty, so a query the host set earlier is kept.
  if (!DesktopCompositionQuery()) DesktopCompositionQuery() = DwmCompositionEnabled;
  SkinFormsHost().ApplicationMinimized = [] {
    TCustomForm* form = Application != nullptr ? Application->MainForm() : nullptr;
    return form != nullptr && form->HandleAllocated() && IsIconic(form->Handle()) != 0;
  };
  // The default manager chooses the framework's file dialogs.
  CommonDialogsModeSwitch() = SetUseLatestCommonDialogs;
  manager.SetProgramFolder(ProgramFolder());
  // Popups show the skin's strip behind their glyph column.
  if (manager.MenuSupport().IcoLineSkin.empty()) manager.MenuSupport().IcoLineSkin = "ICOLINE";
  TsStoredSkin skin;
  skin.Name = kInternalSkinName;
  skin.Data = LoadInternalSkinData();
  // Added only when the resource had data and no stored skin already has that name, so preparing a
  // manager twice adds no duplicate.
  if (!skin.Data.empty() && manager.InternalSkins().IndexOfName(skin.Name) < 0) manager.InternalSkins().Add(skin);
}

int GetCaptionFontHeight() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // lfHeight as the system gives it, negative under the LOGFONT convention for a character height;
  // 0 when the query fails.
  return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
             ? metrics.lfCaptionFont.lfHeight
             : 0;
}

void* CreateCaptionFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfCaptionFont);
}

namespace {

struct TCaptionMetrics {
  HFONT Font = nullptr;
  HFONT Retired = nullptr;  // the font before the last change
  int Normal = -1, Tool = -1;
  // Both the current font and the retired one are deleted at static teardown.
  ~TCaptionMetrics() {
    if (Font != nullptr) DeleteObject(Font);
    if (Retired != nullptr) DeleteObject(Retired);
  }
};

TCaptionMetrics& CaptionMetrics() {
  static TCaptionMetrics metrics;
  return metrics;
}

}  // namespace

void* SystemCaptionFont() {
  TCaptionMetrics& metrics = CaptionMetrics();
  // A failed creation leaves nullptr, so the next call tries again.
  if (metrics.Font == nullptr) metrics.Font = static_cast<HFONT>(CreateCaptionFont());
  return metrics.Font;
}

int SystemCaptionHeight(bool toolWindow) {
  TCaptionMetrics& metrics = CaptionMetrics();
  // -1 marks a height not read yet; a first tool-window call reads SM_CYSMCAPTION and stores it in
  // Tool.
  int& height = toolWindow ? metrics.Tool : metrics.Normal;
  if (height < 0) height = GetSystemMetrics(toolWindow ? SM_CYSMCAPTION : SM_CYCAPTION);
  return height;
}

void ForgetSystemCaptionMetrics() {
  TCaptionMetrics& metrics = CaptionMetrics();
  if (metrics.Font != nullptr) {
    // Only one old font is kept: when a newer font retires, the previous retired one is deleted. A
    // forgotten font therefore survives exactly one more change.
    if (metrics.Retired != nullptr) DeleteObject(metrics.Retired);
    metrics.Retired = metrics.Font;
    metrics.Font = nullptr;
  }
  metrics.Normal = metrics.Tool = -1;
}

void* GetFileIcon(const std::string& fileName, unsigned flags) {
  const std::wstring name = Utf8ToWide(fileName);
  // A path with no attributes returns nullptr before the shell is asked.
  if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(name.c_str(), 0, &info, sizeof info, flags | SHGFI_ICON)) return nullptr;
  return info.hIcon;
}

bool IsXPOrNewer() {
  // The version the system reports to a program of our manifest is enough
  // to tell 5.1 and later apart.
  const DWORD version = GetVersion();
  // GetVersion packs the major number in the low byte and the minor in the next. 5.1 gives true,
  // 5.0 gives false and any 6.x gives true.
  const DWORD major = LOBYTE(LOWORD(version)), minor = HIBYTE(LOWORD(version));
  return major > 5 || (major == 5 && minor >= 1);
}

bool IsMinimizeAnimationOn() {
  ANIMATIONINFO info{};
  info.cbSize = sizeof info;
  return SystemParametersInfoW(SPI_GETANIMATION, sizeof info, &info, 0) && info.iMinAnimate != 0;
}

void SetMinimizeAnimation(bool on) {
  ANIMATIONINFO info{};
  info.cbSize = sizeof info;
  // Any non-zero iMinAnimate turns the animation on. With fWinIni 0 the change is not written to
  // the user profile, and failure is ignored.
  info.iMinAnimate = on ? -1 : 0;
  SystemParametersInfoW(SPI_SETANIMATION, sizeof info, &info, 0);
}

bool IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time, so a kernel32 without IsWow64Process just gives false.
  const auto function =
      kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
             : nullptr;
  BOOL wow64 = FALSE;
  return function && function(GetCurrentProcess(), &wow64) && wow64;
}

bool DwmCompositionEnabled() {
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  static SharedLibrary dwm;
  // Initialised once; the library stays loaded for the program's life, which keeps the pointer
  // valid. A missing dwmapi.dll makes every call false.
  static const IsEnabledFn isEnabled = [] {
    return dwm.Load("dwmapi.dll") ? reinterpret_cast<IsEnabledFn>(dwm.Symbol("DwmIsCompositionEnabled")) : nullptr;
  }();
  BOOL enabled = FALSE;
  return isEnabled != nullptr && SUCCEEDED(isEnabled(&enabled)) && enabled;
}

namespace {

// The first icon group's name of a file, as its resources list them.
struct TFirstIconName {
  bool found = false;
  ULONG_PTR id = 0;  // a numbered resource's number, else
  std::wstring name;
};

BOOL CALLBACK NoteFirstIconName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR data) {
  auto* seen = reinterpret_cast<TFirstIconName*>(data);
  seen->found = true;
  if (IS_INTRESOURCE(name))
    seen->id = reinterpret_cast<ULONG_PTR>(name);
  else
    seen->name = name;
  // FALSE stops the enumeration after the first name. EnumResourceNamesW then reports failure,
  // which the caller ignores and checks found instead.
  return FALSE;
}

struct TOwnedProgramIcons : TProgramIcons {
  TOwnedProgramIcons() {
    // The file's first icon, at the system's small and large sizes, as the
    // shell shows a program file that carries icons; the shell's own icon of
    // the file (a generic one) when it carries none.
    HMODULE program = GetModuleHandleW(nullptr);
    TFirstIconName first;
    EnumResourceNamesW(program, RT_GROUP_ICON, NoteFirstIconName, reinterpret_cast<LONG_PTR>(&first));
    if (first.found) {
      // An empty name means the group was numbered.
      const LPCWSTR name = first.name.empty() ? MAKEINTRESOURCEW(first.id) : first.name.c_str();
      const auto load = [program, name](int width, int height) {
        return LoadImageW(program, name, IMAGE_ICON, GetSystemMetrics(width), GetSystemMetrics(height), 0);
      };
      Small = load(SM_CXSMICON, SM_CYSMICON);
      Large = load(SM_CXICON, SM_CYICON);
      // Both sizes are needed. If either failed, the loaded ones are destroyed and the shell's
      // icons of the file are used instead.
      if (Small != nullptr && Large != nullptr) return;
      for (void* icon : {Small, Large})
        if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
    }
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string file = WideToUtf8(path);
    Small = GetFileIcon(file, SHGFI_SMALLICON);
    Large = GetFileIcon(file, 0);
  }
  ~TOwnedProgramIcons() {
    for (void* icon : {Small, Large})
      if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
  }
};

}  // namespace

const TProgramIcons& ProgramIcons() {
  // Built on the first call; its destructor frees the icons at exit.
  static const TOwnedProgramIcons icons;
  return icons;
}

void ProcessMessagesFor(unsigned milliseconds) {
  // The unsigned subtraction in the check below stays right across a GetTickCount wrap. The loop
  // always makes one pass, even for 0 ms.
  const DWORD start = GetTickCount();
  for (;;) {
    if (Application != nullptr) {
      // The application's own loop: a WM_QUIT ends the application.
      Application->ProcessMessages();
    } else {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          // Left for the loop that waits for it.
          PostQuitMessage(static_cast<int>(message.wParam));
          return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (GetTickCount() - start >= milliseconds) return;
    // Yields between passes rather than spinning.
    Sleep(1);
  }
}

}  // namespace lv
