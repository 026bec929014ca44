/*
 * Controls that work with the Windows shell: a drive picker listing the logical drives with icons
 * and volume labels, an edit with a "..." button at its right, file-name and folder edits whose
 * button opens the system open dialog or folder browser, and a link label that opens its URL. A
 * click on the button reaches the virtual ButtonClick, which each derived edit overrides. A set
 * OnButtonClick handler replaces the dialog. Both name edits pass the chosen path to
 * OnAfterDialog, which can change it or veto it before it becomes the text. COM is started for the
 * length of each shell call through a scope object, and critical-error boxes are turned off while
 * drives are queried.
 */
#include "FileCtrls.h"

#include <cderr.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "TextWin32.h"

namespace lv {

namespace {

// The blue of links.
constexpr TColor kLinkColor = 0xCC6600;

// The shell's dialogs and icons want COM on the calling thread.
class ComScope {
public:
  // S_FALSE (COM already started on this thread) counts as success and is paired with
  // CoUninitialize. A failure, such as another apartment model already in force, skips the
  // CoUninitialize.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

private:
  HRESULT result_;
};

// The system's critical-error boxes ("no disc in drive") stay away meanwhile.
class QuietErrors {
public:
  // SetErrorMode returns the previous mode, which the destructor restores, so nested scopes unwind
  // correctly.
  QuietErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietErrors() { SetErrorMode(previous_); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

private:
  UINT previous_;
};

// Builds a drive root, for example 'C' gives "C:\\".
std::wstring Root(char letter) { return std::wstring(1, static_cast<wchar_t>(letter)) + L":\\"; }

bool FolderExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // False for a missing path and for a path that names a file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The window a dialog of control belongs to.
HWND DialogOwner(TWinControl& control) { return GetAncestor(control.Handle(), GA_ROOT); }

}  // namespace

// ---- TDriveCombo

TDriveCombo::TDriveCombo(TComponent* owner) : TCustomComboBox(owner) {
  SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  // Owner drawing is needed to paint the icons. Each row is at least a small icon plus 2 pixels
  // tall.
  SetItemHeight(std::max(DefaultItemHeight(), GetSystemMetrics(SM_CYSMICON) + 2));
}

TDriveCombo::~TDriveCombo() {
  // A cached entry is null when the shell gave no icon. The combo destroys every non-null icon it
  // cached.
  for (auto& [letter, icon] : icons_)
    if (icon != nullptr) DestroyIcon(icon);
}

char TDriveCombo::CaseLetter(char letter) const {
  // Clearing bit 0x20 makes an ASCII letter upper case and setting it makes it lower case: 'c'
  // becomes 'C', and 'C' becomes 'c'.
  return static_cast<char>(textCase_ == TTextCase::tcUpperCase ? letter & ~0x20 : letter | 0x20);
}

std::string TDriveCombo::CaseText(const std::string& text) const {
  std::wstring wide = Utf8ToWide(text);
  if (wide.empty()) return text;
  // Changes case on the UTF-16 text, so letters outside ASCII in a label are converted too.
  if (textCase_ == TTextCase::tcUpperCase) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  else CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return WideToUtf8(wide);
}

std::string TDriveCombo::VolumeLabel(char letter) {
  QuietErrors quiet;
  wchar_t label[MAX_PATH + 1] = {};
  // Any failure, such as a drive with no disc, gives an empty label. BuildList then shows the bare
  // letter.
  if (!GetVolumeInformationW(Root(letter).c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
    return {};
  return WideToUtf8(label);
}

HICON TDriveCombo::DriveIcon(char letter) {
  // Icons are cached under the upper-case letter, failures included as null, so each drive asks
  // the shell at most once during the combo's life. Rebuilding the list does not clear the cache.
  char key = static_cast<char>(letter & ~0x20);
  auto found = icons_.find(key);
  if (found != icons_.end()) return found->second;
  ComScope com;
  QuietErrors quiet;
  SHFILEINFOW info{};
  HICON icon = nullptr;
  if (SHGetFileInfoW(Root(key).c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) != 0) icon = info.hIcon;
  icons_[key] = icon;
  return icon;
}

int TDriveCombo::AddDrive(char letter, const std::string& text) {
  int index = Items().Add(text);
  // The item data holds the upper-case letter, which Drive and SetDrive compare against. The icon
  // is fetched now so that painting finds it cached.
  Items().SetData(index, static_cast<unsigned char>(letter & ~0x20));
  DriveIcon(letter);
  return index;
}

void TDriveCombo::BuildList() {
  // Set first so that the SetDrive at the end does not start another rebuild.
  built_ = true;
  // The selected drive is kept across a rebuild. If none is selected, the drive of the current
  // directory is chosen, but only when that directory starts with a letter and a colon.
  char keep = Drive();
  if (keep == 0) {
    wchar_t current[MAX_PATH] = {};
    if (GetCurrentDirectoryW(MAX_PATH, current) > 1 && current[1] == L':') keep = static_cast<char>(current[0]);
  }
  Items().BeginUpdate();
  try {
    Items().Clear();
    DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      // Bit i of GetLogicalDrives stands for drive 'A'+i, so the mask 0x5 lists A: and C:.
      if ((drives & (1u << i)) == 0) continue;
      const char letter = static_cast<char>('A' + i);
      // Floppies and network drives are not asked for a label: they may
      // keep the user waiting.
      UINT type = GetDriveTypeW(Root(letter).c_str());
      std::string label = type == DRIVE_REMOVABLE || type == DRIVE_REMOTE ? std::string() : VolumeLabel(letter);
      // The text is the letter and a colon, followed by the label in brackets when there is one,
      // both in the chosen case.
      std::string text = std::string(1, CaseLetter(letter)) + ":";
      if (!label.empty()) text += " [" + CaseText(label) + "]";
      AddDrive(letter, text);
    }
  } catch (...) {
    // EndUpdate must match BeginUpdate even when a step throws, so it runs before the rethrow.
    Items().EndUpdate();
    throw;
  }
  Items().EndUpdate();
  if (keep != 0) SetDrive(keep);
}

char TDriveCombo::Drive() const {
  int index = ItemIndex();
  // Returns the selected letter in the chosen case, or '\0' when nothing is selected.
  return index >= 0 ? CaseLetter(static_cast<char>(Items().Data(index))) : '\0';
}

void TDriveCombo::SetDrive(char letter) {
  if (!built_) BuildList();
  int found = -1;
  for (int i = 0; i < Items().Count() && found < 0; ++i)
    if (Items().Data(i) == (letter & ~0x20)) found = i;
  SetItemIndex(found);
}

void TDriveCombo::SetTextCase(TTextCase value) {
  if (value == textCase_) return;
  textCase_ = value;
  // A list that is already built is refilled so its texts take the new case. An unbuilt list gets
  // the case when it is first filled.
  if (built_) BuildList();
}

void TDriveCombo::CreateWnd() {
  // The list is filled before the first window exists. Later recreations reuse it.
  if (!built_) BuildList();
  TCustomComboBox::CreateWnd();
}

void TDriveCombo::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  // A set OnDrawItem handler replaces the icon drawing completely.
  if (OnDrawItem) {
    TCustomComboBox::DrawItem(index, rect, state);
    return;
  }
  TCanvas& canvas = Canvas();
  canvas.FillRect(rect);
  const int size = GetSystemMetrics(SM_CXSMICON);
  HICON icon = DriveIcon(static_cast<char>(Items().Data(index)));
  if (icon != nullptr)
    DrawIconEx(canvas.Handle(), rect.left + 2, rect.top + (rect.bottom - rect.top - size) / 2, icon, size, size, 0,
               nullptr, DI_NORMAL);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  // The icon is centred vertically, 2 pixels in from the left. The text starts 4 pixels after the
  // icon, and bsClear leaves the filled background behind it.
  RECT text{rect.left + size + 6, rect.top, rect.right, rect.bottom};
  canvas.DrawText(Items().Strings(index), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- TButtonEdit

TEditButton::TEditButton(TButtonEdit* edit) : TButton(edit), edit_(*edit) {
  // The button is not a tab stop, so Tab treats the edit and its button as one control.
  SetTabStop(false);
  SetCaption("...");
  SetWidth(GetSystemMetrics(SM_CXVSCROLL) + 4);
  SetAlign(TAlign::alRight);
  SetParent(edit);
}

// The click goes to the owning edit's ButtonClick, so each derived edit can run its own dialog.
void TEditButton::Click() { edit_.ButtonClick(); }

TButtonEdit::TButtonEdit(TComponent* owner) : TCustomEdit(owner) { button_ = new TEditButton(this); }

void TButtonEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // Keeps the edit's painting off the child button.
  params.Style |= WS_CLIPCHILDREN;
}

void TButtonEdit::CreateChildWindows() {
  TCustomEdit::CreateChildWindows();
  // The text stays clear of the button.
  SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, button_->Width() + 1));
}

void TButtonEdit::ButtonClick() {
  if (OnButtonClick) OnButtonClick(this);
}

// ---- TFileNameEdit

namespace {

// A process-wide switch, read each time a file dialog is opened. It starts on, so the newer dialog
// is tried first.
bool g_useLatestDialogs = true;

template <typename T>
struct TComRelease {
  // Lets unique_ptr hold a COM interface and release one reference when it leaves scope.
  void operator()(T* object) const { object->Release(); }
};
template <typename T>
using TComPtr = std::unique_ptr<T, TComRelease<T>>;

// What the open dialog is given and what it gives back.
struct TOpenRequest {
  HWND Owner = nullptr;
  std::wstring Filter;  // pairs of zero-ended texts, ending in two zeros
  // 1-based, as both dialogs count the filter pairs.
  int FilterIndex = 1;
  std::wstring InitialDir, Title, DefaultExt, Start;
};

// The system's newer dialog; nullopt when the system has none, else whether
// a file was chosen (its name in chosen, the filter pair in filterIndex).
std::optional<bool> RunNewerOpenDialog(const TOpenRequest& request, std::wstring& chosen, int& filterIndex) {
  // If the dialog object cannot be created, the function reports nullopt and the caller falls back
  // to GetOpenFileNameW.
  IFileOpenDialog* raw = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw))) ||
      raw == nullptr)
    return std::nullopt;
  const TComPtr<IFileOpenDialog> dialog(raw);
  FILEOPENDIALOGOPTIONS options = 0;
  // The new flags are added to the dialog's default options rather than replacing them.
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM);
  // The filter's pairs, each a name and its patterns.
  std::vector<COMDLG_FILTERSPEC> types;
  // Walks the pairs until a name is empty. A name with no patterns after it ends the walk and is
  // dropped. The specs point into request.Filter, so it must outlive the dialog.
  for (const wchar_t* text = request.Filter.c_str(); *text != L'\0';) {
    const wchar_t* patterns = text + wcslen(text) + 1;
    if (*patterns == L'\0') break;
    types.push_back({text, patterns});
    text = patterns + wcslen(patterns) + 1;
  }
  if (!types.empty()) {
    dialog->SetFileTypes(UINT(types.size()), types.data());
    // An index outside the list is clamped into it: 5 with two types becomes 2.
    dialog->SetFileTypeIndex(UINT(std::clamp<int>(request.FilterIndex, 1, int(types.size()))));
  }
  if (!request.Title.empty()) dialog->SetTitle(request.Title.c_str());
  if (!request.DefaultExt.empty()) dialog->SetDefaultExtension(request.DefaultExt.c_str());
  // The edit's name starts the dialog in its folder, else the initial folder.
  std::wstring folder = request.InitialDir, name = request.Start;
  // For example, Start "C:\\Data\\a.txt" opens in C:\\Data with the name "a.txt" when that folder
  // exists. When the folder is missing, InitialDir is kept, but the path is still stripped from
  // the name.
  if (const size_t slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) {
    const std::wstring own = name.substr(0, slash);
    if (FolderExists(own)) folder = own;
    name.erase(0, slash + 1);
  }
  IShellItem* start = nullptr;
  if (!folder.empty() && SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&start))) &&
      start != nullptr) {
    dialog->SetFolder(start);
    // Under COM reference rules, SetFolder holds its own reference if it keeps the item, so the
    // local reference is released at once.
    start->Release();
  }
  if (!name.empty()) dialog->SetFileName(name.c_str());
  if (FAILED(dialog->Show(request.Owner))) return false;  // cancelled too
  IShellItem* result = nullptr;
  if (FAILED(dialog->GetResult(&result)) || result == nullptr) return false;
  const TComPtr<IShellItem> item(result);
  wchar_t* path = nullptr;
  // Only file-system paths are taken. SIGDN_FILESYSPATH fails for items that have no such path.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return false;
  chosen = path;
  // The name was allocated with the COM task allocator, so it is freed with CoTaskMemFree once
  // copied.
  CoTaskMemFree(path);
  UINT index = 0;
  // filterIndex keeps its old value when the dialog reports no type.
  if (SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index > 0) filterIndex = int(index);
  return true;
}

}  // namespace

bool UseLatestCommonDialogs() { return g_useLatestDialogs; }
void SetUseLatestCommonDialogs(bool on) { g_useLatestDialogs = on; }

TFileNameEdit::TFileNameEdit(TComponent* owner) : TButtonEdit(owner) {}

void TFileNameEdit::SetAutoComplete(bool value) {
  autoComplete_ = value;
  // The window is recreated so that CreateChildWindows attaches completion or leaves it off.
  RecreateWnd();
}

void TFileNameEdit::CreateChildWindows() {
  TButtonEdit::CreateChildWindows();
  if (!autoComplete_) return;
  // The completion lives as long as the window, so COM stays on for the
  // thread from here on (as the program's OLE start-up would leave it).
  static thread_local const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  // SHAutoComplete needs COM on the thread. The thread_local start above runs once per thread and
  // is not undone here.
  SHAutoComplete(Handle(), SHACF_FILESYSTEM);
}

void TFileNameEdit::ButtonClick() {
  // A set OnButtonClick replaces the dialog.
  if (OnButtonClick) {
    OnButtonClick(this);
    return;
  }
  // "Text|*.txt|All|*.*" becomes the dialog's list of zero-ended pairs.
  std::wstring filter = Utf8ToWide(filter_);
  // For example, "Text|*.txt" becomes "Text\0*.txt\0\0". The extra zeros end the list.
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.append(2, L'\0');
  std::wstring title = Utf8ToWide(dialogTitle_), initial = Utf8ToWide(initialDir_), ext = Utf8ToWide(defaultExt_);
  // A leading dot is dropped, so ".txt" becomes "txt", the form both dialogs take.
  if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);

  // COM stays on for the whole call, whichever dialog runs.
  ComScope com;
  const std::wstring current = Utf8ToWide(Text());
  std::wstring chosenName;
  std::optional<bool> newer;
  // An empty filter_ passes an empty filter, so the newer dialog shows no type list. On a choice,
  // filterIndex_ is updated in place.
  if (UseLatestCommonDialogs())
    newer = RunNewerOpenDialog({DialogOwner(*this), filter_.empty() ? std::wstring() : filter, filterIndex_, initial,
                                title, ext, current},
                               chosenName, filterIndex_);
  // nullopt means the newer dialog was turned off or could not be created. false means no file was
  // chosen, which ends the call.
  if (newer.has_value()) {
    if (!*newer) return;
  } else {
    // The buffer gives the dialog its start name and receives the choice, so each run clears it
    // first.
    std::vector<wchar_t> file(32768, L'\0');
    auto run = [&](const std::wstring& start) {
      std::fill(file.begin(), file.end(), L'\0');
      // A start name longer than the buffer is cut short so that the final zero survives.
      std::copy_n(start.begin(), std::min(start.size(), file.size() - 1), file.begin());
      OPENFILENAMEW dialog{};
      dialog.lStructSize = sizeof dialog;
      dialog.hwndOwner = DialogOwner(*this);
      dialog.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
      dialog.nFilterIndex = static_cast<DWORD>(std::max(filterIndex_, 1));
      dialog.lpstrFile = file.data();
      dialog.nMaxFile = static_cast<DWORD>(file.size());
      dialog.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
      dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
      dialog.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
      dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                     OFN_NOCHANGEDIR;
      BOOL chosen = GetOpenFileNameW(&dialog);
      // The index is kept only when a file is chosen, so a cancel leaves filterIndex_ unchanged.
      if (chosen) filterIndex_ = static_cast<int>(dialog.nFilterIndex);
      return chosen != FALSE;
    };
    bool chosen = run(current);
    // A text that is no file name at all must not keep the dialog away.
    if (!chosen && CommDlgExtendedError() == FNERR_INVALIDFILENAME) chosen = run(L"");
    if (!chosen) return;
    // GetOpenFileNameW has written the zero-ended full path into the buffer.
    chosenName = file.data();
  }
  std::string name = WideToUtf8(chosenName);
  bool accept = true;
  // The handler can rewrite name or clear accept. Only an accepted name becomes the text.
  if (OnAfterDialog) OnAfterDialog(this, name, accept);
  if (accept) SetText(name);
}

// ---- TDirectoryEdit

TDirectoryEdit::TDirectoryEdit(TComponent* owner) : TButtonEdit(owner) {}

namespace {

int CALLBACK BrowseCallback(HWND dialog, UINT msg, LPARAM, LPARAM start) {
  // Once the browser is initialized, selects the folder whose path the browse info's lParam points
  // to. A zero lParam preselects nothing.
  if (msg == BFFM_INITIALIZED && start != 0) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

}  // namespace

void TDirectoryEdit::ButtonClick() {
  if (OnButtonClick) {
    OnButtonClick(this);
    return;
  }
  std::wstring start = Utf8ToWide(Text());
  // Falls back to initialDir_ when the text is empty or is not an existing folder.
  if (start.empty() || !FolderExists(start)) start = Utf8ToWide(initialDir_);
  std::wstring text = Utf8ToWide(dialogText_);
  ComScope com;
  BROWSEINFOW browse{};
  browse.hwndOwner = DialogOwner(*this);
  browse.lpszTitle = text.empty() ? nullptr : text.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = BrowseCallback;
  // Only a pointer to start's characters is passed, so start must live until the modal
  // SHBrowseForFolderW returns, which it does because it is a local.
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  // A null ID list means no folder was chosen.
  if (chosen == nullptr) return;
  wchar_t path[MAX_PATH] = {};
  BOOL isFolder = SHGetPathFromIDListW(chosen, path);
  // The ID list is freed before the result is checked, because only the copied path is used from
  // here on.
  CoTaskMemFree(chosen);
  if (!isFolder) return;
  std::string name = WideToUtf8(path);
  bool accept = true;
  if (OnAfterDialog) OnAfterDialog(this, name, accept);
  if (accept) SetText(name);
}

// ---- TLinkLabel

TLinkLabel::TLinkLabel(TComponent* owner) : TCustomControl(owner), linkColor_(kLinkColor) {
  // Takes the parent's color so it blends into its background. AdjustBounds replaces the 65x17
  // default whenever the text or font changes.
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

void TLinkLabel::SetLinkColor(TColor value) {
  linkColor_ = value;
  // Repaints so the new color shows at once.
  Invalidate();
}

void TLinkLabel::AdjustBounds() {
  // Measures the caption on a screen DC with the control's font plus underline, the way Paint
  // draws it. An empty caption is measured as one space so the label keeps a height. The canvas
  // scope ends before the DC is released.
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  SIZE size{0, 0};
  {
    TCanvasDCScope scope(canvas, dc);
    canvas.Font().Assign(Font());
    canvas.Font().SetStyle(Font().Style() | fsUnderline);
    size = canvas.TextExtent(Caption().empty() ? " " : Caption());
  }
  ReleaseDC(nullptr, dc);
  // Adds 2 pixels in each direction, which covers the 1-pixel text inset used in Paint.
  SetBounds(Left(), Top(), size.cx + 2, size.cy + 2);
}

void TLinkLabel::Paint() {
  TCanvas& canvas = Canvas();
  RECT rect = ClientRect();
  canvas.Brush().SetColor(Color());
  // The background is filled first because the text is drawn with a clear brush. A disabled label
  // draws in clGrayText.
  canvas.FillRect(rect);
  canvas.Font().SetStyle(Font().Style() | fsUnderline);
  canvas.Font().SetColor(Enabled() ? linkColor_ : clGrayText);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  rect.left += 1;
  canvas.DrawText(Caption(), rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The focus rectangle covers the whole client area, not just the inset text.
  if (Focused()) {
    RECT focus = ClientRect();
    DrawFocusRect(canvas.Handle(), &focus);
  }
}

void TLinkLabel::Click() {
  // A set OnClick handler replaces opening the URL.
  if (OnClick) OnClick(this);
  else OpenUrl();
}

void TLinkLabel::OpenUrl() {
  if (url_.empty()) return;
  // Hands the URL to the shell's "open" verb, which opens it with the handler registered for it.
  // The result is not checked.
  ShellExecuteW(nullptr, L"open", Utf8ToWide(url_).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TLinkLabel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETCURSOR:
      // The hand cursor shows only over the client area. Elsewhere the default handling picks the
      // cursor.
      if (LOWORD(message.LParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        message.Result = TRUE;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      // Capture makes sure the button-up comes here even when it happens outside, so a press
      // released outside is not a click.
      SetCapture(Handle());
      break;
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        ReleaseCapture();
        // The coordinates are signed 16-bit values, so a release left of or above the window gives
        // negatives rather than large positive numbers.
        POINT at{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
        RECT client = ClientRect();
        if (PtInRect(&client, at) != 0) {
          // The base handler sees the button-up before Click runs.
          TCustomControl::WndProc(message);
          Click();
          return;
        }
      }
      break;
    case WM_KEYDOWN:
      // Enter and Space click the focused label, as they would a button, and are consumed.
      if (message.WParam == VK_RETURN || message.WParam == VK_SPACE) {
        Click();
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Repaints so the focus rectangle appears or disappears.
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::WndProc(message);
  // Resizes after the base has applied the new text or font, so the measurement uses the new
  // values.
  if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) AdjustBounds();
}

}  // namespace lv
