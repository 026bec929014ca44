#include "synth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "AVConverter.h"
#include "BitmapCap.h"
#include "FakeAviSynth.h"
#include "FilterText.h"
#include "MediaReadBack.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

TEST(ScriptFilterTest, CommasComeBackFromBars) { EXPECT_EQ(lv::ScriptOf("Tweak(hue=10|sat=1.2)|Invert()"), "Tweak(hue=10,sat=1.2),Invert()"); }

// What SplitScriptFilter makes of a filter text: the reason it is refused,
// or the text before the script and the script.
struct Split {
  std::string reason, head, arguments;
  bool found = false;
};
Split SplitOf(const std::string& text) {
  Split split;
  split.reason = lv::SplitScriptFilter(text, split.head, split.arguments, split.found);
  return split;
}

TEST(ScriptFilterTest, AFilterTextNamingTheScriptFilterIsRefusedWithItsReason) {
  lv::LoadAVLibraries();
  if (lv::AviSynthAvailable()) GTEST_SKIP() << "AviSynth is installed here";
  const std::string absent = std::string("synth: AviSynth is not installed (") + lv::AviSynthLibraryName() + ")";
  const struct {
    std::string text, reason;
  } cases[] = {
      {"hflip,scale=320:240", ""},
      {"synthesis=1", ""},
      {"hflip,synth", "synth: no script was given"},
      {"[in]synth=Tweak(hue=10|sat=1)[out]", absent},
      {"scale=1:2;[a]synth@s=Invert()", absent},
      // The filter's script area holds 65,535 bytes and a zero; a longer
      // script would overrun it.
      {"synth=" + std::string(65535, 'x'), absent},
      {"synth=" + std::string(65536, 'x'), "synth: the script is 65536 bytes long; it may have at most 65535"},
  };
  for (const auto& check : cases) EXPECT_EQ(SplitOf(check.text).reason, check.reason) << check.text.substr(0, 40);
}

// Text typed into the wizard's filters (an overlay text, a subtitle file's
// folder, a logo's path) and quoted values of the libraries' syntax name no
// filter, whatever commas and semicolons they hold; the script filter is
// found where the conversion reads a filter, and the text before it stays as
// it was written.
TEST(ScriptFilterTest, OnlyAFilterOfTheTextNamesTheScriptFilter) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  const std::string overlay = R"(drawtext=fontfile='C:\f.ttf'#text=')" + lv::EscapeOverlayText("a,synth=b;synth=c") +
                              "'#x=1#y=2#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00";
  const std::string subtitles = "ass=filename$" + lv::EscapeSubtitleValue(R"(C:\x,synth=y;synth=z\s.srt)") +
                                "#font$C:\\f.ttf#color$0xFF00";
  const std::string logo = "movie=0:png:C:\\l,synth=m.png [wm];[in][wm] overlay=1:2:1 [out]";
  const struct {
    std::string text, head, arguments;
    bool found;
  } cases[] = {
      {lv::JoinFilterTexts({"vflip", overlay}), "", "", false},
      {lv::JoinFilterTexts({subtitles, "negate"}), "", "", false},
      {lv::JoinFilterTexts({logo}), "", "", false},
      {"drawtext=text='a,synth=b;synth=c'", "", "", false},
      {R"(drawtext=text=a\,synth=b\;synth=c)", "", "", false},
      {"scale=320:240,synth=Invert()", "scale=320:240", "Invert()", true},
      {lv::JoinFilterTexts({"vflip", overlay, "synth=Invert()"}), lv::JoinFilterTexts({"vflip", overlay}), "Invert()",
       true},
      {lv::JoinFilterTexts({subtitles, "synth=Invert()|Tweak(hue=10)"}), lv::JoinFilterTexts({subtitles}),
       "Invert()|Tweak(hue=10)", true},
  };
  for (const auto& check : cases) {
    const Split split = SplitOf(check.text);
    EXPECT_EQ(split.reason, "") << check.text;
    EXPECT_EQ(split.found, check.found) << check.text;
    if (!check.found) continue;
    EXPECT_EQ(split.head, check.head) << check.text;
    EXPECT_EQ(split.arguments, check.arguments) << check.text;
  }
  // A script filter that is not the last filter is refused, in an item of
  // its own too.
  EXPECT_NE(SplitOf(lv::JoinFilterTexts({"synth=Invert()", overlay})).reason, "");
  EXPECT_NE(SplitOf("synth=Invert();scale=2:2").reason, "");
}

TEST(ScriptFilterTest, TheScriptRunsOnThePictureWithItsCommasBack) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  AVFrame* picture = lv::AV.av_frame_alloc();
  picture->width = 64;
  picture->height = 48;
  picture->format = AV_PIX_FMT_YUV420P;
  ASSERT_GE(lv::AV.av_frame_get_buffer(picture, 0), 0);
  const auto fill = [picture](int y, int u, int v) {
    for (int row = 0; row < 48; ++row) std::memset(picture->data[0] + row * picture->linesize[0], y, 64);
    for (int row = 0; row < 24; ++row) {
      std::memset(picture->data[1] + row * picture->linesize[1], u, 32);
      std::memset(picture->data[2] + row * picture->linesize[2], v, 32);
    }
  };
  {
    lv::TScriptFilter filter("Invert()|Tweak(hue=10)");
    EXPECT_EQ(lv::test::fakeavs::LiveEnvironments(), 1);
    fill(50, 90, 100);
    EXPECT_TRUE(filter.Apply(picture));
    EXPECT_EQ(lv::test::fakeavs::LastScript(), "Invert(),Tweak(hue=10)");
    EXPECT_EQ(picture->data[0][47 * picture->linesize[0] + 63], 205);
    EXPECT_EQ(picture->data[1][23 * picture->linesize[1] + 31], 90);
    EXPECT_EQ(picture->data[2][0], 100);
  }
  EXPECT_EQ(lv::test::fakeavs::LiveEnvironments(), 0) << "each filter's environment goes with it";
  {
    lv::TScriptFilter failing("Fail()");
    fill(50, 90, 100);
    EXPECT_FALSE(failing.Apply(picture));
    EXPECT_EQ(picture->data[0][0], 50) << "a script error leaves the picture alone";
  }
  EXPECT_THROW(lv::TScriptFilter(""), lv::EAVError);
  EXPECT_THROW(lv::TScriptFilter(std::string(65536, 'x')), lv::EAVError);
  lv::AV.av_frame_free(&picture);
}

// A picture of one colour, as a bitmap input.
class FlatBitmap : public lv::TCaptureBitmap {
public:
  bool Describe(lv::TCaptureBitmapInfo& info) const override {
    info = {32, 32, 24, 0, 32 * 3 * 32};
    return true;
  }
  bool CopyPixels(uint8_t* pixels, int size) const override {
    std::fill(pixels, pixels + size, uint8_t{128});
    return true;
  }
};

// Converts a grey bitmap through filters into target: the failure ("" for
// none) and the converter's last error line.
std::pair<std::string, std::string> ConvertGrey(const std::string& filters, const std::string& target) {
  lv::test::QuietMainThread();
  FlatBitmap bitmap;
  const int id = lv::RegisterCaptureBitmap(&bitmap);
  lv::TAVConverter converter;
  std::string failure;
  converter.OnFailed = [&failure](lv::TAVConverter&, const std::string& message) { failure = message; };
  converter.InputFiles().Add(std::to_string(id));
  converter.OutputFiles().Add(target);
  converter.ConvertOptions().SetInputFormat("bmpcap");
  converter.ConvertOptions().VideoOptions().SetEncoderVideoCodecName("mpeg4");
  converter.ConvertOptions().SetRecordingTime(200'000);
  converter.ConvertOptions().FilterOptions().SetVideoFilters(filters);
  converter.Convert();
  EXPECT_TRUE(lv::test::QuietMainThread().WaitFor([&converter] { return !converter.Running(); }, std::chrono::seconds(60)));
  lv::UnregisterCaptureBitmap(id);
  return {failure, converter.LastErrorMessage()};
}

TEST(ScriptFilterTest, AConversionWithAScriptFilterFailsWithTheReason) {
  lv::LoadAVLibraries();
  if (lv::AviSynthAvailable()) GTEST_SKIP() << "AviSynth is installed here";
  const auto [failure, reason] = ConvertGrey("synth=Invert()", lv::test::TempPath("script.avi"));
  EXPECT_EQ(failure, "Error opening filters!");
  EXPECT_EQ(reason.rfind("synth: AviSynth is not installed", 0), 0u) << reason;
}

// Where AviSynth is present, the pictures a conversion writes are the
// script's.
TEST(ScriptFilterTest, AConversionWritesThePicturesTheScriptMade) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  const std::string target = lv::test::TempPath("inverted.avi");
  EXPECT_EQ(ConvertGrey("hflip,synth=Invert()", target).first, "");
  EXPECT_EQ(lv::test::fakeavs::LastScript(), "Invert()");
  // Grey 128 has the luma 126; the script inverts it.
  EXPECT_NEAR(lv::test::FirstPicture(target).y, 255 - lv::RgbToY(128, 128, 128), 3);
}

}  // namespace
