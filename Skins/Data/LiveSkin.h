// A skin sent by the external skin editor while the program runs in preview
// mode, and the notices about a skin's version.
//
// The editor sends the record below as WM_COPYDATA (identifier 7). It comes
// from another process, so nothing in it is trusted: the size the message
// gives must hold the whole record, the code must match, and each text field
// is read only up to its first zero byte or its own end, never beyond.
//
// Applying it: preview mode on (from then on a skin folder is preferred over a
// packed file of the same name, so that the editor's images are read), the
// options text stands in for the folder's "Options.dat" during the load, and
// the windows are refreshed once, without the skin-change animation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

class TsSkinManager;

inline constexpr std::uint32_t kLiveSkinCode = 0xA400;
inline constexpr std::uintptr_t kLiveSkinCopyDataId = 7;
inline constexpr std::size_t kLiveSkinNameSize = 128;
inline constexpr std::size_t kLiveSkinDirectorySize = 513;
inline constexpr std::size_t kLiveSkinOptionsSize = 30001;
// Code, name, directory, options text; no padding.
inline constexpr std::size_t kLiveSkinRecordSize = 4 + kLiveSkinNameSize + kLiveSkinDirectorySize + kLiveSkinOptionsSize;
static_assert(kLiveSkinRecordSize == 30646);

struct TLiveSkin {
  std::string Name, Directory, Options;  // UTF-8
};

// Turns 8-bit text of the system code page into UTF-8 (identity on the host).
using TCodePageToUtf8 = std::function<std::string(std::string_view)>;

// The record's fields; nullopt for data shorter than the record (or none) and
// for another code.
std::optional<TLiveSkin> ParseLiveSkinRecord(const void* data, std::size_t size, const TCodePageToUtf8& convert);

// Loads the live skin into the manager as described above; true when it was
// taken (a failing load is reported by the manager like any other).
bool ApplyLiveSkin(TsSkinManager& manager, const TLiveSkin& skin);

// Set by the first live skin, never cleared.
bool SkinPreviewMode();
void SetSkinPreviewMode(bool on);
// The options text of the live skin being loaded; nullptr otherwise.
const std::string* LiveSkinText();

// The program's command-line arguments, without the program's own name, as
// the skinning engine reads them (the program fills them at start).
void SetSkinCommandLine(std::vector<std::string> arguments);
const std::vector<std::string>& SkinCommandLine();
// Whether one of the arguments, in lower case, is the switch.
bool HasSkinSwitch(std::string_view lowerCaseSwitch);
// The program runs for the skin editor: "/acpreview" is its first argument.
bool SkinEditorPreviewRequested();

// The notice about a loaded skin's version, empty when there is none: skins
// newer than the engine always get one, old skins only under "/actest".
std::string SkinVersionNotice(double version, const std::string& skinName);
// The notice of "/acver".
inline constexpr char kSkinEngineVersionNotice[] = "Vantorel v7.26";

}  // namespace lv
