/*
 * Brings the program up and down without its windows. StartShell finds the per-user data folder,
 * loads the configuration there and creates the data module, collecting each failure as a message
 * instead of stopping. LoadConfigurationAtStart falls back to defaults, puts a damaged file aside
 * and writes a fresh one. Its canSave flag reaches EndShell through TShellStart, so a file that
 * could not be put aside is not saved over.
 */
#include "Startup.h"

#include <filesystem>
#include <system_error>

namespace lv {

namespace {

// Builds the path from the bytes as UTF-8, so non-ASCII names are not read in the system's narrow
// code page.
std::filesystem::path PathOf(const std::string& fileName) {
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

void ResetToDefaults(TAVConfiguration& configuration) {
  configuration.SetPerformanceOptions(TPerformanceOptions{});
  configuration.SetShutdownWhenDone(TAVConfiguration::kDefaultShutdownWhenDone);
  configuration.SetOutputFolder(TAVConfiguration::kDefaultOutputFolder);
  configuration.SetShowAlert(TAVConfiguration::kDefaultShowAlert);
}

}  // namespace

TConfigurationLoad LoadConfigurationAtStart(TAVConfiguration& configuration, const std::string& configFile) {
  TConfigurationLoad result;
  try {
    configuration.Load(configFile);
    return result;
  } catch (const std::exception& error) {
    result.problem = error.what();
  }
  // Defaults are set before the file is examined, so every path below leaves a usable
  // configuration.
  ResetToDefaults(configuration);
  std::error_code error;
  if (!std::filesystem::exists(PathOf(configFile), error)) {
    // Not even the defaults could be written: the folder cannot be made.
    result.problem = "The settings cannot be kept in \"" + configFile + "\" (" + result.problem +
                     "); the program starts with the default settings.";
    return result;
  }
  // An empty name means the rename failed: the file stays as it is and EndShell will not overwrite
  // it.
  result.keptAs = PutFileAside(configFile);
  if (result.keptAs.empty()) {
    result.canSave = false;
    result.problem = "The settings file \"" + configFile + "\" cannot be read (" + result.problem +
                     "). The program starts with the default settings and leaves the file as it is.";
    return result;
  }
  result.problem = "The settings file \"" + configFile + "\" cannot be read (" + result.problem +
                   "). The program starts with the default settings; the damaged file is kept as \"" +
                   result.keptAs + "\".";
  try {
    configuration.Save(configFile);
  } catch (const std::exception&) {
    // Saved again at the end of the run; a folder that cannot be written
    // shows up there.
  }
  return result;
}

TShellStart StartShell(ISpecialFolders& folders, TAVConfiguration& configuration, TdmGlobal& dataModule) {
  TShellStart start;
  start.appDataFolder = GetAppDataFolder(folders);
  if (start.appDataFolder.empty())
    start.problems.push_back("The system gives no application-data folder; the program's files are kept in the "
                             "current folder.");
  // With no data folder this is the bare file name, resolved against the current folder.
  start.configFile = start.appDataFolder + TAVConfiguration::kConfigFileName;
  const TConfigurationLoad load = LoadConfigurationAtStart(configuration, start.configFile);
  start.configurationCanSave = load.canSave;
  if (!load.problem.empty()) start.problems.push_back(load.problem);
  // Comes after the configuration load because it takes the configured output folder.
  dataModule.Create(start.appDataFolder, configuration.OutputFolder());
  for (const std::string& problem : dataModule.Problems()) start.problems.push_back(problem);
  return start;
}

std::string EndShell(const TShellStart& start, TAVConfiguration& configuration, TdmGlobal& dataModule) {
  dataModule.Close();
  if (!start.configurationCanSave) return {};
  try {
    configuration.Save(start.configFile);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

}  // namespace lv
