// The taskbar pictures, the minimize/restore and blended-move animations of a
// skinned form, and the shared desktop-window-manager and layered helpers.
//
// Both animations tick on threaded timers whose every tick runs on the main
// thread, so the steps, the provider and the windows are touched only there;
// a step's StepRunning flag guards it against the messages it causes. A
// minimize timer stays with its provider once made: at rest, minimizing,
// at the taskbar (image hidden, form transparent), restoring. A move timer
// lives for one caption drag.
//
// The taskbar button is read out of the shell's process: its tool bar writes
// each button record (TBBUTTON, laid out for the shell's own pointer size)
// into a page reserved in that process, and the data pointer of the record
// leads to the window handle the button stands for.
#include "FormTaskbar.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "BorderForm.h"
#include "BitmapUtils.h"
#include "ControlTree.h"
#include "FramePaint.h"
#include "RouterState.h"
#include "SkinAppHook.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "TitleButtons.h"

namespace lv {

bool IconicThumbnailsOn = false;

namespace {

// ---- DWMAPI.DLL ------------------------------------------------------------------

const TDwmFunctions* g_dwmStandIns = nullptr;

// Loads DWMAPI.DLL lazily. Module attempts the load only on its first call, so a failed load is
// not retried and later calls return null. Cache holds the functions looked up through Dwm. The
// destructor frees the module when the static library object is destroyed.
class TDwmLibrary {
public:
  HMODULE Module() {
    if (!tried_) {
      tried_ = true;
      module_ = LoadLibraryW(L"DWMAPI.DLL");
    }
    return module_;
  }
  bool Loaded() const { return module_ != nullptr; }
  ~TDwmLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  TDwmFunctions Cache;

private:
  HMODULE module_ = nullptr;
  bool tried_ = false;
};

// A function-local static, so the library object is built on first use rather than at program
// start.
TDwmLibrary& DwmLibrary() {
  static TDwmLibrary library;
  return library;
}

// The function, looked up on first use; a missing one is asked for again.
template <typename Fn>
Fn Dwm(Fn TDwmFunctions::*member, const char* name) {
  if (g_dwmStandIns != nullptr) return g_dwmStandIns->*member;
  TDwmLibrary& library = DwmLibrary();
  Fn& cached = library.Cache.*member;
  // Only a null entry triggers GetProcAddress, so a name not found is looked up again on the next
  // call. The module load itself is still tried only once.
  if (cached == nullptr) {
    if (HMODULE module = library.Module())
      cached = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  return cached;
}

bool DwmLoaded() { return g_dwmStandIns != nullptr || DwmLibrary().Loaded(); }

// A top-down 32-bit DIB section with the bitmap's pixels; the caller deletes it.
HBITMAP MakeDib(const Bitmap32& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.Width();
  // A negative height makes the section top-down, so the first row in memory is the top row. At 32
  // bits per pixel each row is already DWORD aligned, which lets one memcpy of PixelCount pixels
  // fill it.
  info.bmiHeader.biHeight = -image.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A half-made section is deleted and null is returned, so callers need only test for null.
  if (dib == nullptr || bits == nullptr) {
    if (dib != nullptr) DeleteObject(dib);
    return nullptr;
  }
  std::memcpy(bits, image.Data(), image.PixelCount() * sizeof(std::uint32_t));
  GdiFlush();
  return dib;
}

// ---- Windows ------------------------------------------------------------------------

HWND BorderWindowOf(const TsSkinProvider& p) {
  // Returns null when there is no extended border, no border window, or no handle yet. Callers use
  // null to take the path without a border window.
  if (!p.ExtBorder || p.ExtBorder->BorderWindow == nullptr || !p.ExtBorder->BorderWindow->HandleAllocated())
    return nullptr;
  return p.ExtBorder->BorderWindow->Handle();
}

// The form's own blend value while AlphaBlend is on; otherwise 255, fully opaque.
std::uint8_t FormAlpha(const TsSkinProvider& p) {
  return p.HostForm->AlphaBlend() ? p.HostForm->AlphaBlendValue() : std::uint8_t(255);
}

// Writes the extended style only when the layered bit actually changes.
void SetLayered(HWND window, bool on) {
  const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
  const LONG wanted = on ? (style | WS_EX_LAYERED) : (style & ~WS_EX_LAYERED);
  if (wanted != style) SetWindowLongW(window, GWL_EXSTYLE, wanted);
}

// The window layered at a constant alpha.
void SetLayeredAlpha(HWND window, std::uint8_t alpha) {
  // The window is made layered first because layered attributes apply only to layered windows. If
  // LayeredAttributes yields no function, the window stays layered with its alpha untouched.
  SetLayered(window, true);
  if (SetLayeredWindowAttributesProc attributes = LayeredAttributes())
    attributes(window, 0x1FFFFFFF, alpha, LWA_ALPHA);
}

// The cover placement also shows the window. The quiet one below does not. The topmost one omits
// SWP_NOACTIVATE, so that call may activate the window.
constexpr UINT kCoverPlacement = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW |
                                 SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;  // 0x65B
constexpr UINT kQuietPlacement =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;  // 0x61B
constexpr UINT kTopmostPlacement =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;  // 0x60B
constexpr UINT kFullRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;

RECT ToRect(const PixelRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
PixelRect ToPixelRect(const RECT& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

// The source of the taskbar pictures: the minimize timer's image while the
// form sits at the taskbar, else the frame cache.
const Bitmap32* TaskbarPictureSource(const TsSkinProvider& p, bool& fromFrameCache) {
  fromFrameCache = false;
  // The animation timer may be a move timer or absent. The minimize image is used only from a
  // minimize timer whose form sits at the taskbar, and that image already holds the whole form.
  if (auto* timer = dynamic_cast<TacMinTimer*>(p.AnimationTimer.get()); timer != nullptr && timer->AtTaskbar())
    return &timer->FormImage;
  fromFrameCache = true;
  return p.SkinData ? p.SkinData->CacheBitmap.get() : nullptr;
}

// Sets fsbTaskbarImage for the lifetime of the object. The destructor clears it on every return
// path of the taskbar picture functions, early returns included.
class TTaskbarImageState {
public:
  explicit TTaskbarImageState(TsSkinProvider& p) : p_(p) { p_.FrameStateBits |= fsbTaskbarImage; }
  ~TTaskbarImageState() { p_.FrameStateBits &= ~unsigned(fsbTaskbarImage); }
  TTaskbarImageState(const TTaskbarImageState&) = delete;
  TTaskbarImageState& operator=(const TTaskbarImageState&) = delete;

private:
  TsSkinProvider& p_;
};

// Scales the source to the requested size with a triangle filter and hands a DIB to the desktop
// window manager. The DIB is deleted whatever the result. Returns false when scaling yields
// nothing or the DIB cannot be made.
bool SetScaledThumbnail(TDwmFunctions::SetIconicThumbnailFn set, HWND window, const Bitmap32& source,
                        TThumbnailSize size) {
  const Bitmap32 scaled = FitPicture(source, size.Width, size.Height, rfTriangle);
  HBITMAP dib = scaled.Empty() ? nullptr : MakeDib(scaled);
  if (dib == nullptr) return false;
  const bool ok = set(window, dib, 0) == S_OK;
  DeleteObject(dib);
  return ok;
}

// Sends the full-size picture, with no scaling, at client offset 0,0 along with the display-frame
// flag. The DIB is deleted after the call.
bool SetPreviewBitmap(TDwmFunctions::SetIconicLivePreviewBitmapFn set, HWND window, const Bitmap32& source) {
  HBITMAP dib = MakeDib(source);
  if (dib == nullptr) return false;
  POINT client{0, 0};
  const bool ok = set(window, dib, &client, kDwmDisplayFrame) == S_OK;
  DeleteObject(dib);
  return ok;
}

// Runs with the system's minimize animation off, as it was afterwards.
template <typename Action>
void WithoutSystemMinimizeAnimation(Action&& action) {
  // The original setting is restored only when it was on, so a setting that was already off stays
  // off.
  const bool was = IsMinimizeAnimationOn();
  if (was) SetMinimizeAnimation(false);
  action();
  if (was) SetMinimizeAnimation(true);
}

// The image scaled (nearest pixel, as a plain StretchBlt) into the frame at target.
void StretchInto(Bitmap32& frame, const Bitmap32& image, const PixelRect& target) {
  // Worked example: with a target 200 wide and an image 100 wide, x − target.Left = 150 maps to
  // source column 75. Clipping to the frame leaves pixels outside the frame unwritten. The 64-bit
  // products keep large sizes from overflowing.
  if (image.Empty() || target.IsEmpty()) return;
  const PixelRect visible = target.Intersect(frame.Bounds());
  for (int y = visible.Top; y < visible.Bottom; ++y) {
    const int sy = int(std::int64_t(y - target.Top) * image.Height() / target.Height());
    std::uint32_t* row = frame.Row(y);
    const std::uint32_t* source = image.Row(sy);
    for (int x = visible.Left; x < visible.Right; ++x)
      row[x] = source[std::int64_t(x - target.Left) * image.Width() / target.Width()];
  }
}

// When set, this replaces the lookup of the shell tray window. Null means FindWindowW is used.
ShellTrayFinder g_trayFinder = nullptr;

// The pointer size of the process that owns the taskbar's tool bar.
std::size_t ProcessPointerSize(HANDLE process) {
  BOOL wow = FALSE;
  if constexpr (sizeof(void*) == 8) {
    return IsWow64Process(process, &wow) && wow ? 4 : 8;
  } else {
    BOOL self = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &self) && self && IsWow64Process(process, &wow) && !wow) return 8;
    return 4;
  }
}

bool ReadRemote(HANDLE process, std::uint64_t address, void* into, std::size_t size) {
  // Rejects a null address and any address too wide for this process's pointers, such as a 64-bit
  // address read from within a 32-bit build. A partial read counts as failure.
  if (address == 0 || address > std::numeric_limits<std::uintptr_t>::max()) return false;
  SIZE_T read = 0;
  return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address)), into, size,
                           &read) &&
         read == size;
}

// A page reserved in another process, released with it.
class TRemotePage {
public:
  explicit TRemotePage(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    if (id != 0) process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                            PROCESS_QUERY_INFORMATION, FALSE, id);
    if (process_ != nullptr) page_ = VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE);
  }
  ~TRemotePage() {
    if (page_ != nullptr) VirtualFreeEx(process_, page_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  TRemotePage(const TRemotePage&) = delete;
  TRemotePage& operator=(const TRemotePage&) = delete;
  bool Ready() const { return page_ != nullptr; }
  HANDLE Process() const { return process_; }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(page_); }
  // Refuses reads larger than the page, so a bad record size cannot read past it.
  bool Read(void* into, std::size_t size) const {
    return size <= kSize && ReadRemote(process_, reinterpret_cast<std::uintptr_t>(page_), into, size);
  }
  static constexpr std::size_t kSize = 4096;

private:
  HANDLE process_ = nullptr;
  void* page_ = nullptr;
};

// When set, this replaces the system move loop used by StartBlendMove, for example a loop that
// returns at once.
BlendMoveLoop g_moveLoop = nullptr;

// SendMessageW returns only after the window has handled the command. That is why StartBlendMove
// can finish the blend straight after this call.
void SystemMoveLoop(HWND window) { SendMessageW(window, WM_SYSCOMMAND, 0xF012, 0); }

}  // namespace

// ---- The desktop window manager ---------------------------------------------------

void ReplaceDwmFunctions(const TDwmFunctions* standIns) { g_dwmStandIns = standIns; }

// A missing function yields kNotImplemented, so callers that test for S_OK treat it as failure.
HRESULT CallDwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
  auto set = Dwm(&TDwmFunctions::SetWindowAttribute, "DwmSetWindowAttribute");
  return set != nullptr ? set(window, attribute, value, size) : kNotImplemented;
}

// False when the function is missing, the call fails, or composition is off.
bool DwmCompositionActive() {
  auto query = Dwm(&TDwmFunctions::IsCompositionEnabled, "DwmIsCompositionEnabled");
  BOOL enabled = FALSE;
  return query != nullptr && query(&enabled) == S_OK && enabled;
}

// Does nothing while composition is inactive, since the transition attribute matters only then.
void DisableDwmTransitions(HWND window, bool disabled) {
  if (window == nullptr || !DwmCompositionActive()) return;
  const BOOL value = disabled ? TRUE : FALSE;
  CallDwmSetWindowAttribute(window, kDwmTransitionsForceDisabled, &value, sizeof value);
}

void InvalidateIconicBitmaps(HWND window) {
  if (window == nullptr || !DwmLoaded()) return;
  if (auto invalidate = Dwm(&TDwmFunctions::InvalidateIconicBitmaps, "DwmInvalidateIconicBitmaps"))
    invalidate(window);
}

// Does nothing while IconicThumbnailsOn is false. The forced iconic representation is set only
// after the iconic-bitmap attribute succeeds. Invalidation is asked for either way, so the desktop
// window manager requests fresh pictures.
void EnableIconicThumbnails(HWND window, bool on) {
  if (!IconicThumbnailsOn || window == nullptr) return;
  const BOOL value = on ? TRUE : FALSE;
  if (CallDwmSetWindowAttribute(window, kDwmHasIconicBitmap, &value, sizeof value) == S_OK)
    CallDwmSetWindowAttribute(window, kDwmForceIconicRepresentation, &value, sizeof value);
  InvalidateIconicBitmaps(window);
}

// Returns 1 once a thumbnail was set and 0 otherwise. FitThumbnail gives the size that fits the
// maximum, and no size means no thumbnail.
int SetIconicThumbnail(HWND window, TsSkinProvider& p, int maxWidth, int maxHeight) {
  auto set = Dwm(&TDwmFunctions::SetIconicThumbnail, "DwmSetIconicThumbnail");
  if (set == nullptr || window == nullptr || maxWidth <= 0 || maxHeight <= 0) return 0;
  bool fromFrameCache = false;
  const Bitmap32* source = TaskbarPictureSource(p, fromFrameCache);
  if (source == nullptr || source->Empty()) return 0;
  const auto size = FitThumbnail({source->Width(), source->Height()}, {maxWidth, maxHeight});
  if (!size) return 0;
  TTaskbarImageState state(p);
  if (!SetScaledThumbnail(set, window, *source, *size)) return 0;
  if (fromFrameCache) {
    // The frame alone went first; the whole form follows.
    Bitmap32 whole = *source;
    // The result of the second set is ignored. Once the frame thumbnail is in place, the function
    // reports 1 even if copying the form or setting the whole picture fails.
    if (CopyFormImage(p, whole)) SetScaledThumbnail(set, window, whole, *size);
    if (p.ExtBorder) p.ExtBorder->UpdateExBorder(false, 255);
  }
  return 1;
}

// Unlike the thumbnail, the client area is painted in before the single call. Because
// CopyFormImage's result is ignored, the frame cache alone is sent when painting fails.
bool SetIconicLivePreview(HWND window, TsSkinProvider& p) {
  auto set = Dwm(&TDwmFunctions::SetIconicLivePreviewBitmap, "DwmSetIconicLivePreviewBitmap");
  if (set == nullptr || window == nullptr) return false;
  bool fromFrameCache = false;
  const Bitmap32* source = TaskbarPictureSource(p, fromFrameCache);
  if (source == nullptr || source->Empty()) return false;
  TTaskbarImageState state(p);
  if (!fromFrameCache) return SetPreviewBitmap(set, window, *source);
  Bitmap32 whole = *source;
  CopyFormImage(p, whole);
  const bool ok = SetPreviewBitmap(set, window, whole);
  if (p.ExtBorder) p.ExtBorder->UpdateExBorder(false, 255);
  return ok;
}

// ---- Layered windows and covers ---------------------------------------------------

void ShowLayeredBitmap(HWND window, const Bitmap32* bitmap, std::uint8_t alpha, const POINT* position) {
  // A null bitmap becomes a fresh window-sized bitmap. StartBlendMove uses that with alpha 0 to
  // hide the form while its border window is dragged. Each call uses its own presenter.
  if (window == nullptr) return;
  Bitmap32 empty;
  if (bitmap == nullptr) {
    empty = Bitmap32(WindowWidthOf(window), WindowHeightOf(window));
    bitmap = &empty;
  }
  SetLayered(window, true);
  TLayeredPresenter presenter;
  presenter.Present(window, *bitmap, alpha, true, position);
}

// Builds a borderless tool window that does not activate, placed on the window's screen rectangle.
// It shows a snapshot of the window's DC and carries the same window region. The caller owns the
// returned form. An invalid window gives null.
TForm* CreateImageCover(HWND window) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  RECT r{};
  GetWindowRect(window, &r);
  auto* cover = new TForm(nullptr);
  cover->SetTag(-98);
  cover->SetBorderStyle(TFormBorderStyle::bsNone);
  HWND handle = cover->Handle();
  SetWindowLongW(handle, GWL_EXSTYLE, GetWindowLongW(handle, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
  cover->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  HDC dc = GetWindowDC(window);
  Bitmap32 image = CopyFromDC(dc, 0, 0, r.right - r.left, r.bottom - r.top);
  ReleaseDC(window, dc);
  // Every pixel is forced opaque, because the per-pixel presentation would otherwise use whatever
  // alpha byte the capture left.
  for (std::size_t i = 0; i < image.PixelCount(); ++i) image.Data()[i] |= 0xFF000000u;
  // GetWindowRgn copies the region into the handle. When the window has no region, the empty
  // handle is deleted instead.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(window, region) != ERROR)
    SetWindowRgn(handle, region, FALSE);  // the cover owns it now
  else
    DeleteObject(region);
  POINT place{r.left, r.top};
  ShowLayeredBitmap(handle, &image, 255, &place);
  SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, kCoverPlacement);
  return cover;
}

// Returns false without a non-empty frame cache or a form handle. An empty image starts as a copy
// of the cache, while a non-empty one keeps its own frame. Example: client offset (8,31) with a
// 400×300 client copies x 8..407 and y 31..330, clipped to both bitmaps.
bool CopyFormImage(TsSkinProvider& p, Bitmap32& image) {
  if (!p.SkinData || !p.SkinData->CacheBitmap || p.SkinData->CacheBitmap->Empty()) return false;
  HWND window = p.FormWindow();
  if (window == nullptr) return false;
  const Bitmap32& cache = *p.SkinData->CacheBitmap;
  if (image.Empty()) image = cache;
  // The form prints its client area (children included) where the frame
  // cache has it; the frame around it is the image's own.
  const RECT client = GetClientRectInWindow(window);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width > 0 && height > 0) {
    Bitmap32 whole(cache.Width(), cache.Height());
    PaintControlToBitmap(whole, *p.HostForm, 0, 0, &p);
    const PixelRect area =
        PixelRect{ClientOffsetX(p), ClientOffsetY(p), ClientOffsetX(p) + width, ClientOffsetY(p) + height}
            .Intersect(whole.Bounds())
            .Intersect(image.Bounds());
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) image.Row(y)[x] = whole.Row(y)[x] | 0xFF000000u;
  }
  // Without an extended border the whole image is made opaque. With one, only the client rectangle
  // was forced opaque and the frame keeps the cache's alpha.
  if (!p.ExtBorder)
    for (std::size_t i = 0; i < image.PixelCount(); ++i) image.Data()[i] |= 0xFF000000u;
  return true;
}

// ---- The taskbar -------------------------------------------------------------------

ShellTrayFinder ReplaceShellTrayFinder(ShellTrayFinder finder) {
  const ShellTrayFinder previous = g_trayFinder;
  g_trayFinder = finder;
  return previous;
}

HWND FindShellTrayWindow() {
  if (g_trayFinder != nullptr) return g_trayFinder();
  return FindWindowW(L"Shell_TrayWnd", nullptr);
}

// The main form's handle when the main form is on the taskbar and has a handle; otherwise the
// application's handle. Null without Application.
HWND ApplicationTaskbarWindow() {
  if (Application == nullptr) return nullptr;
  TCustomForm* main = Application->MainForm();
  if (Application->MainFormOnTaskBar() && main != nullptr && main->HandleAllocated()) return main->Handle();
  return Application->Handle();
}

// The application window stands for the main form only while the main form is not on the taskbar.
// Every other form uses its own window, which may be null.
HWND TaskbarWindowOf(const TsSkinProvider& p) {
  if (Application != nullptr && !Application->MainFormOnTaskBar() && Application->MainForm() == p.HostForm)
    return Application->Handle();
  return p.FormWindow();
}

// Walks from the tray through the rebar and task switcher to the tool bar, returning an empty
// rectangle when any piece is missing. For each button the tool bar writes its record into the
// remote page, which is read back and parsed for the shell's pointer size. The data pointer is
// then followed to a window handle, and the first match ends the search.
RECT FindTaskbarButtonRect(HWND target) {
  RECT result{};
  if (target == nullptr) return result;
  HWND tray = FindShellTrayWindow();
  HWND rebar = tray != nullptr ? FindWindowExW(tray, nullptr, L"ReBarWindow32", nullptr) : nullptr;
  HWND tasks = rebar != nullptr ? FindWindowExW(rebar, nullptr, L"MSTaskSwWClass", nullptr) : nullptr;
  HWND toolbar = tasks != nullptr ? FindWindowExW(tasks, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
  if (toolbar == nullptr) return result;
  const int count = int(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  if (count <= 0) return result;
  TRemotePage page(toolbar);
  if (!page.Ready()) return result;
  const std::size_t pointerSize = ProcessPointerSize(page.Process());
  const std::size_t recordSize = TaskbarButtonRecordSize(pointerSize);
  std::uint8_t record[64] = {};
  for (int i = 0; i < count; ++i) {
    if (!SendMessageW(toolbar, TB_GETBUTTON, WPARAM(i), page.Address()) || !page.Read(record, recordSize)) continue;
    const auto button = ParseTaskbarButton(record, recordSize, pointerSize);
    if (!button || !TaskbarButtonStandsForWindow(*button)) continue;
    // Eight bytes hold a pointer of either size. ReadTaskbarPointer widens it to 64 bits.
    std::uint8_t handle[8] = {};
    if (!ReadRemote(page.Process(), button->Data, handle, pointerSize)) continue;
    const std::uint64_t value = ReadTaskbarPointer(handle, pointerSize);
    // The comparison is done at 64 bits, so a handle read from a shell with a different pointer
    // size still matches this process's handle value.
    if (value != std::uint64_t(reinterpret_cast<std::uintptr_t>(target))) continue;
    RECT item{};
    if (SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(i), page.Address()) && page.Read(&item, sizeof item)) {
      RECT bar{};
      GetWindowRect(toolbar, &bar);
      // TB_GETITEMRECT answers relative to the tool bar, so the rectangle is shifted by the tool
      // bar's window origin into screen coordinates.
      OffsetRect(&item, bar.left, bar.top);
      result = item;
    }
    // The search stops at the first matching button even when its rectangle query failed, leaving
    // the result empty.
    break;
  }
  return result;
}

// Returns empty without a tray window. The button search runs only when composition is off.
// Otherwise, or when no button is found, the target is a point on the taskbar edge chosen from the
// start centre. TaskbarEdge is recorded on the timer as a side effect.
RECT TaskbarTargetRect(TacMinTimer& timer) {
  HWND tray = FindShellTrayWindow();
  if (tray == nullptr) return RECT{};
  if (!DwmCompositionActive()) {
    const RECT button = FindTaskbarButtonRect();
    if (!IsRectEmpty(&button)) return button;
  }
  RECT bar{};
  GetWindowRect(tray, &bar);
  const PixelRect r = ToPixelRect(bar);
  timer.TaskbarEdge = TaskbarEdgeOf(r);
  return ToRect(TaskbarEdgeTarget(r, timer.TaskbarEdge, timer.State.StartCentreX, timer.State.StartCentreY));
}

// ---- Minimize and restore ---------------------------------------------------------

TacMinTimer::TacMinTimer(TsSkinProvider& provider)
    : TacThreadedTimer(TOwned{}, nullptr, &provider, true), MinProvider(&provider) {
  // Prepare runs at construction, so State and the image window are ready before any tick.
  // FormImage starts empty and is filled by StartMinimizeAnimation.
  Prepare();
  FormImage = Bitmap32();
}

TacMinTimer::~TacMinTimer() {
  // No tick may reach the step data while it goes.
  StopThread();
  // Runs after the thread has stopped, so no tick can still present into a cover that is being
  // deleted.
  FreeImageWindow();
}

HWND TacMinTimer::ImageHandle() const {
  return ImageWindow != nullptr && ImageWindow->HandleAllocated() ? ImageWindow->Handle() : nullptr;
}

void TacMinTimer::FreeImageWindow() {
  // Deletes only a cover this timer made. A borrowed border window is just forgotten. The
  // presenter goes too, since it served the old window.
  if (OwnsImageWindow) delete ImageWindow;
  ImageWindow = nullptr;
  OwnsImageWindow = false;
  presenter_.reset();
}

// Ticks every 12 ms. The start bounds come from the border window when there is one, else from the
// form. PrepareMinimize sets up State from the form alpha, the configured time, those bounds and a
// callback that finds the taskbar target. MinWindow is kept from the first call.
void TacMinTimer::Prepare() {
  SetInterval(12);
  TsSkinProvider& p = *MinProvider;
  MinBorder = p.ExtBorder.get();
  if (MinWindow == nullptr) MinWindow = p.FormWindow();
  RECT bounds{};
  if (HWND border = BorderWindowOf(p))
    GetWindowRect(border, &bounds);
  else if (MinWindow != nullptr)
    GetWindowRect(MinWindow, &bounds);
  const TsSkinManager* manager = p.Manager();
  const unsigned time = manager != nullptr ? manager->AnimEffects().Minimizing.Time : 0;
  PrepareMinimize(State, FormAlpha(p), time, ToPixelRect(bounds),
                  [this](int, int) { return ToPixelRect(TaskbarTargetRect(*this)); });
  FrameImage.SetSize(State.StartBounds.Width(), State.StartBounds.Height());
  if (BorderWindowOf(p) != nullptr) {
    FreeImageWindow();
    ImageWindow = p.ExtBorder->BorderWindow;
  } else {
    FreeImageWindow();
    ImageWindow = CreateImageCover(MinWindow);
    OwnsImageWindow = ImageWindow != nullptr;
    // The cover copied the form's region when it was made, but scaled frames are drawn anywhere
    // inside the start bounds, so the region goes.
    if (HWND image = ImageHandle()) SetWindowRgn(image, nullptr, FALSE);
  }
}

void TacMinTimer::ComputeTarget() { ComputeMinimizeTarget(State, ToPixelRect(TaskbarTargetRect(*this))); }

void TacMinTimer::MinimizeAnimationStep() {
  // StepRunning blocks re-entry from messages the step itself causes. The TClearStep destructor
  // clears it on every return.
  if (StepRunning || MinProvider == nullptr) return;
  StepRunning = true;
  struct TClearStep {
    bool& flag;
    ~TClearStep() { flag = false; }
  } clear{StepRunning};
  const TsSkinProvider& p = *MinProvider;
  // AtTaskbar also serves as the direction: false steps towards the taskbar, true steps back to
  // the form. A new minimize or restore flag reverses a run midway.
  if (State.AtTaskbar && (p.FrameStateBits & fsbMinimizing) != 0)
    State.AtTaskbar = false;
  else if (!State.AtTaskbar && (p.FrameStateBits & fsbRestoring) != 0)
    State.AtTaskbar = true;
  if (!State.AtTaskbar) {
    // The frame is cleared only on steps towards the taskbar, before the smaller image is drawn.
    FrameImage.Fill(0);
    if (StepTowardsTaskbar(State)) return EndMinimize();
  } else if (StepTowardsForm(State)) {
    return EndRestore();
  }
  DrawStep();
}

// MinimizeFrameOf gives the image rectangle inside the frame and the screen position. FormImage is
// scaled into it and presented at State.ImageAlpha. The placement puts the image window just below
// the tray window in z-order; with no tray window the null handle means HWND_TOP.
void TacMinTimer::DrawStep() {
  HWND image = ImageHandle();
  if (image == nullptr) return;
  const TMinimizeFrame frame = MinimizeFrameOf(State, FrameImage.Width(), FrameImage.Height());
  StretchInto(FrameImage, FormImage, frame.Image);
  if (!presenter_) presenter_ = std::make_unique<TLayeredPresenter>();
  SetLayered(image, true);
  const POINT place{frame.X, frame.Y};
  presenter_->Present(image, FrameImage, State.ImageAlpha, true, &place);
  SetWindowPos(image, FindShellTrayWindow(), 0, 0, 0, 0, kCoverPlacement);
}

// Stops ticking, clears the hot title button and the minimizing flag, and drops the form's layered
// style. The border window or cover is hidden but kept for a restore. With the main form on the
// taskbar, the main form is activated. AtTaskbar is set so the next run heads back to the form.
void TacMinTimer::EndMinimize() {
  SetEnabled(false);
  TsSkinProvider& p = *MinProvider;
  SetHotTitleButton(p, 0, false);
  p.FrameStateBits &= ~unsigned(fsbMinimizing);
  if (MinWindow != nullptr) SetLayered(MinWindow, false);
  if (MinBorder != nullptr) {
    if (HWND border = BorderWindowOf(p)) ShowWindow(border, SW_HIDE);
    if (Application != nullptr && Application->MainFormOnTaskBar() && Application->MainForm() != nullptr &&
        Application->MainForm()->HandleAllocated())
      SetActiveWindow(Application->MainForm()->Handle());
    MinBorder->UpdateRunning = false;
  } else if (HWND image = ImageHandle()) {
    ShowWindow(image, SW_HIDE);
  }
  State.AtTaskbar = true;
}

// The still image is shown at the start position before the form reappears, so it covers the form
// while that shows. The form is shown without the system animation, maximised if it was zoomed.
void TacMinTimer::EndRestore() {
  SetEnabled(false);
  HWND image = ImageHandle();
  if (image == nullptr || MinWindow == nullptr) return;
  TsSkinProvider& p = *MinProvider;
  const POINT start{State.StartBounds.Left, State.StartBounds.Top};
  ShowLayeredBitmap(image, &FormImage, State.RestoreAlpha, &start);
  WithoutSystemMinimizeAnimation(
      [&] { ShowWindow(MinWindow, IsZoomed(MinWindow) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE); });
  // Showing the window can run code that destroys the provider, so nothing past here touches it
  // unless it is still alive.
  if (!ProviderAlive(&p)) return;
  SetWindowPos(image, HWND_TOP, 0, 0, 0, 0, kQuietPlacement);
  // Layering is set back to the form's own blend value, or removed when the form does not blend.
  if (p.HostForm->AlphaBlend())
    SetLayeredAlpha(MinWindow, p.HostForm->AlphaBlendValue());
  else
    SetLayered(MinWindow, false);
  p.AnimationRunning = 0;
  p.FrameStateBits &= ~unsigned(fsbRestoring);
  if (MinBorder != nullptr) MinBorder->UpdateRunning = false;
  SetWindowRgn(MinWindow, nullptr, FALSE);
  p.RegionDirty = 1;
  RedrawWindow(MinWindow, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
  State.AtTaskbar = false;
  // A borrowed border window is refreshed and then forgotten. A cover is first put just behind the
  // form, then freed.
  if (MinBorder != nullptr) {
    MinBorder->UpdateExBorder(true, 255);
    ImageWindow = nullptr;
  } else {
    SetWindowPos(image, MinWindow, 0, 0, 0, 0, kQuietPlacement);
    FreeImageWindow();
  }
  SetFocus(MinWindow);
  if (Application != nullptr && Application->OnRestore) Application->OnRestore(Application);
}

// The animation runs only with the minimizing effect active and a form handle. Otherwise only the
// iconic thumbnail calls at the end run. A repeat call while already minimizing returns early. An
// existing minimize timer is prepared again; any other animation timer, such as a move timer, is
// replaced.
void TsSkinProvider::StartMinimizeAnimation() {
  const TsSkinManager* manager = Manager();
  HWND window = FormWindow();
  if (manager != nullptr && manager->AnimEffects().Minimizing.Active && window != nullptr) {
    FreeTitleButtonTimers(*this);
    if ((FrameStateBits & fsbMinimizing) != 0) return;
    FrameStateBits = (FrameStateBits & ~unsigned(fsbRestoring)) | fsbMinimizing;
    AnimationRunning = 1;
    auto* timer = dynamic_cast<TacMinTimer*>(AnimationTimer.get());
    if (timer != nullptr) {
      timer->Prepare();
    } else {
      AnimationTimer.reset();
      auto made = std::make_unique<TacMinTimer>(*this);
      timer = made.get();
      AnimationTimer = std::move(made);
    }
    // A new form image is taken only when the prepared image alpha has reached FullAlpha.
    // Otherwise the image from the earlier run stays.
    if (timer->State.ImageAlpha >= timer->State.FullAlpha) {
      const Bitmap32* cache = SkinData ? SkinData->CacheBitmap.get() : nullptr;
      // With a border window, the image is the frame cache after the border update. The border
      // window goes topmost with its region removed. Without one, the cache gets the client area
      // painted in.
      if (HWND border = BorderWindowOf(*this)) {
        ExtBorder->UpdateExBorder(false, 255);
        if (cache != nullptr) timer->FormImage = *cache;
        ExtBorder->UpdateRunning = true;
        SetWindowPos(border, HWND_TOPMOST, 0, 0, 0, 0, kTopmostPlacement);
        SetWindowRgn(border, nullptr, FALSE);
      } else if (cache != nullptr && !cache->Empty()) {
        timer->FormImage = *cache;
        CopyFormImage(*this, timer->FormImage);
      }
      if (timer->FormImage.Empty()) {
        // No frame painted yet: the form as the screen shows it.
        RECT r{};
        GetWindowRect(window, &r);
        HDC dc = GetWindowDC(window);
        timer->FormImage = CopyFromDC(dc, 0, 0, r.right - r.left, r.bottom - r.top);
        ReleaseDC(window, dc);
        for (std::size_t i = 0; i < timer->FormImage.PixelCount(); ++i) timer->FormImage.Data()[i] |= 0xFF000000u;
      }
    }
    // The form becomes fully transparent while the animation image stands in for it.
    SetLayeredAlpha(window, 0);
    timer->SetEnabled(true);
  }
  // Thumbnails are enabled for the taskbar window whether or not the animation ran.
  EnableIconicThumbnails(TaskbarWindowOf(*this), true);
  InvalidateIconicBitmaps(TaskbarWindowOf(*this));
}

// Needs the minimize timer left by an earlier minimize, an active effect, no restore already
// running, and a form handle. Otherwise it returns false so the caller restores without animation.
// Setting fsbRestoring turns the next step back towards the form.
bool TsSkinProvider::StartRestoreAnimation() {
  auto* timer = dynamic_cast<TacMinTimer*>(AnimationTimer.get());
  const TsSkinManager* manager = Manager();
  HWND window = FormWindow();
  if (timer == nullptr || manager == nullptr || !manager->AnimEffects().Minimizing.Active ||
      (FrameStateBits & fsbRestoring) != 0 || window == nullptr)
    return false;
  FrameStateBits = (FrameStateBits & ~unsigned(fsbMinimizing)) | fsbRestoring;
  AnimationRunning = 1;
  if (HWND border = BorderWindowOf(*this)) {
    ExtBorder->UpdateRunning = true;
    SetWindowPos(border, HWND_TOPMOST, 0, 0, 0, 0, kTopmostPlacement);
    SetLayeredAlpha(window, 0);
    timer->SetEnabled(true);
    // The frame is marked active and its background changed, then repainted, so the border window
    // shows a fresh frame when the form returns.
    FrameActive = 1;
    SkinData->BackgroundChanged = true;
    PaintFormNonClient(*this);
    SetWindowRgn(border, nullptr, FALSE);
  } else {
    SetLayeredAlpha(window, 0);
    timer->SetEnabled(true);
  }
  // Thumbnails are turned off again as the form leaves the taskbar.
  EnableIconicThumbnails(TaskbarWindowOf(*this), false);
  return true;
}

// Installs window-service callbacks that act on the main form's provider. The last two are
// installed only when no callback is there yet, so existing ones are kept.
void RegisterTaskbarAnimations() {
  TSkinWindowServices& services = SkinWindowServices();
  services.StartMinimizeAnimation = [] {
    if (TsSkinProvider* p = MainFormProvider()) p->StartMinimizeAnimation();
  };
  services.StartRestoreAnimation = [] {
    TsSkinProvider* p = MainFormProvider();
    // Restore animates only when the main form draws its non-client area. False leaves the restore
    // to the caller.
    return p != nullptr && p->DrawNonClientArea() && p->StartRestoreAnimation();
  };
  services.SetIconicThumbnail = [](HWND application, int maxWidth, int maxHeight) {
    TsSkinProvider* p = MainFormProvider();
    // With IconicThumbnailsOn false, these return false before any work is done.
    return IconicThumbnailsOn && p != nullptr && SetIconicThumbnail(application, *p, maxWidth, maxHeight) != 0;
  };
  services.SetIconicLivePreview = [](HWND application) {
    TsSkinProvider* p = MainFormProvider();
    return IconicThumbnailsOn && p != nullptr && SetIconicLivePreview(application, *p);
  };
  // The main form's image stood in for it when it was hidden: a restore of
  // the application leaves that state, and the form's extended border
  // follows the form again.
  services.MainFormHiddenByAnimation = [] {
    const TsSkinProvider* p = MainFormProvider();
    return p != nullptr && (p->FrameStateBits & fsbHiddenByAnimation) != 0;
  };
  services.LeaveHiddenByAnimation = [] {
    TsSkinProvider* p = MainFormProvider();
    if (p == nullptr) return;
    p->FrameStateBits &= ~unsigned(fsbHiddenByAnimation);
    // The frame cache still holds the picture taken for the hide: it goes
    // where no border window shows it, and the frame is painted anew (a cache
    // made again is painted only when its background counts as changed).
    const TsSkinManager* manager = p->Manager();
    if (p->SkinData) {
      // The cache is dropped only when extended borders are on and the provider has no border
      // window. With composition on, the background is marked changed even when the cache is kept.
      const bool drop = manager != nullptr && manager->GetExtendedBorders() && !p->HasBorderWindow();
      if (drop) p->SkinData->CacheBitmap.reset();
      if (drop || DesktopCompositionOn()) p->SkinData->BackgroundChanged = true;
    }
    if (p->ExtBorder) {
      p->ExtBorder->Showing = false;
      p->ExtBorder->UpdateRunning = false;
    }
  };
  // A restore that does not animate: the main form's still image goes behind
  // the form, then away.
  services.ReleaseMainFormCover = [] {
    TsSkinProvider* p = MainFormProvider();
    // False when there is no cover. Moving it out empties VanishCover, so a second call returns
    // false, and the cover is destroyed when this lambda returns.
    if (p == nullptr || p->VanishCover == nullptr) return false;
    std::unique_ptr<TForm> cover = std::move(p->VanishCover);
    if (HWND window = p->FormWindow(); window != nullptr && cover->HandleAllocated())
      SetWindowPos(cover->Handle(), window, 0, 0, 0, 0, kQuietPlacement);
    return true;
  };
  if (!services.MainFormHasProvider) services.MainFormHasProvider = [] { return MainFormProvider() != nullptr; };
  if (!services.MainFormDrawsNonClient)
    services.MainFormDrawsNonClient = [] {
      TsSkinProvider* p = MainFormProvider();
      return p != nullptr && p->DrawNonClientArea();
    };
}

// ---- Blend on moving ---------------------------------------------------------------

TacMoveTimer::TacMoveTimer(TsSkinProvider& provider)
    : TacThreadedTimer(TOwned{}, nullptr, &provider, true), BlendProvider(&provider) {
  BlendBorder = provider.ExtBorder.get();
  BlendWindow = provider.FormWindow();
}

// For a border window without a provider. The border is also passed as the timer's owner.
TacMoveTimer::TacMoveTimer(HWND window, TacBorderForm* border)
    : TacThreadedTimer(TOwned{}, nullptr, border, true), BlendBorder(border), BlendWindow(window) {}

TacMoveTimer::~TacMoveTimer() { StopThread(); }

void TacMoveTimer::BlendStep() {
  // Stops when there is no window, or when the timer has neither a provider nor a border and the
  // window has gone.
  if (BlendWindow == nullptr || (BlendProvider == nullptr && BlendBorder == nullptr && !IsWindow(BlendWindow))) return;
  HWND border = nullptr;
  const Bitmap32* cache = nullptr;
  if (BlendProvider != nullptr) {
    border = BorderWindowOf(*BlendProvider);
    cache = BlendProvider->SkinData ? BlendProvider->SkinData->CacheBitmap.get() : nullptr;
  } else if (BlendBorder != nullptr) {
    border = BlendBorder->Window();
    cache = BlendBorder->OwnerSkinData != nullptr ? BlendBorder->OwnerSkinData->CacheBitmap.get() : nullptr;
  }
  // A border window with a frame cache fades by presenting the cache. Otherwise the whole form
  // window fades through its layered alpha.
  if (border != nullptr && cache != nullptr)
    ShowLayeredBitmap(border, cache, BlendNow);
  else
    SetLayeredAlpha(BlendWindow, BlendNow);
  // NextBlendAlpha moves BlendNow towards BlendTarget by BlendDecrement, ready for the next tick.
  BlendNow = NextBlendAlpha(BlendNow, BlendTarget, BlendDecrement);
}

void RunBlendMoveLoop(HWND window) { (g_moveLoop != nullptr ? g_moveLoop : SystemMoveLoop)(window); }

BlendMoveLoop ReplaceBlendMoveLoop(BlendMoveLoop loop) {
  const BlendMoveLoop previous = g_moveLoop;
  g_moveLoop = loop;
  return previous;
}

// Returns false when a blend move is already running, the effect is off, or the form has no
// handle. Any animation timer is replaced, a minimize timer included. The target is the configured
// value when AllowBlendOnMoving is set, else 255, so nothing visibly fades. The drag blocks inside
// the move loop, and EndBlendMove runs afterwards.
bool StartBlendMove(TsSkinProvider& p) {
  const TsSkinManager* manager = p.Manager();
  HWND window = p.FormWindow();
  if ((p.FrameStateBits & fsbBlendMoving) != 0 || manager == nullptr ||
      !manager->AnimEffects().BlendOnMoving.Active || window == nullptr)
    return false;
  const TacBlendOnMoving& blend = manager->AnimEffects().BlendOnMoving;
  p.FrameStateBits |= fsbBlendMoving;
  p.AnimationTimer.reset();
  auto made = std::make_unique<TacMoveTimer>(p);
  TacMoveTimer* timer = made.get();
  p.AnimationTimer = std::move(made);
  timer->BlendNow = FormAlpha(p);
  timer->BlendTarget = p.AllowBlendOnMoving ? blend.BlendValue : std::uint8_t(255);
  timer->BlendDecrement = BlendDecrement(timer->BlendTarget, blend.Time);
  timer->SetInterval(12);
  HWND drag = window;
  if (HWND border = BorderWindowOf(p)) {
    if (p.HostForm->AlphaBlend() && p.HostForm->AlphaBlendValue() < 255) SetLayeredAlpha(window, 0);
    p.ExtBorder->UpdateExBorder(false, 255);
    p.ExtBorder->UpdateRunning = true;
    SetWindowPos(window, border, 0, 0, 0, 0, kTopmostPlacement);
    // The form gets a blank layered image at alpha 0, so only the border window, which holds the
    // frame cache, is seen and dragged.
    ShowLayeredBitmap(window, nullptr, 0);
    drag = border;
  } else if (!p.HostForm->AlphaBlend()) {
    // The switch to a layered window would flash: a still cover hides it.
    std::unique_ptr<TForm> cover(CreateImageCover(window));
    SetLayeredAlpha(window, 255);
    RedrawWindow(window, nullptr, nullptr, kFullRedraw);
  }
  timer->SetEnabled(true);
  (g_moveLoop != nullptr ? g_moveLoop : SystemMoveLoop)(drag);
  // The provider may have been destroyed during the drag, so the end runs only if it is still
  // alive.
  if (ProviderAlive(&p)) EndBlendMove(p);
  return true;
}

// With a border window, only the border moved during the drag. The form is placed at the border's
// position plus AnimationBorderOffset, its layering is restored, and it is redrawn. Without one,
// the form returns to its own alpha, or drops its layered style behind a still cover. Finally the
// flag is cleared and a move timer, if present, is destroyed.
void EndBlendMove(TsSkinProvider& p) {
  HWND window = p.FormWindow();
  auto* timer = dynamic_cast<TacMoveTimer*>(p.AnimationTimer.get());
  if (window != nullptr) {
    const std::uint8_t alpha = FormAlpha(p);
    if (HWND border = BorderWindowOf(p)) {
      if (p.SkinData && p.SkinData->CacheBitmap) ShowLayeredBitmap(border, p.SkinData->CacheBitmap.get(), alpha);
      RECT r{};
      GetWindowRect(border, &r);
      const POINT offset = AnimationBorderOffset(p);
      // Worked example: a border at (100,50) with an offset of (10,10) puts the form at (110,60).
      SetWindowPos(window, nullptr, r.left + offset.x, r.top + offset.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
      p.FrameStateBits &= ~unsigned(fsbBlendMoving);
      if (p.HostForm->AlphaBlend()) {
        p.ExtBorder->UpdateRunning = false;
        p.ExtBorder->UpdateExBorder(true, 255);
        SetLayeredAlpha(window, alpha);
      } else {
        SetLayered(window, false);
      }
      RedrawWindow(window, nullptr, nullptr, kFullRedraw | RDW_FRAME);
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
      p.ExtBorder->UpdateRunning = false;
      p.ExtBorder->UpdateExBorder(true, 255);
    } else if (p.HostForm->AlphaBlend()) {
      SetLayeredAlpha(window, alpha);
    } else {
      std::unique_ptr<TForm> cover(CreateImageCover(window));
      SetLayered(window, false);
      UpdateWindow(window);
      // The timer stops before the redraw, so no later tick makes the window layered again through
      // BlendStep.
      if (timer != nullptr) timer->SetEnabled(false);
      RedrawWindow(window, nullptr, nullptr, kFullRedraw | RDW_FRAME);
    }
  }
  p.FrameStateBits &= ~unsigned(fsbBlendMoving);
  if (timer != nullptr) {
    timer->BlendNow = 255;
    // Only a timer that is a move timer is destroyed. Any other animation timer is left alone.
    p.AnimationTimer.reset();
  }
}

}  // namespace lv
