/*
 * Owns the tables of the current skin and swaps them only after a load succeeds: LoadInto picks a
 * packed file, the editor's live text, a folder's Options.dat or a stored internal skin, and
 * ReadSkinTables fills fresh tables. Windows learn of changes only through ISkinNotices
 * broadcasts: refresh, remove, before and set new skin, and mouse enter and leave. The first
 * manager created becomes the process-wide default, which alone drives the creation hook and the
 * common-dialog mode. The rest resolves the skin folder, lists skins, and answers index, margin
 * and colour lookups against the current tables.
 */
#include "SkinManager.h"

#include "LiveSkin.h"
#include "SkinForms.h"
#include "SkinUtils.h"

#include <algorithm>
#include <charconv>

namespace lv {

namespace {

// Set by the first manager constructed, or by SetIsDefault, and cleared only when that same
// manager is destroyed.
TsSkinManager* gDefaultManager = nullptr;

constexpr char kOptionsFile[] = "Options.dat";
constexpr char kPackedExtension[] = ".asz";

// CR LF counts as one break, and a lone CR or LF as one each. Empty lines between breaks are kept,
// but a final break adds no empty line: "a\r\n\nb" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A packed skin's description; a packed skin without one is refused.
std::string PackedDescription(const TacSkinConvertor& packed, const std::string& where) {
  // A packed skin is refused outright rather than loaded without a description.
  if (!packed.OptionsStream) throw ESkinError("The packed skin " + where + " holds no " + kOptionsFile);
  return TextOf(*packed.OptionsStream);
}

}  // namespace

// Entries follow TThirdPartyKind order, and only Buttons has a class name. A single space splits
// into one line holding " ".
const std::array<const char*, kThirdPartyCount> kThirdPartyDefaults = {
    " ",        // Edits
    "TButton",  // Buttons
    " ",        // BitBtns
    " ",        // CheckBoxes
    " ",        // ComboBoxes
    " ",        // Grids
    " ",        // GroupBoxes
    " ",        // ListViews
    " ",        // Panels
    " ",        // TreeViews
    " ",        // WWEdits
    " ",        // GridEh
    " ",        // VirtualTrees
    " ",        // PageControl
    " ",        // TabControl
    " ",        // ToolBar
    " ",        // StatusBar
    " ",        // SpeedButton
};

TsSkinManager::TsSkinManager(ISkinNotices* notices)
    : notices_(notices), tables_(std::make_unique<TSkinTables>()) {
  // Only the first manager becomes the default; later ones stay non-default until SetIsDefault is
  // called.
  if (!gDefaultManager) gDefaultManager = this;
  animEffects_.Manager = this;
  animEffects_.Buttons.Manager = this;
  effects_.Manager = this;
  // Puts the defaults into entries that are still empty and builds each split list from the stored
  // text.
  UpdateThirdPartyLists(false);
}

TsSkinManager::~TsSkinManager() {
  // Set before anything else, so MenuPainter cannot make a new painter while this manager is being
  // torn down.
  destroying_ = true;
  // Everyone that still uses this manager hears that its skin goes, also when
  // it was switched off before: they let go of the manager.
  if (active_ && tables_->Skin.SkinActive)
    DeactivateSkin();
  else if (notices_)
    notices_->Broadcast(SkinCmdRemoveSkin, *this);
  // The hook is removed again even if DeactivateSkin removed it already.
  if (IsDefault() && SkinCreationHook().Remove) SkinCreationHook().Remove(*this);
  menuPainter_.reset();
  if (gDefaultManager == this) gDefaultManager = nullptr;
}

TsSkinManager* TsSkinManager::Default() { return gDefaultManager; }

TSkinMenuPainterMaker& SkinMenuPainterMaker() {
  // Shared by all managers. It stays empty until set, and then no menu painter is made.
  static TSkinMenuPainterMaker maker;
  return maker;
}

ISkinMenuPainter* TsSkinManager::MenuPainter() {
  // The painter is made lazily on first request, and only while a maker is set.
  if (!menuPainter_ && !destroying_ && SkinMenuPainterMaker()) {
    menuPainter_ = SkinMenuPainterMaker()(*this);
    // Made after a skin was applied: it takes the skin as if it had seen it come.
    if (menuPainter_ && tables_->Skin.SkinActive) menuPainter_->SkinChanged();
  }
  return menuPainter_.get();
}

void TsSkinManager::SetSkinnedPopups(bool value) {
  skinnedPopups_ = value;
  if (ISkinMenuPainter* painter = MenuPainter()) painter->UpdateActive();
}

TSkinCreationHook& SkinCreationHook() {
  static TSkinCreationHook hook;
  return hook;
}

std::function<void(bool useLatest)>& CommonDialogsModeSwitch() {
  // Process-wide. It is called only for the default manager and only once set.
  static std::function<void(bool)> modeSwitch;
  return modeSwitch;
}

void TsSkinManager::UpdateCommonDialogsMode() {
  if (!IsDefault() || !CommonDialogsModeSwitch()) return;
  // Passes true unless the standard-dialogs rule is set and the manager is active; with both,
  // dialogs get false.
  CommonDialogsModeSwitch()(!((skinningRules_ & srStdDialogs) != 0 && active_));
}

void TsSkinManager::SetSkinningRules(unsigned rules) {
  skinningRules_ = rules;
  UpdateCommonDialogsMode();
}

void TsSkinManager::SetIsDefault(bool value) {
  // A false value is ignored only when some default already exists. With none, even false makes
  // this manager the default.
  if (!value && gDefaultManager) return;
  gDefaultManager = this;
  // The windows follow the new default at once: refreshed with the skin when active, told of its
  // removal otherwise.
  if (active_)
    RefreshAllSkinnedWindows(true);
  else
    DeactivateSkin();
}

void TsSkinManager::SetThirdParty(TThirdPartyKind kind, const std::string& lines) {
  // The kind indexes both arrays directly, with no range check here.
  thirdParty_[static_cast<size_t>(kind)] = lines;
  thirdLists_[static_cast<size_t>(kind)] = SplitLines(lines);
}

void TsSkinManager::UpdateThirdPartyLists(bool replaceAll) {
  for (size_t i = 0; i < kThirdPartyCount; ++i) {
    // replaceAll puts every default back; otherwise only entries left empty get one.
    if (replaceAll || thirdParty_[i].empty()) thirdParty_[i] = kThirdPartyDefaults[i];
    thirdLists_[i] = SplitLines(thirdParty_[i]);
  }
}

std::string TsSkinManager::SkinInfo() const {
  // No skin applied gives "N/A", whatever the stored version.
  if (!tables_->Skin.SkinActive) return "N/A";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, tables_->Skin.Version);
  return std::string(text, result.ptr);
}

void TsSkinManager::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    // active_ is already true, so SetSkinName loads the stored name and updates the dialog mode.
    SetSkinName(skinName_);
  } else {
    DeactivateSkin();
    UpdateCommonDialogsMode();
  }
}

void TsSkinManager::SetSkinDirectory(const std::string& directory) {
  if (directory == skinDirectory_) return;
  // Only the folder path changes; a loaded skin is not reloaded.
  skinDirectory_ = directory;
  tables_->Skin.SkinFolder = GetFullSkinDirectory();
}

void TsSkinManager::SetCommonSections(const std::vector<std::string>& lines) {
  commonSections_.clear();
  for (const auto& line : lines)
    commonSections_.push_back(!line.empty() && line.front() == ';' ? line : DeleteChars(line, ' '));
  // Reloads the current skin when active, so the new sections apply at once.
  SetSkinName(skinName_);
}

TSkinReadSettings TsSkinManager::ReadSettings() const {
  // Each load reads these settings now, so changing hue, saturation, borders or sections takes
  // effect at the next LoadInto.
  return {commonSections_, extendedBorders_, hueOffset_, saturation_, this};
}

void TsSkinManager::SetHueOffset(int offset) {
  if (offset == hueOffset_) return;
  hueOffset_ = offset;
  if (!active_) return;
  // A load error is not caught here; it leaves this setter with the new value already stored.
  ReloadCurrent();
  if (!updatesSuspended_) UpdateSkinnedWindows(true);
}

void TsSkinManager::SetSaturation(int amount) {
  if (amount == saturation_) return;
  saturation_ = amount;
  if (!active_) return;
  // As with hue, the skin is reloaded from its source, so repeated changes never stack on already
  // changed pictures.
  ReloadCurrent();
  if (!updatesSuspended_) UpdateSkinnedWindows(true);
}

void TsSkinManager::SetExtendedBorders(bool value) {
  if (value == extendedBorders_) return;
  extendedBorders_ = value;
  // Tests SkinActive in the tables rather than active_, and updates windows even while updates are
  // suspended.
  if (tables_->Skin.SkinActive) {
    ReloadCurrent();
    UpdateSkinnedWindows(true);
  }
}

TsSkinManager::TLoadOutcome TsSkinManager::LoadInto(TSkinTables& tables, std::string& name) {
  // Packed files are looked for in the folder resolved against the program's,
  // as folder skins are and as the skin list finds them: taken from the
  // working directory, a listed packed skin would not load.
  const std::string directory = WithTrailingBackslash(GetFullSkinDirectory());
  const std::string packedFile = directory + name + kPackedExtension;
  // In preview mode the skin editor's folder wins over a packed file.
  const bool fromPacked = FileExists(packedFile) && !(SkinPreviewMode() && DirectoryExists(directory + name));
  if (fromPacked) {
    const auto packed = LoadPackedSkinFile(packedFile);
    const TSkinIni description(PackedDescription(*packed, packedFile));
    ReadSkinTables({&description, packed.get(), directory}, ReadSettings(), tables);
    return TLoadOutcome::Loaded;
  }
  const std::string folder = directory + name + "\\";
  // The live text is used for any name not found as a packed file; the folder path is still used
  // for pictures.
  if (const std::string* live = LiveSkinText()) {
    // The skin editor's options text stands in for the folder's own.
    const TSkinIni description(*live);
    ReadSkinTables({&description, nullptr, folder}, ReadSettings(), tables);
    return TLoadOutcome::Loaded;
  }
  if (FileExists(folder + kOptionsFile)) {
    const auto text = ReadWholeFile(folder + kOptionsFile);
    if (!text) throw ESkinError("Cannot read " + folder + kOptionsFile);
    const TSkinIni description(TextOf(*text));
    ReadSkinTables({&description, nullptr, folder}, ReadSettings(), tables);
    return TLoadOutcome::Loaded;
  }
  // An unknown name falls back to the first internal skin, and name is set to the skin actually
  // loaded. With no internal skins the result is NoSkin and the tables stay untouched.
  int index = internalSkins_.IndexOfName(name);
  if (index < 0) {
    if (internalSkins_.Count() == 0) return TLoadOutcome::NoSkin;
    index = 0;
  }
  const TsStoredSkin& stored = internalSkins_[index];
  if (stored.Data.empty()) {
    // No description: the sections stay, without masks.
    tables.Sections = tables_->Sections;
    ReadSkinTables({nullptr, nullptr, ""}, ReadSettings(), tables);
  } else {
    const auto packed = ReadPackedSkin(stored.Data);
    const TSkinIni description(PackedDescription(*packed, stored.Name));
    ReadSkinTables({&description, packed.get(), ""}, ReadSettings(), tables);
  }
  name = stored.Name;
  return TLoadOutcome::Loaded;
}

void TsSkinManager::SetSkinName(const std::string& name) {
  // Inactive, only the name is stored; it loads when the manager is switched on.
  if (active_) {
    LoadSkin(name);
  } else {
    skinName_ = name;
  }
  UpdateCommonDialogsMode();
}

void TsSkinManager::LoadSkin(const std::string& name) {
  const std::string oldName = skinName_;
  // Set before the load so OnBeforeChange and version notices see the new name; a failed load puts
  // the old one back.
  skinName_ = name;
  if (OnBeforeChange) OnBeforeChange(*this);
  // A prepared change is begun only when extended borders are on, updates are not suspended and
  // the change animation is enabled.
  const bool prepared = extendedBorders_ && !updatesSuspended_ && animEffects_.SkinChanging.Active;
  if (prepared) PrepareSkinChange(*this);
  loading_ = true;
  auto fresh = std::make_unique<TSkinTables>();
  std::string loadedName = name;
  TLoadOutcome outcome = TLoadOutcome::NoSkin;
  bool failed = false;
  try {
    outcome = LoadInto(*fresh, loadedName);
  } catch (const std::exception& e) {
    // The old skin stays, with its name and its tables; no window is told.
    failed = true;
    skinName_ = oldName;
    loading_ = false;
    if (notices_) notices_->ShowSkinError(e.what());
  }
  loading_ = false;
  bool refreshed = false;
  if (!failed) {
    if (outcome == TLoadOutcome::NoSkin) {
      active_ = false;
      // No skin found anywhere switches the manager off; the old tables are cleared, not kept.
      DeactivateSkin();
    } else {
      skinName_ = loadedName;
      // The old tables are released only here, after the fresh ones loaded fully.
      tables_ = std::move(fresh);
      TellOfLoadedSkin();
      if (!updatesSuspended_) {
        RefreshAllSkinnedWindows(true);
        refreshed = true;
      }
    }
  }
  // A load that failed or found no skin ends the change begun for it: the
  // forms come back as they were and the animation flag does not stay on.
  if (prepared && !refreshed) FinishSkinChange(*this, false);
  if (OnAfterChange) OnAfterChange(*this);
}

void TsSkinManager::ReloadCurrent() {
  auto fresh = std::make_unique<TSkinTables>();
  std::string name = skinName_;
  loading_ = true;
  try {
    const TLoadOutcome outcome = LoadInto(*fresh, name);
    loading_ = false;
    // NoSkin leaves the current skin and its tables as they were.
    if (outcome == TLoadOutcome::NoSkin) return;
  } catch (...) {
    loading_ = false;
    // loading_ is reset before the error leaves, so later refreshes are not blocked.
    throw;
  }
  // The fresh tables take over the current applied state, so a reload alone never applies or
  // removes a skin.
  fresh->Skin.SkinActive = tables_->Skin.SkinActive;
  skinName_ = name;
  tables_ = std::move(fresh);
  TellOfLoadedSkin();
}

void TsSkinManager::TellOfLoadedSkin() {
  if (notices_)
    for (const std::string& note : tables_->Notes) notices_->LogSkinNote(note);
  CheckSkinVersion();
}

void TsSkinManager::RefreshIfActive(bool animate) {
  if (active_) RefreshAllSkinnedWindows(animate);
}

void TsSkinManager::ResumeUpdates(bool animate, bool keepAnimation) {
  updatesSuspended_ = false;
  // The guard writes the saved animation flag back when this function leaves, even through an
  // exception. keepAnimation false switches the animation off for this refresh only.
  bool& changing = animEffects_.SkinChanging.Active;
  struct TRestore {
    bool& setting;
    bool saved;
    ~TRestore() { setting = saved; }
  } restore{changing, changing};
  if (!keepAnimation) changing = false;
  RefreshIfActive(animate);
}

void TsSkinManager::RefreshAllSkinnedWindows(bool animate) {
  // Skipped while a load is running, so windows never see half-filled tables.
  if (loading_) return;
  CloseAllSkinGlows();
  if (IsDefault() && SkinCreationHook().Install) SkinCreationHook().Install(*this);
  if (animate) FreezeSkinnedForms(*this);
  // No flag tells that this broadcast runs: each control looks its indexes
  // up again on SkinCmdRefresh itself, and no painter asks about it.
  tables_->Skin.SkinActive = false;
  LoadCommonMasks(*tables_, extendedBorders_);
  if (notices_) notices_->Broadcast(SkinCmdRefresh, *this);
  tables_->Skin.SkinActive = true;
  if (ISkinMenuPainter* painter = MenuPainter()) painter->SkinChanged();
  // Frozen forms are finished by UpdateSkinnedWindows without a second freeze; otherwise only the
  // done notice is sent.
  if (animate)
    UpdateSkinnedWindows(false);
  else if (notices_)
    notices_->SkinChangeDone(*this);
}

void TsSkinManager::UpdateSkinnedWindows(bool freeze) {
  // Order matters: windows hear of the coming skin, forms freeze if asked, the new skin is set,
  // the change is finished, then done is sent.
  if (notices_) notices_->Broadcast(SkinCmdBeforeNewSkin, *this);
  if (freeze) FreezeSkinnedForms(*this);
  if (notices_) notices_->Broadcast(SkinCmdSetNewSkin, *this);
  FinishSkinChange(*this, true);
  if (notices_) notices_->SkinChangeDone(*this);
}

void TsSkinManager::SetHoveredControl(void* window) {
  // The same window twice sends nothing. The new value is stored even without a notice sink.
  if (window == hoveredWnd_) return;
  void* previous = hoveredWnd_;
  hoveredWnd_ = window;
  if (notices_ == nullptr) return;
  // Leave goes to the old window before enter goes to the new one.
  if (previous != nullptr) notices_->SendToWindow(previous, SkinCmdMouseLeave, *this);
  if (window != nullptr) notices_->SendToWindow(window, SkinCmdMouseEnter, *this);
}

void TsSkinManager::CheckSkinVersion() {
  const std::string notice = SkinVersionNotice(tables_->Skin.Version, skinName_);
  // An empty notice means the version needs no message.
  if (!notice.empty() && notices_) notices_->ShowNotice(notice);
}

void TsSkinManager::DeactivateSkin() {
  if (IsDefault() && SkinCreationHook().Remove) SkinCreationHook().Remove(*this);
  deactivating_ = true;
  CloseAllSkinGlows();
  tables_->Skin.SkinActive = false;
  // Windows are told of the removal before the tables are emptied.
  if (notices_) notices_->Broadcast(SkinCmdRemoveSkin, *this);
  tables_->Masks.clear();
  tables_->MasterImage.reset();
  tables_->Patterns.clear();
  tables_->Sections.clear();
  // Resets every common index to -1 against the empty tables and drops any shadow images.
  LoadCommonMasks(*tables_, false);  // no skin, no extended border
  if (menuPainter_) menuPainter_->SkinChanged();
  deactivating_ = false;
}

std::string TsSkinManager::GetFullSkinDirectory() const {
  std::string result = skinDirectory_;
  // "..\Skins" with a program folder of "C:\App\Bin\" drops the trailing separator, cuts back to
  // "C:\App\" and adds "Skins". For "C:\" the cut empties the string, so the program folder itself
  // is used.
  if (result.rfind("..", 0) == 0) {
    // One folder up from the program's; the root stays the root.
    std::string folder = programFolder_;
    if (!folder.empty()) folder.pop_back();
    while (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.pop_back();
    if (folder.empty()) folder = programFolder_;
    return folder + result.substr(std::min<size_t>(3, result.size()));
  }
  if (result.rfind(".\\", 0) == 0 || result.rfind("./", 0) == 0) return programFolder_ + result.substr(2);
  // A colon, a doubled backslash or a leading slash marks a path as absolute; any other path is
  // joined to the program folder.
  const bool absolute = result.find(':') != std::string::npos || result.find("\\\\") != std::string::npos ||
                        (!result.empty() && result.front() == '/');
  return absolute ? result : programFolder_ + result;
}

std::vector<std::string> TsSkinManager::ListAvailableSkins(TSkinListKind kind, std::string& firstName) const {
  firstName.clear();
  std::vector<std::string> names;
  // Internal skins come first, and the first of them is firstName. Failing that, firstName is the
  // first skin found on disk in folder order, before sorting.
  for (int i = 0; i < internalSkins_.Count(); ++i) {
    names.push_back(internalSkins_[i].Name);
    if (i == 0) firstName = internalSkins_[i].Name;
  }
  const std::string directory = GetFullSkinDirectory();
  if (DirectoryExists(directory)) {
    const std::string prefix = WithTrailingBackslash(directory);
    for (const auto& entry : ListFolder(directory)) {
      if (entry.Name.empty() || entry.Name.front() == '.') continue;
      std::string name;
      if (entry.IsFolder) {
        // A folder is listed only when it holds Options.dat. Packed files need the exact
        // lower-case extension.
        if (kind != TSkinListKind::Packed && FileExists(prefix + entry.Name + "\\" + kOptionsFile)) name = entry.Name;
      } else if (kind != TSkinListKind::Folders && entry.Name.size() > 4 &&
                 entry.Name.compare(entry.Name.size() - 4, 4, kPackedExtension) == 0) {
        // The whole name before the extension, dots and all: that is the name
        // that loads the file again.
        name = entry.Name.substr(0, entry.Name.size() - 4);
      }
      if (name.empty()) continue;
      if (firstName.empty()) firstName = name;
      names.push_back(std::move(name));
    }
  }
  // Sorted without regard to case; a name present both internally and on disk appears twice.
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

int TsSkinManager::FindSectionIndex(const std::string& name) const { return lv::FindSectionIndex(tables_->Sections, name); }

bool TsSkinManager::IsValidSectionIndex(int index) const {
  return index >= 0 && static_cast<size_t>(index) < tables_->Sections.size();
}

bool TsSkinManager::IsValidMaskIndex(int index) const {
  return index >= 0 && static_cast<size_t>(index) < tables_->Masks.size();
}

int TsSkinManager::FindMaskIndex(int sectionIndex, const std::string& section, const std::string& property) const {
  return lv::FindMaskIndex(tables_->Sections, tables_->Masks, sectionIndex, section, property);
}

int TsSkinManager::FindMaskIndexByName(const std::string& section, const std::string& property) const {
  return lv::FindMaskIndexByName(tables_->Masks, section, property);
}

int TsSkinManager::FindTextureIndex(int sectionIndex, const std::string& section, const std::string& property) const {
  return lv::FindTextureIndex(tables_->Sections, tables_->Masks, sectionIndex, section, property);
}

int TsSkinManager::FindPatternIndex(int sectionIndex, const std::string& section, const std::string& property) const {
  return lv::FindPatternIndex(tables_->Sections, tables_->Patterns, sectionIndex, section, property);
}

namespace {

// A fixed margin, else the border width, else one image's measure.
int EffectiveMargin(int margin, int borderWidth, int measure) {
  // Example: margin 0, border width 0 and an image 16 wide give 16; a border width of 3 gives 3.
  if (margin > 0) return margin;
  return borderWidth > 0 ? borderWidth : measure;
}

TsMaskData WithOneImageAtLeast(TsMaskData mask) {
  // Works on a copy, so the table keeps its count of 0.
  if (mask.ImageCount == 0) mask.ImageCount = 1;
  return mask;
}

}  // namespace

int TsSkinManager::MaskMarginLeft(int i) const {
  // An index outside the mask table gives 0 for every side.
  if (!IsValidMaskIndex(i)) return 0;
  const TsMaskData& m = tables_->Masks[static_cast<size_t>(i)];
  return EffectiveMargin(m.MarginLeft, m.BorderWidth, MaskImageWidth(WithOneImageAtLeast(m)));
}

int TsSkinManager::MaskMarginRight(int i) const {
  // An image count of 0 counts as 1 here too, as for the left margin, and the
  // table keeps its count: the right margin never depends on whether the left
  // one was asked first.
  if (!IsValidMaskIndex(i)) return 0;
  const TsMaskData& m = tables_->Masks[static_cast<size_t>(i)];
  return EffectiveMargin(m.MarginRight, m.BorderWidth, MaskImageWidth(WithOneImageAtLeast(m)));
}

int TsSkinManager::MaskMarginTop(int i) const {
  if (!IsValidMaskIndex(i)) return 0;
  const TsMaskData& m = tables_->Masks[static_cast<size_t>(i)];
  // Top and bottom use the image height as stored, with no adjustment of the count.
  return EffectiveMargin(m.MarginTop, m.BorderWidth, MaskImageHeight(m));
}

int TsSkinManager::MaskMarginBottom(int i) const {
  if (!IsValidMaskIndex(i)) return 0;
  const TsMaskData& m = tables_->Masks[static_cast<size_t>(i)];
  return EffectiveMargin(m.MarginBottom, m.BorderWidth, MaskImageHeight(m));
}

const TsGeneralData* TsSkinManager::Section(const char* name) const {
  const int index = FindSectionIndex(name);
  return index >= 0 ? &tables_->Sections[static_cast<size_t>(index)] : nullptr;
}

namespace {

constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);

const TsGenState& StateOf(const TsGeneralData& section, bool hot) {
  // The second state is used only when hot and when the section has more than one state.
  return section.Props[hot && section.States > 1 ? 1 : 0];
}

}  // namespace

TColor TsSkinManager::GetGlobalColor() const {
  const int g = GlobalInfoIndex();
  // With no global section the system button-face colour is converted instead.
  return SkinColorToRGB(IsValidSectionIndex(g) ? tables_->Sections[static_cast<size_t>(g)].Color : clBtnFace);
}

TColor TsSkinManager::GetGlobalFontColor() const {
  const int g = GlobalInfoIndex();
  // With no global section the key colour is returned.
  return IsValidSectionIndex(g) ? SkinColorToRGB(tables_->Sections[static_cast<size_t>(g)].FontColor[0]) : KeyColor;
}

TColor TsSkinManager::GetGlobalHotColor() const {
  const int g = GlobalInfoIndex();
  return SkinColorToRGB(IsValidSectionIndex(g) ? tables_->Sections[static_cast<size_t>(g)].HotColor : clWindow);
}

TColor TsSkinManager::GetEditTextColor() const {
  const TsGeneralData* edit = Section("EDIT");
  return edit ? SkinColorToRGB(edit->Props[0].FontColor[0]) : clWindowText;
}

TColor TsSkinManager::GetHighlightColor(bool hot) const {
  const TsGeneralData* selection = Section("SELECTION");
  // The selection state colour wins. A missing section, -1 or the key colour falls back to the
  // menu item's hot colour.
  TColor color = selection ? StateOf(*selection, hot).Color : -1;
  if (color == -1 || color == KeyColor) {
    const TsGeneralData* item = Section("MENUITEM");
    // A menu item colour that is the key colour, white or -1 gives the system highlight colour.
    if (!item || item->HotColor == KeyColor || item->HotColor == 0xFFFFFF || item->HotColor == -1) return clHighlight;
    color = item->HotColor;
  }
  return SkinColorToRGB(color);
}

TColor TsSkinManager::GetHighlightTextColor(bool hot) const {
  if (const TsGeneralData* selection = Section("SELECTION")) {
    const TColor color = StateOf(*selection, hot).FontColor[0];
    // The selection font colour is returned as stored; only the menu-item colour below goes
    // through SkinColorToRGB.
    if (color != -1 && color != KeyColor) return color;
  }
  if (const TsGeneralData* item = Section("MENUITEM")) {
    const TColor color = item->HotFontColor[0];
    if (color != -1 && color != KeyColor) return SkinColorToRGB(color);
  }
  // Reached when neither section gives a usable colour.
  return clHighlightText;
}

}  // namespace lv
