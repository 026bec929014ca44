// Program entry. The program comes up in this order: the application object
// with its title, the shell services, the configuration from "Config.Xml"
// and the data module ("av.cfg", "Profiles.ini"), the window side of the data
// module, the main window (which restores the unfinished tasks), and the
// message loop. It goes down in the reverse order: running conversions are
// stopped and their workers waited for, the main window and the task objects
// go, the data module closes the database, the configuration is saved, and
// the media libraries are released last.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "AVDesktopAlert.h"
#include "AVNodes.h"
#include "Configuration.h"
#include "DEditProfile.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "FMain.h"
#include "FNewConversion.h"
#include "FOptions.h"
#include "Forms.h"
#include "MessageBoxes.h"
#include "LiveSkin.h"
#include "ShellServices.h"
#include "SkinEngine.h"
#include "SkinWindows.h"
#include "Startup.h"
#include "TextWin32.h"
#include "avlib.h"

using namespace lv;

namespace {

int RunProgram() {
  SetSkinCommandLine(ProgramArguments());
  ShowStartupSkinNotices();
  auto* application = new TApplication;
  application->SetMainFormOnTaskBar(true);
  application->SetTitle(TFormMain::kTitle);

  TWin32ShellServices system = MakeWin32ShellServices();
  TMessageBoxService messages;
  TAlertService alert;
  SetShellServices({system.folders.get(), system.explorer.get(), system.shutdown.get(), &messages, &alert});

  TAVConfiguration& configuration = AVConfiguration();
  configuration.OnApplyPriority = [](uint32_t priorityClass) { SetPriorityClass(GetCurrentProcess(), priorityClass); };
  TdmGlobal dataModule;
  const TShellStart start = StartShell(*system.folders, configuration, dataModule);

  auto* windows = new TdmGlobalWindows(application, dataModule);
  auto* form = application->CreateForm<TFormMain>(*windows);
  form->ExecuteNewConversionWizard = [&](const std::string& fileName) {
    return ExecuteNewConversionWizard(form, fileName, dataModule.ProfileList(), configuration,
                                      [&](TComponent* owner, TAVProfile*& profile) {
                                        ExecuteProfileEditor(owner, dataModule, windows->ilToolbar, profile);
                                      });
  };
  form->ExecuteOptionsDialog = [&] {
    return ExecuteOptionsDialog(form, configuration, start.configFile, start.configurationCanSave);
  };
  // Windows ends the process once the session has ended: the configuration
  // is saved and the database closed then (the end below does it again
  // should the run go on).
  form->OnEndSession = [&] { EndShell(start, configuration, dataModule); };
  application->OnIdle = [](TObject*, bool&) { FreeReleasedTasks(); };
  // Told once the window is up, so that the boxes have their owner.
  for (const std::string& problem : start.problems) messages.ErrorBox(problem);

  application->Run();

  form->StopAllTasks();
  delete form;
  FreeReleasedTasks(true);
  delete windows;
  const std::string saveProblem = EndShell(start, configuration, dataModule);
  if (!saveProblem.empty()) messages.ErrorBox(saveProblem);
  SetShellServices({});
  delete application;
  FinalizeSkinEngine();
  UnloadAVLibraries();
  return 0;
}

// What escapes the program is reported in an "Error" box before it ends.
void ReportEscaped(const std::string& text) {
  MessageBoxW(nullptr, Utf8ToWide(text).c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return RunProgram();
  } catch (const std::exception& error) {
    ReportEscaped(error.what());
  } catch (...) {
    ReportEscaped("An unknown error occurred");
  }
  return 1;
}
