// Task settings: ownership of the option set and the XML round trip of the
// whole option tree.
#include "ConversionSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PropertyXml.h"
#include "PublishedWalk.h"

namespace lv {
namespace {

// Builds kMatrixSize lines of consecutive decimal numbers from first. For example, first = 100
// gives "100", "101" and so on, so the two matrices Fill sets differ from each other.
TStrings Matrix(int first) {
  TStrings lines;
  for (int i = 0; i < TVideoOptions::kMatrixSize; ++i) lines.Add(std::to_string(first + i));
  return lines;
}

// Every published property away from its default, every list with lines.
void Fill(TConversionSettings& s) {
  // Same "stream:" form that Convert in DvdStreamTest builds from a registered stream's id.
  s.SetSourceFile("stream:3");
  s.SetSourceType(stDvd);
  s.SetDvdDriver("E");
  s.SetDvdTitle(2);
  s.SetDvdChapter(3);
  s.SetDvdThrough(7);
  s.SetDvdAngle(1);
  s.SetDvdVolume("MY_DISC");
  s.SetTargetFile("C:\\Conversion\\movie.mp4");
  // Holds non-ASCII UTF-8 bytes, so the XML text must carry multibyte characters through
  // unchanged.
  s.SetProfile("\xE6\x89\x8B\xE6\x9C\xBA MP4");
  s.SetCategoryId(12);
  s.SetDuration(5423.125);
  s.SetSourceFileSize(6'442'450'944);  // above 4 GB
  s.SetTemporaryFile("C:\\Conversion\\movie.mp4.part");

  TAVConvertOptions& o = s.ConvertOptions();
  TAudioOptions& a = o.AudioOptions();
  a.SetAudioChannels(2);
  a.SetAudioSampleRate(44100);
  a.SetAudioVolume(512);
  a.SetAudioSyncMethod(3);
  a.SetAudioDisable(true);
  a.SetAudioSampleFmt(sfFLT);
  a.SetAudioStreamCopy(true);
  a.SetEncoderAudioCodecName("libmp3lame");
  a.SetDecoderAudioCodecName("mp3float");
  a.SetAudioCodecTag(0x55);
  a.SetAudioLanguage("chi");
  a.SetAudioQScale(4.5f);
  a.SetAudioDriftThreshold(0.25f);
  a.SetBitrate(128000);
  a.SetMaxFrames(1000);
  TSubtitleOptions& sub = o.SubtitleOptions();
  sub.SetSubtitleLanguage("eng");
  sub.SetSubtitleCodecName("mov_text");
  sub.SetSubtitleDisable(true);
  sub.SetSubtitleStreamCopy(true);
  sub.SetSubtitleCodecTag(7);
  TVideoOptions& v = o.VideoOptions();
  v.SetFrameWidth(640);
  v.SetFrameHeight(360);
  v.SetEncoderVideoCodecName("libx264");
  v.SetDecoderVideoCodecName("h264");
  v.SetVideoDisable(true);
  v.SetVideoStreamCopy(true);
  v.SetVideoCodecTag(0x31637661);
  v.SetVideoLanguage("jpn");
  v.SetVideoGlobalHeader(3);
  v.SetIntraOnly(true);
  v.SetVideoQscale(2.5f);
  v.SetSameQuality(true);
  v.SetVideoRcOverrideString("0,100,-50");
  v.SetIntraDcPrecision(10);
  v.SetVideoSyncMethod(2);
  v.SetTopFieldFirst(1);
  v.SetForceFPS(true);
  v.SetIntraMatrix(Matrix(1));
  v.SetInterMatrix(Matrix(100));
  // The frame rate is set as a numerator and denominator pair.
  v.FrameRate().SetNum(30000);
  v.FrameRate().SetDen(1001);
  v.SetFrameAspectRatio(1.7777778f);
  v.SetMeThreshold(5);
  v.SetDeinterlace(true);
  v.SetPass(2);
  v.SetMaxFrames(900);
  v.SetBitrate(800000);
  // The empty middle line checks that an empty entry keeps its place in a list. CodecOptions below
  // does the same.
  v.SetForceKeyFrames({"0", "", "10"});
  TMuxerOptions& m = o.MuxerOptions();
  m.SetMuxPreload(0.75f);
  m.SetMuxMaxDelay(1.25f);
  m.SetAudioBitstreamFilters({"aac_adtstoasc"});
  m.SetSubtitleBitstreamFilters({"mov2textsub", "text2movsub"});
  m.SetVideoBitstreamFilters({"h264_mp4toannexb"});
  TGrabOptions& g = o.GrabOptions();
  g.SetVideoChannel(4);
  g.SetVideoStandard("PAL");
  g.SetInputSync(true);
  o.FilterOptions().SetVideoFilters("crop=600:340:20:10,scale=320:180");
  // The ampersand and angle brackets must survive as text through the XML form.
  o.SetMetaData({"title=\xE7\x94\xB5\xE5\xBD\xB1", "comment=a & b <c>"});
  o.SetCodecOptions({"g=250", "", "refs=3"});
  o.SetOutputFormat("mp4");
  o.SetInputFormat("mpeg");
  o.SetStartTime(1'500'000);
  o.SetRecordingTime(60'000'000);
  o.SetThreadCount(4);
  o.SetStreamMaps({"0=0", "0=2"});
}

// Every published value, and the matrices' values made from them.
void ExpectSame(const TConversionSettings& x, const TConversionSettings& y) {
  // ExpectSamePublished compares the published values of the whole tree, and the two lines after
  // it add the matrices' derived values.
  test::ExpectSamePublished(x, y);
  EXPECT_EQ(x.ConvertOptions().VideoOptions().IntraMatrixValues(), y.ConvertOptions().VideoOptions().IntraMatrixValues());
  EXPECT_EQ(x.ConvertOptions().VideoOptions().InterMatrixValues(), y.ConvertOptions().VideoOptions().InterMatrixValues());
}

TEST(ConversionSettings, FullyFilledSettingsSurviveTheXmlForm) {
  TConversionSettings settings;
  Fill(settings);
  // ValuesLeftAtDefault lists the properties still at their default values. An empty list proves
  // Fill set every published property, so a property without a Fill line fails here.
  EXPECT_EQ(test::ValuesLeftAtDefault(settings), std::vector<std::string>{});
  const std::string text = WritePropertiesToText(settings);
  TConversionSettings back;
  ReadPropertiesFromText(back, text);
  ExpectSame(settings, back);
  // The filled values really differ from a fresh object's, so the round trip
  // proved something for each of them.
  EXPECT_NE(back.ConvertOptions().VideoOptions().IntraMatrixValues(), TVideoOptions().IntraMatrixValues());
  // Writing the read-back object yields the very same text, so reading and writing are exact
  // inverses for this data.
  EXPECT_EQ(WritePropertiesToText(back), text);
}

TEST(ConversionSettings, FreshSettingsWriteTheirGroupsAndReadBackUnchanged) {
  TConversionSettings settings;
  // rfind(..., 0) == 0 below is a starts-with test: the text must open with the node format
  // attribute and the root element, followed by SourceType and DvdTitle.
  const std::string text = WritePropertiesToText(settings);
  // Declared defaults, zeros and empty texts are left out; integers and
  // Booleans without a declared default are written.
  EXPECT_EQ(text.rfind("<data PropFormat=\"node\"><TConversionSettings><SourceType>stFile</SourceType>"
                       "<DvdTitle>0</DvdTitle>",
                       0),
            0u)
      << text;
  // Each of these elements is absent from a fresh object's text.
  for (const char* absent : {"<SourceFile>", "<StartTime>", "<ThreadCount>", "<IntraDcPrecision>", "<FrameRate>",
                             "<FrameAspectRatio>", "<Duration>", "<SourceFileSize>", "<l0>", "<FilterOptions>",
                             "<TemporaryFile>"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // Each of these values is written even on a fresh object. This includes the largest int64 for
  // RecordingTime, and an empty list written as a Count of 0.
  for (const char* present : {"<RecordingTime>9223372036854775807</RecordingTime>", "<AudioQScale>-99999</AudioQScale>",
                              "<MuxPreload>0.5</MuxPreload>", "<VideoSyncMethod>-1</VideoSyncMethod>",
                              "<MetaData Count=\"0\"/>"})
    EXPECT_NE(text.find(present), std::string::npos) << present;

  TConversionSettings back;
  // The reader starts with three values that differ from a fresh object's. Passing the comparison
  // after the read means the read must give back the fresh values, not just leave alone what the
  // text does not name.
  back.ConvertOptions().SetThreadCount(8);
  back.ConvertOptions().VideoOptions().SetIntraDcPrecision(9);
  back.ConvertOptions().AudioOptions().SetMaxFrames(3);
  ReadPropertiesFromText(back, text);
  ExpectSame(settings, back);
}

TEST(ConversionSettings, ZeroInt64IsLeftOutAndKeepsTheReadersValue) {
  TConversionSettings settings;
  settings.ConvertOptions().SetRecordingTime(0);
  TConversionSettings back;
  ReadPropertiesFromText(back, WritePropertiesToText(settings));
  // A RecordingTime of 0 is not written, so the reader keeps its own no-limit value and the 0 is
  // lost in the round trip.
  EXPECT_EQ(back.ConvertOptions().RecordingTime(), TAVConvertOptions::kNoRecordingLimit);
}

TEST(ConversionSettings, SettingConvertOptionsCopies) {
  TAVConvertOptions options;
  options.SetOutputFormat("mkv");
  options.MetaData().Add("title=a");
  TConversionSettings settings;
  // Later changes to options, its format and its MetaData list, must not reach settings, so the
  // list is copied as well.
  settings.SetConvertOptions(options);
  options.SetOutputFormat("avi");
  options.MetaData().Clear();
  EXPECT_EQ(settings.ConvertOptions().OutputFormat(), "mkv");
  EXPECT_EQ(settings.ConvertOptions().MetaData(), (TStrings{"title=a"}));
}

TEST(ConversionSettings, BadValueInTheOptionTreeNamesItsText) {
  TConversionSettings settings;
  try {
    // sfS24 is not a name the reader accepts for the sample format, so the read throws
    // EPropertyXmlError with a message that quotes the bad text.
    ReadPropertiesFromText(settings, "<data><TConversionSettings><ConvertOptions><AudioOptions>"
                                     "<AudioSampleFmt>sfS24</AudioSampleFmt></AudioOptions></ConvertOptions>"
                                     "</TConversionSettings></data>");
    // Reached only if the read threw nothing.
    ADD_FAILURE() << "no error";
  } catch (const EPropertyXmlError& error) {
    EXPECT_STREQ(error.what(), "Invalid property element: sfS24");
  }
}

}  // namespace
}  // namespace lv
