#include "synth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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

lv::TScriptSplit SplitOf(const std::string& text) { return lv::SplitScriptFilter(text); }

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
// found where the conversion reads a filter, anywhere in the chain, and the
// texts before and after it stay as they were written.
TEST(ScriptFilterTest, OnlyAFilterOfTheTextNamesTheScriptFilter) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  const std::string overlay = R"(drawtext=fontfile='C:\f.ttf'#text=')" + lv::EscapeOverlayText("a,synth=b;synth=c") +
                              "'#x=1#y=2#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00";
  const std::string subtitles = "ass=filename$" + lv::EscapeSubtitleValue(R"(C:\x,synth=y;synth=z\s.srt)") +
                                "#font$C:\\f.ttf#color$0xFF00";
  const std::string logo = "movie=0:png:C:\\l,synth=m.png [wm];[in][wm] overlay=1:2:1 [out]";
  const struct {
    std::string text, head, arguments, tail;
    bool found;
  } cases[] = {
      {lv::JoinFilterTexts({"vflip", overlay}), "", "", "", false},
      {lv::JoinFilterTexts({subtitles, "negate"}), "", "", "", false},
      {lv::JoinFilterTexts({logo}), "", "", "", false},
      {"drawtext=text='a,synth=b;synth=c'", "", "", "", false},
      {R"(drawtext=text=a\,synth=b\;synth=c)", "", "", "", false},
      {"scale=320:240,synth=Invert()", "scale=320:240", "Invert()", "", true},
      {"scale=320:240, synth=Invert() ,crop=2:2:0:0,hflip", "scale=320:240", "Invert()", "crop=2:2:0:0,hflip", true},
      {"synth=Invert(),scale=2:2", "", "Invert()", "scale=2:2", true},
      {lv::JoinFilterTexts({"vflip", overlay, "synth=Invert()"}), lv::JoinFilterTexts({"vflip", overlay}), "Invert()",
       "", true},
      {lv::JoinFilterTexts({subtitles, "synth=Invert()|Tweak(hue=10)"}), lv::JoinFilterTexts({subtitles}),
       "Invert()|Tweak(hue=10)", "", true},
      {lv::JoinFilterTexts({"synth=Invert()", overlay, logo}), "", "Invert()", lv::JoinFilterTexts({overlay, logo}),
       true},
      {lv::JoinFilterTexts({"scale=2:2", "synth=Invert()", "vflip"}), "scale=2:2", "Invert()", "vflip", true},
      // In a quoted item of the libraries' syntax, the rest of the item
      // stays quoted.
      {lv::JoinFilterTexts({"vflip", "scale=2:2;crop=1:1:0:0 , synth=Invert() , pad=4:4", logo}),
       lv::JoinFilterTexts({"vflip", "scale=2:2;crop=1:1:0:0 "}), "Invert()", lv::JoinFilterTexts({" pad=4:4", logo}),
       true},
  };
  for (const auto& check : cases) {
    const lv::TScriptSplit split = SplitOf(check.text);
    EXPECT_EQ(split.reason, "") << check.text;
    EXPECT_EQ(split.found, check.found) << check.text;
    if (!check.found) continue;
    EXPECT_EQ(split.head, check.head) << check.text;
    EXPECT_EQ(split.arguments, check.arguments) << check.text;
    EXPECT_EQ(split.tail, check.tail) << check.text;
  }
  // Outside the chain from the input to the output, with link labels, or a
  // second time, it is refused.
  for (const std::string text : {"synth=Invert();scale=2:2", "scale=2:2;[a]synth=Invert()", "[in]synth=Invert()[out]",
                                 "synth=Invert(),vflip,synth=Invert()"})
    EXPECT_NE(SplitOf(text).reason, "") << text;
}

// A picture of 64x48, its planes filled with y, u and v.
class ScriptTestPicture {
public:
  ScriptTestPicture() {
    picture_ = lv::AV.av_frame_alloc();
    picture_->width = 64;
    picture_->height = 48;
    picture_->format = AV_PIX_FMT_YUV420P;
    EXPECT_GE(lv::AV.av_frame_get_buffer(picture_, 0), 0);
  }
  ~ScriptTestPicture() { lv::AV.av_frame_free(&picture_); }
  AVFrame* Fill(int y, int u, int v) {
    for (int row = 0; row < 48; ++row) std::memset(picture_->data[0] + row * picture_->linesize[0], y, 64);
    for (int row = 0; row < 24; ++row) {
      std::memset(picture_->data[1] + row * picture_->linesize[1], u, 32);
      std::memset(picture_->data[2] + row * picture_->linesize[2], v, 32);
    }
    return picture_;
  }
  AVFrame* operator->() const { return picture_; }

private:
  AVFrame* picture_;
};

TEST(ScriptFilterTest, TheScriptRunsOnThePictureWithItsCommasBack) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  ScriptTestPicture picture;
  {
    lv::TScriptFilter filter("Invert()|Tweak(hue=10)");
    EXPECT_EQ(lv::test::fakeavs::LiveEnvironments(), 1);
    filter.Apply(picture.Fill(50, 90, 100));
    EXPECT_EQ(lv::test::fakeavs::LastScript(), "Invert(),Tweak(hue=10)");
    EXPECT_EQ(picture->data[0][47 * picture->linesize[0] + 63], 205);
    EXPECT_EQ(picture->data[1][23 * picture->linesize[1] + 31], 90);
    EXPECT_EQ(picture->data[2][0], 100);
  }
  EXPECT_EQ(lv::test::fakeavs::LiveEnvironments(), 0) << "each filter's environment goes with it";
  {
    lv::TScriptFilter failing("Fail()");
    try {
      failing.Apply(picture.Fill(50, 90, 100));
      ADD_FAILURE() << "a script error went unnoticed";
    } catch (const lv::EAVError& error) {
      EXPECT_EQ(std::string(error.what()), "synth: the script failed: Script error: there is no function named \"Fail\"");
    }
    EXPECT_EQ(picture->data[0][0], 50) << "a script error leaves the picture alone";
  }
  EXPECT_THROW(lv::TScriptFilter(""), lv::EAVError);
  EXPECT_THROW(lv::TScriptFilter(std::string(65536, 'x')), lv::EAVError);
}

// The picture goes into AviSynth's new frame only where nothing else holds
// that frame, and writing it tells AviSynth's cache that the frame changed.
TEST(ScriptFilterTest, TheSourceWritesOnlyIntoAFrameNothingElseHolds) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  ScriptTestPicture picture;
  lv::TScriptFilter filter("Invert()");
  filter.Apply(picture.Fill(50, 90, 100));
  EXPECT_EQ(picture->data[0][0], 205);
  EXPECT_EQ(lv::test::fakeavs::LastReleased().sequence, 1);

  lv::test::fakeavs::SharedFrames() = true;
  EXPECT_THROW(filter.Apply(picture.Fill(50, 90, 100)), lv::EAVError);
  EXPECT_FALSE(lv::test::fakeavs::LastReleased().written) << "a frame held elsewhere was written into";
  EXPECT_EQ(picture->data[0][0], 50);
}

// 64x48, the left half grey 0x30, the right half grey 0xC8, as a bitmap
// input.
class HalvesBitmap : public lv::TCaptureBitmap {
public:
  bool Describe(lv::TCaptureBitmapInfo& info) const override {
    info = {64, 48, 24, 0, 64 * 3 * 48};
    return true;
  }
  bool CopyPixels(uint8_t* pixels, int size) const override {
    for (int i = 0; i < size; ++i) pixels[i] = (i % (64 * 3)) < 32 * 3 ? 0x30 : 0xC8;
    return true;
  }
};
constexpr int kScriptDark = 0x30 * 219 / 255 + 16, kScriptLight = 0xC8 * 219 / 255 + 16;

struct ScriptConversion {
  std::string failure, reason;
  lv::test::Picture picture;
};

// Converts the halves through filters into target: the failure ("" for
// none), the converter's last error line and the first picture written.
ScriptConversion ConvertHalves(const std::string& filters, const std::string& target) {
  lv::test::QuietMainThread();
  HalvesBitmap bitmap;
  const int id = lv::RegisterCaptureBitmap(&bitmap);
  lv::TAVConverter converter;
  ScriptConversion result;
  converter.OnFailed = [&result](lv::TAVConverter&, const std::string& message) { result.failure = message; };
  converter.InputFiles().Add(std::to_string(id));
  converter.OutputFiles().Add(target);
  converter.ConvertOptions().SetInputFormat("bmpcap");
  converter.ConvertOptions().VideoOptions().SetEncoderVideoCodecName("mpeg4");
  converter.ConvertOptions().VideoOptions().SetVideoQscale(2);
  converter.ConvertOptions().SetRecordingTime(200'000);
  converter.ConvertOptions().FilterOptions().SetVideoFilters(filters);
  converter.Convert();
  EXPECT_TRUE(lv::test::QuietMainThread().WaitFor([&converter] { return !converter.Running(); }, std::chrono::seconds(60)));
  lv::UnregisterCaptureBitmap(id);
  result.reason = converter.LastErrorMessage();
  if (result.failure.empty()) result.picture = lv::test::PictureAt(target, 0);
  return result;
}

TEST(ScriptFilterTest, AConversionWithAScriptFilterFailsWithTheReason) {
  lv::LoadAVLibraries();
  if (lv::AviSynthAvailable()) GTEST_SKIP() << "AviSynth is installed here";
  const ScriptConversion result = ConvertHalves("synth=Invert()", lv::test::TempPath("script.avi"));
  EXPECT_EQ(result.failure, "Error opening filters!");
  EXPECT_EQ(result.reason.rfind("synth: AviSynth is not installed", 0), 0u) << result.reason;
}

// Where AviSynth is present, the pictures a conversion writes show the work
// of the filters before the script, of the script (the stand-in inverts the
// luma) and of the filters after it, wherever the script stands.
TEST(ScriptFilterTest, AConversionWritesThePicturesTheScriptMade) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  const struct {
    std::string filters;
    int width, height, left, right;
  } cases[] = {
      {"hflip,synth=Invert()", 64, 48, 255 - kScriptLight, 255 - kScriptDark},
      {"scale=32:24,synth=Invert(),hflip", 32, 24, 255 - kScriptLight, 255 - kScriptDark},
      {lv::JoinFilterTexts({"crop=48:48:0:0", "synth=Invert()", "vflip,hflip"}), 48, 48, 255 - kScriptLight,
       255 - kScriptDark},
      {"synth=Invert(),scale=32:24", 32, 24, 255 - kScriptDark, 255 - kScriptLight},
  };
  for (const auto& check : cases) {
    const std::string target = lv::test::TempPath("inverted.avi");
    const ScriptConversion result = ConvertHalves(check.filters, target);
    ASSERT_EQ(result.failure, "") << check.filters << ": " << result.reason;
    EXPECT_EQ(lv::test::fakeavs::LastScript(), "Invert()");
    const lv::test::Picture& picture = result.picture;
    ASSERT_EQ(picture.width, check.width) << check.filters;
    EXPECT_EQ(picture.height, check.height) << check.filters;
    EXPECT_NEAR(picture.Y(2, check.height / 2), check.left, 10) << check.filters;
    EXPECT_NEAR(picture.Y(check.width - 3, check.height / 2), check.right, 10) << check.filters;
  }
}

// A script that fails ends the conversion with AviSynth's reason, and leaves
// no target behind.
TEST(ScriptFilterTest, AConversionWhoseScriptFailsEndsWithTheReason) {
  lv::LoadAVLibraries();
  lv::test::FakeAviSynth avisynth;
  const std::string target = lv::test::TempPath("failed-script.avi");
  const ScriptConversion result = ConvertHalves("scale=32:24,synth=Fail(),hflip", target);
  EXPECT_EQ(result.failure, "Error while filtering");
  EXPECT_EQ(result.reason.rfind("synth: the script failed: Script error", 0), 0u) << result.reason;
  std::error_code ignored;
  EXPECT_FALSE(std::filesystem::exists(lv::test::Utf8Path(target), ignored));
}

}  // namespace
