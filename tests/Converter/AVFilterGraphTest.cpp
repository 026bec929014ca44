// Conversions through each kind of the wizard's filters, checked on the
// decoded pictures of the output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AVConverter.h"
#include "FilterText.h"
#include "MediaReadBack.h"
#include "QuietMainThread.h"
#include "TestMedia.h"

namespace {

using lv::TAVConverter;
using lv::test::MediaPath;
using lv::test::Picture;
using lv::test::TempPath;

// halves.avi: 160x120, the left half 0x303030, the right half 0xC8C8C8.
constexpr int kDark = 0x30 * 219 / 255 + 16, kLight = 0xC8 * 219 / 255 + 16;

struct Result {
  std::string failure;
  Picture picture;
};

// Converts halves.avi through the stored filter text (with the same size
// and a quality that keeps flat colours) and reads back the picture at
// seconds.
Result Convert(const std::string& filters, const std::string& output, double seconds = 0,
               const std::string& input = "halves.avi") {
  // The worker reports to the main thread: there before it starts.
  lv::CallQueueMainThread& mainThread = lv::test::QuietMainThread();
  TAVConverter converter;
  Result result;
  converter.OnFailed = [&result](TAVConverter&, const std::string& message) { result.failure = message; };
  converter.InputFiles().Add(MediaPath(input));
  converter.OutputFiles().Add(TempPath(output));
  lv::TAVConvertOptions& options = converter.ConvertOptions();
  options.VideoOptions().SetEncoderVideoCodecName("mpeg4");
  options.VideoOptions().SetVideoQscale(2);
  options.FilterOptions().SetVideoFilters(filters);
  converter.Convert();
  EXPECT_TRUE(mainThread.WaitFor([&converter] { return !converter.Running(); }, std::chrono::seconds(120)));
  if (result.failure.empty()) result.picture = lv::test::PictureAt(TempPath(output), seconds);
  return result;
}

bool Near(int value, int expected, int tolerance = 12) { return std::abs(value - expected) <= tolerance; }

TEST(AVFilterGraph, StandardFiltersChangeThePicturesAsTheySay) {
  const Result plain = Convert("", "plain.avi");
  ASSERT_EQ(plain.failure, "");
  ASSERT_EQ(plain.picture.width, 160);
  EXPECT_TRUE(Near(plain.picture.Y(20, 60), kDark)) << plain.picture.Y(20, 60);
  EXPECT_TRUE(Near(plain.picture.Y(140, 60), kLight)) << plain.picture.Y(140, 60);

  const Result mirrored = Convert("hflip", "hflip.avi");
  ASSERT_EQ(mirrored.failure, "");
  EXPECT_TRUE(Near(mirrored.picture.Y(20, 60), kLight));
  EXPECT_TRUE(Near(mirrored.picture.Y(140, 60), kDark));

  // Flipped upside down, the halves stay where they were.
  const Result negative = Convert(lv::JoinFilterTexts({"vflip,negate"}), "negate.avi");
  ASSERT_EQ(negative.failure, "");
  // Luma runs from 16 to 235: its negative is 251 less it.
  EXPECT_TRUE(Near(negative.picture.Y(20, 60), 251 - plain.picture.Y(20, 60))) << negative.picture.Y(20, 60);
  EXPECT_GT(negative.picture.Y(20, 60), negative.picture.Y(140, 60));

  // A red box on the dark half: its border red, inside and outside not.
  const Result box = Convert("drawbox=20:30:40:50:Red", "box.avi");
  ASSERT_EQ(box.failure, "");
  const Picture& p = box.picture;
  EXPECT_GT(p.V(21, 55), 200) << p.V(21, 55);
  EXPECT_LT(p.U(21, 55), 110);
  EXPECT_GT(p.V(40, 31), 200);
  EXPECT_TRUE(Near(p.V(40, 55), 128, 8)) << p.V(40, 55);
  EXPECT_TRUE(Near(p.V(10, 10), 128, 8));

  // A quarter turn on the bounding canvas: the picture stands upright.
  const Result turned = Convert("rotate=90", "rotate.avi");
  ASSERT_EQ(turned.failure, "");
  EXPECT_EQ(turned.picture.width, 120);
  EXPECT_EQ(turned.picture.height, 160);
  // The left half comes to the top.
  EXPECT_TRUE(Near(turned.picture.Y(60, 20), kDark)) << turned.picture.Y(60, 20);
  EXPECT_TRUE(Near(turned.picture.Y(60, 140), kLight)) << turned.picture.Y(60, 140);
}

// The logo lies at X,Y: red there, the picture elsewhere; its folder's name
// holds what would break a graph or add a filter if it reached the graph
// as it is.
TEST(AVFilterGraph, TheLogoLiesAtItsPlaceWhateverItsPath) {
  const std::string folder = TempPath("l'o#g,o;[x] 中文 $%d");
  std::filesystem::create_directories(lv::test::Utf8Path(folder));
#ifdef _WIN32
  const std::string logo = folder + "\\logo.png";
#else
  const std::string logo = folder + "/logo.png";
#endif
  std::filesystem::copy_file(lv::test::Utf8Path(MediaPath("logo.png")), lv::test::Utf8Path(logo));
  const std::string item = "movie=0:png:" + lv::EscapeFilterPath(logo) + " [wm];[in][wm] overlay=40:20:1 [out]";
  const Result result = Convert(lv::JoinFilterTexts({"hflip", item}), "logo.avi");
  ASSERT_EQ(result.failure, "");
  const Picture& p = result.picture;
  EXPECT_GT(p.V(48, 28), 200) << p.V(48, 28);
  EXPECT_LT(p.U(48, 28), 110);
  EXPECT_TRUE(Near(p.V(48, 60), 128, 8));
  // The logo goes on after the flip: the light half lies under it.
  EXPECT_TRUE(Near(p.Y(30, 80), kLight));
}

#ifdef _WIN32
const std::string kFonts = "Z:\\usr\\share\\fonts\\truetype\\";
#else
const std::string kFonts = "/usr/share/fonts/truetype/";
#endif

// Light pixels (the text's) on the dark half within the rectangle.
int LightPixels(const Picture& p, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += p.Y(x, y) > kDark + 60 ? 1 : 0;
  return count;
}

bool HasFilter(const char* name) {
  lv::LoadAVLibraries();
  return lv::AV.avfilter_get_by_name(name) != nullptr;
}

// White overlay text, Chinese in the CJK font, at X,Y on the dark half: light
// pixels there and nowhere else on that half.
TEST(AVFilterGraph, OverlayTextIsDrawnAtItsPlace) {
  ASSERT_TRUE(HasFilter("drawtext")) << "our media libraries are built with FreeType for the overlay text";
  const std::string item = "drawtext=fontfile=\\'" + lv::EscapeFilterPath(kFonts + "wqy/wqy-microhei.ttc") +
                           "\\'#text='" + lv::EscapeOverlayText("中文") +
                           "'#x=10#y=40#fontsize=24#fgcolor=0xFFFFFFFF#bgcolor=0x0000FF00";
  const Result result = Convert(lv::JoinFilterTexts({item}), "text.avi");
  ASSERT_EQ(result.failure, "");
  EXPECT_GT(LightPixels(result.picture, 10, 40, 60, 70), 60);
  EXPECT_EQ(LightPixels(result.picture, 0, 0, 80, 36), 0);
  EXPECT_EQ(LightPixels(result.picture, 0, 74, 80, 120), 0);
}

// Typed text full of the graph syntax is drawn exactly as the same text read
// from a file by the filter itself.
TEST(AVFilterGraph, TypedOverlayTextIsDrawnExactlyAsWritten) {
  ASSERT_TRUE(HasFilter("drawtext")) << "our media libraries are built with FreeType for the overlay text";
  const std::string font = kFonts + "dejavu/DejaVuSans.ttf";
  const std::string typed[] = {
      "it's \"q\" #1, a;b",
      "[c] d:e \\ f\\n %{pts}",
      "x'#x=1#y=2\r\n[out];movie=y",
      "a,synth=b;synth=c",
  };
  int round = 0;
  for (const std::string& text : typed) {
    SCOPED_TRACE(text);
    const std::string item = "drawtext=fontfile=\\'" + lv::EscapeFilterPath(font) + "\\'#text='" +
                             lv::EscapeOverlayText(text) + "'#x=2#y=10#fontsize=12#fgcolor=0xFFFFFFFF#bgcolor=0x0000FF00";
    const std::string name = "typed" + std::to_string(++round);
    const Result typedResult = Convert(lv::JoinFilterTexts({item}), name + ".avi");
    ASSERT_EQ(typedResult.failure, "");
    std::string lines = text;
    if (const size_t crlf = lines.find("\r\n"); crlf != std::string::npos) lines.erase(crlf, 1);
    const std::string file = TempPath(name + ".txt");
    std::ofstream(lv::test::Utf8Path(file), std::ios::binary) << lines;
    // (In the libraries' own syntax, which the engine hands on as it is.)
    const std::string reference = "drawtext=textfile=" + lv::QuoteFilterOption(file) +
                                  ":fontfile=" + lv::QuoteFilterOption(font) +
                                  ":expansion=none:x=2:y=10:fontsize=12:fontcolor=0xFFFFFFFF:boxcolor=0x0000FF00";
    const Result fileResult = Convert(reference, name + "-file.avi");
    ASSERT_EQ(fileResult.failure, "");
    EXPECT_GT(LightPixels(typedResult.picture, 0, 0, 80, 60), 20);
    EXPECT_TRUE(typedResult.picture.y == fileResult.picture.y);
  }
}

// A subtitle line from 0.3 s to 0.6 s, at the bottom, in yellow: there in its
// time only.
TEST(AVFilterGraph, SubtitlesShowInTheirPlaceDuringTheirTime) {
  ASSERT_TRUE(HasFilter("subtitles")) << "our media libraries are built with libass for the subtitles";
  const std::string folder = TempPath("字幕 #1");
  std::filesystem::create_directories(lv::test::Utf8Path(folder));
  const std::string lines = folder + "/lines.srt";
  std::ofstream(lv::test::Utf8Path(lines)) << "1\n00:00:00,300 --> 00:00:00,600\n中文 Line\n";
  const std::string item = "ass=filename$" + lv::EscapeSubtitleValue(lines) + "#font$" +
                           lv::EscapeSubtitleValue(kFonts + "wqy/wqy-microhei.ttc") + "#color$0xFFFF0000";
  const std::string text = lv::JoinFilterTexts({item});
  for (const double at : {0.0, 0.4, 0.8}) {
    const Result result = Convert(text, "subtitles.avi", at);
    ASSERT_EQ(result.failure, "");
    const Picture& p = result.picture;
    // Changed pixels: the text's and its outline's, and where they are
    // yellow (little blue difference).
    int changed = 0, yellow = 0, above = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        const bool differs = std::abs(p.Y(x, y) - (x < 80 ? kDark : kLight)) > 40;
        (y < 60 ? above : changed) += differs ? 1 : 0;
        yellow += y >= 60 && p.U(x, y) < 100 ? 1 : 0;
      }
    if (at == 0.4) {
      EXPECT_GT(changed, 40) << at;
      EXPECT_GT(yellow, 0) << at;
    } else {
      EXPECT_EQ(changed, 0) << at;
    }
    EXPECT_EQ(above, 0) << at;
  }
}

TEST(AVFilterGraph, AFilterTextThatCannotBeTranslatedFailsTheConversion) {
  EXPECT_EQ(Convert("movie=0:png:logo.png [wm];[in][wm] overlay=x:1:1 [out]", "bad.avi").failure.find(
                "Error opening filters!"),
            0u);
}

}  // namespace
