// What the fuzz targets share: a main thread that keeps error boxes to
// itself, a folder of the process's own for the files a target writes, and
// the stop on a broken property of the code under test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "MainThread.h"

namespace lv::fuzz {

// The main thread of a fuzz target: calls run at once, error boxes (a stored
// value the program refuses with a message) are dropped. Installed on the
// first call; call it first in every target.
inline void UseQuietMainThread() {
  class Quiet : public IMainThread {
  public:
    void Synchronize(const std::function<void()>& call) override { call(); }
    void ProcessMessages() override {}
    void ShowErrorMessage(const std::string&) override {}
  };
  static Quiet* quiet = [] {
    auto* made = new Quiet;
    SetMainThread(made);
    return made;
  }();
  (void)quiet;
}

// A fresh folder under the system's temporary folder, made on the first call
// and kept for the process's life (fuzzing processes are short).
inline const std::string& TempFolder() {
  static const std::string folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("lumivarta-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string() + "/";
  }();
  return folder;
}

// A property of the code under test failed: libFuzzer keeps the input that
// led here.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace lv::fuzz
