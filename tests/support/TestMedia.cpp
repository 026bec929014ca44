#include "TestMedia.h"

#include "TestFolders.h"

#include <fstream>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace lv::test {

namespace {

// A path as this platform's file functions and the media libraries take it:
// on Windows "/a/b" becomes "Z:\a\b" (every '/' a backslash); elsewhere unchanged.
std::string NativePath(const std::string& path) {
#ifdef _WIN32
  std::string result = !path.empty() && path[0] == '/' ? "Z:" + path : path;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
#else
  return path;
#endif
}

// std::filesystem takes a narrow string in the ANSI code page on Windows;
// our strings are UTF-8.
std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// The process's name among the test processes running at the same time: its
// identifier, after the name of its place when tools/wine-run ran it in one
// of several places side by side, whose Wine servers each count their
// processes from the same start.
std::string ProcessName() {
  const char* place = std::getenv("LUMIVARTA_WINE_PLACE");
  const std::string id = std::to_string(ProcessId());
  return place != nullptr && *place != '\0' ? std::string(place) + "-" + id : id;
}

// The process's output folder; removed when the process ends normally.
class TempFolder {
public:
  TempFolder() : path_(NativePath(std::string(BuildTempFolder()) + "/" + ProcessName())) {
    // A folder of an earlier process with the same id may still be there.
    std::error_code ignored;
    std::filesystem::remove_all(PathFromUtf8(path_), ignored);
    std::filesystem::create_directories(PathFromUtf8(path_));
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(PathFromUtf8(path_), ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

std::string Join(const std::string& folder, const std::string& name) { return NativePath(folder + "/" + name); }

}  // namespace

std::string MediaPath(const std::string& name) {
  const char* folder = std::getenv("LUMIVARTA_TEST_MEDIA");
  return Join(folder != nullptr && *folder != '\0' ? folder : BuildMediaFolder(), name);
}

std::string TempPath(const std::string& name) {
  static TempFolder folder;  // made on first use, thread-safe
  return Join(folder.Path(), name);
}

std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(Utf8Path(name), std::ios::binary | std::ios::ate);
  if (!in) return "";
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace lv::test
