#include "SkinTextGdi.h"

#include "Graphics.h"
#include "PngWriter.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace lv;

// A skin of text colours only: LABEL with a red left and green right contour
// and a blue hot text, PLAIN without contours.
constexpr char kTextSkin[] =
    "[GLOBALINFO]\r\nVERSION=7.2\r\nCOLOR=$C0C0C0\r\n"
    "[LABEL]\r\nCOLOR=$FFFFFF\r\nFONTCOLOR=$000000\r\nTCLEFT=$0000FF\r\nTCRIGHT=$00FF00\r\nSTATES=2\r\n"
    "HOTFONTCOLOR=$FF0000\r\nGSIZE=3\r\nGCOL=$00FFFF\r\n"
    "[PLAIN]\r\nCOLOR=$FFFFFF\r\nFONTCOLOR=$800000\r\nSTATES=1\r\n"
    "[WEBBUTTON]\r\nFONTCOLOR=$000000\r\nSTATES=2\r\n"
    "[GLASS]\r\nTRANSPARENCY=70\r\nFONTCOLOR=$00FF00\r\nSTATES=1\r\n";

const std::wstring kText = L"添加任务 转换";

class SkinTextGdiTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / "lv-skin-text";
    fs::create_directories(dir_ / "TextSkin");
    const std::string text = kTextSkin;
    WriteWholeFile((dir_ / "TextSkin" / "Options.dat").string(), std::vector<uint8_t>(text.begin(), text.end()));
    manager_.SetSkinDirectory(dir_.string());
    manager_.SetSkinName("TextSkin");
    ASSERT_TRUE(manager_.LoadedSkin().SkinActive);
    label_ = manager_.FindSectionIndex("LABEL");
    plain_ = manager_.FindSectionIndex("PLAIN");
    ASSERT_GE(label_, 0);
    font_ = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    canvas_.SetSize(320, 200);
    dc_ = canvas_.Canvas().Handle();
    RECT all{0, 0, 320, 200};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    oldFont_ = SelectObject(dc_, font_);
  }
  void TearDown() override {
    SelectObject(dc_, oldFont_);
    DeleteObject(font_);
    fs::remove_all(dir_);
  }

  // The colours (RGB, red low) of the pixels in a band of the canvas that are
  // not white.
  std::set<TColor> Ink(int top, int bottom, int left = 0, int right = 320) {
    const Bitmap32 picture = FromTBitmap(canvas_);
    std::set<TColor> colors;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const TColor c = PixelToColor(picture.Pixel(x, y)) & 0xFFFFFF;
        if (c != 0xFFFFFF) colors.insert(c);
      }
    return colors;
  }
  int InkCount(int top, int bottom) {
    const Bitmap32 picture = FromTBitmap(canvas_);
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 320; ++x) count += (picture.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return count;
  }
  int LeftmostInk(int top, int bottom, TColor* color) {
    const Bitmap32 picture = FromTBitmap(canvas_);
    for (int x = 0; x < 320; ++x)
      for (int y = top; y < bottom; ++y) {
        const TColor c = PixelToColor(picture.Pixel(x, y)) & 0xFFFFFF;
        if (c != 0xFFFFFF) {
          *color = c;
          return x;
        }
      }
    return -1;
  }

  fs::path dir_;
  TsSkinManager manager_;
  int label_ = -1, plain_ = -1;
  HFONT font_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  TBitmap canvas_;
  HDC dc_ = nullptr;
};

TEST_F(SkinTextGdiTest, ChineseTextInTheSectionsColours) {
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  WriteSectionText(dc_, kText, true, &manager_, 0, label_, format, {10, 0, 310, 30});
  WriteSectionText(dc_, kText, true, &manager_, 1, label_, format, {10, 30, 310, 60});
  WriteSectionText(dc_, kText, false, &manager_, 0, label_, format, {10, 60, 310, 90});
  WriteSectionText(dc_, kText, true, &manager_, 0, plain_, format, {10, 90, 310, 120});
  WriteSectionText(dc_, kText, true, &manager_, 0, 999, format, {10, 120, 310, 150});  // no such section
  WriteSectionText(dc_, L"", true, &manager_, 0, label_, format, {10, 120, 310, 150});

  // Normal: the text with its red left and green right contours; the red one
  // is drawn first and lies one pixel further left.
  EXPECT_EQ(Ink(0, 30), (std::set<TColor>{0x000000, 0x0000FF, 0x00FF00}));
  TColor first = 0;
  EXPECT_GE(LeftmostInk(0, 30, &first), 9);
  EXPECT_EQ(first, 0x0000FF);
  // Hot: the hot colour without contours.
  EXPECT_EQ(Ink(30, 60), (std::set<TColor>{0xFF0000}));
  // Disabled: 40 per cent of black over the white background.
  EXPECT_EQ(Ink(60, 90), (std::set<TColor>{0x999999}));
  // A section without contours draws once.
  EXPECT_EQ(Ink(90, 120), (std::set<TColor>{0x800000}));
  EXPECT_TRUE(Ink(120, 150).empty());

  // The control text: disabled mixes with the skin's global colour; a
  // see-through section would lend its colours from an opaque parent.
  TControlTextInfo control;
  control.Manager = &manager_;
  control.SkinIndex = label_;
  control.SkinSection = "LABEL";
  WriteControlText(dc_, kText, false, false, control, format, {10, 150, 310, 175});
  EXPECT_EQ(Ink(150, 175), (std::set<TColor>{0x737373}));
  control.CustomFont = true;
  SetTextColor(dc_, RGB(0, 0, 128));
  WriteControlText(dc_, kText, true, false, control, format, {10, 175, 310, 200});
  EXPECT_EQ(Ink(175, 200), (std::set<TColor>{0x800000}));

  const Bitmap32 shot = FromTBitmap(canvas_);
  RgbaImage png{shot.Width(), shot.Height(), {}};
  for (std::size_t i = 0; i < shot.PixelCount(); ++i) {
    const std::uint32_t p = shot.Data()[i];
    png.pixels.insert(png.pixels.end(), {std::uint8_t(PixelR(p)), std::uint8_t(PixelG(p)), std::uint8_t(PixelB(p)), 255});
  }
  EXPECT_TRUE(WritePng(png, "SkinText.png"));
}

TEST_F(SkinTextGdiTest, ControlTextIsClippedAndWebButtonsUnderlineWhenHot) {
  TControlTextInfo control;
  control.Manager = &manager_;
  control.SkinIndex = manager_.FindSectionIndex("WEBBUTTON");
  control.SkinSection = "WEBBUTTON";
  const UINT format = DT_SINGLELINE | DT_TOP | DT_LEFT;
  WriteControlText(dc_, L"岚栎官网", true, false, control, format, {10, 0, 200, 30});
  WriteControlText(dc_, L"岚栎官网", true, true, control, format, {10, 30, 200, 60});
  EXPECT_GT(Ink(30, 60).size(), 0u);
  EXPECT_GT(InkCount(30, 60), InkCount(0, 30) + 20);  // the underline
  // Clipped to its rectangle even with DT_NOCLIP: nothing outside 40 x 8.
  WriteControlText(dc_, L"岚栎官网", true, false, control, format, {10, 100, 50, 108});
  EXPECT_FALSE(Ink(100, 108).empty());
  EXPECT_TRUE(Ink(108, 130).empty());
  EXPECT_TRUE(Ink(90, 130, 50, 320).empty());

  // A label that takes its parent's font on a see-through section writes in
  // the colours of the opaque section its parents lend.
  control.SkinIndex = manager_.FindSectionIndex("GLASS");
  control.SkinSection = "GLASS";
  control.TakesParentFontColors = true;
  control.FindOpaqueParentSection = [this] { return plain_; };
  WriteControlText(dc_, L"岚栎官网", true, false, control, format, {10, 140, 200, 170});
  EXPECT_EQ(Ink(140, 170), (std::set<TColor>{0x800000}));
  control.TakesParentFontColors = false;
  WriteControlText(dc_, L"岚栎官网", true, false, control, format, {10, 170, 200, 200});
  EXPECT_EQ(Ink(170, 200), (std::set<TColor>{0x00FF00}));
}

TEST_F(SkinTextGdiTest, EllipsisOnANarrowRectangle) {
  const std::wstring text = L"正在转换的任务列表";
  const std::wstring cut = CutTextWithEllipsis(dc_, text, 60);
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 3), L"...");
  EXPECT_LE(DCTextExtent(dc_, cut).cx, 60);
  EXPECT_EQ(text.compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0);
  const int whole = DCTextExtent(dc_, text).cx;
  EXPECT_EQ(CutTextWithEllipsis(dc_, text, whole), text);  // fits exactly
  EXPECT_EQ(CutTextWithEllipsis(dc_, text, 0), L"");
  // Drawn into the narrow rectangle, it stays inside it.
  RECT narrow{10, 10, 70, 30};
  SetTextColor(dc_, RGB(0, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  DrawTextToDC(dc_, cut, narrow, DT_SINGLELINE | DT_LEFT);
  EXPECT_FALSE(Ink(10, 30, 10, 70).empty());
  EXPECT_TRUE(Ink(0, 40, 70, 320).empty());
}

TEST_F(SkinTextGdiTest, GlowAroundTheTextReusesItsMask) {
  Bitmap32 target(200, 60);
  target.Fill(0xFFFFFFFF);
  Bitmap8 mask;
  const PixelRect rect{20, 15, 180, 45};
  DrawGlowingText(target, kText, rect, mask, 0x00FFFF, 3, gcAll, DT_SINGLELINE | DT_VCENTER, font_);
  EXPECT_EQ(mask.Width(), 160 + 14);
  EXPECT_EQ(mask.Height(), 30 + 14);
  // Yellow glow near the text, none far from it.
  int glowing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) glowing += (target.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(glowing, 100);
  EXPECT_EQ(target.Pixel(195, 2), 0xFFFFFFFFu);

  // A mask of the right size is used as it is: an all-glow mask paints
  // everything it covers.
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) mask.SetPixel(x, y, 0);
  target.Fill(0xFFFFFFFF);
  DrawGlowingText(target, kText, rect, mask, 0x00FFFF, 3, gcAll, DT_SINGLELINE, font_);
  EXPECT_EQ(target.Pixel(rect.Left - 7, rect.Top - 7) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(target.Pixel(rect.Left - 8, rect.Top - 8), 0xFFFFFFFFu);

  // Nothing for a glow of 0 or an empty rectangle; a rectangle beyond the
  // bitmap is clipped.
  Bitmap8 other;
  DrawGlowingText(target, kText, rect, other, 0x00FFFF, 0, gcAll, 0, font_);
  DrawGlowingText(target, kText, {5, 5, 5, 5}, other, 0x00FFFF, 3, gcAll, 0, font_);
  EXPECT_EQ(other.Width(), 0);
  DrawGlowingText(target, kText, {150, 40, 400, 90}, other, 0x00FFFF, 2, gcAll, 0, font_);
}

}  // namespace
