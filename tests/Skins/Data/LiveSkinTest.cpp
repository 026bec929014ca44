/*
 * Tests the live-skin path. ParseLiveSkinRecord reads a fixed-size record (a 32-bit code, then
 * name, directory and options fields of fixed widths) into a skin, and ApplyLiveSkin loads it into
 * a TsSkinManager in preview mode. The Notices stub records what the manager broadcasts and shows.
 * The version tests drive the process-wide command line set by SetSkinCommandLine and reset it
 * when done.
 */
#include "LiveSkin.h"

#include "EditedSkin.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace lv;

// Lays out a record with each field cut to its width and zero-padded, so a text exactly as wide as
// its field has no terminating zero.
std::vector<unsigned char> Record(std::uint32_t code, const std::string& name, const std::string& directory,
                                  const std::string& options) {
  std::vector<unsigned char> record(kLiveSkinRecordSize, 0);
  std::memcpy(record.data(), &code, 4);
  std::memcpy(record.data() + 4, name.data(), std::min(name.size(), kLiveSkinNameSize));
  std::memcpy(record.data() + 4 + kLiveSkinNameSize, directory.data(),
              std::min(directory.size(), kLiveSkinDirectorySize));
  std::memcpy(record.data() + 4 + kLiveSkinNameSize + kLiveSkinDirectorySize, options.data(),
              std::min(options.size(), kLiveSkinOptionsSize));
  return record;
}

TEST(LiveSkin, RecordIsReadWithinItsSizeAndFields) {
  const auto record = Record(kLiveSkinCode, "Dark", "C:\\Skins", "[GLOBALINFO]\r\nVERSION=7.2\r\n");
  // With no converter each field comes back as its bytes up to the first zero.
  const auto skin = ParseLiveSkinRecord(record.data(), record.size(), nullptr);
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->Name, "Dark");
  EXPECT_EQ(skin->Directory, "C:\\Skins");
  EXPECT_EQ(skin->Options, "[GLOBALINFO]\r\nVERSION=7.2\r\n");

  // Sizes that do not hold the record, no data, another code: refused.
  for (std::size_t size : {std::size_t{0}, std::size_t{4}, kLiveSkinRecordSize - 1})
    EXPECT_FALSE(ParseLiveSkinRecord(record.data(), size, nullptr)) << size;
  EXPECT_FALSE(ParseLiveSkinRecord(nullptr, kLiveSkinRecordSize, nullptr));
  const auto other = Record(0xA401, "Dark", "C:\\Skins", "x");
  EXPECT_FALSE(ParseLiveSkinRecord(other.data(), other.size(), nullptr));

  // Fields that fill their whole width, without a zero byte: each ends at its
  // own end and does not run into the next.
  const auto full = Record(kLiveSkinCode, std::string(200, 'N'), std::string(600, 'D'), std::string(40000, 'O'));
  // The converter is applied to each field, so the brackets show exactly where each field's text
  // was cut off.
  const auto fullSkin = ParseLiveSkinRecord(full.data(), full.size(), [](std::string_view t) {
    return "<" + std::string(t) + ">";
  });
  ASSERT_TRUE(fullSkin);
  EXPECT_EQ(fullSkin->Name, "<" + std::string(kLiveSkinNameSize, 'N') + ">");
  EXPECT_EQ(fullSkin->Directory, "<" + std::string(kLiveSkinDirectorySize, 'D') + ">");
  EXPECT_EQ(fullSkin->Options, "<" + std::string(kLiveSkinOptionsSize, 'O') + ">");
}

// Collects commands, errors and notices in arrival order, so a test can check both what came and
// how often.
struct Notices : ISkinNotices {
  std::vector<unsigned> commands;
  std::vector<std::string> errors, notices;
  void Broadcast(TSkinCommand command, TsSkinManager&) override { commands.push_back(command); }
  void ShowSkinError(const std::string& text) override { errors.push_back(text); }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
};

TEST(LiveSkin, LiveSkinLoadsTheFolderWithTheSentText) {
  const fs::path dir = fs::temp_directory_path() / "lv-live-skin";
  const std::string options =
      lv_test::MakeEditedSkin(std::string(lv::test::SkinsFolder()) + "/Shipped/Lumivarta Dark", dir);
  ASSERT_FALSE(options.empty());
  // A folder and a packed file of the same name: the editor's folder wins.
  fs::copy_file(std::string(lv::test::SkinsFolder()) + "/Shipped/Lumivarta Teal.asz", dir / "Edited.asz");

  Notices notices;
  TsSkinManager manager(&notices);
  SetSkinPreviewMode(false);
  const auto record = Record(kLiveSkinCode, "Edited", dir.string(), options);
  const auto skin = ParseLiveSkinRecord(record.data(), record.size(), nullptr);
  ASSERT_TRUE(skin);
  // ApplyLiveSkin turns preview mode on and keeps no live text once the load is done.
  EXPECT_TRUE(ApplyLiveSkin(manager, *skin));
  EXPECT_TRUE(SkinPreviewMode());
  EXPECT_EQ(LiveSkinText(), nullptr);
  EXPECT_TRUE(notices.errors.empty());
  EXPECT_EQ(manager.SkinName(), "Edited");
  EXPECT_EQ(manager.GetGlobalColor(), 0x123456);  // the sent text, not the file's
  // The sequence must appear exactly once; a repeated load would repeat it.
  EXPECT_EQ(notices.commands, (std::vector<unsigned>{1, 16, 3}));  // once
  // Preview mode is process-wide, so it is switched off again for the other tests.
  SetSkinPreviewMode(false);
  fs::remove_all(dir);
}

TEST(LiveSkin, VersionNotices) {
  SetSkinCommandLine({"program.exe"});
  // Version 8 draws an unsupported-version warning, while 7.2 and 6.4 stay silent without the test
  // switch.
  EXPECT_NE(SkinVersionNotice(8, "A").find("have not complete support"), std::string::npos);
  EXPECT_EQ(SkinVersionNotice(7.2, "A"), "");
  EXPECT_EQ(SkinVersionNotice(6.4, "A"), "");
  SetSkinCommandLine({"program.exe", "/ACTEST"});
  // With /ACTEST even an older version gets a notice. Switches match regardless of case and at any
  // argument position, including the first.
  EXPECT_EQ(SkinVersionNotice(6.4, "Old").rfind("You are using an old version of the \"Old\" skin.", 0), 0u);
  EXPECT_TRUE(HasSkinSwitch("/actest"));
  EXPECT_FALSE(HasSkinSwitch("/acver"));
  SetSkinCommandLine({"/AcVer"});
  EXPECT_TRUE(HasSkinSwitch("/acver"));

  // The manager tells of the skin it loaded.
  SetSkinCommandLine({"program.exe", "/actest"});
  Notices notices;
  TsSkinManager manager(&notices);
  manager.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  // Loading a skin with the test switch set produces exactly one notice, naming that skin.
  manager.SetSkinName("Lumivarta Dark");  // VERSION=1.0
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_NE(notices.notices[0].find("\"Lumivarta Dark\""), std::string::npos);
  // Clears the global command line so later tests start without switches.
  SetSkinCommandLine({});
}

}  // namespace
