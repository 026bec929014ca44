// A copy of the shipped dark skin with lines added to its options: for the
// tests of what a skin may hold that none of the shipped ones does (a glow, a
// gradient, another border mode).
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "TestFolders.h"

namespace lv::test {

// Lines (each ending in "\r\n") written just after the header line of a
// section of the skin's options, "[GLOBALINFO]" for example.
struct SkinLines {
  const char* Section;
  std::string Lines;
};

// Copies the shipped dark skin into dir / name (a copy already there is
// replaced) with the given lines added. False when a section is missing or
// the copy cannot be written.
inline bool CopyDarkSkinWith(const std::filesystem::path& dir, const std::string& name,
                             std::initializer_list<SkinLines> additions) {
  namespace fs = std::filesystem;
  const fs::path skin = dir / name;
  std::error_code error;
  fs::remove_all(skin, error);
  fs::create_directories(dir, error);
  fs::copy(fs::path(SkinsFolder()) / "Shipped" / "Lumivarta Dark", skin, fs::copy_options::recursive, error);
  if (error) return false;
  const fs::path options = skin / "Options.dat";
  std::ostringstream read;
  read << std::ifstream(options, std::ios::binary).rdbuf();
  std::string text = read.str();
  for (const SkinLines& addition : additions) {
    const size_t section = text.find(addition.Section);
    if (section == std::string::npos) return false;
    const size_t lineEnd = text.find('\n', section);
    if (lineEnd == std::string::npos) return false;
    text.insert(lineEnd + 1, addition.Lines);
  }
  std::ofstream out(options, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace lv::test
