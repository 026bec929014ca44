// The skin manager: owns the active skin's tables, finds and loads a skin from
// a packed file, a folder or the program itself, and tells the windows.
//
// Data flow of a load (SetSkinName): the name is looked for as "<name>.asz" in
// the skin directory, then as the folder "<name>" holding "Options.dat", then
// among the internal skins by name, last the first internal skin under its own
// name. The description and images are read into a new TSkinTables; only when
// the whole load succeeds does it replace the old one, and only then are the
// windows told (SkinCmdRefresh, SkinCmdBeforeNewSkin and SkinCmdSetNewSkin
// through ISkinNotices). A failed load keeps the old skin and its name and
// reports the failure's message.
//
// Indexes into the tables are valid until the next load; SkinCmdRefresh tells
// every control to look its indexes up again. Everything runs on the main thread.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "SkinCommands.h"
#include "SkinEffects.h"
#include "SkinMasks.h"
#include "SkinMenuPainter.h"
#include "SkinPack.h"
#include "SkinSections.h"

namespace lv {

class TsSkinManager;

// What the manager tells the world: the Windows part sends the commands to
// every window and shows failures in a message box; tests record them.
class ISkinNotices {
public:
  virtual ~ISkinNotices() = default;
  virtual void Broadcast(TSkinCommand command, TsSkinManager& manager) = 0;
  virtual void ShowSkinError(const std::string& text) = 0;
  // A notice about the loaded skin (its version); shown in a plain message box.
  virtual void ShowNotice(const std::string& text) { (void)text; }
  // A remark about the loaded skin for the log (a value kept as text).
  virtual void LogSkinNote(const std::string& text) { (void)text; }
  // A skin change has reached every window (after SkinCmdSetNewSkin, or after
  // SkinCmdRefresh when the change is not animated).
  virtual void SkinChangeDone(TsSkinManager& manager) { (void)manager; }
  // One command to one window (a window handle), lParam the manager.
  virtual void SendToWindow(void* window, TSkinCommand command, TsSkinManager& manager) {
    (void)window, (void)command, (void)manager;
  }
};

// The window-creation hook of the skinning engine, which the engine fills:
// the default manager installs it when it applies its skin to all windows
// and removes it when it takes its skin off (or goes). Unset: no hook.
struct TSkinCreationHook {
  std::function<void(TsSkinManager&)> Install;
  std::function<void(TsSkinManager&)> Remove;
};
TSkinCreationHook& SkinCreationHook();

// The application framework's switch for its newer file dialogs, which the
// Windows part fills; unset: there is no such switch.
std::function<void(bool useLatest)>& CommonDialogsModeSwitch();

// Indexes looked up once per load (-1: none).
struct TCommonMaskIndexes {
  enum Glyph { BoxChecked, BoxUnchecked, BoxGrayed, RadioChecked, RadioUnchecked, RadioGrayed,
               SmallChecked, SmallUnchecked, SmallGrayed, GlyphCount };
  enum Tab { TabTop, TabBottom, TabLeft, TabRight, TabCount };
  enum Scroll { BtnTop, BtnBottom, BtnLeft, BtnRight, SliderV, SliderH, ScrollCount };
  enum Track { Bar1H, Bar1V, Bar2H, Bar2V, TrackCount };
  struct Part {
    int Section = -1, Borders = -1, Glyph = -1, Pattern = -1, HotPattern = -1;
  };

  int GlobalInfo = -1;
  std::array<int, GlyphCount> Glyphs{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int ExBorder = -1;
  Part ComboButton;
  int ComboGlyph = -1;
  std::array<Part, TabCount> Tabs;
  std::array<Part, ScrollCount> Scrolls;
  std::array<Part, TrackCount> Tracks;
};

// Everything one load reads.
struct TSkinTables {
  TsSkinData Skin;
  std::vector<TsGeneralData> Sections;
  std::vector<TsMaskData> Masks;
  std::vector<TsPatternData> Patterns;
  std::shared_ptr<Bitmap32> MasterImage;
  TCommonMaskIndexes Common;
  PixelRect ExtBorderMargins;
  std::shared_ptr<Bitmap32> ShadowActive, ShadowInactive;
  // What the load passed over without failing (values kept as plain text).
  std::vector<std::string> Notes;
};

// Where a skin comes from while it is read.
struct TSkinSource {
  const TSkinIni* Description = nullptr;     // nullptr: an internal skin without data
  const TacSkinConvertor* Packed = nullptr;  // images from its entries instead of the folder
  std::string SkinFolder;                    // with its trailing backslash
};

// What the manager's settings change in a load.
struct TSkinReadSettings {
  std::vector<std::string> CommonSections;
  bool ExtendedBorders = false;
  int HueOffset = 0;   // degrees
  int Saturation = 0;  // per cent, -100 to 100 (larger amounts wrap)
  const TsSkinManager* Manager = nullptr;
};

// Reads a skin's images, masks and sections into tables (the readers of every
// load, in their order), recoloured by the hue offset and saturation. Throws
// ESkinError (and PictureError for a damaged picture).
void ReadSkinTables(const TSkinSource& source, const TSkinReadSettings& settings, TSkinTables& tables);
// Turns the hue of the loaded master image, own images and colours; the
// title-bar buttons keep theirs as GLOBALINFO's BIKEEPHUE says.
void ApplyHueOffset(TSkinTables& tables, int offset);
// Changes their saturation; the amount is taken modulo 101.
void ApplySaturation(TSkinTables& tables, int amount);
// The cached indexes, the sections' border and corner masks, the extended
// border's margins and images: run after every load and skin removal.
void LoadCommonMasks(TSkinTables& tables, bool extendedBorders);

// The control class lists by which windows get their skin handlers.
enum class TThirdPartyKind {
  Edits, Buttons, BitBtns, CheckBoxes, ComboBoxes, Grids, GroupBoxes, ListViews, Panels, TreeViews,
  WWEdits, GridEh, VirtualTrees, PageControl, TabControl, ToolBar, StatusBar, SpeedButton, Count
};
inline constexpr size_t kThirdPartyCount = static_cast<size_t>(TThirdPartyKind::Count);
// The default of each list; " " matches no class.
extern const std::array<const char*, kThirdPartyCount> kThirdPartyDefaults;

enum TSkinningRule : unsigned { srStdForms = 1, srStdDialogs = 2, srThirdParty = 4 };
enum class TSkinListKind { Folders = 0, Packed = 1, Both = 2 };

class TsSkinManager {
public:
  static constexpr char kDefaultSkinDirectory[] = "c:\\Skins";
  static constexpr char kVersion[] = "7.26";

  // The first manager made becomes the default one.
  explicit TsSkinManager(ISkinNotices* notices = nullptr);
  ~TsSkinManager();
  TsSkinManager(const TsSkinManager&) = delete;
  TsSkinManager& operator=(const TsSkinManager&) = delete;

  static TsSkinManager* Default();

  // The folder of the program, with its trailing separator: relative skin
  // directories are taken from there.
  void SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }
  const std::string& ProgramFolder() const { return programFolder_; }
  void SetNotices(ISkinNotices* notices) { notices_ = notices; }

  // Settings.
  bool Active() const { return active_; }
  void SetActive(bool active);
  const std::string& SkinDirectory() const { return skinDirectory_; }
  void SetSkinDirectory(const std::string& directory);
  const std::string& SkinName() const { return skinName_; }
  // Loads the skin; see the top of this file.
  void SetSkinName(const std::string& name);
  // The loaded skin's version ("6.4"), or "N/A" without a skin.
  std::string SkinInfo() const;
  std::string Version() const { return kVersion; }
  int HueOffset() const { return hueOffset_; }
  // Reloads the skin with its colours turned; failures pass to the caller.
  void SetHueOffset(int offset);
  int Saturation() const { return saturation_; }
  void SetSaturation(int amount);
  const std::vector<std::string>& CommonSections() const { return commonSections_; }
  // Blanks are removed from every line not starting with ";"; then reloads.
  void SetCommonSections(const std::vector<std::string>& lines);
  TsStoredSkins& InternalSkins() { return internalSkins_; }
  bool ExtendedBorders() const { return extendedBorders_; }
  void SetExtendedBorders(bool value);
  unsigned SkinningRules() const { return skinningRules_; }
  void SetSkinningRules(unsigned rules);
  // The default manager chooses the program's file dialogs: the older ones,
  // which the creation hook can skin, while it is active and skins standard
  // dialogs; the system's newer ones otherwise.
  void UpdateCommonDialogsMode();
  bool SkinnedPopups() const { return skinnedPopups_; }
  // Menus drawn by the skin or by the system; the menu painter follows.
  void SetSkinnedPopups(bool value);
  // The menu options and the extra-line event (SkinMenuPainter.h).
  TacMenuSupport& MenuSupport() { return menuSupport_; }
  const TacMenuSupport& MenuSupport() const { return menuSupport_; }
  TacGetExtraLineData OnGetMenuExtraLineData;
  // The menu painter, made when first asked for; nullptr while the engine
  // has registered no maker.
  ISkinMenuPainter* MenuPainter();
  bool IsDefault() const { return Default() == this; }
  void SetIsDefault(bool value);
  std::string ThirdParty(TThirdPartyKind kind) const { return thirdParty_[static_cast<size_t>(kind)]; }
  void SetThirdParty(TThirdPartyKind kind, const std::string& lines);
  // The parsed class lists; with replaceAll every list takes its default,
  // else only empty ones do.
  void UpdateThirdPartyLists(bool replaceAll);
  const std::vector<std::string>& ThirdList(TThirdPartyKind kind) const {
    return thirdLists_[static_cast<size_t>(kind)];
  }

  std::function<void(TsSkinManager&)> OnBeforeChange;
  std::function<void(TsSkinManager&)> OnAfterChange;

  // The directory made absolute against the program's folder; no separator added.
  std::string GetFullSkinDirectory() const;
  // Internal skins first, then the folder skins (kind Folders, Both) and the
  // packed skins (Packed, Both) of the skin directory, sorted without regard
  // to case. firstName: the first internal skin, else the first one found.
  std::vector<std::string> ListAvailableSkins(TSkinListKind kind, std::string& firstName) const;

  // The window under the mouse (a window handle; nullptr for none), as the
  // skinned controls report it when the mouse enters them.
  void* HoveredWnd() const { return hoveredWnd_; }
  // A new window under the mouse: the previous one is sent SkinCmdMouseLeave,
  // then the new one SkinCmdMouseEnter (nothing when it is the same one).
  void SetHoveredControl(void* window);
  // True while the skin is being taken off every window (DeactivateSkin).
  bool RemovingSkin() const { return deactivating_; }

  // The last system command of the application window while a skin is
  // active: 2 after a minimise, 1 after a restore, 0 after any other.
  unsigned AppMinimizeState() const { return appMinimizeState_; }
  void SetAppMinimizeState(unsigned state) { appMinimizeState_ = state; }

  // The effect settings (SkinEffects.h); the main window's manager keeps
  // the minimize animation off.
  TacAnimEffects& AnimEffects() { return animEffects_; }
  const TacAnimEffects& AnimEffects() const { return animEffects_; }
  TacSkinEffects& Effects() { return effects_; }
  const TacSkinEffects& Effects() const { return effects_; }

  // Skin-change notices. With freeze the skinned forms stop redrawing first;
  // the change ends with their new look (SkinForms.h).
  void RefreshAllSkinnedWindows(bool animate);
  void UpdateSkinnedWindows(bool freeze = false);
  void DeactivateSkin();
  // RefreshAllSkinnedWindows while the manager is active.
  void RefreshIfActive(bool animate);
  // Loads while updates are suspended tell no window; resuming refreshes them
  // once, without the skin-change animation unless keepAnimation.
  void SuspendUpdates() { updatesSuspended_ = true; }
  void ResumeUpdates(bool animate, bool keepAnimation);
  bool UpdatesSuspended() const { return updatesSuspended_; }
  bool Loading() const { return loading_; }
  // True from the start of the destructor: commands from a manager being
  // destroyed tell its users to forget it.
  bool Destroying() const { return destroying_; }

  // The loaded skin.
  const TSkinTables& Tables() const { return *tables_; }
  const TsSkinData& LoadedSkin() const { return tables_->Skin; }
  const std::vector<TsGeneralData>& SectionTable() const { return tables_->Sections; }
  const std::vector<TsMaskData>& MaskTable() const { return tables_->Masks; }
  const std::vector<TsPatternData>& PatternTable() const { return tables_->Patterns; }
  const Bitmap32* MasterImage() const { return tables_->MasterImage.get(); }
  const TCommonMaskIndexes& CommonMasks() const { return tables_->Common; }
  int GlobalInfoIndex() const { return tables_->Common.GlobalInfo; }
  // The extended border around forms: the width of its shadow band on each
  // side, and the shadow picture that a frame painter stretches around an
  // active or inactive frame (nullptr without one). Empty while extended
  // borders are off or no skin is loaded.
  const PixelRect& ExtBorderMargins() const { return tables_->ExtBorderMargins; }
  const Bitmap32* ExtBorderShadow(bool active) const {
    return (active ? tables_->ShadowActive : tables_->ShadowInactive).get();
  }
  // Whether forms get an extended border: the setting, where the system has
  // layered windows.
  bool GetExtendedBorders() const { return extendedBorders_ && SkinSystemCaps().LayeredWindows; }

  // Lookups (Skins/Data/SkinSections.h, SkinMasks.h) on the loaded tables.
  int FindSectionIndex(const std::string& name) const;
  bool IsValidSectionIndex(int index) const;
  bool IsValidMaskIndex(int index) const;
  int FindMaskIndex(int sectionIndex, const std::string& section, const std::string& property) const;
  int FindMaskIndexByName(const std::string& section, const std::string& property) const;
  int FindTextureIndex(int sectionIndex, const std::string& section, const std::string& property) const;
  int FindPatternIndex(int sectionIndex, const std::string& section, const std::string& property) const;
  // The effective margins of a mask (an image count of 0 counts as 1).
  int MaskMarginLeft(int maskIndex) const;
  int MaskMarginTop(int maskIndex) const;
  int MaskMarginRight(int maskIndex) const;
  int MaskMarginBottom(int maskIndex) const;

  // Colours of the loaded skin, RGB unless a system colour stands in.
  TColor GetGlobalColor() const;
  TColor GetGlobalFontColor() const;
  TColor GetGlobalHotColor() const;
  TColor GetEditTextColor() const;
  TColor GetHighlightColor(bool hot) const;
  TColor GetHighlightTextColor(bool hot) const;

private:
  enum class TLoadOutcome { Loaded, NoSkin };
  TLoadOutcome LoadInto(TSkinTables& tables, std::string& name);
  void LoadSkin(const std::string& name);
  void ReloadCurrent();
  // The notes and the version notice of a skin just read.
  void TellOfLoadedSkin();
  // Tells of a skin newer than the engine (or, under "/actest", an old one).
  void CheckSkinVersion();
  TSkinReadSettings ReadSettings() const;
  const TsGeneralData* Section(const char* name) const;

  ISkinNotices* notices_;
  std::string programFolder_;
  bool active_ = true;
  std::string skinDirectory_ = kDefaultSkinDirectory;
  std::string skinName_;
  std::vector<std::string> commonSections_;
  int hueOffset_ = 0;
  int saturation_ = 0;
  TsStoredSkins internalSkins_;
  bool extendedBorders_ = false;
  unsigned skinningRules_ = srStdForms | srStdDialogs | srThirdParty;
  bool skinnedPopups_ = true;
  std::array<std::string, kThirdPartyCount> thirdParty_;
  std::array<std::vector<std::string>, kThirdPartyCount> thirdLists_;
  bool updatesSuspended_ = false;
  bool loading_ = false;
  bool deactivating_ = false;
  bool destroying_ = false;
  void* hoveredWnd_ = nullptr;
  unsigned appMinimizeState_ = 0;
  TacAnimEffects animEffects_;
  TacSkinEffects effects_;
  std::unique_ptr<TSkinTables> tables_;
  TacMenuSupport menuSupport_;
  // Last member: it goes first, while the manager is still whole.
  std::unique_ptr<ISkinMenuPainter> menuPainter_;
};

}  // namespace lv
