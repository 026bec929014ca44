/*
 * Builds the main window in code and runs its commands. The constructor builds, in order, the
 * skinning, the actions, the menus and tool bar that link to them, the web page and the three
 * panes, then runs FormCreate to load the category tree. Selecting an explorer node fills the task
 * list and the info pane; selecting a row shows that task in the info pane. Dropped files and the
 * new-conversion command both end in NewConversionFromFile, which hands the wizard's settings to
 * the running root. Closing and session end stop active tasks; StopAllTasks processes messages
 * until no converter is running.
 */
#include "FMain.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "AVNodes.h"
#include "CAboutDlg.h"
#include "Configuration.h"
#include "DModuleWindows.h"
#include "FExplorerFrame.h"
#include "FInfoFrame.h"
#include "FListFrame.h"
#include "LiveSkin.h"
#include "SkinAppHook.h"
#include "SkinEngine.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "MainThread.h"
#include "ShellServices.h"
#include "TextWin32.h"

namespace lv {

TFormMain* FormMain = nullptr;

namespace {

constexpr int kExplorerWidth = 209;
constexpr int kTaskListHeight = 353;
constexpr int kToolBarHeight = 72;
constexpr int kButtonWidth = 67, kButtonHeight = 52;
// The advertisement page, at the top over the free part of the tool bar.
constexpr int kWebBrowserLeft = 377, kWebBrowserWidth = 468, kWebBrowserHeight = 60;

bool Active(const TAVTask* task) {
  // Running and paused tasks count as active; both are stopped at close and at session end.
  return task != nullptr && (task->Status() == stRunning || task->Status() == stPaused);
}

// Sets a text property of a COM object through its put_ method.
template <class Put>
void PutText(const wchar_t* text, Put put) {
  BSTR value = SysAllocString(text);
  // If the string cannot be allocated, the property keeps its value; the string is freed after put
  // returns, because a COM callee does not take ownership of an input BSTR.
  if (value == nullptr) return;
  put(value);
  SysFreeString(value);
}

}  // namespace

TCaptionedToolButton::TCaptionedToolButton(TComponent* owner, std::string caption, std::string hint)
    : TToolButton(owner), ownCaption_(std::move(caption)), ownHint_(std::move(hint)) {
  // The caption is set even when empty, and the hint only when given, so a button without its own
  // hint shows its action's.
  SetCaption(ownCaption_);
  if (!ownHint_.empty()) SetHint(ownHint_);
  SetShowHint(true);
}

void TCaptionedToolButton::ActionChanged(TAction& action) {
  TToolButton::ActionChanged(action);
  // Linking an action copies its caption and hint onto the button, so the button's own caption and
  // hint are put back afterwards.
  if (Caption() != ownCaption_) SetCaption(ownCaption_);
  if (!ownHint_.empty()) SetHint(ownHint_);
}

TFormMain::TFormMain(TComponent* owner, TdmGlobalWindows& dataModule) : TForm(owner), dataModule_(dataModule) {
  // The global is set at the start of construction so that code run by the build steps can reach
  // the window; the destructor clears it only while it still points here.
  FormMain = this;
  SetName("FormMain");
  SetCaption(std::string(kTitle) + " - 讨论区 " + kForumUrl);
  Font().SetName("Tahoma");
  Font().SetSize(8);
  SetBounds(0, 0, 1000, 700);
  SetPosition(TPosition::poDesigned);
  // The bounds give the restored size; the window opens maximized.
  SetWindowState(TWindowState::wsMaximized);
  BuildSkinning();
  // The actions must exist before the menus and tool bar that link to them, and the panes before
  // FormCreate, which loads the tree whose selection fills the other panes.
  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildWebBrowser();
  BuildPanes();
  OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
  FormCreate(this);
}

TFormMain::~TFormMain() {
  // The panes go first, while the window still answers their questions.
  FrameList->vstTaskList->OnChange = nullptr;
  FrameExplorer->vstExplorer->OnChange = nullptr;
  delete FrameList;
  FrameList = nullptr;
  delete FrameExplorer;
  FrameExplorer = nullptr;
  if (FormMain == this) FormMain = nullptr;
  // The application hook is reset before the manager it was made with.
  skinHook_.reset();
  sSkinManager1.reset();
}

void TFormMain::BuildSkinning() {
  skinNotices_ = std::make_unique<TWindowSkinNotices>();
  sSkinManager1 = std::make_unique<TsSkinManager>(skinNotices_.get());
  PrepareProgramSkinManager(*sSkinManager1);
  // Windows made from now on are skinned through the creation hook, which
  // the manager installs with its skin.
  RegisterSkinEngine();
  sSkinManager1->AnimEffects().Minimizing.Active = false;
  sSkinManager1->SetSkinDirectory("c:\\Skins");
  sSkinManager1->SetSkinName(kInternalSkinName);
  // A skin that fails to load is only recorded and written to the debugger output; the program
  // goes on unskinned.
  if (!sSkinManager1->Active()) {
    skinStatus_ = "No skin could be loaded: the program runs unskinned";
    OutputDebugStringW(Utf8ToWide(std::string(kTitle) + ": " + skinStatus_ + "\n").c_str());
  }
  // The application hook is made only when this is the default manager and an application object
  // exists.
  if (sSkinManager1->IsDefault() && Application != nullptr)
    skinHook_ = std::make_unique<TSkinApplicationHook>(*sSkinManager1, *Application);

  // As the form file has it. Its preset (the ellipse, Predefinitions left
  // as made) replaces these look values as the window loads.
  sHintManager1 = new TsHintManager(this);
  sHintManager1->SetName("sHintManager1");
  sHintManager1->SkinSection = "HINT";
  TsHintKind& hint = sHintManager1->HintKind;
  hint.Bevel = 0;
  hint.Color = clBlack;
  hint.ColorBorderTop = clBlack;
  hint.ColorBorderBottom = clBlack;
  hint.Transparency = 0;
  hint.ShadowBlur = 0;
  hint.ShadowEnabled = false;
  hint.ShadowOffset = 0;
  hint.ShadowTransparency = 0;
  hint.Font().SetName("Tahoma");
  hint.Font().SetHeight(-11);
  hint.Font().SetColor(clWindowText);
}

void TFormMain::BuildActions() {
  actlstMain = new TActionList(this);
  struct Entry {
    // A reference member lets the loop below assign the new action straight into the form's field.
    TAction*& action;
    const char* name;
    const char* caption;
    int image;
    void (TFormMain::*execute)(TObject*);
    void (TFormMain::*update)(TObject*);
  };
  const Entry entries[] = {
      {actNewConversion, "actNewConversion", "New Conversion", 0, &TFormMain::actNewConversionExecute, nullptr},
      {actStartTask, "actStartTask", "Start Task", 1, &TFormMain::actStartTaskExecute, &TFormMain::actStartTaskUpdate},
      {actPauseTask, "actPauseTask", "Pause Task", 2, &TFormMain::actPauseTaskExecute, &TFormMain::actPauseTaskUpdate},
      {actStopTask, "actStopTask", "Stop Task", 3, &TFormMain::actStopTaskExecute, &TFormMain::actStopTaskUpdate},
      {actExit, "actExit", "Exit", -1, &TFormMain::actExitExecute, nullptr},
      {actOptions, "actOptions", "Options", -1, &TFormMain::actOptionsExecute, nullptr},
      {actShutdown, "actShutdown", "Shutdown PC When Done", -1, &TFormMain::actShutdownExecute, nullptr},
      {actHome, "actHome", "Homepage", 5, &TFormMain::actHomeExecute, nullptr},
      {actBugreport, "actBugreport", "Bug Report", -1, &TFormMain::actBugreportExecute, nullptr},
      {actAbout, "actAbout", "About...", -1, &TFormMain::actAboutExecute, nullptr},
  };
  for (const Entry& entry : entries) {
    entry.action = new TAction(this);
    entry.action->SetName(entry.name);
    entry.action->SetCaption(entry.caption);
    entry.action->SetHint(entry.caption);
    // An image of -1 means no tool bar picture.
    entry.action->SetImageIndex(entry.image);
    entry.action->SetActionList(actlstMain);
    auto execute = entry.execute;
    // The member pointers are copied into the lambdas, because entries is a local array that ends
    // with this function.
    entry.action->OnExecute = [this, execute](TObject* sender) { (this->*execute)(sender); };
    // Actions without an update handler keep their enabled state.
    if (auto update = entry.update) entry.action->OnUpdate = [this, update](TObject* sender) { (this->*update)(sender); };
  }
  actNewConversion->SetShortCut(ShortCut('N', scCtrl));
}

void TFormMain::BuildMenus() {
  mmMain = new TMainMenu(this);
  mmMain->SetName("mmMain");
  auto submenu = [this](const char* caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    mmMain->Items().Add(item);
    return item;
  };
  auto add = [this](TMenuItem* menu, const char* caption, TAction* action) {
    // A null caption becomes empty, so that item shows its action's caption instead of one of its
    // own.
    auto* item = new TCaptionedMenuItem(this, caption != nullptr ? caption : "", action);
    menu->Add(item);
    return item;
  };
  auto line = [this](TMenuItem* menu) {
    auto* item = new TMenuItem(this);
    // A caption of "-" makes the item a separator line.
    item->SetCaption("-");
    menu->Add(item);
  };
  TMenuItem* file = submenu("文件(&F)");
  add(file, "添加任务", actNewConversion);
  line(file);
  add(file, "开始转换", actStartTask);
  add(file, "暂停", actPauseTask);
  add(file, "停止", actStopTask);
  line(file);
  add(file, "退出", actExit);
  TMenuItem* settings = submenu("设置");
  mniShutdown = add(settings, "完成后关机", actShutdown);
  mniShutdown->SetName("mniShutdown");
  line(settings);
  add(settings, "详细设置", actOptions);
  TMenuItem* help = submenu("帮助");
  add(help, "岚栎官网", actHome);
  add(help, nullptr, actBugreport)->SetName("mniBugreport");
  line(help);
  add(help, "关于岚栎...", actAbout);
  SetMenu(mmMain);
}

void TFormMain::BuildToolBar() {
  sToolBar1 = new TsToolBar(this);
  sToolBar1->SetName("sToolBar1");
  sToolBar1->SkinData()->SetSkinSection("TOOLBAR");
  sToolBar1->SetParent(this);
  sToolBar1->SetHeight(kToolBarHeight);
  sToolBar1->SetImages(dataModule_.ilToolbar);
  sToolBar1->SetShowCaptions(true);
  sToolBar1->SetButtonWidth(kButtonWidth);
  sToolBar1->SetButtonHeight(kButtonHeight);
  sToolBar1->SetShowHint(true);
  struct Entry {
    const char* caption;
    const char* hint;
    TAction* action;
  };
  const Entry entries[] = {
      {"添加任务", "开始转换文件的第一步", actNewConversion},
      {"转换", "开始转换", actStartTask},
      {"暂停", "暂停", actPauseTask},
      {"停止", "停止", actStopTask},
      {"", "", nullptr},
      {"岚栎官网", "", actHome},
  };
  for (const Entry& entry : entries) {
    auto* button = new TCaptionedToolButton(this, entry.caption, entry.hint);
    // The entry without an action becomes a separator between the task buttons and the homepage
    // button.
    if (entry.action == nullptr) button->SetStyle(TToolButtonStyle::tbsSeparator);
    else button->SetAction(entry.action);
    button->SetParent(sToolBar1);
  }
}

void TFormMain::BuildWebBrowser() {
  WebBrowser1 = new TWebBrowser(this);
  WebBrowser1->SetName("WebBrowser1");
  WebBrowser1->SetBounds(kWebBrowserLeft, 0, kWebBrowserWidth, kWebBrowserHeight);
  WebBrowser1->SetParent(this);
  // BringToFront keeps the page above the part of the tool bar it overlaps.
  WebBrowser1->BringToFront();
  WebBrowser1->OnDocumentComplete = [this](TObject* sender, IDispatch* browser, const std::wstring& url) {
    WebBrowser1DocumentComplete(sender, browser, url);
  };
}

void TFormMain::BuildPanes() {
  FrameExplorer = new TFrameExplorer(this);
  FrameExplorer->SetName("FrameExplorer");
  FrameExplorer->SetParent(this);
  FrameExplorer->SetAlign(TAlign::alLeft);
  FrameExplorer->SetWidth(kExplorerWidth);
  // The explorer shows this menu only over category nodes.
  FrameExplorer->SetCategoryMenu(dataModule_.pmConverted);
  FrameExplorer->vstExplorer->SetImages(dataModule_.ilExplorer->Handle());
  FrameExplorer->vstExplorer->OnChange = [this](TVirtualStringTree* sender, PVirtualNode node) {
    FrameExplorervstExplorerChange(sender, node);
  };

  splVert = new TSplitter(this);
  splVert->SetName("splVert");
  splVert->SetAlign(TAlign::alLeft);
  // Placing the splitter just past the explorer's width keeps it to the right of the explorer
  // among the left-aligned controls.
  splVert->SetLeft(kExplorerWidth + 1);
  splVert->SetWidth(4);
  splVert->SetParent(this);

  pnlTask = new TPanel(this);
  pnlTask->SetName("pnlTask");
  pnlTask->SetParent(this);
  pnlTask->SetAlign(TAlign::alClient);
  pnlTask->SetBevelOuter(TBevelCut::bvNone);

  FrameList = new TFrameList(this);
  FrameList->SetName("FrameList");
  FrameList->SetParent(pnlTask);
  FrameList->SetAlign(TAlign::alTop);
  FrameList->SetHeight(kTaskListHeight);
  FrameList->vstTaskList->SetImages(dataModule_.ilList->Handle());
  FrameList->vstTaskList->SetPopupMenu(dataModule_.pmTask);
  FrameList->vstTaskList->OnChange = [this](TVirtualStringTree* sender, PVirtualNode node) {
    FrameListvstTaskListChange(sender, node);
  };

  splHorz = new TSplitter(this);
  splHorz->SetName("splHorz");
  splHorz->SetAlign(TAlign::alTop);
  // Placed just below the list, for the same reason, among the top-aligned controls of the panel.
  splHorz->SetTop(kTaskListHeight + 1);
  splHorz->SetHeight(4);
  splHorz->SetParent(pnlTask);

  FrameInfo = new TFrameInfo(this);
  FrameInfo->SetName("FrameInfo");
  FrameInfo->SetParent(pnlTask);
  FrameInfo->SetAlign(TAlign::alClient);

  dropFile = new TDropFileTarget(this);
  dropFile->SetName("dropFile");
  dropFile->SetTarget(FrameList->vstTaskList);
  // Only drops onto the task list are taken; DragOver narrows them to a single file.
  dropFile->SetDragTypes(dtCopy | dtMove | dtLink);
  dropFile->OnDragOver = [this](TObject* sender, DWORD keyState, POINT point, DWORD& effect) {
    dropFileDragOver(sender, keyState, point, effect);
  };
  dropFile->OnDrop = [this](TObject* sender, const std::vector<std::string>& files, POINT point, DWORD& effect) {
    dropFileDrop(sender, files, point, effect);
  };
}

void TFormMain::FormCreate(TObject*) {
  WebBrowser1->Navigate(Utf8ToWide(kAdPageUrl));
  FrameExplorer->LoadTree();
  // When the running root exists it is selected first, so the list opens on the running tasks.
  if (TConvertingNode* root = FrameExplorer->ConvertingNode())
    FrameExplorer->SelectNode(static_cast<PVirtualNode>(root->Node()));
  // The check mark starts from the stored setting; actShutdownExecute keeps the two in step.
  mniShutdown->SetChecked(AVConfiguration().ShutdownWhenDone());
}

void TFormMain::FormCloseQuery(TObject*, bool& canClose) {
  canClose = true;
  // Only the rows of the list as currently shown are checked for active tasks.
  if (!FrameList->AnyActiveTask()) return;
  IUserMessages* messages = ShellServices().messages;
  // Without a message service the close is refused, because nobody can be asked.
  canClose = messages != nullptr && messages->ConfirmBox(kCloseQuestion);
  if (!canClose) return;
  // Selecting every row lets StopSelectedTasks stop each active task in the list before the window
  // closes.
  FrameList->vstTaskList->SelectAll();
  FrameList->StopSelectedTasks();
}

void TFormMain::NewConversionFromFile(const std::string& fileName) {
  // Nothing happens when no wizard has been set, or while StopAllTasks is stopping work.
  if (!ExecuteNewConversionWizard || stopping_) return;
  std::unique_ptr<TConversionSettings> settings = ExecuteNewConversionWizard(fileName);
  if (!settings) return;
  // Without a running root the settings are freed with the unique_ptr and no conversion is made.
  if (TConvertingNode* root = FrameExplorer->ConvertingNode()) root->NewConversion(std::move(settings));
}

void TFormMain::dropFileDragOver(TObject*, DWORD, POINT, DWORD& effect) {
  // One dragged file is accepted with the link effect; two or more are refused.
  effect = dropFile->Files().size() < 2 ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

void TFormMain::dropFileDrop(TObject*, const std::vector<std::string>& files, POINT, DWORD&) {
  if (files.empty()) return;
  // The wizard opens once the drop has ended, so that the program the file
  // was dragged from is not held while the wizard is shown.
  droppedFile_ = files.front();
  // The private message comes back through WndProc once the drop handler has returned.
  PostMessageW(Handle(), kOpenDroppedFile, 0, 0);
}

void TFormMain::WebBrowser1DocumentComplete(TObject*, IDispatch*, const std::wstring&) {
  // The page shows without scroll bars, border or margin.
  Microsoft::WRL::ComPtr<IHTMLDocument2> document = WebBrowser1->Document();
  Microsoft::WRL::ComPtr<IHTMLElement> body;
  if (!document || FAILED(document->get_body(&body)) || !body) return;
  Microsoft::WRL::ComPtr<IHTMLBodyElement> bodyElement;
  if (SUCCEEDED(body.As(&bodyElement))) PutText(L"no", [&](BSTR value) { return bodyElement->put_scroll(value); });
  Microsoft::WRL::ComPtr<IHTMLStyle> style;
  if (FAILED(body->get_style(&style)) || !style) return;
  PutText(L"none", [&](BSTR value) { return style->put_border(value); });
  PutText(L"0px", [&](BSTR value) { return style->put_margin(value); });
}

void TFormMain::WndProc(TMessage& message) {
  if (message.Msg == kOpenDroppedFile) {
    // The name is taken and cleared before the wizard runs, so a drop that arrives meanwhile
    // stores its own file instead of being lost.
    const std::string file = std::move(droppedFile_);
    droppedFile_.clear();
    if (!file.empty()) NewConversionFromFile(file);
    return;
  }
  if (message.Msg == WM_QUERYENDSESSION) {
    OnQueryEndSession(message);
    return;
  }
  if (message.Msg == WM_ENDSESSION) {
    OnEndSessionMessage(message);
    return;
  }
  // In the skin editor's preview mode the editor sends its skin here.
  if (message.Msg == WM_COPYDATA && SkinEditorPreviewRequested() && sSkinManager1 &&
      HandleSkinEditorCopyData(message, *sSkinManager1))
    return;
  TForm::WndProc(message);
}

// Agreeing to end the session here; the stopping is done on WM_ENDSESSION.
void TFormMain::OnQueryEndSession(TMessage& message) { message.Result = TRUE; }

// As at the end of a run closed by the user, the conversions are stopped
// (their rows stay unfinished, to be started again) before the program's
// own end steps, but nothing is asked.
void TFormMain::OnEndSessionMessage(TMessage& message) {
  message.Result = 0;
  // A FALSE WParam means the session is not ending after all, so nothing is stopped.
  if (message.WParam == FALSE) return;
  StopAllTasks();
  if (OnEndSession) OnEndSession();
}

void TFormMain::FrameExplorervstExplorerChange(TVirtualStringTree*, PVirtualNode node) {
  if (node == nullptr) return;
  TNodeObject* object = FrameExplorer->NodeObject(node);
  if (object == nullptr) return;
  // The list is filled first; the info pane is then navigated to the same object.
  FrameList->ShowNodeTasks(object);
  // The log page shows what could not be listed (or nothing).
  FrameInfo->Navigate(object);
}

void TFormMain::FrameListvstTaskListChange(TVirtualStringTree*, PVirtualNode node) {
  if (node == nullptr) return;
  // Rows without a task leave the info pane as it is.
  if (TAVTask* task = FrameList->RowTask(node)) FrameInfo->Navigate(task);
}

void TFormMain::actNewConversionExecute(TObject*) { NewConversionFromFile(""); }

void TFormMain::actStartTaskExecute(TObject*) {
  TAVTask* task = FrameList->CurrentTask();
  if (task == nullptr) return;
  // A paused task is resumed and any other task is started; the update handler enables this only
  // for paused or errored tasks.
  if (task->Status() == stPaused) task->Resume();
  else task->Start();
}

void TFormMain::actStartTaskUpdate(TObject*) {
  TAVTask* task = FrameList->CurrentTask();
  // A task whose stored settings cannot be read can only be deleted.
  actStartTask->SetEnabled(task != nullptr && (task->Status() == stPaused || task->Status() == stError) &&
                           task->SettingsProblem().empty());
}

void TFormMain::actPauseTaskExecute(TObject*) {
  if (TAVTask* task = FrameList->CurrentTask()) task->Pause();
}

void TFormMain::actPauseTaskUpdate(TObject*) {
  TAVTask* task = FrameList->CurrentTask();
  // Pause is offered only for the focused task, and only while it runs.
  actPauseTask->SetEnabled(task != nullptr && task->Status() == stRunning);
}

void TFormMain::actStopTaskExecute(TObject*) { FrameList->StopSelectedTasks(); }

void TFormMain::actStopTaskUpdate(TObject*) { actStopTask->SetEnabled(FrameList->AnySelectedActive()); }

void TFormMain::actExitExecute(TObject*) { Application->Terminate(); }

void TFormMain::actOptionsExecute(TObject*) {
  if (ExecuteOptionsDialog) ExecuteOptionsDialog();
}

void TFormMain::actShutdownExecute(TObject*) {
  TAVConfiguration& configuration = AVConfiguration();
  // The setting is toggled and the menu's check mark is copied from the stored value, so the two
  // cannot drift apart.
  configuration.SetShutdownWhenDone(!configuration.ShutdownWhenDone());
  mniShutdown->SetChecked(configuration.ShutdownWhenDone());
}

void TFormMain::actHomeExecute(TObject*) {
  if (IExplorerShell* explorer = ShellServices().explorer) explorer->ShellOpen(kHomePageUrl);
}

void TFormMain::actBugreportExecute(TObject*) {
  if (IExplorerShell* explorer = ShellServices().explorer) explorer->ShellOpen(kBugReportUrl);
}

void TFormMain::actAboutExecute(TObject*) { ExecuteAboutBox(this); }

void TFormMain::StopAllTasks() {
  // FrameExplorer is checked first, as the destructor sets it to nullptr.
  TConvertingNode* root = FrameExplorer != nullptr ? FrameExplorer->ConvertingNode() : nullptr;
  if (root == nullptr) return;
  // Messages are handled while the workers end: the window takes no input
  // meanwhile, and a request for new work that was already on its way (a
  // drop) is dropped. The root's tasks are looked at afresh in every round.
  stopping_ = true;
  // Only a window that was enabled is enabled again afterwards, so one disabled elsewhere stays
  // disabled.
  const bool wasEnabled = HandleAllocated() && IsWindowEnabled(Handle());
  if (wasEnabled) EnableWindow(Handle(), FALSE);
  for (;;) {
    std::vector<TAVTask*> tasks;
    // The root's tasks are copied afresh in each round, since the messages processed below can add
    // or remove tasks.
    for (const auto& task : root->Tasks()) tasks.push_back(task.get());
    bool busy = false;
    for (TAVTask* task : tasks) {
      if (Active(task)) task->Stop();
      // A task that has been told to stop can still have a running converter, and the loop waits
      // for it. For example, with two tasks of which one converter is still running, busy becomes
      // true and another round follows.
      busy = busy || (task->HasConverter() && task->Converter().Running());
    }
    if (!busy) break;
    MainThread().ProcessMessages();
    // The short sleep between rounds keeps the wait from spinning the processor while the
    // converters end.
    Sleep(5);
  }
  if (wasEnabled) EnableWindow(Handle(), TRUE);
  stopping_ = false;
}

}  // namespace lv
