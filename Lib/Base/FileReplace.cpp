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

}  // namespace lv
