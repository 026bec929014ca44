/*
 * Keeps the shell services in one process-wide variable, written by SetShellServices and returned
 * by ShellServices, and builds the Explorer command lines, file sizes and the per-user data folder
 * from the standard filesystem library.
 */
#include "ShellServices.h"

#include <filesystem>
#include <system_error>

namespace lv {

namespace {

TShellServices services;

std::filesystem::path PathOf(const std::string& fileName) {
  // Copying the bytes into a u8string makes the path read them as UTF-8, not in the narrow system
  // encoding.
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

}  // namespace

void SetShellServices(const TShellServices& value) { services = value; }

const TShellServices& ShellServices() { return services; }

std::string ExplorerFolderCommand(const std::string& folder, bool treePane) {
  return std::string(treePane ? "EXPLORER.EXE /e, \"" : "EXPLORER.EXE \"") + folder + "\"";
}

std::string ExplorerSelectCommand(const std::string& file, bool treePane) {
  return std::string(treePane ? "EXPLORER.EXE /e, /select, \"" : "EXPLORER.EXE /select, \"") + file + "\"";
}

std::int64_t GetFileSize64(const std::string& fileName) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(PathOf(fileName), error);
  // The error_code overload does not throw, so any failure, including a missing file, yields 0.
  return error ? 0 : static_cast<std::int64_t>(size);
}

std::string GetAppDataFolder(ISpecialFolders& folders) {
  const std::string base = folders.GetSpecialFolder(kAppDataFolderId);
  if (base.empty()) return {};
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  // base already ends in a separator, so "C:\Data\" becomes "C:\Data\Velquarinth\Ombrilux\".
  return base + "Velquarinth" + separator + "Ombrilux" + separator;
}

}  // namespace lv
