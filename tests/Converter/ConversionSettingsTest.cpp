// Task settings: ownership of the option set and the XML round trip of the
// whole option tree.
#include "ConversionSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "PropertyXml.h"

namespace lv {
namespace {

TStrings Matrix(int first) {
  TStrings lines;
  for (int i = 0; i < TVideoOptions::kMatrixSize; ++i) lines.Add(std::to_string(first + i));
  return lines;
}

// Every published property away from its default, every list with lines.
void Fill(TConversionSettings& s) {
  s.SetSourceFile("stream:3");
  s.SetSourceType(stDvd);
  s.SetDvdDriver("E");
  s.SetDvdTitle(2);
  s.SetDvdChapter(3);
  s.SetDvdThrough(7);
  s.SetDvdAngle(1);
  s.SetDvdVolume("MY_DISC");
  s.SetTargetFile("C:\\Conversion\\movie.mp4");
  s.SetProfile("\xE6\x89\x8B\xE6\x9C\xBA MP4");
  s.SetCategoryId(12);
  s.SetDuration(5423.125);
  s.SetSourceFileSize(6'442'450'944);  // above 4 GB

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
  v.FrameRate().SetNum(30000);
  v.FrameRate().SetDen(1001);
  v.SetFrameAspectRatio(1.7777778f);
  v.SetMeThreshold(5);
  v.SetDeinterlace(true);
  v.SetPass(2);
  v.SetMaxFrames(900);
  v.SetBitrate(800000);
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
  o.SetMetaData({"title=\xE7\x94\xB5\xE5\xBD\xB1", "comment=a & b <c>"});
  o.SetCodecOptions({"g=250", "", "refs=3"});
  o.SetOutputFormat("mp4");
  o.SetInputFormat("mpeg");
  o.SetStartTime(1'500'000);
  o.SetRecordingTime(60'000'000);
  o.SetThreadCount(4);
  o.SetStreamMaps({"0=0", "0=2"});
}

void ExpectSame(const TConversionSettings& x, const TConversionSettings& y) {
  EXPECT_EQ(x.SourceFile(), y.SourceFile());
  EXPECT_EQ(x.SourceType(), y.SourceType());
  EXPECT_EQ(x.DvdDriver(), y.DvdDriver());
  EXPECT_EQ(x.DvdTitle(), y.DvdTitle());
  EXPECT_EQ(x.DvdChapter(), y.DvdChapter());
  EXPECT_EQ(x.DvdThrough(), y.DvdThrough());
  EXPECT_EQ(x.DvdAngle(), y.DvdAngle());
  EXPECT_EQ(x.DvdVolume(), y.DvdVolume());
  EXPECT_EQ(x.TargetFile(), y.TargetFile());
  EXPECT_EQ(x.Profile(), y.Profile());
  EXPECT_EQ(x.CategoryId(), y.CategoryId());
  EXPECT_EQ(x.Duration(), y.Duration());
  EXPECT_EQ(x.SourceFileSize(), y.SourceFileSize());

  const TAVConvertOptions& p = x.ConvertOptions();
  const TAVConvertOptions& q = y.ConvertOptions();
  const TAudioOptions& a = p.AudioOptions();
  const TAudioOptions& b = q.AudioOptions();
  EXPECT_EQ(a.AudioChannels(), b.AudioChannels());
  EXPECT_EQ(a.AudioSampleRate(), b.AudioSampleRate());
  EXPECT_EQ(a.AudioVolume(), b.AudioVolume());
  EXPECT_EQ(a.AudioSyncMethod(), b.AudioSyncMethod());
  EXPECT_EQ(a.AudioDisable(), b.AudioDisable());
  EXPECT_EQ(a.AudioSampleFmt(), b.AudioSampleFmt());
  EXPECT_EQ(a.AudioStreamCopy(), b.AudioStreamCopy());
  EXPECT_EQ(a.EncoderAudioCodecName(), b.EncoderAudioCodecName());
  EXPECT_EQ(a.DecoderAudioCodecName(), b.DecoderAudioCodecName());
  EXPECT_EQ(a.AudioCodecTag(), b.AudioCodecTag());
  EXPECT_EQ(a.AudioLanguage(), b.AudioLanguage());
  EXPECT_EQ(a.AudioQScale(), b.AudioQScale());
  EXPECT_EQ(a.AudioDriftThreshold(), b.AudioDriftThreshold());
  EXPECT_EQ(a.Bitrate(), b.Bitrate());
  EXPECT_EQ(a.MaxFrames(), b.MaxFrames());
  const TSubtitleOptions& s = p.SubtitleOptions();
  const TSubtitleOptions& t = q.SubtitleOptions();
  EXPECT_EQ(s.SubtitleLanguage(), t.SubtitleLanguage());
  EXPECT_EQ(s.SubtitleCodecName(), t.SubtitleCodecName());
  EXPECT_EQ(s.SubtitleDisable(), t.SubtitleDisable());
  EXPECT_EQ(s.SubtitleStreamCopy(), t.SubtitleStreamCopy());
  EXPECT_EQ(s.SubtitleCodecTag(), t.SubtitleCodecTag());
  const TVideoOptions& v = p.VideoOptions();
  const TVideoOptions& w = q.VideoOptions();
  EXPECT_EQ(v.FrameWidth(), w.FrameWidth());
  EXPECT_EQ(v.FrameHeight(), w.FrameHeight());
  EXPECT_EQ(v.EncoderVideoCodecName(), w.EncoderVideoCodecName());
  EXPECT_EQ(v.DecoderVideoCodecName(), w.DecoderVideoCodecName());
  EXPECT_EQ(v.VideoDisable(), w.VideoDisable());
  EXPECT_EQ(v.VideoStreamCopy(), w.VideoStreamCopy());
  EXPECT_EQ(v.VideoCodecTag(), w.VideoCodecTag());
  EXPECT_EQ(v.VideoLanguage(), w.VideoLanguage());
  EXPECT_EQ(v.VideoGlobalHeader(), w.VideoGlobalHeader());
  EXPECT_EQ(v.IntraOnly(), w.IntraOnly());
  EXPECT_EQ(v.VideoQscale(), w.VideoQscale());
  EXPECT_EQ(v.SameQuality(), w.SameQuality());
  EXPECT_EQ(v.VideoRcOverrideString(), w.VideoRcOverrideString());
  EXPECT_EQ(v.IntraDcPrecision(), w.IntraDcPrecision());
  EXPECT_EQ(v.VideoSyncMethod(), w.VideoSyncMethod());
  EXPECT_EQ(v.TopFieldFirst(), w.TopFieldFirst());
  EXPECT_EQ(v.ForceFPS(), w.ForceFPS());
  EXPECT_EQ(v.IntraMatrix(), w.IntraMatrix());
  EXPECT_EQ(v.InterMatrix(), w.InterMatrix());
  EXPECT_EQ(v.IntraMatrixValues(), w.IntraMatrixValues());
  EXPECT_EQ(v.InterMatrixValues(), w.InterMatrixValues());
  EXPECT_EQ(v.FrameRate().num(), w.FrameRate().num());
  EXPECT_EQ(v.FrameRate().den(), w.FrameRate().den());
  EXPECT_EQ(v.FrameAspectRatio(), w.FrameAspectRatio());
  EXPECT_EQ(v.MeThreshold(), w.MeThreshold());
  EXPECT_EQ(v.Deinterlace(), w.Deinterlace());
  EXPECT_EQ(v.Pass(), w.Pass());
  EXPECT_EQ(v.MaxFrames(), w.MaxFrames());
  EXPECT_EQ(v.Bitrate(), w.Bitrate());
  EXPECT_EQ(v.ForceKeyFrames(), w.ForceKeyFrames());
  const TMuxerOptions& m = p.MuxerOptions();
  const TMuxerOptions& n = q.MuxerOptions();
  EXPECT_EQ(m.MuxPreload(), n.MuxPreload());
  EXPECT_EQ(m.MuxMaxDelay(), n.MuxMaxDelay());
  EXPECT_EQ(m.AudioBitstreamFilters(), n.AudioBitstreamFilters());
  EXPECT_EQ(m.SubtitleBitstreamFilters(), n.SubtitleBitstreamFilters());
  EXPECT_EQ(m.VideoBitstreamFilters(), n.VideoBitstreamFilters());
  EXPECT_EQ(p.GrabOptions().VideoChannel(), q.GrabOptions().VideoChannel());
  EXPECT_EQ(p.GrabOptions().VideoStandard(), q.GrabOptions().VideoStandard());
  EXPECT_EQ(p.GrabOptions().InputSync(), q.GrabOptions().InputSync());
  EXPECT_EQ(p.FilterOptions().VideoFilters(), q.FilterOptions().VideoFilters());
  EXPECT_EQ(p.MetaData(), q.MetaData());
  EXPECT_EQ(p.CodecOptions(), q.CodecOptions());
  EXPECT_EQ(p.OutputFormat(), q.OutputFormat());
  EXPECT_EQ(p.InputFormat(), q.InputFormat());
  EXPECT_EQ(p.StartTime(), q.StartTime());
  EXPECT_EQ(p.RecordingTime(), q.RecordingTime());
  EXPECT_EQ(p.ThreadCount(), q.ThreadCount());
  EXPECT_EQ(p.StreamMaps(), q.StreamMaps());
}

TEST(ConversionSettings, FullyFilledSettingsSurviveTheXmlForm) {
  TConversionSettings settings;
  Fill(settings);
  const std::string text = WritePropertiesToText(settings);
  TConversionSettings back;
  ReadPropertiesFromText(back, text);
  ExpectSame(settings, back);
  // The filled values really differ from a fresh object's, so the round trip
  // proved something for each of them.
  EXPECT_NE(back.ConvertOptions().VideoOptions().IntraMatrixValues(), TVideoOptions().IntraMatrixValues());
  EXPECT_EQ(WritePropertiesToText(back), text);
}

TEST(ConversionSettings, FreshSettingsWriteTheirGroupsAndReadBackUnchanged) {
  TConversionSettings settings;
  const std::string text = WritePropertiesToText(settings);
  // Declared defaults, zeros and empty texts are left out; integers and
  // Booleans without a declared default are written.
  EXPECT_EQ(text.rfind("<data PropFormat=\"node\"><TConversionSettings><SourceType>stFile</SourceType>"
                       "<DvdTitle>0</DvdTitle>",
                       0),
            0u)
      << text;
  for (const char* absent : {"<SourceFile>", "<StartTime>", "<ThreadCount>", "<IntraDcPrecision>", "<FrameRate>",
                             "<FrameAspectRatio>", "<Duration>", "<SourceFileSize>", "<l0>", "<FilterOptions>"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  for (const char* present : {"<RecordingTime>9223372036854775807</RecordingTime>", "<AudioQScale>-99999</AudioQScale>",
                              "<MuxPreload>0.5</MuxPreload>", "<VideoSyncMethod>-1</VideoSyncMethod>",
                              "<MetaData Count=\"0\"/>"})
    EXPECT_NE(text.find(present), std::string::npos) << present;

  TConversionSettings back;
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
  EXPECT_EQ(back.ConvertOptions().RecordingTime(), TAVConvertOptions::kNoRecordingLimit);
}

TEST(ConversionSettings, SettingConvertOptionsCopies) {
  TAVConvertOptions options;
  options.SetOutputFormat("mkv");
  options.MetaData().Add("title=a");
  TConversionSettings settings;
  settings.SetConvertOptions(options);
  options.SetOutputFormat("avi");
  options.MetaData().Clear();
  EXPECT_EQ(settings.ConvertOptions().OutputFormat(), "mkv");
  EXPECT_EQ(settings.ConvertOptions().MetaData(), (TStrings{"title=a"}));
}

TEST(ConversionSettings, BadValueInTheOptionTreeNamesItsText) {
  TConversionSettings settings;
  try {
    ReadPropertiesFromText(settings, "<data><TConversionSettings><ConvertOptions><AudioOptions>"
                                     "<AudioSampleFmt>sfS24</AudioSampleFmt></AudioOptions></ConvertOptions>"
                                     "</TConversionSettings></data>");
    ADD_FAILURE() << "no error";
  } catch (const EPropertyXmlError& error) {
    EXPECT_STREQ(error.what(), "Invalid property element: sfS24");
  }
}

}  // namespace
}  // namespace lv
