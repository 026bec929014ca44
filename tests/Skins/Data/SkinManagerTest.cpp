/*
 * Tests the skin manager from loading through recolouring. It covers loading the program's skins
 * from folders, packed .asz files and the internal store; the commands windows hear and their
 * order; refusing damaged skins while keeping the old one; listing skins and resolving the skin
 * directory; colour fallbacks; extended borders and shadows; the file dialog mode; version
 * notices; common sections; hover notices; the default manager; and hue and saturation. The
 * fixture gives each test a fresh program folder with its own Skins directory, and a Recorder that
 * collects every command, error, note and notice the manager reports.
 */
#include "SkinManager.h"

#include "BitmapUtils.h"
#include "BmpFile.h"
#include "SkinUtils.h"
#include "TestBytes.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The skins of the program, as the repository holds them.
using lv::test::kSkinsDir;

using lv::test::BytesOf;

// Records a failed read against its path and returns no bytes, so the test goes on and fails at
// its own checks.
Bytes FileBytes(const std::string& path) {
  const auto bytes = lv::ReadWholeFile(path);
  EXPECT_TRUE(bytes) << path;
  return bytes.value_or(Bytes{});
}

// What the manager tells the windows.
struct Recorder : lv::ISkinNotices {
  std::vector<unsigned> commands;
  std::vector<std::string> errors;
  std::vector<std::string> notes, notices;
  void LogSkinNote(const std::string& text) override { notes.push_back(text); }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void Broadcast(lv::TSkinCommand command, lv::TsSkinManager&) override { commands.push_back(command); }
  void ShowSkinError(const std::string& text) override { errors.push_back(text); }
  // Commands sent to one window: (window, command).
  std::vector<std::pair<void*, unsigned>> sent;
  void SendToWindow(void* window, lv::TSkinCommand command, lv::TsSkinManager&) override {
    sent.emplace_back(window, command);
  }
};

// A skin directory of its own for every test, holding the program's skins as
// folders and as packed files, and a manager that finds it.
class SkinManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder name joins the random seed and the test name, so no two tests share a folder.
    dir_ = fs::temp_directory_path() /
           ("lv-skins-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes whatever an earlier run may have left there.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Skins");
    // The trailing separator matters: the relative "Skins" is resolved against this folder.
    manager_.SetProgramFolder(dir_.string() + "/");
    manager_.SetSkinDirectory("Skins");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Skins() const { return (dir_ / "Skins").string(); }

  void WriteFolder(const std::string& name, const std::vector<lv::TPackedEntry>& entries) {
    fs::create_directories(dir_ / "Skins" / name);
    for (const auto& e : entries) lv::WriteWholeFile((dir_ / "Skins" / name / e.Name).string(), e.Data);
  }
  // The .asz extension is what makes the file count as a packed skin when skins are listed.
  void WritePacked(const std::string& name, const Bytes& bytes) {
    lv::WriteWholeFile((dir_ / "Skins" / (name + ".asz")).string(), bytes);
  }
  void AddInternal(const std::string& name, const Bytes& data) {
    lv::TsStoredSkin skin;
    skin.Name = name;
    skin.Data = data;
    manager_.InternalSkins().Add(skin);
  }

  fs::path dir_;
  Recorder notices_;
  // Declared after notices_, so the manager is built after the recorder it reports to and
  // destroyed before it.
  lv::TsSkinManager manager_{&notices_};
};

// The entries of one of the program's skins, from its folder or packed file.
std::vector<lv::TPackedEntry> EntriesOf(const std::string& path) {
  std::vector<lv::TPackedEntry> entries;
  // A folder skin is read as exactly three files. A packed skin gives its options stream plus
  // every image item it holds.
  if (fs::is_directory(path)) {
    for (const char* name : {"Options.dat", "MASTER.BMP", "BUTTONHUGE.PNG"}) entries.push_back({name, FileBytes(path + "/" + name)});
    return entries;
  }
  const auto reader = lv::ReadPackedSkin(FileBytes(path));
  entries.push_back({"Options.dat", *reader->OptionsStream});
  for (const auto& item : reader->ImageItems) entries.push_back({item.ItemName, item.ItemData});
  return entries;
}

// Every section the program's windows are painted with.
const char* const kSections[] = {
    "GLOBALINFO", "FORM", "FORMTITLE", "CAPTION", "DIALOG", "BUTTON", "CHECKBOX", "RADIOBUTTON", "GROUPBOX",
    "PANEL", "TOOLBAR", "TOOLBUTTON", "MAINMENU", "MENUITEM", "MENULINE", "SELECTION", "HINT", "EDIT", "COMBOBOX",
    "COMBOBTN", "COLHEADER", "STATUSBAR", "TRACKBAR", "GAUGE", "PROGRESSH", "PROGRESSV", "PAGECONTROL", "TABTOP",
    "TABBOTTOM", "TABLEFT", "TABRIGHT", "SCROLLBAR1H", "SCROLLBAR1V", "SCROLLSLIDERH", "SCROLLSLIDERV",
    "SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT", "SPEEDBUTTON", "ICOLINE", "SPLITTER"};

void ExpectWholeSkin(const lv::TsSkinManager& m, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(m.LoadedSkin().SkinActive);
  EXPECT_EQ(m.SkinInfo(), "1");
  // Each listed section must be found, with any index of 0 or above.
  for (const char* section : kSections) EXPECT_GE(m.FindSectionIndex(section), 0) << section;
  ASSERT_NE(m.MasterImage(), nullptr);
  EXPECT_GT(m.MasterImage()->Width(), 100);
  const auto& common = m.CommonMasks();
  for (int glyph : common.Glyphs) EXPECT_TRUE(m.IsValidMaskIndex(glyph));
  for (const auto& tab : common.Tabs) EXPECT_TRUE(m.IsValidMaskIndex(tab.Borders));
  for (const auto& scroll : common.Scrolls) EXPECT_TRUE(m.IsValidMaskIndex(scroll.Borders));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(m.IsValidMaskIndex(common.Scrolls[static_cast<size_t>(i)].Glyph));
  EXPECT_TRUE(m.IsValidMaskIndex(common.ComboGlyph));
  // Every mask of the master image lies inside it.
  for (const auto& mask : m.MaskTable()) {
    const lv::PixelRect bounds = mask.OwnImage ? mask.OwnImage->Bounds() : m.MasterImage()->Bounds();
    // A rectangle that equals its own intersection with the image bounds lies wholly inside the
    // image.
    EXPECT_EQ(mask.MaskRect.Intersect(bounds), mask.MaskRect) << mask.SectionName << " " << mask.PropertyName;
    EXPECT_GT(lv::MaskImageWidth(mask), 0) << mask.SectionName << " " << mask.PropertyName;
  }
  // A section without a border of its own takes its parent's.
  const int big = m.FindSectionIndex("BUTTON_BIG");
  // BUTTON_BIG has no border of its own, so it is expected to hold BUTTON's BORDERSMASK index.
  EXPECT_EQ(m.SectionTable()[static_cast<size_t>(big)].BordersMaskIndex,
            m.FindMaskIndexByName("BUTTON", "BORDERSMASK"));
  // The big button's border is a PNG picture of its own.
  const int huge = m.FindMaskIndexByName("BUTTON_HUGE", "BORDERSMASK");
  ASSERT_TRUE(m.IsValidMaskIndex(huge));
  const auto& hugeMask = m.MaskTable()[static_cast<size_t>(huge)];
  ASSERT_TRUE(hugeMask.OwnImage);
  EXPECT_EQ(lv::MaskImageWidth(hugeMask), 48);
  EXPECT_EQ(hugeMask.MarginLeft, 12);
  // Master pixels are opaque except the key colour.
  EXPECT_EQ(lv::PixelA(m.MasterImage()->Pixel(m.MasterImage()->Width() - 1, 0)) == 0,
            m.MasterImage()->Pixel(m.MasterImage()->Width() - 1, 0) == lv::KeyPixel);
  EXPECT_NE(m.GetHighlightColor(false), m.GetGlobalColor());
}

TEST_F(SkinManagerTest, OurSkinsLoadFromFoldersPackedFilesAndTheProgram) {
  const std::string sources[] = {kSkinsDir + "/Data/InternalSkin/LumivartaLight.asz",
                                 kSkinsDir + "/Shipped/Lumivarta Dark", kSkinsDir + "/Shipped/Lumivarta Teal.asz"};
  for (const auto& source : sources) {
    const auto entries = EntriesOf(source);
    // Each source is turned into entries and repacked, then stored three ways. Every way must load
    // to the same complete skin.
    const Bytes packed = lv::WritePackedSkin(entries);
    WriteFolder("Folder", entries);
    WritePacked("Packed", packed);
    manager_.InternalSkins().Clear();
    AddInternal("Inside", packed);
    for (const char* name : {"Folder", "Packed", "Inside"}) {
      manager_.SetSkinName(name);
      EXPECT_EQ(manager_.SkinName(), name);
      ExpectWholeSkin(manager_, source + " as " + name);
    }
    // The folder is removed so the next source's files do not mix with this one's.
    fs::remove_all(dir_ / "Skins" / "Folder");
  }
  // The message after << is only evaluated when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(notices_.errors.empty()) << notices_.errors.front();
}

TEST_F(SkinManagerTest, ShippedSkinsAreListedAndLoadFromTheSkinsFolder) {
  manager_.SetSkinDirectory(kSkinsDir + "/Shipped");
  AddInternal("Lumivarta Light (internal)", FileBytes(kSkinsDir + "/Data/InternalSkin/LumivartaLight.asz"));
  std::string first;
  const auto names = manager_.ListAvailableSkins(lv::TSkinListKind::Both, first);
  EXPECT_EQ(names, (std::vector<std::string>{"Lumivarta Dark", "Lumivarta Light (internal)", "Lumivarta Teal"}));
  // In both listing tests, the out parameter receives the name of the internal skin.
  EXPECT_EQ(first, "Lumivarta Light (internal)");
  for (const auto& name : names) {
    manager_.SetSkinName(name);
    ExpectWholeSkin(manager_, name);
  }
  // A skin loaded from disk records its folder with a trailing backslash.
  EXPECT_EQ(manager_.LoadedSkin().SkinFolder, manager_.GetFullSkinDirectory() + "\\");
}

TEST_F(SkinManagerTest, LoadTellsTheWindowsInOrder) {
  AddInternal("A", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=2.5\n")}}));
  EXPECT_EQ(manager_.SkinInfo(), "N/A");
  manager_.SetSkinName("A");
  // By the command table below: refresh (1), before new skin (16), then set new skin (3).
  EXPECT_EQ(notices_.commands, (std::vector<unsigned>{1, 16, 3}));
  EXPECT_EQ(manager_.SkinInfo(), "2.5");
  // Version reports the engine's version, not the skin's own VERSION.
  EXPECT_EQ(manager_.Version(), "7.26");
  notices_.commands.clear();
  manager_.SuspendUpdates();
  manager_.SetSkinName("A");
  // While updates are suspended, a load tells no window anything. Resuming sends the three
  // commands of a load.
  EXPECT_TRUE(notices_.commands.empty());
  manager_.ResumeUpdates(true, true);
  EXPECT_EQ(notices_.commands, (std::vector<unsigned>{1, 16, 3}));
  notices_.commands.clear();
  manager_.SetActive(false);
  // Switching the manager off sends remove skin (2), empties the section table and resets the skin
  // info.
  EXPECT_EQ(notices_.commands, (std::vector<unsigned>{2}));
  EXPECT_TRUE(manager_.SectionTable().empty());
  EXPECT_EQ(manager_.SkinInfo(), "N/A");
}

// The manager owns its menu painter: made when first asked for, told of each
// skin change and of the popups setting, freed with the manager.
TEST_F(SkinManagerTest, MenuPainterFollowsTheSkinAndGoesWithTheManager) {
  struct Painter : lv::ISkinMenuPainter {
    std::vector<std::string>* calls;
    explicit Painter(std::vector<std::string>* c) : calls(c) {}
    ~Painter() override { calls->push_back("freed"); }
    void UpdateActive() override { calls->push_back("active"); }
    void SkinChanged() override { calls->push_back("skin"); }
  };
  std::vector<std::string> calls;
  const auto saved = lv::SkinMenuPainterMaker();
  // Every menu painter the manager makes is a Painter logging into calls. The previous maker is
  // restored after the block.
  lv::SkinMenuPainterMaker() = [&calls](lv::TsSkinManager&) { return std::make_unique<Painter>(&calls); };
  {
    Recorder notices;
    lv::TsSkinManager manager(&notices);
    EXPECT_EQ(manager.MenuSupport().ExtraLineWidth, 32);
    EXPECT_FALSE(manager.MenuSupport().UseExtraLine);
    ASSERT_NE(manager.MenuPainter(), nullptr);
    // Asking twice returns the same painter, so it is made only once.
    EXPECT_EQ(manager.MenuPainter(), manager.MenuPainter());
    manager.InternalSkins().Clear();
    lv::TsStoredSkin skin;
    skin.Name = "A";
    skin.Data = lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=2.5\n")}});
    manager.InternalSkins().Add(skin);
    manager.SetSkinName("A");
    manager.SetSkinnedPopups(false);
    manager.SetActive(false);
  }
  lv::SkinMenuPainterMaker() = saved;
  // The calls are: "skin" for the load, "active" for the popups setting, "skin" for switching off,
  // and "freed" when the manager is destroyed at the end of the block.
  EXPECT_EQ(calls, (std::vector<std::string>{"skin", "active", "skin", "freed"}));
}

// The numbers the commands travel as: windows of other parts of the program
// and stored settings of the skin editor rely on every one of them.
TEST(SkinCommands, EachCommandHasItsNumber) {
  const std::pair<lv::TSkinCommand, unsigned> table[] = {
      {lv::SkinCmdRefresh, 1},              {lv::SkinCmdRemoveSkin, 2},
      {lv::SkinCmdSetNewSkin, 3},           {lv::SkinCmdGetProvider, 4},
      {lv::SkinCmdRepaintAfterUpdate, 6},   {lv::SkinCmdIsSkinned, 7},
      {lv::SkinCmdSetUpdating, 8},          {lv::SkinCmdUrgentPainting, 9},
      {lv::SkinCmdGetUpdating, 10},         {lv::SkinCmdSetSection, 15},
      {lv::SkinCmdBeforeNewSkin, 16},       {lv::SkinCmdBackgroundChanged, 17},
      {lv::SkinCmdRepaintControl, 18},      {lv::SkinCmdGetComplexBackground, 19},
      {lv::SkinCmdRefreshBackground, 20},   {lv::SkinCmdGetColor, 21},
      {lv::SkinCmdSetHalfVisible, 22},      {lv::SkinCmdPaintCache, 23},
      {lv::SkinCmdSkinChildren, 25},        {lv::SkinCmdGetSection, 26},
      {lv::SkinCmdGetSkinManager, 27},      {lv::SkinCmdAttachChildren, 28},
      {lv::SkinCmdMouseEnter, 29},          {lv::SkinCmdMouseLeave, 30},
      {lv::SkinCmdBeginUpdate, 31},         {lv::SkinCmdEndUpdate, 32},
      {lv::SkinCmdGetBackground, 34},       {lv::SkinCmdGetDisabledEffect, 35},
      {lv::SkinCmdGetContainerState, 36},   {lv::SkinCmdSetPrintDC, 38},
      {lv::SkinCmdLockRedraw, 51},          {lv::SkinCmdUnlockRedraw, 52},
      {lv::SkinCmdGetApplication, 60},      {lv::SkinCmdGetClientOffset, 61},
  };
  // Structured binding gives each command with the number it must convert to.
  for (const auto& [command, number] : table) EXPECT_EQ(unsigned(command), number) << number;
}

// Each damaged skin is refused with a message; the skin loaded before stays,
// with its name and tables, and no window is told anything.
TEST_F(SkinManagerTest, FailedLoadKeepsTheOldSkin) {
  const Bytes good = lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=3\n[BUTTON]\nCOLOR=5\n")}});
  WritePacked("Good", good);
  lv::Bitmap32 tiny(4, 4);
  Bytes cutBmp = lv::WriteBmp(tiny, 24);
  // Cut to 30 bytes, the BMP file ends inside its headers.
  cutBmp.resize(30);
  struct Case {
    const char* what;
    Bytes packed;
  };
  Bytes notPacked = good;
  // Overwriting byte 3 keeps the length but stops the file from reading as a packed skin.
  notPacked[3] = 'F';
  Bytes truncated(good.begin(), good.end() - 10);
  const Case cases[] = {
      {"not a packed skin", notPacked},
      {"cut short", truncated},
      {"no description", lv::WritePackedSkin({{"MASTER.BMP", lv::WriteBmp(tiny, 24)}})},
      {"damaged master image",
       lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\n")}, {"MASTER.BMP", cutBmp}})},
      {"strict value", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nSHADOW1BLUR=soft\n")}})},
      {"short mask value", lv::WritePackedSkin({{"Options.dat", BytesOf("[BUTTON]\nBORDERSMASK=^0001^0002\n")}})},
      {"mask without images",
       lv::WritePackedSkin({{"Options.dat", BytesOf("[B]\nBORDERSMASK=^0000^0000^0010^0010^0000^0000^0000^0000^0^0^0^0\n")}})},
  };
  for (const auto& c : cases) {
    manager_.SetSkinName("Good");
    ASSERT_EQ(manager_.SkinName(), "Good");
    // The table's address is kept to show that a refused load leaves the same table object in
    // place, not a rebuilt one.
    const auto* sections = &manager_.SectionTable();
    notices_.commands.clear();
    notices_.errors.clear();
    WritePacked("Bad", c.packed);
    manager_.SetSkinName("Bad");
    EXPECT_EQ(manager_.SkinName(), "Good") << c.what;
    // Exactly one error per damaged skin, and the message is not empty.
    ASSERT_EQ(notices_.errors.size(), 1u) << c.what;
    EXPECT_FALSE(notices_.errors[0].empty()) << c.what;
    EXPECT_TRUE(notices_.commands.empty()) << c.what;
    EXPECT_EQ(&manager_.SectionTable(), sections) << c.what;
    EXPECT_EQ(manager_.SkinInfo(), "3") << c.what;
    // Index 1 is BUTTON, the second section of the good skin's description. It must still hold
    // COLOR=5.
    EXPECT_EQ(manager_.SectionTable()[1].Color, 5) << c.what;
  }
}

// A third-party skin's text keys may start like a mask form: the skin loads,
// each such value stays the key's text and is logged, and the real masks
// beside them keep their reading.
TEST_F(SkinManagerTest, TextKeysThatStartLikeMasksDoNotFailTheLoad) {
  const char* texts[][2] = {{"AUTHOR", "@alice"},
                            {"DESCRIPTION", "~ calm ~"},
                            {"TITLE", "Team #1 (3,1,x)"},
                            {"HOME", "^_^"},
                            {"SIGN", "@"}};
  // BOXCHECKED is a real mask in the six-field @ form, and the INFO keys below are plain texts.
  std::string description = "[GLOBALINFO]\nVERSION=4\nBOXCHECKED=@0048@0078@0096@0091@3@0\n[INFO]\n";
  for (const auto& t : texts) description += std::string(t[0]) + "=" + t[1] + "\n";
  // A real mask in the twelve-field ^ form, placed after the texts to show it still reads as a
  // mask.
  description += "[BUTTON]\nCOLOR=5\nBORDERSMASK=^0186^0000^0249^0042^0000^0000^0000^0000^3^1^5^0\n";
  WritePacked("Third", lv::WritePackedSkin({{"Options.dat", BytesOf(description)}}));
  manager_.SetSkinName("Third");
  EXPECT_EQ(manager_.SkinName(), "Third");
  EXPECT_TRUE(notices_.errors.empty()) << notices_.errors.front();
  EXPECT_EQ(manager_.SkinInfo(), "4");
  // One note per text key, in the order the keys appear, naming both the key and its value.
  ASSERT_EQ(notices_.notes.size(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_NE(notices_.notes[i].find(texts[i][0]), std::string::npos) << notices_.notes[i];
    EXPECT_NE(notices_.notes[i].find(texts[i][1]), std::string::npos) << notices_.notes[i];
    EXPECT_EQ(manager_.FindMaskIndexByName("INFO", texts[i][0]), -1) << texts[i][0];
  }
  const int glyph = manager_.FindMaskIndexByName("GLOBALINFO", "BOXCHECKED");
  ASSERT_GE(glyph, 0);
  // The four leading fields of the @ value give the rectangle 48,78 to 96,91.
  EXPECT_EQ(manager_.MaskTable()[size_t(glyph)].MaskRect, (lv::PixelRect{48, 78, 96, 91}));
  const int button = manager_.FindSectionIndex("BUTTON");
  ASSERT_GE(button, 0);
  ASSERT_GE(manager_.SectionTable()[size_t(button)].BordersMaskIndex, 0);
  EXPECT_EQ(manager_.MaskTable()[size_t(manager_.SectionTable()[size_t(button)].BordersMaskIndex)].MaskRect,
            (lv::PixelRect{186, 0, 249, 42}));
}

TEST_F(SkinManagerTest, UnknownNamesFallBackToTheFirstInternalSkin) {
  manager_.SetSkinName("Nowhere");
  EXPECT_FALSE(manager_.Active());  // nothing at all to load
  // With no skin anywhere, the manager switches off and windows hear remove skin (2).
  EXPECT_EQ(notices_.commands, (std::vector<unsigned>{2}));
  AddInternal("First", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=1\n")}}));
  AddInternal("Second", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=2\n")}}));
  manager_.SetSkinName("Second");
  // The earlier failed load left the manager inactive, so this call only stores the name.
  // SetActive(true) then loads it.
  EXPECT_EQ(manager_.SkinInfo(), "N/A");  // switched off: nothing loads
  manager_.SetActive(true);
  EXPECT_EQ(manager_.SkinInfo(), "2");
  manager_.SetSkinName("Nowhere");
  // An unknown name falls back to the first internal skin added. A skin from the store records no
  // folder.
  EXPECT_EQ(manager_.SkinName(), "First");
  EXPECT_EQ(manager_.SkinInfo(), "1");
  EXPECT_EQ(manager_.LoadedSkin().SkinFolder, "");
}

TEST_F(SkinManagerTest, SkinListByKind) {
  const Bytes packed = lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\n")}});
  WritePacked("a.b", packed);
  WritePacked("zeta", packed);
  // Neither the upper-case .ASZ file nor the file whose name starts with a dot appears in any of
  // the lists below.
  lv::WriteWholeFile(Skins() + "/Upper.ASZ", packed);
  lv::WriteWholeFile(Skins() + "/.hidden.asz", packed);
  WriteFolder("Folder skin", {{"Options.dat", BytesOf("[GLOBALINFO]\n")}});
  // A folder without Options.dat is not listed.
  fs::create_directories(dir_ / "Skins" / "Empty folder");
  AddInternal("Inner", packed);
  struct Case {
    lv::TSkinListKind kind;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {lv::TSkinListKind::Folders, {"Folder skin", "Inner"}},
      {lv::TSkinListKind::Packed, {"a.b", "Inner", "zeta"}},
      {lv::TSkinListKind::Both, {"a.b", "Folder skin", "Inner", "zeta"}},
  };
  for (const auto& c : cases) {
    std::string first;
    EXPECT_EQ(manager_.ListAvailableSkins(c.kind, first), c.names);
    EXPECT_EQ(first, "Inner");
  }
  // A listed name loads the file it came from.
  manager_.SetSkinName("a.b");
  EXPECT_EQ(manager_.SkinName(), "a.b");
  EXPECT_EQ(manager_.LoadedSkin().SkinFolder, manager_.GetFullSkinDirectory() + "\\");
  manager_.SetSkinDirectory(Skins() + "/missing");
  std::string first;
  // With the directory missing, only the internal skin is listed.
  EXPECT_EQ(manager_.ListAvailableSkins(lv::TSkinListKind::Both, first), std::vector<std::string>{"Inner"});
}

TEST(SkinManager, SkinDirectoryResolvesAgainstTheProgramFolder) {
  lv::TsSkinManager m;
  m.SetProgramFolder("D:\\Prog\\Bin\\");
  // ".." climbs one folder from the program folder, while "." and a bare name stay inside it.
  // Drive and UNC paths are used as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"..\\Skins", "D:\\Prog\\Skins"}, {".\\Skins", "D:\\Prog\\Bin\\Skins"}, {"Skins", "D:\\Prog\\Bin\\Skins"},
      {"C:\\Skins", "C:\\Skins"},       {"\\\\server\\skins", "\\\\server\\skins"},
  };
  for (const auto& [directory, full] : cases) {
    m.SetSkinDirectory(directory);
    EXPECT_EQ(m.GetFullSkinDirectory(), full) << directory;
  }
  m.SetProgramFolder("D:\\");
  m.SetSkinDirectory("..\\Skins");
  EXPECT_EQ(m.GetFullSkinDirectory(), "D:\\Skins");  // no folder above the root: the root
}

TEST_F(SkinManagerTest, ColourQueriesFallBack) {
  struct Case {
    const char* description;
    lv::TColor highlight, highlightText;
  };
  // In the first case the SELECTION colours are both $FF00FF and no MENUITEM hot colours exist:
  // the queries return 0xFF00000D and 0xFF00000E. In the second case MENUITEM's hot colours are
  // used instead. In the third case, MENUITEM's HOTCOLOR alone gives the first case's highlight
  // and text colour 0. In the last case SELECTION's own colours are used.
  const Case cases[] = {
      {"[SELECTION]\nCOLOR=$FF00FF\nFONTCOLOR=$FF00FF\n", static_cast<lv::TColor>(0xFF00000D),
       static_cast<lv::TColor>(0xFF00000E)},
      {"[SELECTION]\nCOLOR=$FF00FF\nFONTCOLOR=$FF00FF\n[MENUITEM]\nHOTCOLOR=$123456\nHOTFONTCOLOR=$654321\n", 0x123456,
       0x654321},
      {"[MENUITEM]\nHOTCOLOR=$FFFFFF\n", static_cast<lv::TColor>(0xFF00000D), 0},
      {"[SELECTION]\nCOLOR=$0000C0\nFONTCOLOR=$FFFFFF\n", 0x0000C0, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    manager_.InternalSkins().Clear();
    AddInternal("C", lv::WritePackedSkin({{"Options.dat", BytesOf(c.description)}}));
    manager_.SetSkinName("C");
    EXPECT_EQ(manager_.GetHighlightColor(false), c.highlight) << c.description;
    EXPECT_EQ(manager_.GetHighlightTextColor(false), c.highlightText) << c.description;
  }
  // The last description loaded has no GLOBALINFO, so the global font colour is KeyColor.
  EXPECT_EQ(manager_.GetGlobalFontColor(), lv::KeyColor);  // no GLOBALINFO
  EXPECT_EQ(manager_.GetEditTextColor(), static_cast<lv::TColor>(0xFF000008));
}

TEST_F(SkinManagerTest, ExtendedBorderNeedsAnImageOfItsOwn) {
  lv::Bitmap32 shadow(60, 30);
  shadow.Fill(0x80000000u);
  const Bytes bmp = lv::WriteBmp(shadow, 32);
  AddInternal("Glyph", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nEXBORDER=@0000@0000@0010@0010@1@0\n")}}));
  AddInternal("Image", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nFORMOFFSET=2\n"
                                                                   "EXBORDER=!SHADOW.BMP!2!0!0!0012!0010!0012!0014!1\n")},
                                            {"SHADOW.BMP", bmp}}));
  manager_.SetExtendedBorders(true);
  manager_.SetSkinName("Glyph");
  // The @ form of EXBORDER gives no margins, since the extended border needs an image of its own.
  EXPECT_EQ(manager_.ExtBorderMargins(), (lv::PixelRect{}));
  manager_.SetSkinName("Image");
  // Each number after the rectangle loses the FORMOFFSET of 2: 12, 10, 12 and 14 become margins
  // 10, 8, 10 and 12.
  EXPECT_EQ(manager_.ExtBorderMargins(), (lv::PixelRect{10, 8, 10, 12}));
  ASSERT_TRUE(manager_.Tables().ShadowActive);
  // The active shadow is 30 pixels wide, half of the 60-pixel picture.
  EXPECT_EQ(manager_.Tables().ShadowActive->Width(), 30);
  manager_.SetExtendedBorders(false);
  EXPECT_EQ(manager_.ExtBorderMargins(), (lv::PixelRect{}));
  EXPECT_TRUE(notices_.errors.empty());
}

// A skin without a shadow picture of its own gets the built-in ones, one band
// wider on each side under desktop composition; none without extended borders
// or without a skin.
TEST_F(SkinManagerTest, ExtendedBorderFallsBackToTheBuiltInShadow) {
  AddInternal("Plain", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nTITLEHEIGHT=24\n")}}));
  struct Case {
    bool extended, composition, active;
    lv::PixelRect margins;
  };
  // Desktop composition widens every margin by one, from 11, 7, 11, 11 to 12, 8, 12, 12. Without
  // extended borders, or with the manager switched off, there are no margins.
  const Case cases[] = {
      {true, false, true, {11, 7, 11, 11}},
      {true, true, true, {12, 8, 12, 12}},
      {false, false, true, {}},
      {true, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extended << c.composition << c.active);
    // The composition query is replaced for each case and cleared after the loop.
    lv::DesktopCompositionQuery() = [&] { return c.composition; };
    manager_.SetActive(true);
    manager_.SetExtendedBorders(c.extended);
    // Activation and borders are set before the load, and the case's active state after it, so the
    // inactive case has a skin that is then switched off.
    manager_.SetSkinName("Plain");
    manager_.SetActive(c.active);
    EXPECT_EQ(manager_.ExtBorderMargins(), c.margins);
    const bool shadows = !(c.margins == lv::PixelRect{});
    ASSERT_EQ(manager_.ExtBorderShadow(true) != nullptr, shadows);
    ASSERT_EQ(manager_.ExtBorderShadow(false) != nullptr, shadows);
    if (!shadows) continue;
    for (const bool active : {true, false}) {
      // Clear at the outer corner, darkest along the frame, fading outwards.
      const lv::Bitmap32& shadow = *manager_.ExtBorderShadow(active);
      // The shadow must be at least twice the left margin plus 8, so the probes at x 1, 6 and 11
      // lie in its left band.
      ASSERT_GE(shadow.Width(), 2 * (c.margins.Left + 8));
      const int middle = shadow.Height() / 2;
      EXPECT_EQ(lv::PixelA(shadow.Pixel(0, 0)), 0u);
      EXPECT_LT(lv::PixelA(shadow.Pixel(1, middle)), lv::PixelA(shadow.Pixel(6, middle)));
      EXPECT_LT(lv::PixelA(shadow.Pixel(6, middle)), lv::PixelA(shadow.Pixel(11, middle)));
      EXPECT_EQ(shadow.Pixel(11, middle) & 0xFFFFFFu, 0u);  // black
    }
    // At the same pixel, the shadow for the active state is darker than the one for the inactive
    // state.
    EXPECT_GT(lv::PixelA(manager_.ExtBorderShadow(true)->Pixel(11, 30)),
              lv::PixelA(manager_.ExtBorderShadow(false)->Pixel(11, 30)));
  }
  lv::DesktopCompositionQuery() = nullptr;
}

// The file dialogs follow the default manager: the older ones while it is
// active and skins standard dialogs, the newer ones after each change that
// ends otherwise.
TEST_F(SkinManagerTest, FileDialogsFollowTheSkinAndItsRules) {
  std::vector<bool> modes;
  // Records each switch: false asks for the older dialogs, true for the newer ones.
  lv::CommonDialogsModeSwitch() = [&modes](bool useLatest) { modes.push_back(useLatest); };
  AddInternal("S", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=3\n")}}));
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<bool> modes;
  };
  const Step steps[] = {
      {"a skin loads", [&] { manager_.SetSkinName("S"); }, {false}},
      {"standard dialogs left out", [&] { manager_.SetSkinningRules(lv::srStdForms); }, {true}},
      {"and taken in again", [&] { manager_.SetSkinningRules(lv::srStdForms | lv::srStdDialogs); }, {false}},
      {"switched off", [&] { manager_.SetActive(false); }, {true}},
      {"a name set while off", [&] { manager_.SetSkinName("S"); }, {true}},
      {"switched on", [&] { manager_.SetActive(true); }, {false}},
      {"no skin found", [&] {
         manager_.InternalSkins().Clear();
         manager_.SetSkinName("Nowhere");
       }, {true}},
  };
  for (const Step& step : steps) {
    modes.clear();
    step.change();
    EXPECT_EQ(modes, step.modes) << step.what;
  }
  // Only the default manager chooses.
  lv::TsSkinManager other;
  modes.clear();
  other.SetSkinningRules(lv::srStdForms);
  other.SetActive(false);
  // A manager that is not the default never calls the switch.
  EXPECT_TRUE(modes.empty());
  lv::CommonDialogsModeSwitch() = nullptr;
}

// A skin newer than the engine is told of after every read of it, also when
// a colour setting reads it again.
TEST_F(SkinManagerTest, EveryReadOfANewerSkinTellsOfItsVersion) {
  AddInternal("New", lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\nVERSION=8\n")}}));
  manager_.SetSkinName("New");
  manager_.SetHueOffset(40);
  manager_.SetSaturation(20);
  manager_.SetExtendedBorders(true);
  // One notice for each of the four reads: the load, the hue, the saturation and the extended
  // borders.
  ASSERT_EQ(notices_.notices.size(), 4u);
  for (const auto& notice : notices_.notices) EXPECT_NE(notice.find("have not complete support"), std::string::npos);
}

// A stored skin without data keeps the sections it had, and still gets the
// common sections it lacks.
TEST_F(SkinManagerTest, CommonSectionsJoinASkinWithoutDescription) {
  AddInternal("Empty", {});
  // MYPANEL names BUTTON as its parent class, although the empty skin has no BUTTON. OTHER is a
  // second common section.
  manager_.SetCommonSections({"[MYPANEL]", "COLOR=$0000FF", "PARENTCLASS=BUTTON", "[OTHER]", "STATES=1"});
  ASSERT_TRUE(manager_.Active());
  EXPECT_EQ(manager_.SkinName(), "Empty");
  const int panel = manager_.FindSectionIndex("MYPANEL");
  ASSERT_GE(panel, 0);
  EXPECT_EQ(manager_.SectionTable()[static_cast<size_t>(panel)].Color, 0x0000FF);
  // MYPANEL gives no STATES of its own and is expected to have 4.
  EXPECT_EQ(manager_.SectionTable()[static_cast<size_t>(panel)].States, 4);
  ASSERT_GE(manager_.FindSectionIndex("OTHER"), 0);
  EXPECT_EQ(manager_.SectionTable().size(), 2u);
  // A second load keeps them once.
  manager_.SetSkinName("Empty");
  // Reloading the same skin must not add the common sections a second time.
  EXPECT_EQ(manager_.SectionTable().size(), 2u);
}

TEST_F(SkinManagerTest, CommonSectionsLoseTheirBlanksAndReload) {
  AddInternal("S", lv::WritePackedSkin({{"Options.dat", BytesOf("[BUTTON]\nCOLOR=7\n")}}));
  manager_.SetSkinName("S");
  manager_.SetCommonSections({"[MYPANEL]", " PARENTCLASS = BUTTON ", "; keep me as I am "});
  // Blanks around each key and value are removed. A line starting with ";" is kept exactly as
  // given.
  EXPECT_EQ(manager_.CommonSections(), (std::vector<std::string>{"[MYPANEL]", "PARENTCLASS=BUTTON", "; keep me as I am "}));
  const int index = manager_.FindSectionIndex("MYPANEL");
  ASSERT_GE(index, 0);
  // MYPANEL has no COLOR, so it takes 7 from its parent class BUTTON in the loaded skin.
  EXPECT_EQ(manager_.SectionTable()[static_cast<size_t>(index)].Color, 7);
}

// The window under the mouse hears that it is left before the next one hears
// that it is entered.
TEST(SkinManager, HoverMovesFromWindowToWindow) {
  Recorder notices;
  lv::TsSkinManager manager(&notices);
  // The addresses of a and b serve only as two distinct windows.
  int a = 0, b = 0;
  using Sent = std::vector<std::pair<void*, unsigned>>;
  struct Step {
    void* window;
    Sent sent;
  };
  // Hovering the same window again sends nothing. Moving to another window sends leave to the old
  // one first, then enter to the new one. A null window only sends leave.
  const Step steps[] = {
      {&a, {{&a, lv::SkinCmdMouseEnter}}},
      {&a, {}},
      {&b, {{&a, lv::SkinCmdMouseLeave}, {&b, lv::SkinCmdMouseEnter}}},
      {nullptr, {{&b, lv::SkinCmdMouseLeave}}},
      {nullptr, {}},
  };
  EXPECT_EQ(manager.HoveredWnd(), nullptr);
  for (const Step& step : steps) {
    notices.sent.clear();
    manager.SetHoveredControl(step.window);
    EXPECT_EQ(manager.HoveredWnd(), step.window);
    EXPECT_EQ(notices.sent, step.sent);
  }
}

TEST(SkinManager, FirstManagerIsTheDefault) {
  Recorder notices;
  {
    lv::TsSkinManager first(&notices), second(&notices);
    // The first manager constructed becomes the default. SetIsDefault(true) makes the second one
    // report itself as default.
    EXPECT_TRUE(first.IsDefault());
    EXPECT_FALSE(second.IsDefault());
    second.SetIsDefault(true);
    EXPECT_TRUE(second.IsDefault());
    // The button and edit lists of the default manager start with these entries.
    EXPECT_EQ(second.ThirdList(lv::TThirdPartyKind::Buttons), std::vector<std::string>{"TButton"});
    EXPECT_EQ(second.ThirdList(lv::TThirdPartyKind::Edits), std::vector<std::string>{" "});
  }
  // Once both managers are destroyed, no default manager remains.
  EXPECT_EQ(lv::TsSkinManager::Default(), nullptr);
}

}  // namespace

namespace {

// A skin whose master image holds a red title-bar button and a red border.
Bytes RedSkin(int keepHue) {
  // The 20 x 10 master is red 200 everywhere. BICONCLOSE takes its left half as the title-bar
  // button, and BORDERSMASK takes its right half as the border.
  lv::Bitmap32 master(20, 10);
  master.Fill(lv::MakePixel(0, 0, 200, 255));
  return lv::WritePackedSkin(
      {{"Options.dat", BytesOf("[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\nBIKEEPHUE=" + std::to_string(keepHue) +
                               "\nBICONCLOSE=@0000@0000@0010@0010@1@0\nSHADOW1COLOR=$0000C8\n"
                               "[BUTTON]\nCOLOR=$0000C8\nFONTCOLOR=-1\nGRADIENTDATA=200;200;100;0;0\n"
                               "BORDERSMASK=^0010^0000^0020^0010^0002^0002^0002^0002^1^0^0^0\n")},
       {"MASTER.BMP", lv::WriteBmp(master, 24)}});
}

TEST_F(SkinManagerTest, HueOffsetAndSaturationRecolourTheSkin) {
  AddInternal("Keep", RedSkin(1));
  AddInternal("Turn", RedSkin(0));
  const lv::TColor red = 0x0000C8;
  struct Case {
    const char* skin;
    int hue, saturation;
    lv::TColor expected;
    bool buttonKeepsHue;
  };
  // Each case loads a skin and then sets either the hue or the saturation. The expected colour
  // comes from the same colour function applied to red.
  const Case cases[] = {
      {"Keep", 120, 0, lv::ShiftColorHue(120, red), true},
      {"Turn", 120, 0, lv::ShiftColorHue(120, red), false},
      {"Turn", 0, 150, lv::ChangeColorSaturation(red, 49), false},
      {"Turn", 0, -250, lv::ChangeColorSaturation(red, -48), false},
  };
  for (const auto& c : cases) {
    // Both settings are reset before the load, so each case starts from the unshifted skin.
    manager_.SetHueOffset(0);
    manager_.SetSaturation(0);
    manager_.SetSkinName(c.skin);
    manager_.SetHueOffset(c.hue);
    manager_.SetSaturation(c.saturation);
    const auto& button = manager_.SectionTable()[static_cast<size_t>(manager_.FindSectionIndex("BUTTON"))];
    EXPECT_EQ(button.Color, c.expected) << c.skin << c.hue << c.saturation;
    EXPECT_EQ(button.Props[0].Color, c.expected);
    EXPECT_EQ(button.GradientArray.at(0).Color1, c.expected);
    // FONTCOLOR -1 means no colour, and it stays -1 through the recolouring.
    EXPECT_EQ(button.FontColor[1], -1);  // no colour stays none
    EXPECT_EQ(manager_.LoadedSkin().Shadow1Color, c.expected);
    // Pixel (15,5) lies in the border half of the master, and (5,5) in the title-button half.
    const uint32_t border = manager_.MasterImage()->Pixel(15, 5);
    const uint32_t title = manager_.MasterImage()->Pixel(5, 5);
    EXPECT_EQ(lv::PixelToColor(border) & 0xFFFFFF, c.expected);
    // The title-bar button keeps its original red only when BIKEEPHUE is 1.
    EXPECT_EQ(title == lv::MakePixel(0, 0, 200, 255), c.buttonKeepsHue) << c.skin;
  }
  EXPECT_TRUE(notices_.errors.empty());
}

}  // namespace
