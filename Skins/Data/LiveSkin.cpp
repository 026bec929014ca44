/*
 * Holds the process-wide skin state that the engine reads: the preview flag, the live skin's
 * options text while it loads, and the command-line arguments. ParseLiveSkinRecord turns the
 * editor's raw record into a TLiveSkin. ApplyLiveSkin then suspends the manager, points
 * LiveSkinText at the options during the directory and name changes, and resumes with one refresh.
 * The switch helpers read only the stored arguments, so SetSkinCommandLine must run before them.
 */
#include "LiveSkin.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "SkinManager.h"

namespace lv {

namespace {

bool gPreviewMode = false;
// Non-null only inside ApplyLiveSkin's load. It points into the caller's TLiveSkin, which must
// outlive that call.
const std::string* gLiveSkinText = nullptr;
std::vector<std::string> gArguments;

// A text field: up to its first zero byte or its end.
std::string Field(const unsigned char* data, std::size_t size, const TCodePageToUtf8& convert) {
  // Without a zero byte, std::find stops at size, so a field that fills its slot is taken whole
  // and nothing past the slot is read.
  const auto* end = std::find(data, data + size, 0);
  const std::string_view raw(reinterpret_cast<const char*>(data), std::size_t(end - data));
  return convert ? convert(raw) : std::string(raw);
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::optional<TLiveSkin> ParseLiveSkinRecord(const void* data, std::size_t size, const TCodePageToUtf8& convert) {
  // The size test comes before any read, so every offset below stays inside the buffer. A longer
  // buffer is accepted and its tail ignored.
  if (data == nullptr || size < kLiveSkinRecordSize) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t code = 0;
  std::memcpy(&code, bytes, sizeof code);  // little-endian on every system we run on
  if (code != kLiveSkinCode) return std::nullopt;
  bytes += sizeof code;
  TLiveSkin skin;
  skin.Name = Field(bytes, kLiveSkinNameSize, convert);
  bytes += kLiveSkinNameSize;
  skin.Directory = Field(bytes, kLiveSkinDirectorySize, convert);
  bytes += kLiveSkinDirectorySize;
  skin.Options = Field(bytes, kLiveSkinOptionsSize, convert);
  return skin;
}

bool ApplyLiveSkin(TsSkinManager& manager, const TLiveSkin& skin) {
  gPreviewMode = true;
  manager.SuspendUpdates();
  gLiveSkinText = &skin.Options;
  try {
    manager.SetSkinDirectory(skin.Directory);
    manager.SetSkinName(skin.Name);
  } catch (...) {
    gLiveSkinText = nullptr;
    manager.ResumeUpdates(true, false);
    throw;
  }
  gLiveSkinText = nullptr;
  // The editor sends skin after skin while its user works: each shows at
  // once, without the skin-change fade.
  manager.ResumeUpdates(true, false);
  return true;
}

bool SkinPreviewMode() { return gPreviewMode; }
void SetSkinPreviewMode(bool on) { gPreviewMode = on; }
const std::string* LiveSkinText() { return gLiveSkinText; }

void SetSkinCommandLine(std::vector<std::string> arguments) { gArguments = std::move(arguments); }
const std::vector<std::string>& SkinCommandLine() { return gArguments; }

// Each argument is lowered, then compared whole: "/ACTEST" matches "/actest", "/actest2" does not.
bool HasSkinSwitch(std::string_view lowerCaseSwitch) {
  return std::any_of(gArguments.begin(), gArguments.end(),
                     [&](const std::string& argument) { return Lower(argument) == lowerCaseSwitch; });
}

bool SkinEditorPreviewRequested() { return !gArguments.empty() && Lower(gArguments.front()) == "/acpreview"; }

std::string SkinVersionNotice(double version, const std::string& skinName) {
  // Example: version 8.0 gets this notice with any arguments, 6.5 gets the next one only with
  // "/actest", and 7.5 gets none.
  if (version > 7.99)
    return "This version of the skin have not complete support by used Vantorel package release.\r\n"
           "Components must be updated up to latest version for using this skin.";
  if (version < 7 && HasSkinSwitch("/actest"))
    return "You are using an old version of the \"" + skinName +
           "\" skin. Please, update a skins to latest or link with the Vantorel support for upgrading of existing "
           "skin.\r\n\r\nThis notification occurs in design-time only for your information and will not occur in "
           "real-time.";
  return {};
}

}  // namespace lv
