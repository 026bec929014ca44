// The program's start and end without its windows: where its files are, the
// configuration from "Config.Xml", and the data module.
//
//   TShellStart start = StartShell(folders, AVConfiguration(), dataModule);
//   ... show start.problems, run the windows ...
//   EndShell(start, AVConfiguration(), dataModule);
//
// Nothing here stops the start: a configuration file that cannot be read
// gives the defaults, a database that cannot be opened gives a program that
// converts without storing its tasks; each is told in problems.
#pragma once

#include <string>
#include <vector>

#include "Configuration.h"
#include "DataModule.h"
#include "ShellServices.h"

namespace lv {

// The outcome of reading the configuration at start-up.
struct TConfigurationLoad {
  // "" when the file was read (or made, on a first start).
  std::string problem;
  // Where a damaged file was put aside; "" when none was.
  std::string keptAs;
  // False when a damaged file could not be put aside: the configuration is
  // then not saved in this run, so the file stays as it is.
  bool canSave = true;
};

// Reads configFile (writing it with the defaults first when it does not
// exist). When it cannot be read, the configuration takes its defaults, the
// file is renamed to "<file>.damaged" (or "<file>.damaged-2" and so on when
// that name is taken) and a new file with the defaults is written.
TConfigurationLoad LoadConfigurationAtStart(TAVConfiguration& configuration, const std::string& configFile);

struct TShellStart {
  // The per-user data folder, ending in a separator.
  std::string appDataFolder;
  std::string configFile;
  bool configurationCanSave = true;
  // Messages for the user, in the order things went wrong.
  std::vector<std::string> problems;
};

// The data folder, the configuration and the data module (database and
// profiles), in this order.
TShellStart StartShell(ISpecialFolders& folders, TAVConfiguration& configuration, TdmGlobal& dataModule);
// Closes the data module, then saves the configuration (unless start says it
// must not be). A failed save is returned as a message, "" when it went well.
std::string EndShell(const TShellStart& start, TAVConfiguration& configuration, TdmGlobal& dataModule);

}  // namespace lv
