/*
 * Tests of the audio and video profiles: saving custom profiles to an ini file and reading them
 * back, writing a profile into conversion options, moving and extracting entries of a profile
 * list, the built-in catalogue, and the frame-size and naming tables. SaveCustomProfiles and
 * LoadCustomProfiles mirror each other: the save writes each custom entry under a running index
 * suffix and then the count, and the load reads that count and rebuilds each entry with
 * ReadCustomProfile. The ApplyTo tests often fill a TAVConvertOptions with values first, so they
 * can check which values a profile overwrites and which it keeps.
 */
#include "AVProfile.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "AVConvertOptions.h"
#include "IniFile.h"
#include "TestMedia.h"

namespace {

using namespace lv;

// What the data module does with Profiles.ini: the custom profiles of a list
// in order, "IsVideo" choosing the class when they are read back.
void SaveCustomProfiles(const TAVProfileList& list, TIniFile& ini) {
  // Counts only the profiles actually written, so the suffixes stay 0, 1, 2… with no gaps even
  // when other profiles sit between them. In the first test, list rows 1, 2 and 4 become suffixes
  // 0, 1 and 2. Custom video profiles pass the cast to the audio class and are saved too, as
  // "third" shows.
  int count = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (dynamic_cast<const TAVCustomAudioProfile*>(&list.Profile(i)) != nullptr) list.Profile(i).SaveToIni(ini, count++);
  // Written after the loop because only then is the number of saved profiles known. The loader
  // reads no suffix at or above this count.
  ini.WriteInteger(kProfileSection, kProfileCountKey, count);
}

void LoadCustomProfiles(TAVProfileList& list, const TIniFile& ini) {
  // A file without the count key yields 0, so nothing is added.
  const int count = ini.ReadInteger(kProfileSection, kProfileCountKey, 0);
  for (int i = 0; i < count; ++i) list.Add(ReadCustomProfile(ini, i));
}

TEST(AVProfileIniTest, SavesCustomProfilesWithIndexSuffixesAndReadsThemBack) {
  TAVProfileList list;
  // The VCD profile here and the image profile below check that non-custom profiles are left out
  // and use up no suffix.
  list.Add<TAVVcdProfile>();  // not saved
  auto& audio = list.Add<TAVCustomAudioProfile>();
  audio.SetDescription("AMR 语音");
  audio.SetExtension(".amr");
  audio.SetCategory("音频");
  audio.SetAudioEncoder(TCustomAudioEncoder::AMR_NB);
  audio.SetSampleRate(8000);
  audio.SetAudioChannels(TCustomAudioChannels::mono1);
  // A fractional bitrate, which must survive as the text "12.2".
  audio.SetAudioBitrate(12.2);
  auto& video = list.Add<TAVCustomVideoProfile>();
  video.SetDescription("Wide, \"quoted\"");
  video.SetExtension(".mkv");
  video.SetVideoEncoder(TCustomVideoEncoder::FLV);
  video.SetAudioEncoder(TCustomAudioEncoder::MP3);
  video.SetFormat(TCustomAVFormat::F_MKV);
  video.SetFrameWidth(1366);
  video.SetFrameHeight(768);
  video.SetFrameRate(TCustomFrameRate::r2997);
  video.SetVideoBitrate(8000);
  video.SetAudioChannels(TCustomAudioChannels::stereo2);
  video.SetAudioBitrate(128);
  video.SetPass(2);
  video.SetFrameAspectRatio(TAVAspectRatio::AR4_3);
  // One option holds a comma and a space and another holds quotes. The expected Options1 below
  // shows how such items are written: enclosed in quotes, with inner quotes doubled.
  video.SetOptions({"g=300", "metadata=title=a, b", "x=\"y\""});
  list.Add<TAVImageProfile>();  // not saved
  auto& third = list.Add<TAVCustomVideoProfile>();
  third.SetDescription("third");

  const std::string name = lv::test::TempPath("Profiles.ini");
  {
    TIniFile ini(name);
    SaveCustomProfiles(list, ini);
    ini.UpdateFile();
  }
  const TIniFile ini(name);
  // Read back as text, so the count is checked as the file holds it.
  EXPECT_EQ(ini.ReadString("Profile", "ProfileCount", ""), "3");
  // Enumerations as ordinals; a video profile's IsVideo is 1 although its
  // audio part wrote 0 first.
  const std::map<std::string, std::string> expected = {
      {"Description0", "AMR 语音"}, {"Extension0", ".amr"}, {"Category0", "音频"},   {"IsVideo0", "0"},
      {"SampleRate0", "8000"},      {"AudioEncoder0", "7"}, {"AudioChannels0", "0"}, {"AudioBitrate0", "12.2"},
      {"Format0", "0"},             {"Options0", ""},       {"IsVideo1", "1"},       {"AudioEncoder1", "4"},
      {"AudioChannels1", "1"},      {"Format1", "17"},      {"FrameWidth1", "1366"}, {"FrameHeight1", "768"},
      {"VideoEncoder1", "8"},       {"FrameRate1", "6"},    {"VideoBitrate1", "8000"},
      {"Options1", "g=300,\"metadata=title=a, b\",\"x=\"\"y\"\"\""},
      {"Description2", "third"},    {"IsVideo2", "1"}};
  // Enumerations appear as ordinals, for example AMR_NB as "7", F_MKV as "17" and r2997 as "6".
  // The default audio profile writes its format as "0" and empty options as "".
  for (const auto& [key, value] : expected) EXPECT_EQ(ini.ReadString("Profile", key, "<missing>"), value) << key;
  // Pass is not written at all, and no fourth entry exists because only three profiles were saved.
  EXPECT_FALSE(ini.ValueExists("Profile", "Pass1"));
  EXPECT_FALSE(ini.ValueExists("Profile", "Description3"));

  TAVProfileList loaded;
  LoadCustomProfiles(loaded, ini);
  ASSERT_EQ(loaded.Count(), 3);
  const auto* amr = dynamic_cast<const TAVCustomAudioProfile*>(&loaded.Profile(0));
  ASSERT_NE(amr, nullptr);
  EXPECT_EQ(dynamic_cast<const TAVCustomVideoProfile*>(amr), nullptr);
  EXPECT_EQ(amr->Description(), "AMR 语音");
  EXPECT_EQ(amr->Category(), "音频");
  EXPECT_EQ(amr->AudioEncoder(), TCustomAudioEncoder::AMR_NB);
  EXPECT_EQ(amr->AudioBitrate(), 12.2);
  const auto* wide = dynamic_cast<const TAVCustomVideoProfile*>(&loaded.Profile(1));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Description(), "Wide, \"quoted\"");
  EXPECT_EQ(wide->VideoEncoder(), TCustomVideoEncoder::FLV);
  EXPECT_EQ(wide->Format(), TCustomAVFormat::F_MKV);
  EXPECT_EQ(wide->FrameRate(), TCustomFrameRate::r2997);
  // No frame-size value is stored; FrameSize is worked out from the 1366x768 that was read back.
  EXPECT_EQ(wide->FrameSize(), TAVFrameSize::fsWxga);
  EXPECT_EQ(wide->VideoBitrate(), 8000);
  EXPECT_EQ(wide->AudioChannels(), TCustomAudioChannels::stereo2);
  EXPECT_EQ(wide->Options(), (TStrings{"g=300", "metadata=title=a, b", "x=\"y\""}));
  // Not kept in the file: the constructor's values.
  EXPECT_EQ(wide->Pass(), 0);
  EXPECT_EQ(wide->FrameAspectRatio(), TAVAspectRatio::AR_NONE);
}

// Once Profiles.ini exists the built-in custom profiles come from it: each
// must come back as it was, stray spaces in descriptions included.
TEST(AVProfileIniTest, BuiltInCustomProfilesSurviveTheFile) {
  // Saves all built-in custom profiles, reloads them, and compares each one in order with a fresh
  // built-in list, field by field.
  TAVProfileList builtIn;
  LoadBuiltInProfiles(builtIn);
  const std::string name = lv::test::TempPath("builtin.ini");
  {
    TIniFile ini(name);
    SaveCustomProfiles(builtIn, ini);
    ini.UpdateFile();
  }
  TAVProfileList loaded;
  LoadCustomProfiles(loaded, TIniFile(name));
  TAVProfileList original;
  LoadBuiltInProfiles(original);
  int next = 0;
  for (int i = 0; i < original.Count(); ++i) {
    const auto* a = dynamic_cast<const TAVCustomAudioProfile*>(&original.Profile(i));
    if (a == nullptr) continue;
    ASSERT_LT(next, loaded.Count());
    // next moves only over the custom rows of the original list, matching the order in which the
    // save wrote them.
    const auto* b = dynamic_cast<const TAVCustomAudioProfile*>(&loaded.Profile(next++));
    ASSERT_NE(b, nullptr);
    const std::string row = "row " + std::to_string(i + 1);
    EXPECT_EQ(b->Description(), a->Description()) << row;
    EXPECT_EQ(b->Extension(), a->Extension()) << row;
    EXPECT_EQ(b->Category(), a->Category()) << row;
    EXPECT_EQ(b->AudioEncoder(), a->AudioEncoder()) << row;
    EXPECT_EQ(b->SampleRate(), a->SampleRate()) << row;
    EXPECT_EQ(b->AudioChannels(), a->AudioChannels()) << row;
    EXPECT_EQ(b->AudioBitrate(), a->AudioBitrate()) << row;
    EXPECT_EQ(b->Format(), a->Format()) << row;
    EXPECT_EQ(b->Options(), a->Options()) << row;
    const auto* av = dynamic_cast<const TAVCustomVideoProfile*>(a);
    const auto* bv = dynamic_cast<const TAVCustomVideoProfile*>(b);
    ASSERT_EQ(av == nullptr, bv == nullptr) << row;
    if (av == nullptr) continue;
    EXPECT_EQ(bv->VideoEncoder(), av->VideoEncoder()) << row;
    EXPECT_EQ(bv->FrameWidth(), av->FrameWidth()) << row;
    EXPECT_EQ(bv->FrameHeight(), av->FrameHeight()) << row;
    EXPECT_EQ(bv->FrameRate(), av->FrameRate()) << row;
    EXPECT_EQ(bv->VideoBitrate(), av->VideoBitrate()) << row;
  }
  EXPECT_EQ(next, loaded.Count());
  // 127 = the catalogue's 147 rows less the 20 that ClearCustomProfiles keeps.
  EXPECT_EQ(next, 127);
}

TEST(AVProfileIniTest, MissingKeysKeepValuesAndOptionsSplitAtCommasAndSpaces) {
  const std::string name = lv::test::TempPath("partial.ini");
  {
    TIniFile ini(name);
    // Items are split at commas and at spaces, but the quoted "a=b c" keeps its inner space.
    // FrameRate4 is not a number.
    ini.WriteString("Profile", "Options4", "maxrate=1000000,qmin=3 \"a=b c\"");
    ini.WriteString("Profile", "FrameRate4", "not a number");
    ini.UpdateFile();
  }
  TAVCustomVideoProfile profile;
  profile.SetDescription("kept");
  profile.SetFrameWidth(640);
  profile.SetFrameRate(TCustomFrameRate::r25);
  // Index 4 reads only the keys ending in 4. Description and FrameWidth have no such keys, and
  // FrameRate4 cannot be parsed, so all three keep the values set above.
  profile.LoadFromIni(TIniFile(name), 4);
  EXPECT_EQ(profile.Description(), "kept");
  EXPECT_EQ(profile.FrameWidth(), 640);
  EXPECT_EQ(profile.FrameRate(), TCustomFrameRate::r25);
  EXPECT_EQ(profile.Options(), (TStrings{"maxrate=1000000", "qmin=3", "a=b c"}));
}

// ---- ApplyTo -----------------------------------------------------------------------

TEST(AVProfileApplyTest, CustomVideoProfileWritesItsOptions) {
  TAVCustomVideoProfile profile;
  profile.SetVideoEncoder(TCustomVideoEncoder::WMV2);
  profile.SetFrameWidth(320);  // height 0: left to the source
  profile.SetFrameRate(TCustomFrameRate::r1499);
  profile.SetVideoBitrate(768);
  profile.SetFrameAspectRatio(TAVAspectRatio::AR4_3);
  profile.SetAudioEncoder(TCustomAudioEncoder::AMR_NB);
  profile.SetSampleRate(8000);
  profile.SetAudioChannels(TCustomAudioChannels::mono1);
  profile.SetAudioBitrate(12.2);
  profile.SetFormat(TCustomAVFormat::F_3GP2);
  profile.SetOptions({"flags=bitexact"});

  TAVConvertOptions options;
  // Values set in advance. The profile forces the thread count to 1 and turns subtitles off, but
  // keeps height 99 because its own height is 0.
  options.SetThreadCount(4);
  options.SubtitleOptions().SetSubtitleDisable(false);
  options.VideoOptions().SetFrameHeight(99);
  ASSERT_TRUE(profile.ApplyTo(options));
  const TVideoOptions& video = options.VideoOptions();
  EXPECT_FALSE(video.VideoDisable());
  EXPECT_TRUE(options.SubtitleOptions().SubtitleDisable());
  EXPECT_EQ(video.EncoderVideoCodecName(), "wmv2");
  EXPECT_EQ(options.ThreadCount(), 1);
  EXPECT_EQ(video.FrameWidth(), 320);
  EXPECT_EQ(video.FrameHeight(), 99);
  // Bitrates are given in kbit/s and stored in bit/s: 768 becomes 768000 here, and 12.2 becomes
  // 12200 below.
  EXPECT_EQ(video.Bitrate(), 768000);
  EXPECT_EQ(video.FrameAspectRatio(), 4.0f / 3.0f);
  // r1499 becomes the exact fraction 15000/1001, not 14.99.
  EXPECT_EQ(video.FrameRate().num(), 15000);
  EXPECT_EQ(video.FrameRate().den(), 1001);
  EXPECT_EQ(options.AudioOptions().EncoderAudioCodecName(), "libopencore_amrnb");
  EXPECT_EQ(options.AudioOptions().Bitrate(), 12200);
  EXPECT_EQ(options.AudioOptions().AudioSampleRate(), 8000);
  EXPECT_EQ(options.AudioOptions().AudioChannels(), 1);
  // F_3GP2 selects the muxer "3g2".
  EXPECT_EQ(options.OutputFormat(), "3g2");
  EXPECT_EQ(options.CodecOptions(), (TStrings{"flags=bitexact"}));
}

TEST(AVProfileApplyTest, H264GetsTheBasicX264SetAndOnePass) {
  TAVCustomVideoProfile profile;
  profile.SetVideoEncoder(TCustomVideoEncoder::H264);
  TAVConvertOptions options;
  profile.ApplyTo(options);
  EXPECT_EQ(options.VideoOptions().EncoderVideoCodecName(), "libx264");
  // H.264 takes one pass and gets the fixed option list below in this order.
  EXPECT_EQ(options.VideoOptions().Pass(), 0);
  EXPECT_EQ(options.CodecOptions(),
            (TStrings{"coder=1", "flags=+loop", "cmp=+chroma", "partitions=+parti8x8+parti4x4+partp8x8+partb8x8",
                      "me_method=hex", "subq=7", "me_range=16", "g=250", "keyint_min=25", "sc_threshold=40",
                      "i_qfactor=0.71", "b_strategy=1", "qcomp=0.6", "qmin=10", "qmax=51", "qdiff=4", "bf=3", "refs=3",
                      "directpred=1", "trellis=1", "flags2=+mixed_refs+wpred+dct8x8+fastpskip+mbtree", "wpredp=2",
                      "mbd=rd", "level=41"}));
}

TEST(AVProfileApplyTest, StreamCopiedAudioKeepsItsOptions) {
  TAVCustomVideoProfile profile;
  profile.SetVideoEncoder(TCustomVideoEncoder::MPEG4);
  profile.SetFrameWidth(176);
  profile.SetAudioEncoder(TCustomAudioEncoder::MP2);
  profile.SetSampleRate(44100);
  profile.SetFormat(TCustomAVFormat::F_AVI);
  TAVConvertOptions options;
  // With audio stream copy already on, the profile sets no audio encoder, sample rate or output
  // format. It turns video back on even though it was disabled.
  options.AudioOptions().SetAudioStreamCopy(true);
  options.VideoOptions().SetVideoDisable(true);
  profile.ApplyTo(options);
  EXPECT_EQ(options.AudioOptions().EncoderAudioCodecName(), "");
  EXPECT_EQ(options.AudioOptions().AudioSampleRate(), 0);
  EXPECT_EQ(options.OutputFormat(), "");
  EXPECT_FALSE(options.VideoOptions().VideoDisable());
  EXPECT_EQ(options.VideoOptions().EncoderVideoCodecName(), "mpeg4");
  EXPECT_EQ(options.VideoOptions().FrameWidth(), 176);
}

TEST(AVProfileApplyTest, DamagedOrdinalsAreRefused) {
  TAVCustomVideoProfile profile;
  TAVConvertOptions options;
  // Ordinal 9 is past the video encoder table, so ApplyTo throws rather than reading outside the
  // table. The same holds for format 18, just past F_MKV's 17, and for audio encoder -1.
  profile.SetVideoEncoder(static_cast<TCustomVideoEncoder>(9));
  EXPECT_THROW(profile.ApplyTo(options), std::logic_error);
  profile.SetVideoEncoder(TCustomVideoEncoder::MPEG4);
  profile.SetFormat(static_cast<TCustomAVFormat>(18));
  EXPECT_THROW(profile.ApplyTo(options), std::logic_error);
  profile.SetFormat(TCustomAVFormat::F_MP4);
  profile.SetAudioEncoder(static_cast<TCustomAudioEncoder>(-1));
  EXPECT_THROW(profile.ApplyTo(options), std::logic_error);
  // A frame rate outside the table keeps the source's rate.
  profile.SetAudioEncoder(TCustomAudioEncoder::AAC);
  // Unlike encoder and format ordinals, a frame rate outside the table does not throw.
  profile.SetFrameRate(static_cast<TCustomFrameRate>(8));
  EXPECT_TRUE(profile.ApplyTo(options));
  EXPECT_EQ(options.VideoOptions().FrameRate().num(), 25);
}

// Bitrates from the file are converted to bit/s and clamped to the int range, and a NaN becomes 0.
TEST(AVProfileApplyTest, BitratesOfADamagedFileAreHeldToWhatTheOptionsHold) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const struct {
    double audio;
    int video;
    int audioBits, videoBits;
  } cases[] = {
      {12.2, 768, 12200, 768000},
      {1e300, 3000000, kMax, kMax},
      {-1e300, -3000000, kMin, kMin},
      {std::numeric_limits<double>::quiet_NaN(), kMax, 0, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.audio);
    TAVCustomVideoProfile profile;
    profile.SetAudioBitrate(c.audio);
    profile.SetVideoBitrate(c.video);
    TAVConvertOptions options;
    ASSERT_TRUE(profile.ApplyTo(options));
    EXPECT_EQ(options.AudioOptions().Bitrate(), c.audioBits);
    EXPECT_EQ(options.VideoOptions().Bitrate(), c.videoBits);
  }
}

TEST(AVProfileApplyTest, TargetProfiles) {
  {
    TAVVcdProfile vcd;
    // A film VCD uses NTSC's 240 lines but the film rate 24000/1001.
    vcd.SetTarget(TAVTarget::film);
    TAVConvertOptions options;
    vcd.ApplyTo(options);
    EXPECT_EQ(options.VideoOptions().FrameWidth(), 352);
    EXPECT_EQ(options.VideoOptions().FrameHeight(), 240);
    EXPECT_EQ(options.VideoOptions().FrameRate().num(), 24000);
    EXPECT_EQ(options.VideoOptions().FrameRate().den(), 1001);
    EXPECT_EQ(options.VideoOptions().EncoderVideoCodecName(), "mpeg1video");
    EXPECT_EQ(options.OutputFormat(), "vcd");
    EXPECT_EQ(options.CodecOptions(), (TStrings{"g=18", "maxrate=1150000", "minrate=1150000", "bufsize=327680",
                                                "packetsize=2324", "muxrate=1411200"}));
    EXPECT_EQ(options.AudioOptions().AudioChannels(), 2);
    EXPECT_FLOAT_EQ(options.MuxerOptions().MuxPreload(), 0.44f);
  }
  {
    TAVSVcdProfile svcd;
    TAVConvertOptions options;
    // With no target set, the SVCD profile uses 576 lines, gets the scan_offset flag and leaves
    // the channel count at 0.
    svcd.ApplyTo(options);
    EXPECT_EQ(options.VideoOptions().FrameHeight(), 576);
    EXPECT_EQ(options.CodecOptions()[0], "g=15");
    EXPECT_EQ(options.CodecOptions().Values("flags"), "+scan_offset");
    EXPECT_EQ(options.AudioOptions().AudioChannels(), 0);
    EXPECT_FLOAT_EQ(options.MuxerOptions().MuxPreload(), 0.5f);
  }
  {
    TAVDvProfile dv;
    dv.SetTarget(TAVTarget::ntsc);
    TAVConvertOptions options;
    dv.ApplyTo(options);
    EXPECT_EQ(options.OutputFormat(), "dv");
    EXPECT_EQ(options.VideoOptions().FrameHeight(), 480);
    // The DV profile sets a pixel format by number and names no encoder. The sample rate is fixed
    // at 48000.
    EXPECT_EQ(options.VideoOptions().FramePixFormat(), 7);
    EXPECT_EQ(options.VideoOptions().EncoderVideoCodecName(), "");
    EXPECT_EQ(options.AudioOptions().AudioSampleRate(), 48000);
  }
  {
    TAVImageProfile image;
    TAVConvertOptions options;
    // Image output also forces one thread.
    options.SetThreadCount(8);
    image.ApplyTo(options);
    EXPECT_EQ(options.ThreadCount(), 1);
  }
}

// ---- list and catalogue -----------------------------------------------------------

TEST(AVProfileListTest, IndexMovesAndExtract) {
  TAVProfileList list;
  TAVProfile& a = list.Add<TAVVcdProfile>();
  TAVProfile& b = list.Add<TAVDvProfile>();
  TAVProfile& c = list.Add<TAVDvdProfile>();
  // An index below 0 is clamped to 0, so c moves to the front and a shifts to index 1. 99 is
  // clamped to the last place, 2.
  c.SetIndex(-5);
  EXPECT_EQ(&list.Profile(0), &c);
  EXPECT_EQ(a.Index(), 1);
  c.SetIndex(99);
  EXPECT_EQ(c.Index(), 2);
  // Extract hands the profile back to the caller and detaches it: its index becomes -1 and its
  // list pointer null.
  std::unique_ptr<TAVProfile> taken = list.Extract(b);
  ASSERT_EQ(taken.get(), &b);
  EXPECT_EQ(b.Index(), -1);
  EXPECT_EQ(b.ProfileList(), nullptr);
  b.SetIndex(0);  // in no list: nothing
  EXPECT_EQ(list.Count(), 2);
  // A profile that is no longer in the list cannot be extracted a second time; the result is null.
  EXPECT_EQ(list.Extract(b), nullptr);
}

TEST(AVProfileCatalogueTest, CategoriesCountsAndEntries) {
  TAVProfileList list;
  LoadBuiltInProfiles(list);
  // 147 rows in 21 categories. The 22 keys of the expected map below include "" for rows with no
  // category.
  ASSERT_EQ(list.Count(), 147);
  ASSERT_EQ(list.Categories().Count(), 21);
  EXPECT_EQ(list.Categories()[1], "视频");
  EXPECT_EQ(list.Categories()[20], "DV");

  // Category names compare without regard to case, as the wizard does.
  std::map<std::string, int> counts;
  for (int i = 0; i < list.Count(); ++i) {
    std::string category = list.Profile(i).Category();
    // The cast to unsigned char keeps bytes above 127, such as those of the Chinese names, from
    // reaching std::tolower as negative values, which it does not accept.
    for (char& c : category) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ++counts[category];
  }
  const std::map<std::string, int> expected = {
      {"", 6},          {"avi", 3},       {"视频", 22},   {"hd video", 27}, {"音频", 8},         {"mobile", 3},
      {"mp4", 2},       {"mp3", 3},       {"flash video", 5}, {"images", 5}, {"ipad", 2},        {"iphone", 5},
      {"ipod", 18},     {"zune", 3},      {"psp", 3},     {"ps3", 3},       {"xbox", 2},         {"windows mobile", 7},
      {"android phone", 4}, {"apple tv", 6}, {"vcd", 7},  {"dv", 3}};
  // The counts add up to 147, so every row is in exactly one bucket.
  EXPECT_EQ(counts, expected);

  EXPECT_NE(dynamic_cast<TAVDv50Profile*>(&list.Profile(2)), nullptr);
  EXPECT_NE(dynamic_cast<TAVDvdProfile*>(&list.Profile(3)), nullptr);

  // A reference dynamic_cast throws std::bad_cast if the row has another class, so a reordered
  // catalogue fails here instead of reading the wrong fields.
  const auto& mp3 = dynamic_cast<const TAVCustomAudioProfile&>(list.Profile(7));
  EXPECT_EQ(mp3.Description(), "MP3 Audio");
  TAVConvertOptions mp3Options;
  mp3.ApplyTo(mp3Options);
  EXPECT_EQ(mp3Options.AudioOptions().EncoderAudioCodecName(), "libmp3lame");
  EXPECT_EQ(mp3Options.AudioOptions().AudioSampleRate(), 48000);
  EXPECT_EQ(mp3Options.AudioOptions().AudioChannels(), 2);
  // 192 kbit/s in the profile becomes 192000 bit/s.
  EXPECT_EQ(mp3Options.AudioOptions().Bitrate(), 192000);
  EXPECT_TRUE(mp3Options.VideoOptions().VideoDisable());
  EXPECT_TRUE(mp3Options.SubtitleOptions().SubtitleDisable());
  EXPECT_EQ(mp3Options.OutputFormat(), "");

  const auto& iphone = dynamic_cast<const TAVCustomVideoProfile&>(list.Profile(32));
  EXPECT_EQ(iphone.Description(), "IPhone MPEG4 Video");
  TAVConvertOptions iphoneOptions;
  iphone.ApplyTo(iphoneOptions);
  EXPECT_EQ(iphoneOptions.OutputFormat(), "mp4");
  EXPECT_EQ(iphoneOptions.VideoOptions().FrameWidth(), 480);
  EXPECT_EQ(iphoneOptions.VideoOptions().FrameHeight(), 320);
  EXPECT_EQ(iphoneOptions.VideoOptions().FrameAspectRatio(), 4.0f / 3.0f);
  EXPECT_EQ(iphoneOptions.VideoOptions().FrameRate().num(), 30000);
  EXPECT_EQ(iphoneOptions.VideoOptions().Bitrate(), 1000000);
  EXPECT_EQ(iphoneOptions.CodecOptions(), (TStrings{"maxrate=1000000", "qmin=3", "qmax=5", "bufsize=4096k", "g=300"}));

  const auto& stereo = dynamic_cast<const TAVCustomVideoProfile&>(list.Profile(140));
  EXPECT_EQ(stereo.Description(), "手机3GP - 双声道Stereo(*.3gp)");
  EXPECT_EQ(stereo.Extension(), ".3gp");
  EXPECT_EQ(stereo.VideoEncoder(), TCustomVideoEncoder::H263);
  EXPECT_EQ(stereo.AudioBitrate(), 64);
  EXPECT_EQ(stereo.Format(), TCustomAVFormat::F_3GP);

  const auto& svcdFilm = dynamic_cast<const TAVSVcdProfile&>(list.Profile(78));
  EXPECT_EQ(svcdFilm.Description(), "SVCD Film (*.mpg)");
  EXPECT_EQ(svcdFilm.Target(), TAVTarget::film);
  EXPECT_EQ(dynamic_cast<const TAVImageProfile&>(list.Profile(49)).ImageType(), TAVImageType::gif);

  // Rows mended so that their files can be written and look right.
  EXPECT_EQ(list.Profile(48).Extension(), "%d.jpg");
  // The %d in these extensions makes the image profiles write numbered files.
  EXPECT_EQ(list.Profile(5).Extension(), "%d.bmp");
  // Row 86 keeps width 320 and height 0, so its height comes from the source's shape.
  EXPECT_EQ(dynamic_cast<const TAVCustomVideoProfile&>(list.Profile(86)).FrameWidth(), 320);
  EXPECT_EQ(dynamic_cast<const TAVCustomVideoProfile&>(list.Profile(86)).FrameHeight(), 0);
  // F_NONE names no container format.
  EXPECT_EQ(dynamic_cast<const TAVCustomVideoProfile&>(list.Profile(145)).Format(), TCustomAVFormat::F_NONE);
  EXPECT_EQ(dynamic_cast<const TAVCustomAudioProfile&>(list.Profile(125)).AudioEncoder(), TCustomAudioEncoder::MP3);
  EXPECT_EQ(dynamic_cast<const TAVCustomVideoProfile&>(list.Profile(33)).Options().Values("maxrate"), "1800000");

  // Duplicate descriptions: the first in list order is found.
  EXPECT_EQ(list.FindByDescription("DivX Video (*.avi)")->Index(), 123);
  EXPECT_EQ(list.FindByDescription(" Matroska Video (*.MKV)")->Index(), 74);

  list.ClearCustomProfiles();
  // 147 − 127 custom rows leaves 20.
  EXPECT_EQ(list.Count(), 20);  // 6 uncategorised, 5 image sequences, 9 VCD/SVCD/DV
}

TEST(AVProfileTablesTest, FrameSizesAndLabels) {
  TAVCustomVideoProfile profile;
  profile.SetFrameWidth(852);
  profile.SetFrameHeight(480);
  // 852x480 matches a table entry exactly.
  EXPECT_EQ(profile.FrameSize(), TAVFrameSize::fsWvga);
  profile.SetFrameWidth(1366);
  profile.SetFrameHeight(768);
  EXPECT_STREQ(kFrameSizes[static_cast<size_t>(profile.FrameSize())].label, "wxga(1366x678)");
  profile.SetFrameHeight(767);
  // Without an exact match, such as 1366x767, the size is fsOriginal.
  EXPECT_EQ(profile.FrameSize(), TAVFrameSize::fsOriginal);
  profile.SetVideoEncoder(TCustomVideoEncoder::MSMPEGV3);
  profile.SetAudioEncoder(TCustomAudioEncoder::PCM_S16LE);
  profile.SetFrameRate(TCustomFrameRate::r2397);
  EXPECT_EQ(VideoEncoderName(profile), "MSMPEGV3");
  EXPECT_EQ(AudioEncoderName(profile), "PCM_S16LE");
  // r2397 gives 23.97 as a double.
  EXPECT_DOUBLE_EQ(FrameRateValue(profile), 23.97);
}

}  // namespace
