// The main window: tool bar and menus, the category explorer on the left,
// the task list and the information pane on the right. It owns no task logic:
// it wires the three panes together, asks the task model to start, pause,
// resume and stop tasks, and opens the dialogs.
//
// The new-conversion wizard and the options dialog are reached through
// ExecuteNewConversionWizard and ExecuteOptionsDialog, which the program sets
// when it makes the window (tests set their own).
//
// The free part of the tool bar shows the maker's advertisement page in an
// embedded web browser; where the system has no browser engine (Wine), that
// place stays empty.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ActnList.h"
#include "ComCtrls.h"
#include "ConversionSettings.h"
#include "DropTarget.h"
#include "Forms.h"
#include "HintManager.h"
#include "Menus.h"
#include "SkinToolBar.h"
#include "StdCtrls.h"
#include "VirtualTrees.h"
#include "WebBrowser.h"

namespace lv {

class TFrameExplorer;
class TFrameList;
class TFrameInfo;
class TdmGlobalWindows;
class TsSkinManager;
class TWindowSkinNotices;
class TSkinApplicationHook;

// Addresses of the maker's pages.
inline constexpr char kHomePageUrl[] = "https://www.example.com/lumivarta/";
inline constexpr char kForumUrl[] = "https://forum.example.com/lumivarta/";
inline constexpr char kBugReportUrl[] = "mailto:support@example.com";
inline constexpr char kAdPageUrl[] = "https://www.example.com/lumivarta/ad.html";

// A tool button that keeps its own caption and hint when linked to an action
// (without a hint of its own it shows the action's).
class TCaptionedToolButton : public TToolButton {
public:
  TCaptionedToolButton(TComponent* owner, std::string caption, std::string hint);
  LV_CLASS_IS_A(TCaptionedToolButton, TToolButton, TToolButton)
  void ActionChanged(TAction& action) override;

private:
  std::string ownCaption_, ownHint_;
};

class TFormMain : public TForm {
public:
  static constexpr char kTitle[] = "Lumivarta";
  static constexpr char kCloseQuestion[] = "正在转换，确定退出?";

  TFormMain(TComponent* owner, TdmGlobalWindows& dataModule);
  ~TFormMain() override;
  LV_CLASS(TFormMain, TForm)

  // Components.
  // The skinned tool bar (section "TOOLBAR"): the plain one while no skin is
  // loaded.
  TsToolBar* sToolBar1;
  TFrameExplorer* FrameExplorer;
  TSplitter* splVert;
  TPanel* pnlTask;
  TFrameList* FrameList;
  TSplitter* splHorz;
  TFrameInfo* FrameInfo;
  TMainMenu* mmMain;
  TMenuItem* mniShutdown;
  TActionList* actlstMain;
  TAction* actNewConversion;
  TAction* actStartTask;
  TAction* actPauseTask;
  TAction* actStopTask;
  TAction* actExit;
  TAction* actOptions;
  TAction* actShutdown;
  TAction* actHome;
  TAction* actBugreport;
  TAction* actAbout;
  TDropFileTarget* dropFile;
  TWebBrowser* WebBrowser1;
  // The skin of the program (the internal one) and the look of its hints.
  // Until the forms are skinned the windows keep their plain look.
  std::unique_ptr<TsSkinManager> sSkinManager1;
  TsHintManager* sHintManager1;

  // Empty while a skin is loaded; else why the program runs unskinned (also
  // written to the program's debug output).
  const std::string& SkinStatus() const { return skinStatus_; }

  // The wizard: settings of a new conversion from fileName ("" for none
  // chosen yet), or nullptr when cancelled.
  std::function<std::unique_ptr<TConversionSettings>(const std::string& fileName)> ExecuteNewConversionWizard;
  // The options dialog; true when the options were changed.
  std::function<bool()> ExecuteOptionsDialog;
  // The program's own end steps (saving the configuration, closing the
  // database), run when Windows ends the session (log-off, shut-down): the
  // running conversions are stopped first. Windows may end the process as
  // soon as the message is handled, so nothing is left for after it.
  std::function<void()> OnEndSession;

  // Runs the wizard with fileName; a conversion it returns starts at once
  // under the running-tasks root.
  void NewConversionFromFile(const std::string& fileName);

  // Event handlers (public for the data module and for tests).
  void FormCreate(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void dropFileDragOver(TObject* sender, DWORD keyState, POINT point, DWORD& effect);
  void dropFileDrop(TObject* sender, const std::vector<std::string>& files, POINT point, DWORD& effect);
  void WebBrowser1DocumentComplete(TObject* sender, IDispatch* browser, const std::wstring& url);
  void FrameExplorervstExplorerChange(TVirtualStringTree* sender, PVirtualNode node);
  void FrameListvstTaskListChange(TVirtualStringTree* sender, PVirtualNode node);
  void actNewConversionExecute(TObject* sender);
  void actStartTaskExecute(TObject* sender);
  void actStartTaskUpdate(TObject* sender);
  void actPauseTaskExecute(TObject* sender);
  void actPauseTaskUpdate(TObject* sender);
  void actStopTaskExecute(TObject* sender);
  void actStopTaskUpdate(TObject* sender);
  void actExitExecute(TObject* sender);
  void actOptionsExecute(TObject* sender);
  void actShutdownExecute(TObject* sender);
  void actHomeExecute(TObject* sender);
  void actBugreportExecute(TObject* sender);
  void actAboutExecute(TObject* sender);

  void WndProc(TMessage& message) override;

  // Stops every running or paused task of the running-tasks root and waits
  // for their workers; their rows stay unfinished in the database. While it
  // waits the window takes no input and starts no new conversion.
  void StopAllTasks();

private:
  // Windows asks whether the session may end: it may, without the close
  // question, which nobody may be there to answer.
  void OnQueryEndSession(TMessage& message);
  // The session ends (ending is true) or was kept (false).
  void OnEndSessionMessage(TMessage& message);

  void BuildSkinning();
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildWebBrowser();
  void BuildPanes();

  // Posted after a drop: opens the wizard with droppedFile_.
  static constexpr UINT kOpenDroppedFile = WM_APP + 1;

  TdmGlobalWindows& dataModule_;
  std::string droppedFile_;
  bool stopping_ = false;
  std::unique_ptr<TWindowSkinNotices> skinNotices_;
  std::unique_ptr<TSkinApplicationHook> skinHook_;
  std::string skinStatus_;
};

// The one main window while it exists.
extern TFormMain* FormMain;

}  // namespace lv
