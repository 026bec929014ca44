/*
 * Replaces a file's contents by writing them beside it and renaming that copy over it, and moves a
 * file out of the way under a name not yet taken. Both take UTF-8 names and turn them into paths
 * through std::u8string.
 */
#include "FileReplace.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace lv {

bool ReplaceFileWhole(const std::string& fileName, const std::string& bytes) {
  const std::filesystem::path path(std::u8string(fileName.begin(), fileName.end()));
  std::filesystem::path partial = path;
  partial += ".partial";
  std::error_code error;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close so that a failed final flush also counts as a failed
    // write, and the leftover partial file is removed.
    if (!out) {
      std::filesystem::remove(partial, error);
      return false;
    }
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return false;
  }
  return true;
}

std::string PutFileAside(const std::string& file, const std::string& mark) {
  const auto pathOf = [](const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
  };
  for (int n = 1; n < 100; ++n) {
    const std::string aside = file + mark + (n == 1 ? std::string() : "-" + std::to_string(n));
    std::error_code error;
    if (std::filesystem::exists(pathOf(aside), error) || error) continue;
    std::filesystem::rename(pathOf(file), pathOf(aside), error);
    // A failed rename ends the search at once; the next name is not tried.
    return error ? std::string() : aside;
  }
  return {};
}

}  // namespace lv
