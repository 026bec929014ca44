/*
 * Builds the test dialog's template in memory and creates the dialog, modeless, from it.
 * TemplateWriter serialises a header and then one item record per kChildren row into a vector of
 * 16-bit words, and CreateTestDialog hands the finished buffer to CreateDialogIndirectParamW.
 * TestDialogProc reports every message to the shared observer first. On WM_INITDIALOG it fills the
 * controls and adds a nested child dialog, and on OK or Cancel it destroys the window.
 * TestDialogChildIds reads the same kChildren table, so its list stays in step with the template.
 */
#include "TestDialog.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>

namespace engine_test {

namespace {

// A dialog template written into words, each item on a double-word boundary.
class TemplateWriter {
public:
  // Writes the fixed DLGTEMPLATE and then the variable fields the system reads after it: menu,
  // class, title, point size and face. The size and face are expected because DS_SETFONT is always
  // or-ed into the style. count goes into cdit and must equal the number of Item calls that
  // follow, or the system reads the wrong number of item records.
  void Header(DWORD style, short x, short y, short cx, short cy, const std::wstring& title, WORD count) {
    DLGTEMPLATE head{};
    head.style = style | DS_SETFONT;
    head.cdit = count;
    head.x = x;
    head.y = y;
    head.cx = cx;
    head.cy = cy;
    Raw(&head, sizeof(head));
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Text(title);
    Word(9);  // point size, then the face
    Text(L"MS Shell Dlg");
  }
  // Align pads first because every DLGITEMTEMPLATE must start on a DWORD boundary, while the
  // strings before it can end on any word. WS_CHILD and WS_VISIBLE are always added. The class is
  // written as a name string rather than an ordinal.
  void Item(const wchar_t* cls, const std::wstring& text, int id, DWORD style, DWORD exStyle, short x, short y,
            short cx, short cy) {
    Align();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.dwExtendedStyle = exStyle;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = WORD(id);
    Raw(&item, sizeof(item));
    Text(cls);
    Text(text);
    Word(0);  // no creation data
  }
  // The pointer stays valid only while the writer lives and nothing more is appended, since
  // growing the vector can move its buffer; both callers pass it on before the writer goes out of
  // scope.
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
  // Rounds an odd byte count up to whole words, so 5 bytes take 3 words and the spare byte stays
  // zero from resize; the copy lands at the old end, right after what was written before.
  void Raw(const void* data, size_t size) {
    const size_t at = words_.size();
    words_.resize(at + (size + 1) / 2);
    std::memcpy(words_.data() + at, data, size);
  }
  void Word(WORD w) { words_.push_back(w); }
  // wchar_t is 16 bits on Windows, so each character is one word; the terminating zero is always
  // written, so an empty string becomes a single zero word.
  void Text(const std::wstring& text) {
    for (wchar_t c : text) words_.push_back(WORD(c));
    words_.push_back(0);
  }
  void Align() {
    if (words_.size() % 2 != 0) words_.push_back(0);
  }
  // DWORD-aligned storage: the vector's buffer is aligned for any scalar.
  std::vector<WORD> words_;
};

struct Child {
  const wchar_t* cls;
  const wchar_t* text;
  int id;
  DWORD style, exStyle;
  short x, y, cx, cy;
};

// Laid out in two columns of a 330 x 250 dialog-unit client area.
const Child kChildren[] = {
    {L"Static", L"文字标签：转换完成", tdText, SS_LEFT, 0, 8, 8, 150, 10},
    {L"Static", L"", tdIcon, SS_ICON, 0, 8, 22, 20, 20},
    {L"Static", L"", tdSunkenIcon, SS_ICON, WS_EX_STATICEDGE, 36, 22, 20, 20},
    {L"SysLink", L"<a>打开输出文件夹</a>", tdLink, WS_TABSTOP, 0, 64, 26, 94, 10},
    {L"Edit", L"输出文件名.mp4", tdEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 48, 150, 13},
    {L"Button", L"分组框", tdGroup, BS_GROUPBOX, 0, 8, 64, 150, 44},
    {L"Button", L"复选框", tdCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 16, 76, 64, 10},
    {L"Button", L"单选按钮", tdRadio, BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 84, 76, 66, 10},
    {L"Button", L"不可用", tdDisabled, BS_PUSHBUTTON | WS_DISABLED, 0, 16, 90, 60, 14},
    {L"ComboBox", L"", tdCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 8, 114, 150, 80},
    {L"ComboBoxEx32", L"", tdComboEx, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 8, 130, 150, 80},
    {L"ListBox", L"", tdList, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 146, 150, 44},
    {L"msctls_trackbar32", L"", tdTrack, TBS_AUTOTICKS | TBS_HORZ | WS_TABSTOP, 0, 8, 194, 120, 18},
    {L"Edit", L"5", 131, ES_NUMBER | WS_BORDER, 0, 130, 196, 20, 13},
    {L"msctls_updown32", L"", tdSpin, UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 0, 150,
     196, 10, 13},
    {L"SysTabControl32", L"", tdTabs, WS_TABSTOP, 0, 170, 8, 152, 40},
    {L"SysListView32", L"", tdListView, LVS_REPORT | WS_BORDER | WS_TABSTOP, 0, 170, 52, 152, 60},
    {L"SysTreeView32", L"", tdTree, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 0,
     170, 116, 152, 56},
    {L"ToolbarWindow32", L"", tdToolBar, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
     0, 170, 176, 152, 16},
    {L"Button", L"确定", tdOk, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 206, 228, 56, 14},
    {L"Button", L"取消", tdCancel, BS_PUSHBUTTON | WS_TABSTOP, 0, 266, 228, 56, 14},
    {L"ScrollBar", L"", tdGrip, SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 0, 320, 240, 10, 10},
};

INT_PTR CALLBACK NestedProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// Makes a DS_CONTROL child dialog at (130, 8) in the parent's dialog units with one static inside,
// so its header count is 1. The identifier is set afterwards because DLGTEMPLATE has no identifier
// field. If creation fails, nullptr is returned and no id is set.
HWND MakeNested(HWND dialog) {
  TemplateWriter t;
  t.Header(WS_CHILD | WS_VISIBLE | DS_CONTROL, 130, 8, 36, 14, L"", 1);
  t.Item(L"Static", L"嵌套", 132, SS_LEFT, 0, 0, 2, 34, 10);
  HWND nested = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Data(), dialog, NestedProc, 0);
  if (nested != nullptr) SetWindowLongPtrW(nested, GWLP_ID, tdNested);
  return nested;
}

// Gives the list-like controls items and sets initial states, so a skinned paint has something to
// draw in each. The same four strings go into the combo box, the extended combo box and the list
// box in one loop.
void FillLists(HWND dialog) {
  const wchar_t* items[] = {L"高质量 MP4", L"音频 MP3", L"DVD 标题 1", L"网页视频"};
  for (const wchar_t* item : items) {
    SendDlgItemMessageW(dialog, tdCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageW(dialog, tdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    COMBOBOXEXITEMW ex{};
    ex.mask = CBEIF_TEXT;
    ex.iItem = -1;
    ex.pszText = const_cast<wchar_t*>(item);
    SendDlgItemMessageW(dialog, tdComboEx, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ex));
  }
  SendDlgItemMessageW(dialog, tdCombo, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, tdComboEx, CB_SETCURSEL, 1, 0);
  SendDlgItemMessageW(dialog, tdList, LB_SETCURSEL, 1, 0);

  HWND tabs = GetDlgItem(dialog, tdTabs);
  const wchar_t* tabNames[] = {L"常规", L"视频", L"音频"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<wchar_t*>(tabNames[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&tab));
  }

  HWND view = GetDlgItem(dialog, tdListView);
  const wchar_t* columns[] = {L"文件", L"状态"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    column.pszText = const_cast<wchar_t*>(columns[i]);
    SendMessageW(view, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
  }
  const wchar_t* rows[] = {L"电影.avi", L"讲座.mkv", L"音乐.flac"};
  for (int i = 0; i < 3; ++i) {
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = i;
    row.pszText = const_cast<wchar_t*>(rows[i]);
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
  }

  HWND tree = GetDlgItem(dialog, tdTree);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<wchar_t*>(L"配置文件");
  // The root handle is kept so both leaves go under it and it can be expanded at the end; insert
  // is reused with hInsertAfter still TVI_LAST, so the leaves keep their order.
  auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  for (const wchar_t* leaf : {L"视频", L"音频"}) {
    insert.hParent = root;
    insert.item.pszText = const_cast<wchar_t*>(leaf);
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
  }
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));

  HWND bar = GetDlgItem(dialog, tdToolBar);
  // Sent before TB_ADDBUTTONSW, because the toolbar reads the TBBUTTON array by the size given
  // here.
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON buttons[2]{};
  const wchar_t* captions[] = {L"开始", L"停止"};
  for (int i = 0; i < 2; ++i) {
    // No image: with BTNS_SHOWTEXT on a TBSTYLE_LIST bar each button shows only its caption, and
    // iString carries a string pointer rather than a string index.
    buttons[i].iBitmap = I_IMAGENONE;
    buttons[i].idCommand = 200 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    buttons[i].iString = reinterpret_cast<INT_PTR>(captions[i]);
  }
  SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));

  SendDlgItemMessageW(dialog, tdTrack, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendDlgItemMessageW(dialog, tdTrack, TBM_SETPOS, TRUE, 4);
  SendDlgItemMessageW(dialog, tdCheck, BM_SETCHECK, BST_CHECKED, 0);
  SendDlgItemMessageW(dialog, tdRadio, BM_SETCHECK, BST_CHECKED, 0);
  SendDlgItemMessageW(dialog, tdIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
  SendDlgItemMessageW(dialog, tdSunkenIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)),
                      0);
}

// The observer runs before the switch, so it also sees WM_INITDIALOG and the WM_COMMAND that
// destroys the dialog. OK and Cancel call DestroyWindow rather than EndDialog because the dialog
// is modeless. FALSE on other messages leaves them to default handling.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (const auto& observer = TestDialogObserver()) observer(dialog, msg, wParam);
  switch (msg) {
    case WM_INITDIALOG:
      FillLists(dialog);
      MakeNested(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// A function-local static, so one observer is shared by every test dialog until it is replaced;
// assigning an empty function turns it off.
std::function<void(HWND, UINT, WPARAM)>& TestDialogObserver() {
  static std::function<void(HWND, UINT, WPARAM)> observer;
  return observer;
}

void ParkCursor() { SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) - 20); }

// Table order, then tdNested, which is not in the table because MakeNested creates it at
// WM_INITDIALOG. The edit with id 131 has no name in TestDialogChild but is listed too.
std::vector<int> TestDialogChildIds() {
  std::vector<int> ids;
  for (const Child& c : kChildren) ids.push_back(c.id);
  ids.push_back(tdNested);
  return ids;
}

// The common control classes the table uses are registered before creation, since dialog creation
// fails when an item's class is unknown. The header count is the table's length, matching one Item
// call per row. The call returns after WM_INITDIALOG has run, and Show alone decides whether the
// window is made visible.
HWND CreateTestDialog(const TestDialogOptions& options) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_LINK_CLASS |
                                                    ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&classes);
  TemplateWriter t;
  t.Header(options.Style, short(options.X), short(options.Y), 330, 250, options.Title,
           WORD(sizeof(kChildren) / sizeof(kChildren[0])));
  for (const Child& c : kChildren) t.Item(c.cls, c.text, c.id, c.style, c.exStyle, c.x, c.y, c.cx, c.cy);
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Data(), options.Owner, TestDialogProc, 0);
  if (dialog != nullptr && options.Show) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

}  // namespace engine_test
