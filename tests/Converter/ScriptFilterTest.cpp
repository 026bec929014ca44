#include "synth.h"

#include <gtest/gtest.h>

#include <string>

#include "AVConverter.h"
#include "BitmapCap.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

TEST(ScriptFilterTest, CommasComeBackFromBars) { EXPECT_EQ(lv::ScriptOf("Tweak(hue=10|sat=1.2)|Invert()"), "Tweak(hue=10,sat=1.2),Invert()"); }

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
  for (const auto& check : cases) EXPECT_EQ(lv::CheckScriptFilters(check.text), check.reason) << check.text.substr(0, 40);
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

TEST(ScriptFilterTest, AConversionWithAScriptFilterFailsWithTheReason) {
  lv::LoadAVLibraries();
  if (lv::AviSynthAvailable()) GTEST_SKIP() << "AviSynth is installed here";
  lv::test::QuietMainThread();
  FlatBitmap bitmap;
  const int id = lv::RegisterCaptureBitmap(&bitmap);
  lv::TAVConverter converter;
  std::string failure;
  converter.OnFailed = [&failure](lv::TAVConverter&, const std::string& message) { failure = message; };
  converter.InputFiles().Add(std::to_string(id));
  converter.OutputFiles().Add(lv::test::TempPath("script.avi"));
  converter.ConvertOptions().SetInputFormat("bmpcap");
  converter.ConvertOptions().SetRecordingTime(200'000);
  converter.ConvertOptions().FilterOptions().SetVideoFilters("synth=Invert()");
  converter.Convert();
  ASSERT_TRUE(lv::test::QuietMainThread().WaitFor([&converter] { return !converter.Running(); }, std::chrono::seconds(60)));
  lv::UnregisterCaptureBitmap(id);
  EXPECT_EQ(failure, "Error opening filters!");
  EXPECT_EQ(converter.LastErrorMessage().rfind("synth: AviSynth is not installed", 0), 0u) << converter.LastErrorMessage();
}

}  // namespace
