/*
 * Checks the INI file class end to end: values are written, flushed with UpdateFile, written again
 * and flushed once more, then the exact file bytes are compared and the values read back. The
 * second test feeds a hand-written file with a byte order mark, a comment, keys outside any
 * section, duplicate keys and malformed numbers, and checks how lookups and defaults behave.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestMedia.h"

namespace {

using lv::TIniFile;

using lv::test::Utf8Path;
// Reads the raw bytes, so the comparison sees the CR LF pairs and the quoting exactly as written.
std::string FileText(const std::string& name) { return lv::test::ReadFileBytes(name); }

// Binary mode keeps the mix of "\r\n" and "\n" breaks in the hand-written text unchanged.
void WriteText(const std::string& name, const std::string& text) {
  std::ofstream out(Utf8Path(name), std::ios::binary);
  out << text;
}

TEST(IniFileTest, WritesAndReadsBackEveryKindOfValueUnderAChinesePath) {
  const std::string name = lv::test::TempPath("配置 文件夹/Profiles.ini");
  std::filesystem::create_directories(Utf8Path(name).parent_path());
  {
    TIniFile ini(name);
    ini.WriteString("Profile", "Description0", "手机3GP - 双声道Stereo(*.3gp)");
    ini.WriteInteger("Profile", "SampleRate0", -44100);
    ini.WriteBool("Profile", "IsVideo0", true);
    ini.WriteFloat("Profile", "AudioBitrate0", 12.2);
    // A line break inside a value cannot survive one line per key, so the expected file shows CR
    // and LF each turned into a space: "two  lines".
    ini.WriteString("Other", "Key", "two\r\nlines");
    // A value with a leading space is stored in quotes so that the space is kept on reading.
    ini.WriteString("Other", "Spaces", " Matroska Video (*.MKV)");
    // A value that already starts with a quote is wrapped in one more pair, and reading strips
    // only that outer pair.
    ini.WriteString("Other", "Quoted", "\"a b\"");
    ini.UpdateFile();
    ini.WriteInteger("Profile", "SampleRate0", 8000);
    ini.UpdateFile();  // replaces the file written before
  }
  // Keys keep the order of their first write, so the rewritten SampleRate0 stays in place, and
  // each section ends with an empty line.
  EXPECT_EQ(FileText(name),
            "[Profile]\r\nDescription0=手机3GP - 双声道Stereo(*.3gp)\r\nSampleRate0=8000\r\nIsVideo0=1\r\n"
            "AudioBitrate0=12.2\r\n\r\n[Other]\r\nKey=two  lines\r\nSpaces=\" Matroska Video (*.MKV)\"\r\n"
            "Quoted=\"\"a b\"\"\r\n\r\n");
  const TIniFile ini(name);
  // Section and key names match without regard to case.
  EXPECT_EQ(ini.ReadString("profile", "DESCRIPTION0", ""), "手机3GP - 双声道Stereo(*.3gp)");
  EXPECT_EQ(ini.ReadInteger("Profile", "SampleRate0", 0), 8000);
  EXPECT_TRUE(ini.ReadBool("Profile", "IsVideo0", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Profile", "AudioBitrate0", 0), 12.2);
  EXPECT_EQ(ini.ReadString("Other", "Spaces", ""), " Matroska Video (*.MKV)");
  EXPECT_EQ(ini.ReadString("Other", "Quoted", ""), "\"a b\"");
  EXPECT_FALSE(ini.ValueExists("Profile", "Missing"));
  EXPECT_EQ(ini.ReadInteger("Profile", "Missing", 7), 7);
}

TEST(IniFileTest, ReadsHandWrittenFilesAndFallsBackOnBadNumbers) {
  const std::string name = lv::test::TempPath("hand.ini");
  WriteText(name,
            "\xEF\xBB\xBF; comment\r\nstray=1\n[ Profile ]\n  Count = 3 \nCount=4\nBad=12abc\nFloat=1,5\n"
            "Plus=+2\nnoequals\n[Empty]\n");
  const TIniFile ini(name);
  // A key above the first section header cannot be reached, not even through an empty section
  // name.
  EXPECT_FALSE(ini.ValueExists("", "stray"));
  EXPECT_EQ(ini.ReadInteger("Profile", "Count", 0), 3);  // the first of two
  // "12abc" is not a whole number, so the default comes back instead of the leading 12.
  EXPECT_EQ(ini.ReadInteger("Profile", "Bad", -1), -1);
  // A comma as the decimal mark is rejected and the default is returned.
  EXPECT_EQ(ini.ReadFloat("Profile", "Float", -1), -1);
  // A leading plus sign is accepted.
  EXPECT_EQ(ini.ReadInteger("Profile", "Plus", 0), 2);
  // A header with no keys still counts as a section, found here in lower case.
  EXPECT_TRUE(ini.SectionExists("empty"));
  // A file that does not exist reads as empty rather than failing.
  EXPECT_FALSE(TIniFile(lv::test::TempPath("none.ini")).SectionExists("Profile"));
}

}  // namespace
