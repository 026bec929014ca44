// The data module: what the main window and the task model share without
// being windows themselves: the task database "av.cfg" with its data sets,
// and the list of output profiles (the built-in ones, or the user's from
// "Profiles.ini"). The window side adds its image lists, actions and menus.
//
// Start-up (Create) takes its steps one by one, and a step that fails does
// not keep the next from running: without a database the user's profiles are
// still loaded, so that a later save cannot replace them with the built-in
// ones. Each failure is kept in Problems() for the program to show.
// Main thread only.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "AVProfile.h"
#include "FileReplace.h"
#include "PersistentManager.h"

namespace lv {

// SaveProfiles could neither read nor put aside the profile file there.
class EProfilesError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TdmGlobal {
public:
  static constexpr char kProfilesFileName[] = "Profiles.ini";

  // The profile list starts with the built-in profiles.
  TdmGlobal();
  ~TdmGlobal();
  TdmGlobal(const TdmGlobal&) = delete;
  TdmGlobal& operator=(const TdmGlobal&) = delete;

  // Opens appDataFolder's "av.cfg" (made on a first start, its root category
  // writing to outputFolder) and hands it to TPersistentManager; then loads
  // "Profiles.ini" when it exists. A damaged "av.cfg" is put aside and a new
  // one made with every row that could be read from it.
  void Create(const std::string& appDataFolder, const std::string& outputFolder);
  // Detaches the database from TPersistentManager and closes it.
  void Close();

  bool DatabaseOpen() const { return databaseOpen_; }
  TTaskDatabase& Database() { return database_; }
  TAVProfileList& ProfileList() { return profileList_; }
  std::string ProfilesFile() const { return appDataFolder_ + kProfilesFileName; }
  // What went wrong at start-up, one message each.
  const std::vector<std::string>& Problems() const { return problems_; }

  // Replaces every custom profile of the list (built-in custom ones too) by
  // those of the file. Throws when the file cannot be read; the list is then
  // left as it was.
  void LoadProfiles();
  // Writes every custom profile, in list order, and their count. The file is
  // written whole to a temporary file that then replaces it, so a failed
  // write leaves the old file as it was (std::runtime_error). An existing
  // file that could not be read is never written over: it is put aside
  // first (PutFileAside) and its new name returned, else "". Throws
  // EProfilesError when it can be put aside neither.
  std::string SaveProfiles();

private:
  // Puts a damaged "av.cfg" aside and opens a new one with what could be
  // read from it (TTaskDatabase::OpenRescued), telling the user in Problems.
  void OpenRescuedDatabase(const std::string& outputFolder, const std::string& damage);

  std::string appDataFolder_;
  TTaskDatabase database_;
  TAVProfileList profileList_;
  bool databaseOpen_ = false;
  // False while the existing profile file has not been read whole.
  bool profilesReadable_ = true;
  std::vector<std::string> problems_;
};

}  // namespace lv
